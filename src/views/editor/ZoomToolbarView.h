#pragma once

// The zoom strip of the paginated editor: zoom out, a slider, zoom in, the percentage, fit the
// page to the width and reset to 100 %. When the strip does not fit the width it is given, it
// shows instead a compact menu of preset zoom levels that can also fit the page to the width.
// It keeps no zoom of its own: it shows the value it is given and reports the value chosen.

#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include <utility>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;
class QStackedLayout;

namespace mirefell {

// The strip's buttons, which assistive technologies read with the zoom as their value.
class ZoomStripButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    QString spokenValue;
};

// The percentage beside the controls, kept from assistive technologies: each control already
// carries the zoom.
class ZoomStripText : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

class ZoomToolbarView : public QWidget {
    Q_OBJECT
public:
    static constexpr double step = 0.1;
    static constexpr double lowestZoom = 0.5;
    static constexpr double highestZoom = 2.0;

    // The presets menu's entries, in order.
    static const std::vector<std::pair<QString, double>>& presets();
    // "75%", "110%": the zoom times 100, rounded half away from zero.
    static QString zoomPercentage(double zoom);

    explicit ZoomToolbarView(QWidget* parent = nullptr);

    double zoomLevel() const { return m_zoom; }
    // Shows `zoom` (as it is, also outside 0.5 ... 2.0).
    void setZoomLevel(double zoom);

    QToolButton* zoomOutButton() const { return m_zoomOut; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QToolButton* resetButton() const { return m_reset; }
    QToolButton* presetsButton() const { return m_presets; }
    QSlider* slider() const { return m_slider; }
    QLabel* percentageLabel() const { return m_percentage; }
    // Whether the compact menu is shown in place of the full row.
    bool isCompact() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void zoomLevelChosen(double zoom);
    void fitToWidthRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(double zoom);
    void refresh();

    double m_zoom = 1.0;
    QStackedLayout* m_stack;
    QWidget* m_row;
    QToolButton* m_zoomOut;
    QSlider* m_slider;
    QToolButton* m_zoomIn;
    QLabel* m_percentage;
    QToolButton* m_fit;
    QToolButton* m_reset;
    QToolButton* m_presets;
};

} // namespace mirefell
