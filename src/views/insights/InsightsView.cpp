/*
 * Builds the insights page: a summary strip, a tab bar and one section of cards, made from the
 * figures and selections in m_data. A save, a library change or a new palette schedules a refresh,
 * which fetches and then rebuilds. A click on a tab, chart, chip or clear button changes a
 * selection in m_data and rebuilds without fetching. Each rebuild replaces the strip and the
 * section with new widgets, so whatever must outlive one belongs in m_data or the view, not in a
 * card. The library's word count arrives later from a future and may cause one more rebuild.
 */
#include "views/insights/InsightsView.h"

#include "models/editor/DailyWritingHistory.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/writing/Manuscript.h"
#include "platform/ColorNames.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/insights/WritingHistoryTrackingService.h"
#include "services/library/DocumentManager.h"
#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/DateSeriesChart.h"
#include "views/insights/InsightActionButton.h"
#include "views/insights/InsightBarRow.h"
#include "views/insights/InsightListRow.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFutureWatcher>
#include <QEvent>
#include <QGridLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include <cmath>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace mirefell {

namespace {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// Children side by side while they fit at their minimum widths, otherwise one under the other.
class AdaptiveRow : public QWidget {
public:
    AdaptiveRow(int spacing, int minimumChildWidth, QWidget* parent = nullptr)
        : QWidget(parent), m_minimumChildWidth(minimumChildWidth)
    {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(spacing);
    }
    // The equal stretch shares the width among the children. The direction is worked out again at
    // each addition, because both the number of children and the widest minimum may have changed.
    void add(QWidget* child)
    {
        m_layout->addWidget(child, 1, Qt::AlignTop);
        updateDirection(width());
    }
    bool isRow() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        updateDirection(width());
    }

private:
    void updateDirection(int available)
    {
        // Side by side only when every child gets at least its own minimum width too.
        const int count = m_layout->count();
        // Equal stretch hands out equal shares, so the widest minimum is reckoned for each child.
        // Two children at 320 with a spacing of 12 need 2 * 320 + 12 = 652; if one of them asks
        // for 350, the row needs 712 before it goes side by side.
        int widest = m_minimumChildWidth;
        for (int i = 0; i < count; ++i)
            if (QWidget* child = m_layout->itemAt(i)->widget())
                widest = std::max(widest, child->minimumSizeHint().width());
        const int needed = count * widest + std::max(0, count - 1) * m_layout->spacing();
        const auto direction = available >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
    }
    QBoxLayout* m_layout;
    int m_minimumChildWidth;
};

// Text wraps unless the caller passes false, which is done for texts meant to stay on one line,
// such as card values, draft titles beside a button and timestamps.
ThemeLabel* label(const QString& text, ThemeColor color, const QFont& font, bool wrap = true)
{
    auto* l = new ThemeLabel(text, color, font);
    l->setWordWrap(wrap);
    return l;
}

// Adding a widget to the layout makes it a child of the column, so callers can pass newly made
// widgets without a parent and the column deletes them with itself.
QWidget* column(int spacing, std::initializer_list<QWidget*> children = {})
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child);
    return w;
}

// The cast is unchecked: the widget has to come from column(), or otherwise have a QVBoxLayout.
// Any other layout would make the result undefined.
QVBoxLayout* columnLayout(QWidget* w)
{
    return static_cast<QVBoxLayout*>(w->layout());
}

QWidget* sectionIntro(const QString& title, const QString& detail)
{
    return column(6, {label(title, C::textPrimary, T::headlineSemibold()), label(detail, C::textSecondary, T::bodySmall())});
}

QWidget* chartHeader(const QString& title, const QString& subtitle)
{
    return column(4, {label(title, C::textPrimary, AppTheme::Typography::semibold(T::bodySmall())), label(subtitle, C::textSecondary, T::caption())});
}

QWidget* sectionMiniHeader(const QString& title)
{
    return label(title, C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()));
}

QWidget* emptyCardMessage(const QString& text)
{
    auto* l = label(text, C::textSecondary, T::bodySmall());
    l->setObjectName(QStringLiteral("emptyCardMessage"));
    // These margins are the label's own and come on top of the spacing of the card around it.
    l->setContentsMargins(0, 12, 0, 12);
    return l;
}

// The Insights card frame: a column of 12 pt spacing on the theme's native surface.
NativeSurface* card(std::initializer_list<QWidget*> children = {})
{
    auto* surface = new NativeSurface(16, 16, C::backgroundPrimary);
    surface->contentLayout()->setSpacing(12);
    for (QWidget* child : children)
        surface->contentLayout()->addWidget(child);
    return surface;
}

