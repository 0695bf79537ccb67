#pragma once
// The main window's document as its editor screen sees it, and the version history operations
// of a document in the library, which every window's binding shares.

#include "platform/Expected.h"
#include "services/library/EditableDocument.h"
#include "services/library/LibraryRecords.h"
#include "services/library/VersionHistoryOperations.h"

#include <QUuid>

#include <functional>
#include <optional>

namespace mirefell {

class DocumentManager;

// The version history operations of a document in the library: its revisions listed, read,
// previewed and measured, failures in the library's words. `documentID` is read each time an
// operation runs; `restore` is left to the caller, which knows who edits the document.
VersionHistoryOperations libraryHistoryOperations(DocumentManager* library, std::function<QUuid()> documentID);

// A library failure as the text shown to the author.
template <class T>
Expected<T, QString> describeLibraryFailure(Expected<T, LibraryError> result)
{
    if (result)
        return std::move(*result);
    return Unexpected(result.error().description());
}

// The main window's document: the library's open document, with the library's version history
// of whichever document is open, its submission export, and the page figures and failures the
// library shows in the window.
class LibraryDocumentBinding : public OpenDocumentBinding {
public:
    explicit LibraryDocumentBinding(DocumentManager& library, QObject* parent = nullptr);

    std::optional<VersionHistoryOperations> history() const override;
    void showError(const QString& message) override;
};

} // namespace mirefell
