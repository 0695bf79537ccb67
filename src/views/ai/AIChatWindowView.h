#pragma once

// The AI chat in a window of its own ("ai-chat-window"): a header row ("AI Assistant", AI
// Settings) over the same AI panel the main window shows, bound to the coordinator the window
// context store publishes, so both windows continue one conversation (a private coordinator
// only while none is published). While on screen it marks itself visible in the store.
//
// Width memory: the author's drag of the window's width is kept under "aiChatWindowWidth" and
// restored when the window opens and when the application becomes active again. Qt reports no
// live resize, so a spontaneous resize is the author's drag, ended by 300 ms without another; a
// program resize never writes the width.

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace mirefell {

class AIChatCoordinator;
class AISidePanelContent;
class Settings;
namespace store {
class ModelContext;
}

class AIChatWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 340;

    AIChatWindowView(store::ModelContext* context, Settings& settings, QWidget* parent = nullptr);
    ~AIChatWindowView() override;

    AISidePanelContent* panel() const { return m_panel; }
    AIChatCoordinator& activeCoordinator();
    // The width to restore: the stored one when at least the minimum, else none.
    std::optional<int> rememberedWidth() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindToStore();
    void restoreWidth();

    store::ModelContext* m_context;
    Settings& m_settings;
    std::unique_ptr<AIChatCoordinator> m_fallbackChat;
    AISidePanelContent* m_panel = nullptr;
    QTimer m_dragEnd;
    int m_programResizes = 0;
    int m_draggedWidth = 0;
};

} // namespace mirefell