// One summary card: title in capitals, value, detail, on the card colour at 8 %.
class SummaryCard : public QWidget {
public:
    SummaryCard(const QString& title, const QString& value, const QString& detail, QColor color)
        : m_color(std::move(color))
    {
        setObjectName(QStringLiteral("summaryCard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(8);
        layout->addWidget(label(title.toUpper(), C::textTertiary, T::captionSemibold(), false));
        auto* v = label(value, C::textPrimary, T::displaySmall(), false);
        v->setObjectName(QStringLiteral("summaryValue"));
        layout->addWidget(v);
        auto* d = label(detail, C::textSecondary, T::caption());
        d->setObjectName(QStringLiteral("summaryDetail"));
        layout->addWidget(d);
        // Screen readers get the title as it was passed, not in capitals, and the value and detail
        // as one description.
        setAccessibleName(title);
        setAccessibleDescription(value + QStringLiteral(", ") + detail);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        // The alpha is replaced, not scaled, so the tint has the same strength whatever alpha the
        // colour came with.
        fill.setAlphaF(0.08);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, fill);
    }

private:
    QColor m_color;
};

// Axis values of a count scale: round steps (1, 2, 5 x 10^n) giving about four intervals.
double countStep(double maximum)
{
    // Counts are whole numbers, so the step does not go below 1. Larger maximums take a quarter of
    // the maximum and round it up to a round step: 37 gives 9.25 and a step of 10, 120 gives 30
    // and a step of 50.
    if (maximum <= 4)
        return 1;
    const double raw = maximum / 4;
    // Above 4 the quarter is greater than 1, so the magnitude is at least 1 and the step a whole
    // number. axisValues() relies on that when it converts the step to an integer and divides by
    // it.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (raw <= factor * magnitude)
            return factor * magnitude;
    // Reached only if rounding in log10() or pow() leaves the magnitude slightly too small; in
    // exact arithmetic the factor 10 is enough.
    return 10 * magnitude;
}

// A bar per category with its count above it, over the axes a chart draws by default: the
// categories under the plot, and a count scale on the trailing side with a grid line per value.
class CategoryBarChart : public QWidget {
public:
    explicit CategoryBarChart(std::vector<std::pair<InsightsCategoryPoint, QColor>> points) : m_points(std::move(points))
    {
        setFixedHeight(220);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The count scale's values, from 0 up to a round value at or above the largest count.
    std::vector<qint64> axisValues() const
    {
        // Starting from 1 keeps the scale from collapsing: with no points, or only zero counts,
        // the values are 0 and 1, so the last value is never 0.
        qint64 maximum = 1;
        for (const auto& entry : m_points)
            maximum = std::max(maximum, entry.first.value);
        const auto step = qint64(countStep(double(maximum)));
        // Integer arithmetic rounds the maximum up to a multiple of the step. A maximum of 37 with
        // a step of 10 gives (37 + 9) / 10 * 10 = 40, and the values 0, 10, 20, 30 and 40; a
        // maximum of 40 stays at 40.
        const qint64 top = (maximum + step - 1) / step * step;
        std::vector<qint64> values;
        for (qint64 v = 0; v <= top; v += step)
            values.push_back(v);
        return values;
    }
    QRectF plotRect() const
    {
        const QFontMetrics metrics(T::caption());
        const auto values = axisValues();
        // The last value is the largest and has the most digits, so its width is taken as the room
        // needed by the whole scale.
        const int labelWidth = QFontMetrics(T::captionSmall()).horizontalAdvance(QString::number(values.back()));
        // The 20 above the plot hold the count over the tallest bar; below it come a gap of 4 and
        // a line of category names. With a caption 15 high in a widget 220 high, the plot is 220 -
        // 24 - 15 = 181 high and ends at 201. On the right the scale starts 4 after the plot. The
        // width is kept at 1 or more in a very narrow widget.
        return QRectF(0, 20, std::max(1, width() - labelWidth - 8), height() - 24 - metrics.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF plot = plotRect();
        const auto values = axisValues();
        const double top = double(values.back());
        // Maps a count to a vertical position. Coordinates grow downwards, so 0 lands on the
        // plot's bottom and the top value on its upper edge. Grid lines and bars both use this
        // mapping, which keeps a bar's end level with its value on the scale.
        const auto yFor = [&](double v) { return plot.bottom() - plot.height() * v / std::max(1.0, top); };
        QColor grid = C::divider.resolve(this);
        const QColor axisText = C::textSecondary.resolve(this);
        p.setFont(T::captionSmall());
        for (qint64 v : values) {
            const double y = yFor(double(v));
            p.setPen(QPen(grid, 0.5));
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            p.setPen(axisText);
            p.drawText(QRectF(plot.right() + 4, y - 8, width() - plot.right() - 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(v));
        }
        // Each category gets an equal band and its bar the middle 60 % of it: in a plot 300 wide
        // with three points the bands are 100 wide and the second bar runs from 120 to 180. The
        // lower limit of 1 avoids a division by zero when there are no points.
        const double band = plot.width() / double(std::max<std::size_t>(1, m_points.size()));
        const QColor caption = C::textTertiary.resolve(this);
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            const auto& [point, color] = m_points[i];
            const double h = plot.bottom() - yFor(double(point.value));
            const QRectF bar(plot.left() + band * double(i) + band * 0.2, plot.bottom() - h, band * 0.6, h);
            p.fillRect(bar, color);
            p.setFont(T::captionSmall());
            p.setPen(caption);
            // The box for the count reaches 20 past the bar on both sides, so a number wider than
            // a thin bar still has room.
            p.drawText(QRectF(bar.left() - 20, bar.top() - 18, bar.width() + 40, 16), Qt::AlignCenter,
                       QString::number(point.value));
            p.setFont(T::caption());
            p.setPen(axisText);
            p.drawText(QRectF(plot.left() + band * double(i), plot.bottom() + 4, band, height() - plot.bottom() - 4),
                       Qt::AlignHCenter | Qt::AlignTop, point.label);
        }
    }

private:
    std::vector<std::pair<InsightsCategoryPoint, QColor>> m_points;
};

QString plainInteger(qint64 value)
{
    return QString::number(value);
}

// Dates and times as the platform writes them in the author's locale: the medium
// ("abbreviated") date style, with the short time style when the time is shown too.
QString formattedMoment(const QDateTime& moment, bool withTime)
{
    // A default-constructed QLocale is the application's default locale. Its name, such as de_DE,
    // is in a form ICU understands; Qt's C locale has no language to name and is given ICU's POSIX
    // locale instead.
    const QLocale locale;
    const QByteArray name = locale.language() == QLocale::C ? QByteArrayLiteral("en_US_POSIX") : locale.name().toLatin1();
    const icu::Locale icuLocale(name.constData());
    // The ICU factory functions hand the format over to the caller, so the pointer has to own it.
    // They return null when the format cannot be made, and Qt's own short format is used then.
    std::unique_ptr<icu::DateFormat> format(
        withTime ? icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale)
                 : icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
    if (!format)
        return locale.toString(moment.toLocalTime(), QLocale::ShortFormat);
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch as a double, the same base as toMSecsSinceEpoch().
    // ICU applies its default time zone while formatting, so the moment is not converted to local
    // time first.
    format->format(UDate(double(moment.toMSecsSinceEpoch())), text);
    // Both string types hold UTF-16, so the units can be taken over directly. The length is passed
    // because ICU's buffer need not end in a null, and QString makes its own copy, which is needed
    // since the ICU string is destroyed on return.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString abbreviatedDate(const QDateTime& date)
{
    return formattedMoment(date, false);
}

// One filter chip: a dot of the filter's colour and its label on one line (cut with an
// ellipsis when the column is narrower), inset 8 left and right and 6 top and bottom, on a
// capsule that fills its column.
class FilterChip : public QAbstractButton {
public:
    // The colours arrive resolved and stay fixed for the chip's life, and the painting does not
    // look at the checked state. A chip shows that it is selected through the colours
    // filterChipGrid() chooses for it, so a new selection appears with the next rebuild.
    FilterChip(const QString& text, QColor dot, QColor background, QColor foreground, QColor focus)
        : m_dot(std::move(dot)), m_background(std::move(background)), m_foreground(std::move(foreground)),
          m_focus(std::move(focus))
    {
        setText(text);
        setAccessibleName(text);
        setFont(T::captionSemibold());
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    static constexpr int horizontalInset = 8;
    static constexpr int verticalInset = 6;
    static constexpr int dotSize = 8;
    static constexpr int spacing = 6;

    // A label 40 wide in a font 15 high gives 16 + 8 + 6 + 40 = 70 by 15 + 12 = 27.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {horizontalInset * 2 + dotSize + spacing + metrics.horizontalAdvance(text()),
                std::max(dotSize, metrics.height()) + verticalInset * 2};
    }
    // The label is left out because it can be elided; the dot and the two insets, 24 together, are
    // what has to fit.
    QSize minimumSizeHint() const override { return {horizontalInset * 2 + dotSize, sizeHint().height()}; }
    // Where the label is drawn and the text it shows (elided to the chip's width).
    QRect labelRect() const
    {
        // In a chip 140 wide the label starts at 22 and has 110. Both the elision and the drawing
        // take their space from this rectangle, so they have to keep sharing it.
        const int left = horizontalInset + dotSize + spacing;
        return QRect(left, verticalInset, std::max(0, width() - left - horizontalInset), height() - 2 * verticalInset);
    }
    QString shownText() const
    {
        return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, labelRect().width());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        const double radius = bounds.height() / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(bounds, radius, radius);
        p.fillPath(capsule, m_background);
        if (hasFocus()) {
            p.setPen(QPen(m_focus, 1));
            p.setBrush(Qt::NoBrush);
            // A pen of width 1 is centred on its path, so moving the path in by half a unit keeps
            // the whole ring inside the widget. The radius shrinks by the same half, so the ring
            // stays parallel to the capsule's edge.
            p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        }
        // Without this the dot would be outlined with the focus pen, or with the painter's default
        // pen when the chip has no focus.
        p.setPen(Qt::NoPen);
        p.setBrush(m_dot);
        p.drawEllipse(QRectF(horizontalInset, (bounds.height() - dotSize) / 2, dotSize, dotSize));
        p.setPen(m_foreground);
        p.setFont(font());
        p.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }

private:
    QColor m_dot;
    QColor m_background;
    QColor m_foreground;
    QColor m_focus;
};

// Chips in as many columns as fit (each at least 140 wide, sharing the width), 8 apart.
class ChipGrid : public QWidget {
public:
    static constexpr int minimumColumnWidth = 140;
    static constexpr int gap = 8;

