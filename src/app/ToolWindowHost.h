#pragma once
// The story-bible tool windows (Characters, Relationships, and later Timeline, Worldbuilding):
// one window per scene and value, opened with the scene's title and default size; asking again
// for an open one raises it. A tool window's code registers a factory for its scene at start-up,
// which also declares that the scene has content, so the menus, the sidebar and the palette
// offer it. The windows are top-level widgets that delete themselves when closed.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace mirefell {

class ToolWindowHost : public QObject {
    Q_OBJECT
public:
    // Builds the content of a window for its value (a scope key); the host makes it top-level.
    using Factory = std::function<QWidget*(const QString& value)>;

    static ToolWindowHost& shared();

    void registerScene(const QString& sceneId, Factory factory);
    bool hasScene(const QString& sceneId) const;
    // Opens the window of the scene for the value (the scene's default value when none is
    // given), or raises the one already open. Null for a scene without a factory.
    QWidget* open(const QString& sceneId, const std::optional<QString>& value = std::nullopt);
    QWidget* window(const QString& sceneId, const QString& value) const;
    // The open tool windows, oldest first.
    std::vector<QWidget*> openWindows() const;
    // Closes every tool window (the store they show is going away).
    void closeAll();

private:
    std::map<QString, Factory> m_factories;
    std::vector<std::pair<std::pair<QString, QString>, QPointer<QWidget>>> m_windows;
};

} // namespace mirefell
