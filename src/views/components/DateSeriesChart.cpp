/*
 * Draws dated values as an area line, grouped bars or a line with points, and lets the mouse and
 * arrow keys select a date. Setters store their input and ask for a repaint; the domains, ticks
 * and positions are worked out afresh from that state whenever needed. Painting and hit testing
 * share plotRect and xDomain, so a click maps back through the geometry that was drawn. Dates must
 * be in ascending order, since the first and last are taken as the ends and the keyboard uses a
 * binary search. Input goes through select, which emits a signal, while setSelectedDate changes
 * the selection silently.
 */
#include "views/components/DateSeriesChart.h"

#include "theme/AppTheme.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {
// A nominal day of 24 hours. Local days can be an hour shorter or longer when the clocks change,
// so day starts come from the calendar and this serves only for margins and widths.
constexpr double dayMs = 86400000.0;
constexpr double leftAxis = 44;
constexpr double bottomAxis = 22;
constexpr double legendHeight = 24;

double dayStartMs(const QDateTime& date)
{
    // Local midnight, so all times within one local day share one position.
    return double(date.toLocalTime().date().startOfDay().toMSecsSinceEpoch());
}

// Round steps (1, 2, 5 x 10^n) giving about four intervals; never below 1, since the values
// drawn are counts and scores.
double niceStep(double span)
{
    // From here on the span exceeds 4, so raw is above 1 and its power of ten is at least 1.
    if (span <= 4)
        return 1;
    const double raw = span / 4;
    // A span of 37 gives raw 9.25 and magnitude 1, hence a step of 10; a span of 100 gives raw 25
    // and magnitude 10, hence 50.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (raw <= factor * magnitude)
            return factor * magnitude;
    return 10 * magnitude;
}
} // namespace

DateSeriesChart::DateSeriesChart(Style style, QWidget* parent) : QWidget(parent), m_style(style)
{
    // Strong focus lets both Tab and a click bring the keyboard here, which the arrow keys and
    // Escape need.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_yLabel = [](double v) { return QString::number(qint64(std::llround(v))); };
}

void DateSeriesChart::setData(std::vector<QDateTime> dates, std::vector<Series> series)
{
    m_dates = std::move(dates);
    m_series = std::move(series);
    // The plot keeps its 220 and the legend adds 36 below it, giving 256. setShowsLegend repeats
    // this sum, so the two must stay equal.
    const double legend = m_showsLegend ? legendHeight + 12 : 0;
    setFixedHeight(int(220 + legend));
    update();
}

void DateSeriesChart::setYDomain(std::optional<std::pair<double, double>> domain)
{
    m_fixedY = domain;
    update();
}

// The formatter must be callable, because painting calls it for every tick without a check.
void DateSeriesChart::setYLabelFormatter(std::function<QString(double)> formatter)
{
    m_yLabel = std::move(formatter);
    update();
}

void DateSeriesChart::setLineGradient(QColor start, QColor end)
{
    m_gradientStart = start;
    m_gradientEnd = end;
    update();
}

void DateSeriesChart::setAreaOpacities(double top, double bottom)
{
    m_areaTopOpacity = top;
    m_areaBottomOpacity = bottom;
    update();
}

void DateSeriesChart::setPointMarks(std::optional<PointMarks> marks)
{
    m_pointMarks = std::move(marks);
    update();
}

double DateSeriesChart::pointMarkDiameter(const QDateTime& date) const
{
    // Zero means no mark is drawn: only the area style has them, and only once they are set.
    if (!m_pointMarks || m_style != Style::areaLine)
        return 0;
    // Compared by local calendar day, so the time of day on either side does not matter. A size of
    // 64 gives a diameter of 8.
    const bool emphasised = m_pointMarks->emphasised && m_pointMarks->emphasised->toLocalTime().date() == date.toLocalTime().date();
    // A circle whose perceived area (its bounding square) is the mark's size.
    return std::sqrt(emphasised ? m_pointMarks->emphasisedSize : m_pointMarks->size);
}

void DateSeriesChart::setShowsLegend(bool shows)
{
    m_showsLegend = shows;
    setFixedHeight(int(220 + (shows ? legendHeight + 12 : 0)));
    update();
}

void DateSeriesChart::setSelectedDate(std::optional<QDateTime> date)
{
    m_selected = std::move(date);
    update();
}

QRectF DateSeriesChart::plotRect() const
{
    const double bottom = 220 - bottomAxis;
    // A widget 400 wide has a plot from 44 to 392, and its height is 190 whatever the legend does.
    // The minimum width of 1 keeps dateAt from dividing by zero in a very narrow widget.
    return QRectF(leftAxis, 8, std::max(1.0, width() - leftAxis - 8), bottom - 8);
}

