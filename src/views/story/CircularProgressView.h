#pragma once
// The completeness ring of a profile: a track, an arc from the top for the fraction filled and
// the whole percentage in the middle, green from 80 %, amber from 50 %, red below.

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {

class CircularProgressView : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressView(double progress = 0, QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);

    static ThemeColor color(double progress);
    // The whole percentage, truncated: 0.73 reads "73%".
    static QString percentText(double progress);
    static QFont percentFont();
    static void paintRing(QPainter& painter, const QRectF& rect, double progress, const QPalette& palette);

    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress;
};

} // namespace mirefell
