#pragma once

class QMainWindow;

namespace mirefell {

// Adds the proofreading entries to a window's menu bar ("Tools" > "Custom Dictionary…") and
// reads the spelling dictionary on a worker thread, so the first check on the GUI thread finds
// it loaded.
void installProofreadingMenu(QMainWindow& window);

} // namespace mirefell
