#pragma once
// The pieces of the editor view's AI side panel: the header over the chat (badge, "AI Assistant"
// with the providers' connection status, settings and close) and the handle between the text and
// the panel with which the author drags the panel wider or narrower.

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace mirefell {

class Settings;
class SymbolView;
namespace ai { class AIConnectivityManager; }

// The panel's column, on the primary background of the current appearance.
class EditorAIPanelColumn : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class EditorAIPanelHeader : public QWidget {
    Q_OBJECT
public:
    EditorAIPanelHeader(ai::AIConnectivityManager& connectivity, std::function<void()> onShowSettings,
                        std::function<void()> onClose, QWidget* parent = nullptr);

    QLabel* statusLabel() const { return m_status; }
    SymbolView* statusDot() const { return m_dot; }
    QToolButton* settingsButton() const { return m_settings; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshStatus();

    ai::AIConnectivityManager& m_connectivity;
    QLabel* m_status = nullptr;
    SymbolView* m_dot = nullptr;
    QToolButton* m_settings = nullptr;
    QToolButton* m_close = nullptr;
    bool m_connected = false;
};

// Drag toward the text to widen the panel, away from it to narrow it; a double click puts the
// default width back. Each move of a drag sets the width the drag started from minus the
// distance moved since, so the panel's edge stays under the pointer. The width lives in the
// "aiPanelWidth" setting, always within 280 to 600 points.
class AIPanelResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleWidth = 6;
    static constexpr int hitWidth = 12;

    explicit AIPanelResizeHandle(Settings& settings, QWidget* parent = nullptr);

    bool isDragging() const { return m_dragging; }
    static double clamped(double width);

signals:
    // A double click is about to store the default width (its change is animated, 0.2 s).
    void restoringDefaultWidth();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setDragging(bool dragging);
    void storeWidth(double width);

    Settings& m_settings;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_startX = 0;
    double m_startWidth = 0;
};

} // namespace mirefell
