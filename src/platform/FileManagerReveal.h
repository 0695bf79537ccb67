#pragma once
// "Show in File Manager": asks the desktop's file manager to open the folder of a file with that
// file selected (org.freedesktop.FileManager1.ShowItems on the session bus). Where no file
// manager answers the call, the file's folder is opened instead. The call never waits: the
// answer comes back on the event loop.

#include <QString>

#include <functional>

namespace mirefell::FileManagerReveal {

void showItem(const QString& path);

// Replaces what showItem does, for tests; an empty function restores it.
void setHandlerForTesting(std::function<void(const QString&)> handler);

} // namespace mirefell::FileManagerReveal
