#pragma once
// How a document's sizes reach the screen. Sizes in points (a document's fonts, a page's
// geometry: 72 points per inch) are shown at the screen's logical resolution, as every other
// desktop document shows them: on a 96-dpi screen a 12-point line is 16 logical pixels high.

#include <QFont>

namespace mirefell::DocumentTypography {

// The one factor from points to logical pixels.
double screenPixelsPerPoint();
// The editors' text where the document names no font of its own: the system family at the
// system text size of documents (13 points), never the interface's smaller label size.
QFont body();

} // namespace mirefell::DocumentTypography