    ChipGrid()
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The height depends on the width, since fewer columns mean more rows. The policy and
        // hasHeightForWidth() both announce this, so that a layout asks heightForWidth() for the
        // height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Chips are placed in resizeEvent(), not here, so they have to be added before the grid is
    // given its size, as filterChipGrid() does. The grid becomes the chip's parent and deletes it
    // with itself.
    void add(FilterChip* chip)
    {
        chip->setParent(this);
        m_chips.push_back(chip);
        updateGeometry();
    }
    // As many columns as fit; with fewer chips the cells after the last one stay empty.
    int columnCount() const { return std::max(1, (width() + gap) / (minimumColumnWidth + gap)); }
    bool hasHeightForWidth() const override { return true; }
    // Works from the width it is asked about, not the current one, as a layout asks before it sets
    // a size. Five chips 27 high at a width of 500 get 3 columns and 2 rows, so 2 * 27 + 8 = 62.
    // Without chips there would be zero rows and a height of -8, hence the early return.
    int heightForWidth(int width) const override
    {
        if (m_chips.empty())
            return 0;
        // Columns of 140 with gaps of 8 need one gap fewer than there are columns, so a gap is
        // added to the width before dividing by 148: 436 holds 3 columns, 435 only 2.
        // columnCount() has to use the same formula, or the reserved height would not match the
        // rows placed in resizeEvent().
        const int columns = std::max(1, (width + gap) / (minimumColumnWidth + gap));
        const int rows = (int(m_chips.size()) + columns - 1) / columns;
        return rows * chipHeight() + (rows - 1) * gap;
    }
    QSize sizeHint() const override { return {minimumColumnWidth * 3 + gap * 2, heightForWidth(minimumColumnWidth * 3 + gap * 2)}; }
    QSize minimumSizeHint() const override { return {minimumColumnWidth, chipHeight()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int columns = columnCount();
        const double cell = (width() - (columns - 1) * gap) / double(columns);
        for (std::size_t i = 0; i < m_chips.size(); ++i) {
            const int row = int(i) / columns;
            const int col = int(i) % columns;
            // Both edges are rounded from their exact positions, so rounding errors do not add up
            // along a row. At a width of 500 with 3 columns a cell is 161.33 wide, and the chips
            // run from 0 to 161, 169 to 331 and 339 to 500, which ends exactly at the edge.
            const int x = int(std::lround(col * (cell + gap)));
            const int right = int(std::lround(col * (cell + gap) + cell));
            m_chips[i]->setGeometry(x, row * (chipHeight() + gap), right - x, chipHeight());
        }
    }

private:
    // The chips share one font and the same insets, so the first one's height serves for all of
    // them.
    int chipHeight() const { return m_chips.empty() ? 0 : m_chips.front()->sizeHint().height(); }
    std::vector<FilterChip*> m_chips;
};


} // namespace

// Both pointers may be null. Without a library no document is found and no words are counted;
// without a context nothing is fetched. The picker and the column have to exist before the refresh
// at the end, because that one inserts the first strip and section.
InsightsView::InsightsView(DocumentManager* documentManager, store::ModelContext* context, OpenDocument onOpenDocument,
                           QWidget* parent)
    : QWidget(parent), m_library(documentManager), m_context(context), m_onOpenDocument(std::move(onOpenDocument))
{
    setObjectName(QStringLiteral("InsightsView"));
    setAutoFillBackground(false);
    // m_data reaches the library through these callbacks. They ask m_library at each call, so
    // their answers follow the library as it changes and are not a snapshot from construction.
    m_data.documentExists = [this](const QString& id) { return m_library && m_library->documentExists(id); };
    m_data.documentTitle = [this](const QString& id) -> std::optional<QString> {
        if (!m_library || !m_library->documentExists(id))
            return std::nullopt;
        const auto uuid = Uuid::parse(id);
        if (!uuid)
            return std::nullopt;
        // The open document is asked first, so its title wins over the catalogue's entry for the
        // same id. An id that does not parse, or that neither of them has, yields no title.
        if (const auto& current = m_library->currentDocument(); current && current->id == *uuid)
            return current->title;
        for (const WritingDocument& document : m_library->documentCatalog()) {
            if (document.id == *uuid)
                return document.title;
        }
        return std::nullopt;
    };
    // Without recorded history the card shows the words of every document's text, counted as
    // the history counts them.
    m_data.libraryWordCount = [this]() -> qint64 { return m_libraryWords.value_or(0); };

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(20, 20, 20, 48);
    m_column->setSpacing(24);
    m_picker = new QTabBar;
    m_picker->setObjectName(QStringLiteral("insightsSectionPicker"));
    m_picker->setAccessibleName(tr("Insights Section"));
    m_picker->setExpanding(false);
    m_picker->setDrawBase(false);
    for (InsightsSection section : allInsightsSections())
        m_picker->addTab(tr(qPrintable(toRaw(section))));
    // Connected after the tabs are in, because adding the first tab makes it current and sends
    // this signal. The index is -1 when no tab is current, and a section that is already selected
    // causes no rebuild.
    connect(m_picker, &QTabBar::currentChanged, this, [this](int index) {
        const auto sections = allInsightsSections();
        if (index >= 0 && std::size_t(index) < sections.size() && m_data.selectedSection != sections[std::size_t(index)]) {
            m_data.selectedSection = sections[std::size_t(index)];
            rebuild();
        }
    });
    m_column->addWidget(m_picker, 0, Qt::AlignLeft);
    // The stretch takes up spare height, so a short page stays at the top. It and the picker are
    // the column's permanent items; rebuild() inserts around them by index.
    m_column->addStretch(1);
    // setWidget() turns on the content's automatic fill, so it has to be switched off after this
    // call; the earlier setting alone would not last.
    m_scroll->setWidget(content);
    // The scroll area fills its widget with the window colour; the page's own background is
    // painted behind it.
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, &InsightsView::scheduleRefresh);
    if (m_library) {
        connect(m_library, &DocumentManager::documentCatalogChanged, this, &InsightsView::scheduleRefresh);
        connect(m_library, &DocumentManager::currentDocumentChanged, this, &InsightsView::scheduleRefresh);
    }
    // Called directly, not scheduled, so the page already has its strip and section when the
    // constructor returns.
    refresh();
}

// Changes from outside the page come through here. The page's own selections call rebuild()
// instead, as they need no new fetch.
void InsightsView::scheduleRefresh()
{
    m_refresh.schedule();
}

// The fetch comes first because the steps after it read m_data. Words are counted only when there
// is no recorded history. That count ends later, so the rebuild here shows the previous count or
// the pending mark.
void InsightsView::refresh()
{
    if (m_context)
        m_data.fetch(*m_context);
    if (m_data.momentumPoints().empty())
        countLibraryWords();
    rebuild();
}

void InsightsView::countLibraryWords()
{
    if (!m_library)
        return;
    // Counts can overlap when the library changes while one is running. Each takes a number, and
    // only the newest may store its result: if count 4 starts while 3 is running, 3 finds the
    // generation at 4 and drops out, whichever of them ends first.
    const quint64 generation = ++m_libraryWordsGeneration;
    // The view is the watcher's parent, so a count still running when the view goes cannot call
    // back into it. The handler asks for the watcher's deletion before its checks, so the early
    // returns do not leave one behind.
    auto* watcher = new QFutureWatcher<qint64>(this);
    connect(watcher, &QFutureWatcher<qint64>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_libraryWordsGeneration)
            return; // a newer count is under way
        const qint64 words = watcher->result();
        // An m_libraryWords without a value differs from any number, so even a first result of 0
        // replaces the pending mark. A repeated count of, say, 5200 changes nothing on the page
        // and saves a rebuild.
        if (m_libraryWords == words)
            return;
        m_libraryWords = words;
        rebuild();
    });
    // Set after the connection is made, so a future that is already finished cannot report before
    // the handler is there.
    watcher->setFuture(WritingHistoryTrackingService::shared().countWords(m_library->documentCatalog()));
}

