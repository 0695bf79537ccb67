#include "app/QuitSaving.h"

#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "platform/Uuid.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentEntry.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/library/RecoveryCopies.h"
#include "services/windows/DocumentPopOutWindowRegistry.h"
#include "services/windows/DocumentWindowSession.h"

#include <QCoreApplication>
#include <QSet>

#include <utility>

#include <qcoro/qcorotask.h>

MIREFELL_LOG(lcQuitSaving, "Application")

namespace mirefell {

namespace {

// The documents kept aside during this run (a logout that was then cancelled keeps running).
QSet<QUuid>& keptThisRun()
{
    static QSet<QUuid> ids;
    return ids;
}

// A document whose edits did not reach its file goes to the recovery folder, so the words
// outlive the application even when its folder cannot be written.
bool keepUnsavedWords(DocumentManager& library, const WritingDocument& document, const RecoveryCopies& copies,
                      QString* failure = nullptr)
{
    // Text never read from its file is not the author's, and a deleted document is never
    // written again.
    if (!document.isContentLoaded() || library.documentEntries().isDeleted(document.id)
        || library.cloudFolder().isDeletedInCloud(document.id))
        return true;
    auto kept = copies.keep(document, library.loadedContentHash(document.id));
    if (kept) {
        keptThisRun().insert(document.id);
        qCWarning(lcQuitSaving).noquote() << "unsaved words were kept for the next start: document"
                                          << Uuid::canonical(document.id);
        return true;
    }
    qCCritical(lcQuitSaving).noquote() << "the unsaved words of document" << Uuid::canonical(document.id)
                                       << "could not be kept either:" << kept.error();
    if (failure)
        *failure = kept.error();
    return false;
}

} // namespace

bool saveDocumentsBeforeLeaving(DocumentManager& library)
{
    // The pop-out windows first (a quit that did not go through the delegate, a logout or a
    // termination signal, has not prepared them); the library then drains every write.
    bool saved = true;
    if (!QCoro::waitFor(DocumentPopOutWindowRegistry(library.openDocuments()).saveAllBeforeQuitting())) {
        qCCritical(lcQuitSaving).noquote() << "a pop-out document could not be saved on quit";
        saved = false;
    }
    if (!QCoro::waitFor(library.saveBeforeQuitting())) {
        qCCritical(lcQuitSaving).noquote() << "the open document could not be saved on quit";
        saved = false;
    }
    if (saved) {
        // Words kept aside earlier in this run have reached their files since: offering them at
        // the next start would only make a stale duplicate.
        const RecoveryCopies copies;
        for (const QUuid& id : std::exchange(keptThisRun(), {}))
            copies.remove(id);
        return true;
    }
    keepUnsavedDocuments(library);
    return false;
}

bool keepUnsavedDocuments(DocumentManager& library, QString* failure)
{
    const RecoveryCopies copies;
    bool kept = true;
    for (DocumentWindowSession* session : DocumentPopOutWindowRegistry(library.openDocuments()).liveSessions())
        if (session->hasUnsavedChanges() && !session->isRestoringRevision())
            kept = keepUnsavedWords(library, session->document(), copies, failure) && kept;
    if (library.currentDocument() && library.hasUnsavedChanges() && !library.isRestoringRevision())
        kept = keepUnsavedWords(library, *library.currentDocument(), copies, failure) && kept;
    return kept;
}

void saveEverythingOnQuit(DocumentManager& library, store::ModelContext& context)
{
    saveDocumentsBeforeLeaving(library);
    if (auto saved = context.save(); !saved)
        qCCritical(lcQuitSaving).noquote() << "saving on quit failed:" << saved.error().description();
}

QMetaObject::Connection installQuitSaving(DocumentManager& library, store::ModelContext& context)
{
    return QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &context,
                            [&library, &context] { saveEverythingOnQuit(library, context); });
}

} // namespace mirefell
