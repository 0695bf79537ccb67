#pragma once
// What is written when the application ends however it was asked to (Quit, a closed session, a
// termination signal, a logout): nobody is asked, every document with unsaved edits is written
// whatever the autosave setting says, the pop-out windows' documents first, then the main
// window's, the library's lists and queued revisions, and last the records. A document whose
// edits could not be written (its folder unwritable, the disk full) is kept as a recovery copy
// in the application's data folder, offered back at the next start.

#include <QMetaObject>

class QString;

namespace mirefell {

class DocumentManager;
namespace store {
class ModelContext;
}

// Writes every unsaved document (the library's and its pop-out windows'), keeping what cannot be
// written; true when all of them reached disk.
bool saveDocumentsBeforeLeaving(DocumentManager& library);
// Keeps every document with unsaved edits (the main window's and the pop-out windows') as a
// recovery copy, offered back at the next start; true when each of them was kept. `failure`
// receives why one could not be.
bool keepUnsavedDocuments(DocumentManager& library, QString* failure = nullptr);
// The documents, then the records.
void saveEverythingOnQuit(DocumentManager& library, store::ModelContext& context);
// Runs saveEverythingOnQuit when the application is about to quit.
QMetaObject::Connection installQuitSaving(DocumentManager& library, store::ModelContext& context);

} // namespace mirefell
