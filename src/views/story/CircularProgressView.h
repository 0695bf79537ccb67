#pragma once
// The completeness ring of a profile: a track, an arc from the top for the fraction filled and
// the whole percentage in the middle, green from 80 %, amber from 50 %, red below. A change of
// progress moves the arc to its new length over 0.3 seconds, easing in and out (at once when
// motion is reduced).

#include "theme/ThemeColor.h"

#include <QEasingCurve>
#include <QWidget>

class QVariantAnimation;

namespace mirefell {

class CircularProgressView : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressView(double progress = 0, QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    // The fraction the arc is drawn at now: behind progress() while it moves.
    double shownProgress() const { return m_shown; }

    // How the arc moves to a new length: 300 ms on the ease-in-out curve.
    static constexpr int motionMilliseconds = 300;
    static QEasingCurve motionCurve();

    static ThemeColor color(double progress);
    // The whole percentage, truncated: 0.73 reads "73%".
    static QString percentText(double progress);
    static QFont percentFont();
    // `arcProgress` is the arc's length while it moves (negative: the same as `progress`).
    static void paintRing(QPainter& painter, const QRectF& rect, double progress, const QPalette& palette,
                          double arcProgress = -1);

    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress;
    double m_shown;
    QVariantAnimation* m_motion = nullptr;
};

} // namespace mirefell
