#pragma once
// The small pieces of the home and library screens: whole-card buttons, statistic cards,
// library badges, the filter toggle, tip cards and badges, the series card, and the painter
// of a recent-document card (the library draws its cards with it, so a long library needs no
// widget per document).

#include "theme/AppTheme.h"
#include "theme/ThemeColor.h"
#include "theme/NativeSurface.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/HomeDashboardData.h"
#include "views/components/RelativeTime.h"
#include "views/components/ShrinkingLabel.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QPainter;
class QToolButton;
class QVariantAnimation;

namespace mirefell {

class WritingSeries;

// A colour name of the view models ("accent", "secondary", or a ColorNames name) as a theme colour.
ThemeColor homeColor(const QString& name);

// A whole-card button: its content on the card surface, clickable everywhere. Under the
// pointer the whole card, edge and content alike, grows about its centre to the lift scale
// (eased over the theme's quick animation; with reduced motion it keeps its size). Nothing
// else changes on hover or press: the edge stays as it rests.
class CardLiftEffect;
// The property by which a control inside a card says whether its keyboard ring shows: after a
// click it does not, as on the card itself.
inline constexpr char focusRingProperty[] = "showsFocusRing";
// Whether the keyboard's ring shows once the keyboard comes for this reason: the keyboard's own
// ways show it, a click hides it, and whatever else hands the keyboard back leaves it as it was.
bool focusRingAfter(Qt::FocusReason reason, bool shown);

class InteractiveCardButton : public QAbstractButton {
    Q_OBJECT
public:
    // However much a card asks for, it never grows past this.
    static constexpr double maximumLift = 1.005;

