#pragma once
// What the main window hands the editor of a book's workspace beyond the library binding: the
// pending place to open at (a range, and the series citation it came from), the other books of
// the series for the paragraph search with the opening of a hit, the check of an indexed
// passage against the saved book, and the paragraph-index source.
//
// The editor is ready for a book once it shows that book in the workspace; then the pending
// range and citation go to it, once: it selects and reveals the range (a citation only while
// the book is current, saved and not under restore) and tells the window it took them.

#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/library/LibraryRecords.h"
#include "platform/Expected.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>
#include <vector>

namespace mirefell {

class LibraryDocumentEditor;
class MainWindowState;

class WorkspaceEditorHost : public QObject {
    Q_OBJECT
public:
    WorkspaceEditorHost(MainWindowState& state, LibraryDocumentEditor& editor, QObject* parent = nullptr);

    // The editor shows the workspace's book: hands it the pending range and citation.
    void editorReady();

    // The workspace's book is the library's open document.
    bool isDraftCurrent(const QUuid& draft) const;
    bool canNavigateInitialSeriesCitation(const QUuid& draft) const;
    std::vector<QUuid> seriesDocumentIDs(const QUuid& draft) const;
    bool openSeriesPassage(const ManuscriptParagraphIndex::Passage& passage);
    // The passage still matches the saved book it was indexed from; false when the book has no
    // saved state.
    QCoro::Task<bool> validatePassage(ManuscriptParagraphIndex::Passage passage);

private:
    void scheduleReadyCheck();
    std::optional<QUuid> shownDraft() const;

    MainWindowState& m_state;
    QPointer<LibraryDocumentEditor> m_editor;
    bool m_checkQueued = false;
};

} // namespace mirefell
