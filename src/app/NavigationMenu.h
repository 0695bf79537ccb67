#pragma once
// View menu entries that move the main window between its destinations and layouts: Home,
// Library, Toggle Sidebar and Focus Mode. Each posts the command the main window receives.

class QMainWindow;

namespace mirefell {

void installNavigationMenu(QMainWindow& window);

} // namespace mirefell
