#pragma once
// A labelled count with a horizontal bar: the count's share of `maxValue`, clamped to the
// track (a value above the maximum fills it, a negative one leaves it empty).

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {

class InsightBarRow : public QWidget {
    Q_OBJECT
public:
    InsightBarRow(const QString& title, qint64 value, QColor color, qint64 maxValue, QWidget* parent = nullptr);

    // The filled share of the track, 0 to 1; 0 when `maxValue` is 0.
    double fillFraction() const;
    QString valueText() const { return QString::number(m_value); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    qint64 m_value;
    QColor m_color;
    qint64 m_maxValue;
};

} // namespace mirefell
