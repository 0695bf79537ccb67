#pragma once

namespace mirefell::bench {

// Prints the grammar checker's share of flagged well-formed lines and its recall on the error
// lines, for the tuning fixtures and the held-out ones; true when both sets meet the goals (at
// most 1% of well-formed lines flagged, at least 85% of errors found with the right suggestion).
// `verbose` lists every false alarm and every miss on stderr.
bool grammarAccuracyMeetsGoals(bool verbose);

} // namespace mirefell::bench
