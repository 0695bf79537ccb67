#pragma once
// A chart of values over calendar days, drawn with QPainter: an area under a line, grouped
// bars, or a line with point marks. The x axis is time, binned by calendar day, with a
// label every seven days; the y axis is automatic or a fixed domain. Clicking or dragging on
// the plot selects the day under the pointer (selectedDateChanged), clicking the selected
// day again or pressing Escape ends the selection, and Left/Right step through the points.
// Shared by the Insights screen and the home screen.

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class DateSeriesChart : public QWidget {
    Q_OBJECT
public:
    enum class Style { areaLine, groupedBars, linePoints };
    struct Series {
        QString name;
        QColor color;
        std::vector<double> values; // one per date
    };

    explicit DateSeriesChart(Style style, QWidget* parent = nullptr);

    // The dates (ascending) and the series drawn over them.
    void setData(std::vector<QDateTime> dates, std::vector<Series> series);
    // A fixed y domain (the score scale 0 to 100); none: from the data.
    void setYDomain(std::optional<std::pair<double, double>> domain);
    void setYLabelFormatter(std::function<QString(double)> formatter);
    // A label for every day instead of one every seven days.
    void setDailyXLabels(std::function<QString(const QDate&)> formatter) { m_xLabel = std::move(formatter); update(); }
    // The line's gradient from the leading to the trailing edge (area and line style).
    void setLineGradient(QColor start, QColor end);
    // The area's top and bottom opacities (area and line style).
    void setAreaOpacities(double top, double bottom);
    // The horizontal grid lines: the divider colour at this opacity (1 unless set).
    void setGridOpacity(double opacity)
    {
        m_gridOpacity = opacity;
        update();
    }
    double gridOpacity() const { return m_gridOpacity; }
    std::pair<double, double> areaOpacities() const { return {m_areaTopOpacity, m_areaBottomOpacity}; }
    // A point mark on every value of the area line, `size` square points of perceived area,
    // `emphasisedSize` on the day `emphasised` falls on.
    struct PointMarks {
        QColor color;
        double size = 24;
        double emphasisedSize = 40;
        std::optional<QDateTime> emphasised;
    };
    void setPointMarks(std::optional<PointMarks> marks);
    // The diameter of the point mark drawn on `date` (0 without point marks), for tests.
    double pointMarkDiameter(const QDateTime& date) const;
    // Whether the chart marks what it does not plot: a rule at the selected day and a dot for
    // a line of one point (on unless set).
    void setDrawsMarkers(bool draws)
    {
        m_drawsMarkers = draws;
        update();
    }
    // The x positions and texts of the date labels (for tests).
    std::vector<std::pair<double, QString>> xLabels() const;
    // Whether the series names are shown below the plot.
    void setShowsLegend(bool shows);

    void setSelectedDate(std::optional<QDateTime> date);
    // The plot area and the x position of a date in it (for tests that click on a day).
    QRectF plotRect() const;
    double xFor(const QDateTime& date) const;

    QSize sizeHint() const override { return {360, 220}; }
    QSize minimumSizeHint() const override { return {200, 220}; }

signals:
    // The selected date; an invalid QDateTime when the selection ended.
    void selectedDateChanged(const QDateTime& date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::pair<double, double> xDomain() const; // msecs since epoch
    std::pair<double, double> yDomain() const;
    std::vector<double> yTicks() const;
    double yFor(double value) const;
    std::optional<QDateTime> dateAt(double x) const;
    void select(std::optional<QDateTime> date);

    Style m_style;
    std::vector<QDateTime> m_dates;
    std::vector<Series> m_series;
    std::optional<std::pair<double, double>> m_fixedY;
    std::function<QString(double)> m_yLabel;
    std::function<QString(const QDate&)> m_xLabel;
    QColor m_gradientStart;
    QColor m_gradientEnd;
    double m_gridOpacity = 1.0;
    double m_areaTopOpacity = 0.24;
    double m_areaBottomOpacity = 0.08;
    std::optional<PointMarks> m_pointMarks;
    bool m_showsLegend = false;
    bool m_drawsMarkers = true;
    std::optional<QDateTime> m_selected;
    bool m_pressedOnSelection = false;
};

} // namespace mirefell