    explicit InteractiveCardButton(double padding = 12, double radius = 12, QWidget* parent = nullptr);
    QBoxLayout* contentLayout() const { return m_layout; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // The hover scale asked for (1.01 unless set); drawn as the smaller of it and maximumLift,
    // so 1 never grows.
    double liftScale() const { return m_liftScale; }
    void setLiftScale(double scale);
    // The factor drawn now: 1 at rest, the lift while the pointer is over the card.
    double drawnScale() const { return m_drawnScale; }
    bool isHovered() const { return m_hovered; }
    // Whether the card is on its way between the two sizes; at rest nothing runs.
    bool isLifting() const;
    // Whether the card, when it has the keyboard, marks it with its ring: not when a click
    // gave it the keyboard.
    bool showsFocusRing() const { return m_focusRing; }
    // Whether the ring shows the next time the card takes the keyboard back: a card given the
    // keyboard while its window is behind a dialog learns only "the window came back", not how.
    void setFocusRingShown(bool shown)
    {
        m_focusRing = shown;
        update();
    }

protected:
    // A child that does not grow with the card: it keeps its size and place under the pointer.
    void keepOutOfLift(QWidget* child);
    // How strongly the resting edge is drawn: the divider colour at this opacity.
    void setEdgeOpacity(double opacity) { m_edgeOpacity = opacity; }
    void childEvent(QChildEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(bool hovered);
    // Hover as the pointer really is: a card laid out anew (a rebuilt grid) may have been told
    // of an enter at a place it no longer holds, or of none where it now lies.
    void followPointerSoon();
    void followPointer();
    // A card made hovered by followPointer was never entered as far as Qt knows, so no leave
    // comes for it: until the pointer truly enters or is seen elsewhere, the card watches it.
    void watchPointer(bool watch);
    // Heads for the size that hover and the motion preference call for.
    void updateLift();
    void setDrawnScale(double scale);

    double m_radius;
    double m_edgeOpacity = 1.0;
    double m_liftScale = 1.01;
    double m_drawnScale = 1.0;
    bool m_hovered = false;
    bool m_followPending = false;
    bool m_watchingPointer = false;
    bool m_focusRing = true;
    QBoxLayout* m_layout;
    CardLiftEffect* m_lift = nullptr;
    QVariantAnimation* m_liftAnimation = nullptr;
};

struct DocumentLibraryBadge {
    QString text;
    ThemeColor color;
    std::optional<ThemeColor> textColor;
};

// A dot and a short text on the badge colour at 12 % opacity.
class DocumentLibraryBadgeView : public QWidget {
    Q_OBJECT
public:
    explicit DocumentLibraryBadgeView(DocumentLibraryBadge badge, QWidget* parent = nullptr);
    const DocumentLibraryBadge& badge() const { return m_badge; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Paints a badge with its top-left corner at `origin`; returns its size.
    static QSizeF paint(QPainter& painter, const QPointF& origin, const DocumentLibraryBadge& badge, const QPalette& palette);
    static QSizeF size(const DocumentLibraryBadge& badge);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DocumentLibraryBadge m_badge;
};

// A rounded toggle with a text title. Clicking never changes the selection by itself: the
// owner passes the new state.
class FilterButton : public QAbstractButton {
    Q_OBJECT
public:
    FilterButton(const QString& title, bool isSelected, QWidget* parent = nullptr);
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }
    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;
};

// A plain icon button: one symbol at a point size in its own colour, optionally on a filled
// circle that fills the button (the close controls of the home cards).
class HomeSymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    HomeSymbolButton(QString symbol, double symbolSize, ThemeColor ink, std::optional<ThemeColor> circle, int side,
                     QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(m_side, m_side); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_symbolSize;
    ThemeColor m_ink;
    std::optional<ThemeColor> m_circle;
    int m_side;
};

// A statistic: icon, value, label and an optional detail line (a trend pill when given).
class StatCard : public NativeSurface {
    Q_OBJECT
public:
    StatCard(const QString& icon, const QString& value, const QString& label, ThemeColor color,
             std::optional<double> trend = std::nullopt, const QString& detail = QString(), QWidget* parent = nullptr);
};

class TipCard : public NativeSurface {
    Q_OBJECT
public:
    explicit TipCard(const TipItem& tip, QWidget* parent = nullptr);
};

class CompactTipBadge : public QWidget {
    Q_OBJECT
public:
    explicit CompactTipBadge(const TipItem& tip, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TipItem m_tip;
};

// One series: title and subtitle, three figures, the first books of its reading order and the
// words tracked. A click opens it (the button's `clicked`); the corner button asks to delete it;
// the context menu is the series menu of the sidebar, "Open Series Workspace" being the click.
// The card only asks: its owner does what each request means.
class SeriesCard : public InteractiveCardButton {
    Q_OBJECT
public:
    SeriesCard(const WritingSeries& series, qint64 characterCount, qint64 worldbuildingCount, QWidget* parent = nullptr);
    QAbstractButton* deleteButton() const { return m_delete; }
    QString seriesId() const { return m_seriesId; }

signals:
    void deleteRequested();
    void editRequested();
    void duplicateRequested();
    void newPopOutDocumentRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_seriesId;
    QAbstractButton* m_delete = nullptr;
};

// The card of one document as the library draws it: icon and relative time, title, badge and
// a two-line preview.
struct RecentDocumentCard {
    static constexpr int previewCharacters = 100;
    QString title;
    QDateTime lastModified;
    std::optional<DocumentLibraryBadge> badge;
    QString preview;

    // The first 100 characters of the text as they are; "Empty document" when there are none.
    static QString previewText(const QString& plainText);
    // As tall as its content at `width`: header, title and preview lines, badge, padding.
    int heightForWidth(double width) const;
    // `scale`: the hover lift drawn now (1 at rest), about the card's centre.
    void paint(QPainter& painter, const QRectF& rect, const QPalette& palette, double scale, bool focused,
               const QDateTime& now) const;
};

// The width a widget asks for with each of its texts on one line: a wrapped label counts its
// whole text, a row adds up its items and a column takes its widest one. Widgets that work out
// their own size are taken at their size hint.
int oneLineWidth(const QWidget* widget);

// A grid of equal columns whose count follows the width offered: each step names the width
// from which its column count applies (ascending, the first at 0).
class ResponsiveGrid : public QWidget {
    Q_OBJECT
public:
    explicit ResponsiveGrid(std::vector<std::pair<int, int>> steps, QWidget* parent = nullptr);
    void addWidget(QWidget* widget);
    int columns() const { return m_columns; }
    int columnsFor(int width) const;
    // With natural widths on, a step also needs its columns' natural width: that many of the
    // widest item with its texts on one line, 12 apart. A step's width is then a minimum.
    void setUsesNaturalWidths(bool on);
    int naturalWidth(int columns) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(int columns);

    std::vector<std::pair<int, int>> m_steps;
    int m_columns = 0;
    std::vector<QWidget*> m_items;
    bool m_naturalWidths = false;
};

// The first of its alternatives whose natural width fits the width offered; the last one is
// taken when none fits. Only the chosen one shows; its height is the choice's height.
class FitChoice : public QWidget {
    Q_OBJECT
public:
    explicit FitChoice(QWidget* parent = nullptr);
    void addAlternative(QWidget* alternative);
    int indexFor(int width) const;
    QWidget* chosen() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose();

    std::vector<QWidget*> m_alternatives;
    int m_chosen = -1;
};

// The same widgets side by side when their natural widths fit the width offered, else one
// above the other. `wideWidth` tells what the side-by-side form needs (by default the items'
// natural widths and the spacing); `onArrange` follows each change, so a nested group can turn
// with it.
class FitArrangement : public QWidget {
    Q_OBJECT
public:
    FitArrangement(int wideSpacing, int narrowSpacing, QWidget* parent = nullptr);
    // `wideAlignment` and `narrowAlignment` place the item in each form; `wideStretch` shares
    // the row's spare width.
    void addItem(QWidget* item, Qt::Alignment wideAlignment = {}, Qt::Alignment narrowAlignment = {},
                 int wideStretch = 0);
    void addWideSpacing(int spacing);
    void setWideWidth(std::function<int()> wideWidth) { m_wideWidth = std::move(wideWidth); }
    void setOnArrange(std::function<void(bool wide)> onArrange) { m_onArrange = std::move(onArrange); }
    bool isWide() const { return m_wide; }
    int wideWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);

    struct Item {
        QWidget* widget = nullptr; // none: a spacing of the wide form
        Qt::Alignment wideAlignment;
        Qt::Alignment narrowAlignment;
        int wideStretch = 0;
        int spacing = 0;
    };
    QBoxLayout* m_layout;
    std::vector<Item> m_items;
    int m_wideSpacing;
    int m_narrowSpacing;
    bool m_wide = true;
    std::function<int()> m_wideWidth;
    std::function<void(bool)> m_onArrange;
};

} // namespace mirefell