std::pair<double, double> DateSeriesChart::xDomain() const
{
    // With no dates, a one-day domain keeps the arithmetic valid.
    if (m_dates.empty())
        return {0, dayMs};
    double first = dayStartMs(m_dates.front());
    double last = dayStartMs(m_dates.back());
    // Bars take a day's width; a lone point sits in the middle of its day.
    if (m_style == Style::groupedBars || first == last)
        return {first - dayMs / 2, last + dayMs / 2};
    return {first, last};
}

double DateSeriesChart::xFor(const QDateTime& date) const
{
    const auto [lo, hi] = xDomain();
    const QRectF plot = plotRect();
    // Points stand at their moment along a line of several; a lone point stands in the middle of
    // its day, which is all the domain holds then, whatever the hour it was made.
    const bool atMoment = m_style == Style::linePoints && m_dates.size() > 1;
    const double value = atMoment ? double(date.toMSecsSinceEpoch()) : dayStartMs(date);
    if (atMoment) {
        const double a = double(m_dates.front().toMSecsSinceEpoch());
        const double b = double(m_dates.back().toMSecsSinceEpoch());
        // Several moments are spread between the first and the last, without xDomain: for 09:00 to
        // 15:00, noon falls halfway. The lower limit of 1 ms covers moments that are all equal.
        return plot.left() + (value - a) / std::max(1.0, b - a) * plot.width();
    }
    return plot.left() + (value - lo) / std::max(1.0, hi - lo) * plot.width();
}

std::pair<double, double> DateSeriesChart::yDomain() const
{
    if (m_fixedY)
        return *m_fixedY;
    // Both ends start at 0, so an automatic domain always includes the zero line that bars grow
    // from.
    double lo = 0;
    double hi = 0;
    for (const Series& s : m_series)
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // Without data, or with zeros only, this gives a domain from 0 to 1.
    if (hi <= lo)
        hi = lo + 1;
    // The ends move outwards to whole steps: values from -3 to 37 span 40, the step is 10 and the
    // domain becomes -10 to 40.
    const double step = niceStep(hi - lo);
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step};
}

std::vector<double> DateSeriesChart::yTicks() const
{
    const auto [lo, hi] = yDomain();
    // The score scale (0 to 100) keeps its quarter marks; any other domain steps evenly.
    const double step = m_fixedY && hi - lo == 100 ? 25 : niceStep(hi - lo);
    std::vector<double> ticks;
    // The small tolerance keeps the last tick when repeated addition lands slightly above the
    // upper end.
    for (double v = lo; v <= hi + step / 1000; v += step)
        ticks.push_back(v);
    return ticks;
}

double DateSeriesChart::yFor(double value) const
{
    const auto [lo, hi] = yDomain();
    const QRectF plot = plotRect();
    // Widget coordinates grow downwards, so larger values get a smaller y: in a domain of 0 to 40,
    // the value 10 lies at 198 - 0.25 * 190 = 150.5. The tiny lower limit covers a fixed domain
    // whose ends are equal.
    return plot.bottom() - (value - lo) / std::max(1e-9, hi - lo) * plot.height();
}

// The inverse of xFor. An x beyond the plot is clamped to its edge, so a drag that leaves the
// chart keeps a usable date.
std::optional<QDateTime> DateSeriesChart::dateAt(double x) const
{
    if (m_dates.empty())
        return std::nullopt;
    const QRectF plot = plotRect();
    if (m_style == Style::linePoints) {
        if (m_dates.size() == 1)
            return m_dates.front();
        const double a = double(m_dates.front().toMSecsSinceEpoch());
        const double b = double(m_dates.back().toMSecsSinceEpoch());
        // Interpolates a moment between the first and the last; the result is not moved to the
        // nearest point.
        const double ms = a + (std::clamp(x, plot.left(), plot.right()) - plot.left()) / plot.width() * (b - a);
        return QDateTime::fromMSecsSinceEpoch(qint64(ms));
    }
    const auto [lo, hi] = xDomain();
    const double ms = lo + (std::clamp(x, plot.left(), plot.right()) - plot.left()) / plot.width() * (hi - lo);
    // The day under the pointer, binned by calendar day: each day's point (or group of bars)
    // stands at its start, so the nearest day start is the day.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(ms + dayMs / 2));
    // Adding half a day and then cutting to midnight rounds to the nearest day start: 0.6 days
    // after the first becomes 1.1, the second day. The result is a calendar day and need not be
    // one of m_dates.
    return at.toLocalTime().date().startOfDay();
}

