#pragma once

class QWidget;

namespace mirefell {

// Chains the keyboard focus of `root`'s descendants in reading order: the order of the layouts
// that place them, depth first (top to bottom in a column, left to right in a row). Screens
// built from parts made at different times would otherwise tab in the order the parts were
// made. Widgets placed without a layout keep their place in the chain.
void chainTabOrderByLayout(QWidget* root);

} // namespace mirefell
