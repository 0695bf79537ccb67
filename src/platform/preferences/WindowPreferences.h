#pragma once
// The main window's state between launches: its place (WindowPlacement::SavedGeometry's text)
// and the sidebar. The widths of its columns come from their preferences, never from a drag.

#include "platform/Preference.h"

#include <QByteArray>

namespace mirefell {

struct WindowPreferences {
    static inline const Preference<QString> mainWindowGeometry{"mainWindowGeometry", {}};
    static inline const Preference<bool> showingSidebar{"showingSidebar", true};
    static inline const Preference<double> sidebarWidth{"sidebarWidth", 240.0};
    static inline const Preference<bool> sidebarSeriesExpanded{"Lorvane.sidebar.isSeriesExpanded", true};
    static inline const Preference<bool> sidebarDocumentsExpanded{"Lorvane.sidebar.isDocumentsExpanded", true};
    static inline const Preference<bool> sidebarMirefellExpanded{"Lorvane.sidebar.isMirefellExpanded", true};
};

} // namespace mirefell
