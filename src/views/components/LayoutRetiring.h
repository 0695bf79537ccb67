#pragma once

class QLayout;

namespace mirefell {

// Empties `layout` (and the layouts nested in it) for a rebuild. Its widgets are hidden, taken
// off their parent and deleted later, because a rebuild is often started from a click on one of
// those very widgets, which must outlive its own signal.
void retireLayoutItems(QLayout* layout);

} // namespace mirefell