std::vector<std::pair<double, QString>> DateSeriesChart::xLabels() const
{
    std::vector<std::pair<double, QString>> labels;
    if (m_dates.empty())
        return labels;
    const QRectF plot = plotRect();
    QDate first = m_dates.front().toLocalTime().date();
    const QDate last = m_dates.back().toLocalTime().date();
    // A line of moments starts at its first moment: its first label is the first day that
    // starts on the plot.
    if (m_style == Style::linePoints && m_dates.size() > 1 && xFor(first.startOfDay()) < plot.left() - 0.5)
        first = first.addDays(1);
    // Without a label function there is one label a week, so 1 to 14 March gets the 1st and the
    // 8th. A label function is asked for every day.
    for (QDate d = first; d <= last; d = d.addDays(m_xLabel ? 1 : 7)) {
        const double x = xFor(d.startOfDay());
        // Half a pixel of tolerance keeps labels at the very ends despite rounding.
        if (x < plot.left() - 0.5 || x > plot.right() + 0.5)
            continue;
        labels.emplace_back(x, m_xLabel ? m_xLabel(d) : QLocale().toString(d, QStringLiteral("MMM d")));
    }
    // Moments within one day: that day, at the start of the line.
    if (labels.empty() && !m_xLabel)
        labels.emplace_back(plot.left(), QLocale().toString(m_dates.front().toLocalTime().date(), QStringLiteral("MMM d")));
    return labels;
}

void DateSeriesChart::select(std::optional<QDateTime> date)
{
    // Stops repeated signals: in the day-based styles, dragging within one day reports it once.
    if (date == m_selected)
        return;
    m_selected = date;
    update();
    // A cleared selection is sent as an invalid QDateTime, so receivers must check isValid().
    emit selectedDateChanged(date.value_or(QDateTime()));
}

void DateSeriesChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !plotRect().contains(event->position()))
        return QWidget::mousePressEvent(event);
    const auto date = dateAt(event->position().x());
    // Pressing the day already selected clears the selection.
    const bool sameDay = m_selected && date && m_selected->toLocalTime().date() == date->toLocalTime().date();
    select(sameDay ? std::nullopt : date);
}

void DateSeriesChart::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        select(dateAt(event->position().x()));
}