void InsightsView::resetViewState()
{
    m_data.selectedSection = InsightsSection::momentum;
    m_data.selectedMomentumDate.reset();
    m_data.selectedDraftHealthDate.reset();
    m_data.selectedContinuityFilter.reset();
    // Keeps the picker's handler out of the reset: m_data is already set, and the one rebuild
    // below shows all the changes together.
    const QSignalBlocker blocker(m_picker);
    m_picker->setCurrentIndex(0);
    rebuild();
    // rebuild() has just queued a return to the old scroll position. This call is queued after it
    // and so runs last, which leaves the page at the top.
    QTimer::singleShot(0, this, [this] { m_scroll->verticalScrollBar()->setValue(0); });
}

// Goes through the picker so that the visible tab and m_data cannot part: its handler stores the
// section and rebuilds. If the tab is already current, no signal is sent and nothing is rebuilt.
void InsightsView::setSelectedSection(InsightsSection section)
{
    const auto sections = allInsightsSections();
    const auto index = int(std::find(sections.begin(), sections.end(), section) - sections.begin());
    m_picker->setCurrentIndex(index);
}

QColor InsightsView::backgroundColor() const
{
    if (isDarkPalette(palette()))
        return C::backgroundSecondary.resolve(this);
    return QColor(250, 250, 251);
}

void InsightsView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), backgroundColor());
}

void InsightsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        scheduleRefresh(); // colours resolved into the charts follow the appearance
}

