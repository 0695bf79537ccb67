#pragma once
// The themed find and replace bar of an editor screen: a search field with a clear button, a
// capsule with the number of matches, a toggle for the replacement row and a close button; the
// replacement row holds its field, "Replace" and "All". The bar searches nothing itself: the
// host owns the texts (read and set through the bar), computes the match count and acts through
// the callbacks. Return in the search field finds, Return in the replacement field replaces,
// Escape closes. Two toggles beside the search field ask for a case-sensitive search and for
// whole words only (Alt+C and Alt+W while the bar has the focus); the host reads them. The
// replacement row slides and fades in and out, or comes and goes at once with reduce motion.

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QParallelAnimationGroup;
class QToolButton;

namespace mirefell {

class StyledButton;

class StyledFindReplaceBar : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onFind;
        std::function<void()> onReplace;
        std::function<void()> onReplaceAll;
        std::function<void()> onDismiss;
    };

    explicit StyledFindReplaceBar(Callbacks callbacks, QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    void setReplaceText(const QString& text);
    int matchCount() const { return m_matchCount; }
    void setMatchCount(int count);
    bool showReplace() const { return m_showReplace; }
    void setShowReplace(bool show);
    bool matchCase() const;
    void setMatchCase(bool on);
    bool wholeWord() const;
    void setWholeWord(bool on);
    // The replacement row's slide is running.
    bool isAnimatingReplaceRow() const;
    // Keyboard focus in the search field, its text selected.
    void present();

    QLineEdit* findField() const { return m_findField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QToolButton* clearButton() const { return m_clearButton; }
    QLabel* matchBadge() const { return m_badge; }
    QToolButton* replaceToggle() const { return m_replaceToggle; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* matchCaseButton() const { return m_matchCaseButton; }
    QToolButton* wholeWordButton() const { return m_wholeWordButton; }
    StyledButton* replaceButton() const { return m_replaceButton; }
    StyledButton* replaceAllButton() const { return m_replaceAllButton; }
    QWidget* replaceRow() const { return m_replaceRow; }

signals:
    void findTextChanged(const QString& text);
    void replaceTextChanged(const QString& text);
    void showReplaceChanged(bool shown);
    void matchCaseChanged(bool on);
    void wholeWordChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void slideReplaceRow(bool show);

    Callbacks m_callbacks;
    int m_matchCount = 0;
    bool m_showReplace = false;
    QLineEdit* m_findField;
    QToolButton* m_clearButton;
    QLabel* m_badge;
    QToolButton* m_replaceToggle;
    QToolButton* m_closeButton;
    QToolButton* m_matchCaseButton;
    QToolButton* m_wholeWordButton;
    QGraphicsOpacityEffect* m_replaceOpacity;
    QParallelAnimationGroup* m_replaceSlide;
    QWidget* m_replaceRow;
    QLineEdit* m_replaceField;
    StyledButton* m_replaceButton;
    StyledButton* m_replaceAllButton;
};

} // namespace mirefell
