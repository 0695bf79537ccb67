#include "viewmodels/LibraryViewState.h"

#include "services/library/DocumentManager.h"

namespace mirefell {

LibraryViewState::LibraryViewState(QObject* parent) : QObject(parent) {}

LibraryViewState& LibraryViewState::of(DocumentManager& library)
{
    if (auto* state = library.findChild<LibraryViewState*>(QString(), Qt::FindDirectChildrenOnly))
        return *state;
    return *new LibraryViewState(&library);
}

} // namespace mirefell
