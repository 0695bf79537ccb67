#include "app/ToolWindowHost.h"

#include "services/windows/WindowScenes.h"
#include "views/components/WindowKeys.h"
#include "views/components/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace mirefell {

ToolWindowHost& ToolWindowHost::shared()
{
    static auto* host = new ToolWindowHost; // lives until exit, like the application's menus
    return *host;
}

void ToolWindowHost::registerScene(const QString& sceneId, Factory factory)
{
    m_factories[sceneId] = std::move(factory);
    WindowScenes::setHasContent(sceneId, true);
}

bool ToolWindowHost::hasScene(const QString& sceneId) const
{
    return m_factories.count(sceneId) != 0;
}

QWidget* ToolWindowHost::window(const QString& sceneId, const QString& value) const
{
    // A closed window is deleted a moment later: asked for again before then, a new one opens.
    for (const auto& [key, window] : m_windows)
        if (window && !window->isHidden() && key.first == sceneId && key.second == value)
            return window;
    return nullptr;
}

QWidget* ToolWindowHost::open(const QString& sceneId, const std::optional<QString>& value)
{
    const auto factory = m_factories.find(sceneId);
    const WindowScene* scene = WindowScenes::find(sceneId);
    if (factory == m_factories.end() || !scene)
        return nullptr;
    const QString key = value.value_or(scene->defaultValue);
    if (QWidget* open = window(sceneId, key)) {
        if (open->isMinimized())
            open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    std::erase_if(m_windows, [](const auto& entry) { return entry.second.isNull(); });
    QWidget* window = factory->second(key);
    if (!window)
        return nullptr;
    window->setParent(nullptr);
    window->setWindowFlag(Qt::Window, true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(sceneId);
    window->setWindowTitle(scene->title);
    // Closed with its close button, or Ctrl+W as every window of the application.
    WindowKeys::closeOnCtrlW(window);
    if (scene->defaultSize.isValid())
        window->resize(scene->defaultSize);
    // In the centre (or at the trailing edge) of the screen of the window it was opened from,
    // and whole on it.
    const QWidget* from = QApplication::activeWindow();
    if (scene->placement == WindowScene::Placement::trailingEdge)
        WindowPlacement::alongTrailingEdge(window, from);
    else
        WindowPlacement::centreOnScreen(window, from);
    m_windows.push_back({{sceneId, key}, QPointer<QWidget>(window)});
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

std::vector<QWidget*> ToolWindowHost::openWindows() const
{
    std::vector<QWidget*> windows;
    for (const auto& [key, window] : m_windows)
        if (window && !window->isHidden())
            windows.push_back(window);
    return windows;
}

void ToolWindowHost::closeAll()
{
    for (auto& [key, window] : m_windows)
        if (window)
            delete window.data();
    m_windows.clear();
}

} // namespace mirefell
