#pragma once
// How a DocumentManager is built: its folders, settings, clock and file access, the hooks the
// window layer supplies, and the revision history's place and package codecs.

#include "services/editor/RevisionSnapshotStore.h"
#include "services/library/DocumentWriter.h"
#include "services/library/OpenDocument.h"
#include "services/library/RevisionRestorer.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mirefell {

class CommandCenter;
class FileCoordinator;
class Clock;
class Settings;

struct DocumentManagerOptions {
    using PersistenceOverride = DocumentWriter::PersistenceOverride;
    using PackageDecoder = RevisionRestorer::PackageDecoder;
    using UnsavedChangesAnswer = OpenDocument::UnsavedChangesAnswer;

    bool iCloudStorageEnabled = true;
    PersistenceOverride persistenceOverride;
    Settings* userDefaults = nullptr; // none: Settings::standard()
    std::optional<QString> localDocumentsDirectoryOverride;
    std::optional<QString> iCloudContainerURLOverride;
    std::function<QCoro::Task<void>()> editorSyncSettle;
    Clock* clock = nullptr; // none: the system clock
    FileCoordinator* fileCoordinator = nullptr; // none: FileCoordinator::shared()
    // The modal "Unsaved Changes" question. Without one the answer is Cancel: nothing is
    // given up that the author did not choose to give up.
    std::function<UnsavedChangesAnswer()> unsavedChangesPrompt;
    // How long list stores wait for more changes before they are written.
    int listStoreDelayMilliseconds = 400;
    // Reads the catalog and the recent documents off the GUI thread, once the owner asks
    // (startLoadingCatalog: the application's window, after its first paint) or a second
    // after construction, and publishes them when ready (catalogLoaded). Until then both
    // lists are empty; every operation that opens, looks up or changes a document finishes
    // the load first. Without it construction loads both lists.
    bool loadCatalogInBackground = false;

    // A revision store in this folder (10 revisions, 32 MiB per document, no device
    // preference). Without it a library with its own documents folder keeps no history and
    // every other library keeps it in the application's data folder.
    std::optional<QString> revisionSnapshotsDirectory;
    // Builds the canonical package of a text with attachments; none: no package.
    RevisionSnapshotStore::EditorPayload::PackageEncoder encodePackage;
    // Rebuilds rich text from a canonical package and the plain text; none: a revision that
    // carries a package is unavailable.
    PackageDecoder decodePackage;
    // Where editor queries and library notifications go; none: CommandCenter::shared().
    CommandCenter* commandCenter = nullptr;
    // Whether a pop-out window edits the document (such a document restores in its window).
    std::function<bool(const QUuid&)> hasOpenPopOutSession;
};

} // namespace mirefell