// Replaces the strip and the section as a whole instead of updating them. On entry each of the two
// pointers has to be null or point to a widget in the column, since the loop takes the old ones
// out before new ones are made.
void InsightsView::rebuild()
{
    // Read before the old blocks go, since a shorter page can move the bar.
    const int scrollPosition = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The old blocks leave the tree at once (their own signals may still be on the stack, so
    // they are deleted later).
    for (QWidget* old : {m_summary, m_section}) {
        if (!old)
            continue;
        m_column->removeWidget(old);
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_summary = buildSummaryStrip();
    m_column->insertWidget(0, m_summary);
    switch (m_data.selectedSection) {
    case InsightsSection::momentum:
        m_section = buildMomentumSection();
        break;
    case InsightsSection::storyHealth:
        m_section = buildStoryHealthSection();
        break;
    case InsightsSection::draftHealth:
        m_section = buildDraftHealthSection();
        break;
    }
    m_section->setObjectName(QStringLiteral("insightsSection"));
    // With the new strip at index 0, the column now holds strip, picker and stretch. Index 2
    // therefore puts the section below the picker and above the stretch; another permanent item in
    // the column would shift this number.
    m_column->insertWidget(2, m_section);
    // The bar's range follows the new content only after the layout has run, so a position set
    // right now could be cut to an outdated range.
    QTimer::singleShot(0, this, [this, scrollPosition] { m_scroll->verticalScrollBar()->setValue(scrollPosition); });
}

// The open buttons of the sections end here. Without a callback they do nothing; a focus of
// nullopt asks for the draft alone, with no particular tool or issue.
void InsightsView::openDocument(const QString& id, const std::optional<QString>& title,
                                const std::optional<InsightsDraftFocusAction>& focus)
{
    if (m_onOpenDocument)
        m_onOpenDocument(id, title, focus);
}

QWidget* InsightsView::buildSummaryStrip()
{
    // The four cards need 4 * 150 + 3 * 12 = 636 to stand side by side, and more if one of them
    // has a larger minimum; otherwise they are stacked.
    auto* strip = new AdaptiveRow(12, 150);
    strip->setObjectName(QStringLiteral("insightsSummaryStrip"));
    const qint64 resolved = qint64(m_data.continuityResolvedIssues().size());
    const auto average = m_data.averageEditorScore();
    // Colours are resolved to plain values here and handed to the cards, which keep them as they
    // are, so a switch between light and dark needs new cards.
    const bool dark = isDarkPalette(palette());
    // Without recorded history the figure is the library's live count, made off the main thread;
    // until the first one is in, the card shows the pending mark rather than a false 0.
    const bool countPending = m_library && !m_libraryWords && m_data.momentumPoints().empty();
    strip->add(new SummaryCard(tr("Tracked Words"),
                               countPending ? QStringLiteral("…")
                                            : InsightsData::compactCount(m_data.totalTrackedWords()),
                               tr("Latest total"), C::accent.resolve(this)));
    strip->add(new SummaryCard(tr("Save Events"), plainInteger(m_data.totalSaveEventsLast30Days()), tr("Last 30 days"),
                               ColorNames::resolve(u"green", dark)));
    strip->add(new SummaryCard(tr("Open Issues"), plainInteger(qint64(m_data.continuityOpenIssues().size())),
                               resolved > 0 ? QString::number(resolved) + tr(" resolved") : tr("No resolved issues yet"),
                               ColorNames::resolve(u"orange", dark)));
    // The last entry of scoreHistory is taken as the latest, so the history has to be ordered from
    // oldest to newest. Dashes keep a missing score apart from a score of 0.
    strip->add(new SummaryCard(
        tr("Editor Score"),
        m_data.scoreHistory.empty() ? QStringLiteral("--") : plainInteger(m_data.scoreHistory.back()->editorScore()),
        average ? tr("Avg ") + plainInteger(InsightsData::roundedScore(*average)) : tr("No score history yet"),
        ColorNames::resolve(u"blue", dark)));
    return strip;
}

QWidget* InsightsView::buildMomentumSection()
{
    QWidget* section = column(20, {sectionIntro(tr("Writing Momentum"),
                                                tr("Daily history shows how your library and editing activity change "
                                                   "over time."))});
    const auto points = m_data.momentumPoints();
    const bool dark = isDarkPalette(palette());
    std::vector<QDateTime> dates;
    // The series share one list of dates. They are filled in the same pass, so index i stands for
    // the same day in each of them; skipping a value in one would shift it against the dates.
    std::vector<double> words, edited, saves;
    for (const auto& point : points) {
        dates.push_back(point.date);
        words.push_back(double(point.totalWords));
        edited.push_back(double(point.editedDocuments));
        saves.push_back(double(point.saveEvents));
    }
    // Both momentum charts use one selected date, so a choice in either shows in the two of them
    // after the rebuild. The stored date is set before the connection is made, so restoring it is
    // not taken for a new choice.
    const auto bindSelection = [this](DateSeriesChart* chart) {
        chart->setSelectedDate(m_data.selectedMomentumDate);
        connect(chart, &DateSeriesChart::selectedDateChanged, this, [this](const QDateTime& date) {
            // An invalid date from the chart means that nothing is selected, and is stored as no
            // date.
            m_data.selectedMomentumDate = date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
            // Put off until control is back in the event loop, because rebuild() removes the very
            // chart that is sending this signal.
            QTimer::singleShot(0, this, &InsightsView::rebuild);
        });
    };

    NativeSurface* trend = card({chartHeader(tr("Words in Your Library"),
                                             tr("30-day total • includes imported and removed drafts"))});
    trend->setObjectName(QStringLiteral("momentumTrendChart"));
    NativeSurface* activity = card({chartHeader(tr("Editing Rhythm"), tr("Drafts touched and saves recorded"))});
    activity->setObjectName(QStringLiteral("momentumActivityChart"));
    // Both cards exist with or without history and differ only in their contents, so the row below
    // gets its two children either way.
    if (points.empty()) {
        trend->contentLayout()->addWidget(
            emptyCardMessage(tr("Daily writing history will appear here as you keep writing and saving.")));
        activity->contentLayout()->addWidget(emptyCardMessage(
            tr("Once daily history accumulates, this chart will show how often you touched drafts and saved changes.")));
    } else {
        auto* area = new DateSeriesChart(DateSeriesChart::Style::areaLine);
        area->setObjectName(QStringLiteral("momentumTrendPlot"));
        area->setLineGradient(C::aiGradientStart.resolve(this), C::aiGradientEnd.resolve(this));
        // The axis works in doubles. Rounding first matters because the plain conversion would cut
        // 1999.6 to 1999 instead of giving 2000.
        area->setYLabelFormatter([](double v) { return InsightsData::compactCount(qint64(std::llround(v))); });
        area->setGridOpacity(0.35);
        area->setDrawsMarkers(false);
        area->setData(dates, {{tr("Words"), C::accent.resolve(this), words}});
        bindSelection(area);
        trend->contentLayout()->addWidget(area);
        auto* bars = new DateSeriesChart(DateSeriesChart::Style::groupedBars);
        bars->setObjectName(QStringLiteral("momentumActivityPlot"));
        bars->setShowsLegend(true);
        bars->setDrawsMarkers(false);
        bars->setData(dates, {{tr("Edited drafts"), C::accent.resolve(this), edited},
                              {tr("Saves"), ColorNames::resolve(u"green", dark), saves}});
        bindSelection(bars);
        activity->contentLayout()->addWidget(bars);
    }
    auto* charts = new AdaptiveRow(12, 320);
    charts->add(trend);
    charts->add(activity);
    columnLayout(section)->addWidget(charts);

    NativeSurface* day = card();
    day->setObjectName(QStringLiteral("selectedMomentumDayCard"));
    // Without a record for the selection the card shows a prompt instead. A record without
    // documents is a separate case below: its counts are still listed, followed by a message of
    // its own.
    if (const DailyWritingHistory* record = m_data.selectedMomentumHistory()) {
        QWidget* header = chartHeader(tr("Selected Day"), abbreviatedDate(record->dayStart()));
        header->setObjectName(QStringLiteral("selectedDayHeader"));
        day->contentLayout()->addWidget(header);
        day->contentLayout()->addWidget(new InsightListRow(tr("Save events"), plainInteger(record->saveEventCount()),
                                                           tr("Recorded saves during this day")));
        day->contentLayout()->addWidget(new InsightListRow(tr("Edited drafts"), plainInteger(record->editedDocumentCount()),
                                                           tr("Drafts edited on this day")));
        const auto documents = m_data.selectedMomentumDocuments();
        if (documents.empty()) {
            day->contentLayout()->addWidget(emptyCardMessage(tr("No draft details are available for this day yet.")));
        } else {
            QWidget* rows = column(8);
            for (const InsightsLinkedDocument& document : documents) {
                auto* row = new QWidget;
                auto* layout = new QHBoxLayout(row);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->setSpacing(8);
                // The title stays on one line, and the stretch of 1 pushes the button to the right
                // edge.
                layout->addWidget(column(4, {label(document.title, C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), false),
                                             label(tr("Touched on the selected writing day"), C::textSecondary,
                                                   T::caption())}),
                                  1);
                // The callback keeps its own copy of the document, because the list it comes from
                // is gone by the time the button is pressed.
                layout->addWidget(new InsightActionButton(tr("Open Draft"), QStringLiteral("doc.text"), [this, document] {
                    openDocument(document.id, document.title, std::nullopt);
                }));
                columnLayout(rows)->addWidget(row);
            }
            day->contentLayout()->addWidget(rows);
        }
    } else {
        day->contentLayout()->addWidget(
            emptyCardMessage(tr("Select a point on the momentum charts to inspect the drafts touched that day.")));
    }
    columnLayout(section)->addWidget(day);

    // Counted from the library as it is now, not from the history, so it is 0 without a library
    // even if days have been recorded.
    const qint64 librarySize = m_library ? qint64(m_library->documentCatalog().size()) : 0;
    NativeSurface* highlights = card({sectionMiniHeader(tr("Momentum Highlights")),
                                      new InsightListRow(tr("Active writing days"),
                                                         plainInteger(m_data.activeWritingDaysLast30Days()),
                                                         tr("Days with at least one edit or save")),
                                      new InsightListRow(tr("Edited drafts"),
                                                         plainInteger(m_data.totalEditedDocumentsLast30Days()),
                                                         tr("Summed across recorded daily snapshots")),
                                      new InsightListRow(tr("Current library size"), plainInteger(librarySize),
                                                         tr("Tracked drafts currently in the app"))});
    highlights->setObjectName(QStringLiteral("momentumHighlightsCard"));
    columnLayout(section)->addWidget(highlights);
    return section;
}

// Makes a chip for each filter and gives the selected one the filter's colour as background. The
// severity card and the type card both use it on the same single selection, so choosing a chip in
// one card ends a choice made in the other.
QWidget* InsightsView::filterChipGrid(const std::vector<InsightsContinuityFilter>& items)
{
    auto* grid = new ChipGrid;
    grid->setObjectName(QStringLiteral("insightFilterChipGrid"));
    // A hidden grid is returned, not null, so the callers can add the result to a card without
    // testing it.
    if (items.empty()) {
        grid->hide();
        return grid;
    }
    const bool dark = isDarkPalette(palette());
    for (const InsightsContinuityFilter& filter : items) {
        const bool selected = m_data.selectedContinuityFilter && *m_data.selectedContinuityFilter == filter;
        // The accent colour comes from the theme, while other names are looked up in ColorNames,
        // so it has to be told apart by its name first.
        const QColor color = filter.color == QLatin1String("accent") ? C::accent.resolve(this)
                                                                     : ColorNames::resolve(filter.color, dark);
        const QColor background = selected ? color : C::backgroundSecondary.resolve(this);
        const QColor foreground = selected ? C::backgroundPrimary.resolve(this) : C::textPrimary.resolve(this);
        auto* chip = new FilterChip(filter.label, color, background, foreground, C::accent.resolve(this));
        chip->setObjectName(QStringLiteral("chip-") + filter.id());
        chip->setChecked(selected);
        // A click on the selected chip clears the filter, and a click on another one replaces it.
        // The filter is captured by value because the caller's list does not outlive the build.
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            if (m_data.selectedContinuityFilter && *m_data.selectedContinuityFilter == filter)
                m_data.selectedContinuityFilter.reset();
            else
                m_data.selectedContinuityFilter = filter;
            // Deferred, as with the charts, so that the chip is not taken out of the page in the
            // middle of its own click.
            QTimer::singleShot(0, this, &InsightsView::rebuild);
        });
        grid->add(chip);
    }
    return grid;
}

