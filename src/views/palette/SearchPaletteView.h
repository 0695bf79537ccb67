#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QVariantAnimation;
class QPainter;
class QScrollArea;
class QStackedWidget;

namespace mirefell {

class SearchPaletteState;
class SearchResultRow;

// The command palette: a card laid over the host window on a dimmed layer, with a search field,
// the start page, the grouped results or "No results found", and a hint bar. Up and Down move
// the selection, Return chooses, Escape (or a click on the dimmed layer, or Close) closes.
// The view owns its state; when the state stops being presented the view removes itself and
// gives the keyboard back to the widget that had it. It comes and goes by growing from 95 % of
// its size about its centre while it fades in (and the way back), quickly; with reduced motion
// it is simply there and gone.
class SearchPaletteView : public QWidget {
    Q_OBJECT
public:
    // Covers `host` (the main window) from now on; the search field takes the keyboard at once.
    SearchPaletteView(SearchPaletteState* state, QWidget* host);
    ~SearchPaletteView() override;

    SearchPaletteState& state() const { return *m_state; }
    QLineEdit* searchField() const { return m_field; }
    QAbstractButton* clearButton() const { return m_clear; }
    QWidget* card() const { return m_card; }
    // The rows on screen, in result order.
    const std::vector<SearchResultRow*>& rows() const { return m_rows; }
    // The content shown now: the start page, the results or the empty result.
    QWidget* currentContent() const;
    QWidget* startPage() const;
    QWidget* resultsPage() const;
    QWidget* noResultsPage() const;

    // The card's size in a window of the given size.
    static QSize cardSize(const QSize& window);

    // The coming or going under way, or none.
    QVariantAnimation* transition() const { return m_transition; }
    // How far the palette is shown: 0 before it comes and after it has gone, 1 at rest. The
    // card is drawn at 95 % + 5 % of this of its size, everything at this opacity.
    double shownFraction() const { return m_shown; }
    double cardScale() const { return 0.95 + 0.05 * m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSearchRow();
    QWidget* buildHintBar();
    QWidget* buildStartPage();
    QWidget* searchShortcutButton(const QString& title, const QString& subtitle, const QString& icon,
                                  std::function<void()> action);
    QWidget* searchSectionHeader(const QString& title, int count);
    void rebuildResults();
    void showSelection(int index);
    void updateContent();
    void layoutCard();
    void dismiss();
    // Moves `m_shown` to `to`; `done` runs at the end.
    void animateTo(double to, std::function<void()> done);
    void paintOverlay(QPainter& painter, const QRectF& card);
    bool handleKey(QKeyEvent* event);

    SearchPaletteState* m_state;
    QPointer<QWidget> m_previousFocus;
    QWidget* m_card = nullptr;
    QLineEdit* m_field = nullptr;
    QAbstractButton* m_clear = nullptr;
    QStackedWidget* m_content = nullptr;
    QScrollArea* m_startArea = nullptr;
    QScrollArea* m_resultsArea = nullptr;
    QWidget* m_noResults = nullptr;
    std::vector<SearchResultRow*> m_rows;
    // One section per kind, built on first use and reused: a keystroke only refills rows.
    struct Section;
    std::vector<std::unique_ptr<Section>> m_sections;
    QWidget* m_resultsContent = nullptr;
    bool m_closing = false;
    QPointer<QVariantAnimation> m_transition;
    double m_shown = 1.0;
    QPixmap m_cardPicture; // the card as it is drawn while it scales
};

} // namespace mirefell
