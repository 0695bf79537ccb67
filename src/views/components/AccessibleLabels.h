#pragma once

class QLabel;

namespace mirefell {

// How a screen reader meets a label of a sheet: its title as a heading, and the label over a field
// left out of the tree (the field carries that name itself, so it would be read twice).
// Either call may come before or after the label's text is set.
void markAccessibleHeading(QLabel* label);
void hideLabelFromAccessibility(QLabel* label);

} // namespace mirefell
