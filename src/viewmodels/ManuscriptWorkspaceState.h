#pragma once
// The state of a book's workspace, without widgets: the open document it shows, the book record
// and series found for it, its notes in display order, its worldbuilding snapshot and its text
// summary. The summary is built off the GUI thread from a copy of the text; a result arrives
// only while the key it was built for (document, length, modification date) is still current.
//
// Notes are written here: saving, creating, reordering and deleting each either take effect
// whole or not at all. A refused save puts every changed note back as it was and returns the
// reason, so nothing half-done waits in the context for a later save.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "services/editor/ManuscriptWorkspaceSummary.h"
#include "services/story/WorkspaceWorldbuildingSnapshot.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class Manuscript;
class WorkspaceNote;
class WritingSeries;
namespace store {
class ModelContext;
}

class ManuscriptWorkspaceState : public QObject {
    Q_OBJECT
public:
    static constexpr int collapsedOutlineItemLimit = 8;
    static constexpr int visibleNoteLimit = 6;

    ManuscriptWorkspaceState(store::ModelContext* context, QObject* parent = nullptr);
    ~ManuscriptWorkspaceState() override;

    store::ModelContext* modelContext() const { return m_context; }

    // The document shown. A new id starts the outline collapsed and the summary loading; a new
    // refresh key (any id, length or date change) starts a new summary build.
    void setDocument(const WritingDocument& document);
    const std::optional<WritingDocument>& document() const { return m_document; }
    QString documentIdText() const;

    Manuscript* manuscript() const;
    WritingSeries* linkedSeries() const;
    QString seriesContextText() const;
    std::vector<WorkspaceNote*> workspaceNotes() const;
    WorkspaceWorldbuildingSnapshot worldbuildingSnapshot() const;

    // The document's notes in display order: sort order ascending, then the later update, then
    // the title (localized, case-insensitive).
    static void sortNotes(std::vector<WorkspaceNote*>& notes);

    // ---- summary ---------------------------------------------------------------------------------
    const ManuscriptWorkspaceSummary& documentSummary() const { return m_summary; }
    bool isOutlineExpanded() const { return m_outlineExpanded; }
    void setOutlineExpanded(bool expanded);
    // The landmarks the card lists now: all when expanded, else the first eight.
    std::vector<DocumentOutlineItem> displayedOutlineItems() const;

    // ---- notes -----------------------------------------------------------------------------------
    // Edits a note (given) or adds one after the document's last note. On failure nothing is
    // left changed or inserted and the reason comes back.
    Expected<WorkspaceNote*, QString> saveNote(WorkspaceNote* note, const QString& title, const AttributedString& content);
    // Moves a note one place (-1 up, +1 down) and renumbers every note of the document 0, 1, 2...
    // A move outside the list changes nothing. On a failed save the old order comes back.
    Expected<void, QString> moveNote(WorkspaceNote* note, int offset);
    // Deletes the note; on a failed save it comes back.
    Expected<void, QString> deleteNote(WorkspaceNote* note);

signals:
    // The store changed: the derived values (book, series, notes, snapshot) may differ.
    void dataChanged();
    void summaryChanged();
    void outlineExpandedChanged();

private:
    void startSummaryBuild();
    void launchSummaryBuild();

    store::ModelContext* m_context;
    std::optional<WritingDocument> m_document;
    ManuscriptWorkspaceSummary m_summary = ManuscriptWorkspaceSummary::loading();
    QString m_refreshID;
    bool m_outlineExpanded = false;
    quint64 m_generation = 0;
    bool m_building = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirefell
