#pragma once
// Save As: the save panel's request, writing a document in its saved format to the file the
// author chose (atomically, never into the library's own folders), and, when asked, switching
// the document to that file as its new home.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "services/library/LibraryRecords.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mirefell {

class DocumentEntries;
class DocumentWriter;
class LibraryCatalogStore;
class LibraryCloudFolder;
class LibraryFiles;
class LibraryStorageFolders;
class RevisionRestorer;

class LibrarySaveAs {
public:
    using SaveResult = Expected<WritingDocument, LibraryError>;
    // What the save panel shows: one format only, the "Switch to new file" toggle when asked.
    struct PanelRequest {
        QString title = QStringLiteral("Save As");
        QString suggestedName;       // the title, a dot and the extension of the saved format
        QString contentType;         // the one type offered (contentTypes:: names)
        QString fileExtension;
        bool canCreateDirectories = true;
        bool showsSwitchToggle = false;
    };
    struct PanelChoice {
        QString path;                // the chosen file, absolute
        bool switchToNewFile = true; // the toggle as the author left it
    };
    // Shows the panel and answers the author's choice, or none when the author cancels. The
    // window layer supplies it; without one Save As ends as a cancelled panel does.
    using Panel = std::function<QCoro::Task<std::optional<PanelChoice>>(PanelRequest)>;
    using Completion = std::function<void(SaveResult)>;

    struct Collaborators {
        const LibraryStorageFolders& folders;
        const LibraryFiles& files;
        DocumentEntries& entries;
        const LibraryCloudFolder& cloud;
        LibraryCatalogStore& catalog;
        DocumentWriter& writer;
        RevisionRestorer& revisions;
        // Builds the canonical package the new file's revision carries; none: no package.
        RevisionSnapshotStore::EditorPayload::PackageEncoder encodePackage;
    };

    explicit LibrarySaveAs(Collaborators collaborators);

    void setPanel(Panel panel) { m_panel = std::move(panel); }
    // A .doc document is saved as RTF, so its panel offers ".rtf".
    static PanelRequest panelRequest(const WritingDocument& document, bool showsSwitchToggle);
    // Opens the panel for `document` and returns at once; `completion` runs once with the
    // outcome, on this thread, and never when the author cancels.
    void saveDocumentAs(const WritingDocument& document, Completion completion);
    // What follows the panel's confirmation: writes `document` in its saved format to `path`
    // and, with `switchToNewFile`, makes that file the document's home (the lists follow).
    QCoro::Task<SaveResult> saveDocumentToChosenFile(WritingDocument document, QString path, bool switchToNewFile);

private:
    QCoro::Task<void> runPanel(WritingDocument document, Completion completion);
    bool isInsideLibraryStorage(const QString& path) const;

    Collaborators m_with;
    Panel m_panel;
    TaskScope m_scope;
};

} // namespace mirefell
