#include "viewmodels/LibraryViewState.h"

#include "platform/Check.h"
#include "services/library/DocumentManager.h"

namespace mirefell {

LibraryViewState::LibraryViewState(DocumentManager& library)
{
    MIREFELL_CHECK_GUI_THREAD();
    // One per library: every screen given the library must find this one.
    MIREFELL_CHECK(!of(library));
    setParent(&library);
}

LibraryViewState* LibraryViewState::of(DocumentManager& library)
{
    return library.findChild<LibraryViewState*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace mirefell
