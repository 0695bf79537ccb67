#pragma once
// The find strip across the top of an editor: search field with the match position, match case,
// whole word, previous and next, and (in find-and-replace mode) a replacement row with "Replace"
// and "All". It searches nothing itself: typing and option changes become one onFind call 0.15 s
// after the last change; the host searches and passes the count and current match back. The
// replacement row slides and fades in and out when the author toggles it (or the mode asks for
// it), and comes and goes at once with reduce motion.

#include <QWidget>
#include <QTimer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class QKeyEvent;

namespace mirefell {

class RowSlide;

enum class FindMode { findOnly, findAndReplace };

class FindReplaceBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int debounceMilliseconds = 150;

    struct Callbacks {
        std::function<void()> onFind;
        std::function<void()> onFindNext;
        std::function<void()> onFindPrevious;
        std::function<void()> onReplace;
        std::function<void()> onReplaceAll;
        std::function<void()> onDismiss;
    };

    explicit FindReplaceBar(Callbacks callbacks, FindMode mode = FindMode::findAndReplace, QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    void setReplaceText(const QString& text);
    bool matchCase() const { return m_matchCase; }
    void setMatchCase(bool on);
    bool wholeWord() const { return m_wholeWord; }
    void setWholeWord(bool on);
    void setMatchStatus(int matchCount, std::optional<int> currentMatchIndex);
    void setFindMode(FindMode mode);
    bool showReplace() const { return m_showReplace; }
    // Shows or hides the replacement row with its slide.
    void setShowReplace(bool show);
    // The replacement row's slide is running.
    bool isAnimatingReplaceRow() const;

    // Focus in the search field, the replace row from the mode, and a search 0.15 s later.
    void present();
    // The keyboard to the replacement field, its text selected to type over (in find-and-replace
    // mode; else to the search field).
    void focusReplacement();
    // The keyboard to the search field, its text selected to type over.
    void focusSearch();

    // What the bar shows: "" for an empty search, "No results", or "3 of 12".
    QString matchSummary() const;
    bool canActOnMatch() const;

    int matchCount() const { return m_matchCount; }
    std::optional<int> currentMatchIndex() const { return m_currentMatchIndex; }

    QLineEdit* findField() const { return m_findField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QLabel* summaryLabel() const { return m_summary; }
    QToolButton* clearButton() const { return m_clearButton; }
    QToolButton* matchCaseButton() const { return m_caseButton; }
    QToolButton* wholeWordButton() const { return m_wordButton; }
    QToolButton* previousButton() const { return m_previousButton; }
    QToolButton* nextButton() const { return m_nextButton; }
    QToolButton* replaceToggle() const { return m_replaceToggle; }
    QToolButton* closeButton() const { return m_closeButton; }
    QWidget* replaceRow() const { return m_replaceRow; }
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* replaceAllButton() const { return m_replaceAllButton; }

    // A bar inside a card that draws the background leaves its own fill and divider out.
    void setDrawsBackground(bool draws);

signals:
    void findTextChanged(const QString& text);
    void replaceTextChanged(const QString& text);
    void optionsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int clearButtonSide = 22;
    void placeClearButton();
    void scheduleFind();
    void refresh();
    // What the style sheets of the badge, the buttons and the toggles are drawn from.
    struct Look {
        bool positive = false;
        bool canAct = false;
        bool matchCase = false;
        bool wholeWord = false;
        bool showReplace = false;
        int summaryRadius = 0;
        bool operator==(const Look&) const = default;
    };
    void restyle(const Look& look);
    // A control about to be disabled hands the keyboard to the search field first, so keys such
    // as Escape stay with the bar instead of going to whatever widget follows it.
    void keepFocusInBar();
    void slideReplaceRow(bool show);
    // Return and Shift-Return are the next and previous buttons' keys wherever the keyboard is
    // in the bar (the search field's own Return goes to the next match even without one).
    bool handleStepKey(QObject* watched, QKeyEvent* event);

    Callbacks m_callbacks;
    FindMode m_mode;
    bool m_showReplace = false;
    bool m_matchCase = false;
    bool m_wholeWord = false;
    int m_matchCount = 0;
    std::optional<int> m_currentMatchIndex;
    QTimer m_findTimer;
    bool m_drawsBackground = true;
    // The look the style sheets were last drawn in; none: draw them anew.
    std::optional<Look> m_look;

    QLineEdit* m_findField;
    QToolButton* m_clearButton;
    QLabel* m_summary;
    QToolButton* m_caseButton;
    QToolButton* m_wordButton;
    QToolButton* m_previousButton;
    QToolButton* m_nextButton;
    QToolButton* m_replaceToggle;
    QToolButton* m_closeButton;
    QWidget* m_replaceRow;
    // Shows the row as the mode and the toggle say.
    RowSlide* m_replaceSlide;
    QLineEdit* m_replaceField;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;
};

} // namespace mirefell