QWidget* InsightsView::buildStoryHealthSection()
{
    QWidget* section = column(20, {sectionIntro(tr("Story Health"),
                                                tr("Continuity issues are grouped here so you can see what is "
                                                   "unresolved, how severe it is, and where attention is clustering."))});
    const bool dark = isDarkPalette(palette());
    const auto resolve = [this, dark](const QString& name) {
        return name == QLatin1String("accent") ? C::accent.resolve(this) : ColorNames::resolve(name, dark);
    };

    NativeSurface* severityCard = card({chartHeader(tr("Open Issues by Severity"), tr("What needs attention first"))});
    severityCard->setObjectName(QStringLiteral("continuitySeverityChart"));
    const auto severityPoints = m_data.continuitySeverityPoints();
    if (severityPoints.empty()) {
        severityCard->contentLayout()->addWidget(emptyCardMessage(tr("No open continuity issues right now.")));
    } else {
        std::vector<std::pair<InsightsCategoryPoint, QColor>> bars;
        std::vector<InsightsContinuityFilter> chips;
        for (const auto& point : severityPoints) {
            bars.emplace_back(point, resolve(point.color));
            // The match here is made on the label: the severity is found by comparing display
            // names. Warning stays if none matches, so the labels have to be worded exactly as
            // displayName() gives them, also after a translation or renaming.
            IssueSeverity severity = IssueSeverity::warning;
            for (IssueSeverity s : allCases<IssueSeverity>())
                if (displayName(s) == point.label)
                    severity = s;
            chips.push_back(InsightsContinuityFilter::bySeverity(point.label, severity, point.color));
        }
        auto* chart = new CategoryBarChart(std::move(bars));
        chart->setObjectName(QStringLiteral("severityBarChart"));
        severityCard->contentLayout()->addWidget(chart);
        severityCard->contentLayout()->addWidget(filterChipGrid(chips));
    }

    NativeSurface* typeCard = card({chartHeader(tr("Issue Clusters"), tr("Most common open continuity categories"))});
    typeCard->setObjectName(QStringLiteral("continuityTypeBreakdown"));
    const auto typePoints = m_data.continuityTypePoints();
    if (typePoints.empty()) {
        typeCard->contentLayout()->addWidget(
            emptyCardMessage(tr("Continuity issue types will appear here once the checker starts logging findings.")));
    } else {
        QWidget* rows = column(8);
        std::vector<InsightsContinuityFilter> chips;
        // The first count is the scale for all the bars, and InsightBarRow divides by it without
        // clamping, so the points have to come with the largest first. Counts of 8, 4 and 2 fill
        // 1, 0.5 and 0.25 of the track.
        const qint64 maximum = typePoints.front().value;
        // The limit of six covers bars and chips alike, so each chip has a bar with the same label
        // above it.
        for (std::size_t i = 0; i < typePoints.size() && i < 6; ++i) {
            const auto& point = typePoints[i];
            columnLayout(rows)->addWidget(new InsightBarRow(point.label, point.value, resolve(point.color), maximum));
            // Found by display name like the severity, with other as the value when no name
            // matches.
            ContinuityIssueType type = ContinuityIssueType::other;
            for (ContinuityIssueType t : allCases<ContinuityIssueType>())
                if (displayName(t) == point.label)
                    type = t;
            chips.push_back(InsightsContinuityFilter::byType(point.label, type, point.color));
        }
        typeCard->contentLayout()->addWidget(rows);
        typeCard->contentLayout()->addWidget(filterChipGrid(chips));
    }
    auto* upper = new AdaptiveRow(12, 320);
    upper->add(severityCard);
    upper->add(typeCard);
    columnLayout(section)->addWidget(upper);

    NativeSurface* results = card();
    results->setObjectName(QStringLiteral("continuityIssueResultsCard"));
    // A reference to the live selection, meant for use during the build. The button's callback
    // goes back to m_data instead of capturing it, since the selection may have changed by then.
    const auto& filter = m_data.selectedContinuityFilter;
    results->contentLayout()->addWidget(
        sectionMiniHeader(filter ? filter->label + tr(" Issues") : tr("Recent Open Issues")));
    if (filter)
        results->contentLayout()->addWidget(new InsightActionButton(
            tr("Clear Filter"), QStringLiteral("line.3.horizontal.decrease.circle"), [this] {
                m_data.selectedContinuityFilter.reset();
                QTimer::singleShot(0, this, &InsightsView::rebuild);
            }));
    const auto issues = m_data.filteredContinuityIssues();
    if (issues.empty())
        results->contentLayout()->addWidget(emptyCardMessage(tr("No unresolved continuity issues are currently stored.")));
    for (ContinuityIssue* issue : issues) {
        QWidget* row = column(6);
        row->setObjectName(QStringLiteral("issueRow"));
        // These are margins of the row widget, outside the layout's own zero margins. They set
        // neighbouring issues apart by 12 in addition to the card's spacing.
        row->setContentsMargins(0, 6, 0, 6);
        auto* head = new QWidget;
        auto* headLayout = new QHBoxLayout(head);
        headLayout->setContentsMargins(0, 0, 0, 0);
        headLayout->setSpacing(8);
        const IssueSeverity severity = issue->severity();
        auto* icon = new QLabel;
        // Drawn for the screen's pixel ratio, so a symbol 14 units in size stays sharp on a dense
        // display.
        icon->setPixmap(SymbolIcon::pixmap(symbolName(severity), 14, ColorNames::resolve(colorName(severity), dark),
                                           devicePixelRatioF()));
        headLayout->addWidget(icon);
        headLayout->addWidget(label(displayName(issue->type()), C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), false));
        headLayout->addStretch(1);
        headLayout->addWidget(label(displayName(issue->status()), C::textTertiary, T::caption(), false));
        columnLayout(row)->addWidget(head);
        auto* description = label(issue->issueDescription(), C::textSecondary, T::caption());
        // Holds a long description to two lines, so one issue does not push the others far down
        // the page.
        description->setMaximumLines(2);
        columnLayout(row)->addWidget(description);
        // An issue may have no manuscript. The row then has no title line, and its buttons pass on
        // an empty title with the document's id.
        const Manuscript* manuscript = issue->manuscript();
        std::optional<QString> title;
        if (manuscript) {
            title = manuscript->title();
            columnLayout(row)->addWidget(label(*title, C::textTertiary, T::caption()));
        }
        // The buttons need a document to open, so an issue that m_data cannot link to one is
        // listed without them.
        if (const auto id = m_data.linkedDocumentId(*issue)) {
            auto* buttons = new QWidget;
            auto* buttonLayout = new QHBoxLayout(buttons);
            buttonLayout->setContentsMargins(0, 4, 0, 0);
            buttonLayout->setSpacing(8);
            buttonLayout->addWidget(new InsightActionButton(tr("Open Draft"), QStringLiteral("doc.text"),
                                                            [this, id = *id, title] { openDocument(id, title, std::nullopt); }));
            // The conflicting passage is preferred and the original one is used when it is
            // missing. If the issue has neither, the focus carries the issue's id and no source.
            std::optional<SourceReference> source = issue->conflictingSource();
            if (!source)
                source = issue->originalSource();
            // The callbacks keep the id, title and source by value and not the issue pointer, so a
            // press does not depend on the stored object still being there.
            const QString issueID = issue->id();
            buttonLayout->addWidget(new InsightActionButton(
                tr("Open Continuity"), QStringLiteral("exclamationmark.bubble"), [this, id = *id, title, issueID, source] {
                    openDocument(id, title, InsightsDraftFocusAction::continuity(issueID, source));
                }));
            buttonLayout->addStretch(1);
            columnLayout(row)->addWidget(buttons);
        }
        results->contentLayout()->addWidget(row);
    }
    columnLayout(section)->addWidget(results);
    return section;
}

