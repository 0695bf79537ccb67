#pragma once
// View > Insights: opens the Insights screen in a window of its own. A draft opened from it
// is opened through the library in the main window, which comes to the front; the focus
// action (proofing panel, continuity checker) is posted 0.2 s later for the editor to answer.

class QMainWindow;

namespace mirefell {

class DocumentManager;
namespace store {
class ModelContext;
}

void installInsightsMenu(QMainWindow& window, DocumentManager& library, store::ModelContext& context);

} // namespace mirefell
