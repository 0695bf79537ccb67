#pragma once
// A themed find and replace bar for an editor screen: the search field with its match badge, a
// toggle for the replacement row, a close button, and on demand the replacement field with
// "Replace" and "All". It searches nothing itself: the two texts are the host's (set them with
// setFindText/setReplaceText, follow them through the change signals), the host gives the
// match count, and the presses and keys reach the host as callbacks.

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mirefell {

class RowSlide;

class StyledFindReplaceBar : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onFind;       // Return in the search field
        std::function<void()> onReplace;    // "Replace", or Return in the replacement field
        std::function<void()> onReplaceAll; // "All"
        std::function<void()> onDismiss;    // the close button
    };

    explicit StyledFindReplaceBar(Callbacks callbacks, QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    void setReplaceText(const QString& text);
    // The host's count; the badge shows it when it is 1 or more.
    void setMatchCount(int count);
    int matchCount() const { return m_matchCount; }

    // Whether the replacement row is shown (or sliding in); it starts hidden.
    bool showReplace() const { return m_showReplace; }
    // The replacement row's slide is running.
    bool isAnimatingReplaceRow() const;

    QLineEdit* findField() const { return m_findField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QPushButton* clearButton() const { return m_clearButton; }
    QLabel* matchBadge() const { return m_badge; }
    QPushButton* replaceToggle() const { return m_replaceToggle; }
    // The symbol the toggle shows: "arrow.left.arrow.right" or, with the row shown, "chevron.up".
    QString replaceToggleSymbol() const;
    QPushButton* closeButton() const { return m_closeButton; }
    QWidget* replaceRow() const { return m_replaceRow; }
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* replaceAllButton() const { return m_replaceAllButton; }

signals:
    void findTextChanged(const QString& text);
    void replaceTextChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleReplace();
    void slideReplaceRow(bool show);
    void refresh();

    Callbacks m_callbacks;
    bool m_showReplace = false;
    int m_matchCount = 0;

    QLineEdit* m_findField;
    QPushButton* m_clearButton;
    QLabel* m_badge;
    QPushButton* m_replaceToggle;
    QPushButton* m_closeButton;
    QWidget* m_replaceRow;
    RowSlide* m_replaceSlide;
    QLineEdit* m_replaceField;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;
};

} // namespace mirefell