QWidget* InsightsView::buildDraftHealthSection()
{
    QWidget* section = column(20, {sectionIntro(tr("Draft Health"),
                                                tr("Editor score history gives you a quick quality trend without "
                                                   "turning the home screen into a proofing dashboard."))});
    const bool dark = isDarkPalette(palette());
    const QColor blue = ColorNames::resolve(u"blue", dark);

    NativeSurface* trend = card({chartHeader(tr("Editor Score Trend"), tr("Latest analysis snapshots"))});
    trend->setObjectName(QStringLiteral("editorScoreTrendChart"));
    const auto points = m_data.scoreTrendPoints();
    if (points.empty()) {
        trend->contentLayout()->addWidget(
            emptyCardMessage(tr("No editor score history yet. Run draft analysis to begin tracking proofing trends.")));
    } else {
        std::vector<QDateTime> dates;
        std::vector<double> scores;
        for (const auto& point : points) {
            dates.push_back(point.date);
            scores.push_back(double(point.score));
        }
        auto* chart = new DateSeriesChart(DateSeriesChart::Style::linePoints);
        chart->setObjectName(QStringLiteral("editorScorePlot"));
        // A fixed range from 0 to 100 keeps the scale from following the data, so a change from 80
        // to 82 looks as small as it is and charts from different days can be compared.
        chart->setYDomain(std::pair<double, double>{0, 100});
        chart->setData(dates, {{tr("Score"), blue, scores}});
        chart->setSelectedDate(m_data.selectedDraftHealthDate);
        // Works like the momentum charts but stores a date of its own, so a day picked here leaves
        // the selected writing day alone.
        connect(chart, &DateSeriesChart::selectedDateChanged, this, [this](const QDateTime& date) {
            m_data.selectedDraftHealthDate = date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
            QTimer::singleShot(0, this, &InsightsView::rebuild);
        });
        trend->contentLayout()->addWidget(chart);
    }

    // Null stands for an empty history, which back() must not be called on. The summary rows and
    // the proofing button below test this pointer instead of the list.
    const EditorScoreHistory* latest = m_data.scoreHistory.empty() ? nullptr : m_data.scoreHistory.back();
    const auto average = m_data.averageEditorScore();
    const qint64 logged = qint64(m_data.scoreHistory.size());
    NativeSurface* summary = card(
        {sectionMiniHeader(tr("Draft Health Summary")),
         new InsightListRow(tr("Latest score"), latest ? plainInteger(latest->editorScore()) : QStringLiteral("--"),
                            latest ? latest->documentTitle() : tr("No recent analysis")),
         new InsightListRow(tr("Average score"),
                            average ? plainInteger(InsightsData::roundedScore(*average)) : QStringLiteral("--"),
                            tr("Across recorded editor analyses")),
         new InsightListRow(tr("Analyses logged"), plainInteger(logged),
                            logged > 0 ? tr("Used for future draft-quality trends") : tr("Run analysis to populate this"))});
    summary->setObjectName(QStringLiteral("editorScoreSummaryCard"));
    // The button needs both a latest entry and a document that entry can be linked to; the summary
    // rows are shown in any case.
    if (latest) {
        if (const auto id = m_data.linkedDocumentId(*latest)) {
            const QString title = latest->documentTitle();
            summary->contentLayout()->addWidget(new InsightActionButton(
                tr("Open Latest Proofing"), QStringLiteral("checkmark.circle"),
                [this, id = *id, title] { openDocument(id, title, InsightsDraftFocusAction::proofing()); }));
        }
    }
    auto* upper = new AdaptiveRow(12, 320);
    upper->add(trend);
    upper->add(summary);
    columnLayout(section)->addWidget(upper);

    NativeSurface* analyses = card();
    analyses->setObjectName(QStringLiteral("selectedDraftAnalysesCard"));
    // The heading and the entries below both follow from the selection in m_data, so they change
    // together when a rebuild shows a new date.
    const auto reference = m_data.selectedDraftHealthReferenceDate();
    analyses->contentLayout()->addWidget(sectionMiniHeader(
        reference ? tr("Analyses for ") + abbreviatedDate(*reference) : tr("Recent Draft Analyses")));
    const auto entries = m_data.filteredScoreEntries();
    if (entries.empty())
        analyses->contentLayout()->addWidget(emptyCardMessage(tr(
            "When draft analyses are recorded, the most recent entries will link you back into proofing for that draft.")));
    for (EditorScoreHistory* entry : entries) {
        QWidget* row = column(6);
        row->setObjectName(QStringLiteral("analysisRow"));
        row->setContentsMargins(0, 6, 0, 6);
        auto* head = new QWidget;
        auto* headLayout = new QHBoxLayout(head);
        headLayout->setContentsMargins(0, 0, 0, 0);
        headLayout->setSpacing(8);
        headLayout->addWidget(label(entry->documentTitle(), C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), false));
        headLayout->addStretch(1);
        headLayout->addWidget(label(tr("Score %1").arg(entry->editorScore()), C::textSecondary, T::captionSemibold(), false));
        columnLayout(row)->addWidget(head);
        // The time is shown as well as the date, since several analyses can fall on the same day.
        auto* when = label(formattedMoment(entry->timestamp(), true), C::textTertiary, T::caption(), false);
        when->setObjectName(QStringLiteral("analysisTimestamp"));
        columnLayout(row)->addWidget(when);
        // An entry that cannot be linked to a document keeps its title, score and time but gets no
        // buttons.
        if (const auto id = m_data.linkedDocumentId(*entry)) {
            const QString title = entry->documentTitle();
            auto* buttons = new QWidget;
            auto* buttonLayout = new QHBoxLayout(buttons);
            buttonLayout->setContentsMargins(0, 4, 0, 0);
            buttonLayout->setSpacing(8);
            buttonLayout->addWidget(new InsightActionButton(tr("Open Draft"), QStringLiteral("doc.text"),
                                                            [this, id = *id, title] { openDocument(id, title, std::nullopt); }));
            // Differs from the button before it only in the focus: that one passes none, this one
            // asks for proofing.
            buttonLayout->addWidget(new InsightActionButton(
                tr("Open Proofing"), QStringLiteral("checkmark.circle"),
                [this, id = *id, title] { openDocument(id, title, InsightsDraftFocusAction::proofing()); }));
            // Takes up the remaining width, so the buttons stay together at the left.
            buttonLayout->addStretch(1);
            columnLayout(row)->addWidget(buttons);
        }
        analyses->contentLayout()->addWidget(row);
    }
    columnLayout(section)->addWidget(analyses);
    return section;
}

} // namespace mirefell
