#pragma once

#include <QImage>
#include <QWidget>

class QVariantAnimation;

namespace mirefell {

// A light band that sweeps across placeholder content: a clear–white–clear gradient laid over
// the content, visible only where the content itself is opaque, sliding 200 px to the right
// every 1.5 s and jumping back. With reduce motion the band is invisible and never moves.
// It is an overlay child of the content, kept to the content's size.
class ShimmerEffect : public QWidget {
    Q_OBJECT
public:
    explicit ShimmerEffect(QWidget* content);

    double phase() const { return m_phase; }
    bool isAnimating() const;
    // 0 with reduce motion, 1 otherwise.
    double overlayOpacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restart();
    // Captures the content's own pixels (without this overlay) as the mask of the band. Done
    // outside painting: on show, resize and once per sweep.
    void captureMask();

    QWidget* m_content;
    double m_phase = 0;
    bool m_capturing = false;
    QImage m_mask;
    QVariantAnimation* m_animation;
};

// Lays a ShimmerEffect over `content`.
ShimmerEffect* shimmer(QWidget* content);

} // namespace mirefell