void DateSeriesChart::keyPressEvent(QKeyEvent* event)
{
    // With nothing selected, Escape goes on to the base class, so a surrounding dialog can still
    // use it.
    if (event->key() == Qt::Key_Escape && m_selected) {
        select(std::nullopt);
        return;
    }
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && !m_dates.empty()) {
        // With no selection yet, either arrow key picks the last date.
        std::ptrdiff_t index = std::ptrdiff_t(m_dates.size()) - 1;
        if (m_selected) {
            // Finds the first date not before the selection, which may lie between dates. With
            // days 1, 3 and 5 and day 4 selected it finds 5, and Left then gives 3.
            const auto it = std::lower_bound(m_dates.begin(), m_dates.end(), *m_selected);
            index = std::min<std::ptrdiff_t>(it - m_dates.begin(), std::ptrdiff_t(m_dates.size()) - 1);
            index += event->key() == Qt::Key_Left ? -1 : 1;
            // At either end the arrow key stays on the outermost date.
            index = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(m_dates.size()) - 1);
        }
        select(m_dates[std::size_t(index)]);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DateSeriesChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const QColor text = AppTheme::Colors::textSecondary.resolve(this);
    QColor grid = AppTheme::Colors::divider.resolve(this);
    grid.setAlphaF(float(grid.alphaF() * m_gridOpacity));
    p.setFont(AppTheme::Typography::captionSmall());

    // y grid and labels (leading side)
    for (double tick : yTicks()) {
        const double y = yFor(tick);
        p.setPen(QPen(grid, 0.5));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(text);
        p.drawText(QRectF(0, y - 8, leftAxis - 6, 16), Qt::AlignRight | Qt::AlignVCenter, m_yLabel(tick));
    }
    // x labels: one every seven days, abbreviated month and day
    p.setPen(text);
    for (const auto& [x, label] : xLabels()) {
        const double w = p.fontMetrics().horizontalAdvance(label) + 4;
        // Centres the label under its position but keeps it inside the widget: a label 40 wide at
        // x 392 in a widget of 400 starts at 360, not 372.
        const double left = std::clamp(x - w / 2, 0.0, std::max(0.0, double(width()) - w));
        p.drawText(QRectF(left, plot.bottom() + 4, w, bottomAxis - 4), Qt::AlignHCenter | Qt::AlignTop, label);
    }

    const std::size_t n = m_dates.size();
    if (m_style == Style::areaLine && !m_series.empty() && n > 0) {
        const Series& s = m_series.front();
        QPainterPath line;
        // Stops at the shorter of dates and values, so lists of unequal length are never read past
        // their end.
        for (std::size_t i = 0; i < n && i < s.values.size(); ++i) {
            const QPointF pt(xFor(m_dates[i]), yFor(s.values[i]));
            i == 0 ? line.moveTo(pt) : line.lineTo(pt);
        }
        // The area is the line's path closed down to the plot's bottom edge; the line itself stays
        // open for its own stroke.
        QPainterPath area = line;
        area.lineTo(xFor(m_dates.back()), plot.bottom());
        area.lineTo(xFor(m_dates.front()), plot.bottom());
        area.closeSubpath();
        QLinearGradient fill(0, plot.top(), 0, plot.bottom());
        QColor top = m_gradientStart;
        // Multiplies the opacity the colour already has instead of replacing it.
        top.setAlphaF(top.alphaF() * m_areaTopOpacity);
        QColor bottom = m_gradientEnd;
        bottom.setAlphaF(bottom.alphaF() * m_areaBottomOpacity);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        p.fillPath(area, fill);
        QLinearGradient stroke(plot.left(), 0, plot.right(), 0);
        stroke.setColorAt(0, m_gradientStart);
        stroke.setColorAt(1, m_gradientEnd);
        p.setPen(QPen(QBrush(stroke), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // One point makes a path without a segment, which strokes nothing; the round pen draws it
        // as a dot instead.
        if (n == 1) {
            if (m_drawsMarkers)
                p.drawPoint(line.pointAtPercent(0));
        }
        else
            p.drawPath(line);
        if (m_pointMarks) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_pointMarks->color);
            for (std::size_t i = 0; i < n && i < s.values.size(); ++i) {
                const double radius = pointMarkDiameter(m_dates[i]) / 2;
                p.drawEllipse(QPointF(xFor(m_dates[i]), yFor(s.values[i])), radius, radius);
            }
        }
    } else if (m_style == Style::groupedBars && !m_series.empty()) {
        const auto [lo, hi] = xDomain();
        // Seven days on a plot 350 wide get 50 each: the group takes 35, and two series get 17.5
        // each, of which 15.75 is painted and the rest is the gap.
        const double dayWidth = plot.width() / std::max(1.0, (hi - lo) / dayMs);
        const double group = dayWidth * 0.7;
        const double bar = group / double(m_series.size());
        for (std::size_t i = 0; i < n; ++i) {
            const double centre = xFor(m_dates[i]);
            for (std::size_t k = 0; k < m_series.size(); ++k) {
                // A series with too few values counts as 0 for the remaining days.
                const double v = i < m_series[k].values.size() ? m_series[k].values[i] : 0;
                const double x = centre - group / 2 + double(k) * bar;
                const QRectF r(QPointF(x, yFor(v)), QPointF(x + bar * 0.9, yFor(0)));
                // A negative value puts its end below the zero line and turns the rectangle upside
                // down; normalising restores a positive height.
                p.fillRect(r.normalized(), m_series[k].color);
            }
        }
    } else if (m_style == Style::linePoints && !m_series.empty()) {
        const Series& s = m_series.front();
        QPainterPath line;
        for (std::size_t i = 0; i < n && i < s.values.size(); ++i) {
            const QPointF pt(xFor(m_dates[i]), yFor(s.values[i]));
            i == 0 ? line.moveTo(pt) : line.lineTo(pt);
        }
        p.setPen(QPen(s.color, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(line);
        p.setPen(Qt::NoPen);
        p.setBrush(s.color);
        // The circles also make a lone point visible, since its path has no segment to stroke.
        for (std::size_t i = 0; i < n && i < s.values.size(); ++i)
            p.drawEllipse(QPointF(xFor(m_dates[i]), yFor(s.values[i])), 4, 4);
    }

    // The selected day, as a thin rule, so the author sees what the cards below follow.
    if (m_selected && m_style != Style::linePoints && m_drawsMarkers) {
        QColor rule = text;
        rule.setAlphaF(0.5);
        p.setPen(QPen(rule, 1, Qt::DashLine));
        const double x = xFor(*m_selected);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }

    if (m_showsLegend) {
        double x = plot.left();
        const double y = 220 + 12;
        p.setFont(AppTheme::Typography::caption());
        for (const Series& s : m_series) {
            p.setPen(Qt::NoPen);
            p.setBrush(s.color);
            p.drawEllipse(QPointF(x + 4, y + legendHeight / 2), 4, 4);
            p.setPen(text);
            const double w = p.fontMetrics().horizontalAdvance(s.name);
            p.drawText(QRectF(x + 12, y, w + 4, legendHeight), Qt::AlignVCenter | Qt::AlignLeft, s.name);
            // Moves past the dot and its gap (12), the name and 16 of space: a name 40 wide
            // starting at 44 puts the next entry at 112.
            x += 12 + w + 16;
        }
    }
    if (hasFocus()) {
        QColor focus = AppTheme::Colors::accent.resolve(this);
        p.setPen(QPen(focus, 1));
        p.setBrush(Qt::NoBrush);
        // The inset of half a pixel keeps the 1-wide outline wholly inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

} // namespace mirefell
