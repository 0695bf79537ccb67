#pragma once

// What assistive technologies see of the paginated editor's text: Qt's own text-edit interface
// measures characters in unzoomed, unshifted layout units, so screen readers, magnifiers and
// input methods would point beside the text at any zoom. This one answers in the view's own
// coordinates: character rectangles and hit tests go through the page layout and the zoom.

namespace mirefell {

namespace PageTextAccessibility {

// Installs the interface factory once; later calls do nothing.
void install();

} // namespace PageTextAccessibility

} // namespace mirefell
