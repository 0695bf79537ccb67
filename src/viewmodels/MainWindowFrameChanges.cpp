/*
 * Turns what the window and the library report at a change into three plain values (header,
 * sidebar rows, draft context) and signals those that differ from the values kept. A note builds
 * its values first, emits next and stores last. An empty kept value differs from whatever is
 * built, which is how the first note, or one after forget, reports the header and the context even
 * when their content is the same.
 */
#include "viewmodels/MainWindowFrameChanges.h"

#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "services/library/DocumentLibraryCatalog.h"
#include "services/library/DocumentManager.h"

#include <utility>

namespace mirefell {

MainWindowFrameChanges::MainWindowFrameChanges(const DocumentManager& library, Window window, QObject* parent)
    : QObject(parent), m_library(library), m_window(std::move(window))
{
}

MainWindowFrameChanges::Header MainWindowFrameChanges::header() const
{
    return {m_window.headerTitle(), m_window.headerSubtitle()};
}

// A series' own row comes before its books. It carries -1, as does a book without an order: a
// series with two books, of order 1 and of none, gives -1, 1, -1. Rows are compared in sequence,
// so a reorder counts as a change. The series pointer serves as an identity only.
std::vector<MainWindowFrameChanges::SidebarRow> MainWindowFrameChanges::sidebarRows(const DocumentLibraryCatalog& shown)
{
    std::vector<SidebarRow> rows;
    const DocumentLibraryCatalog catalog = shown.sidebarOrdered();
    for (const LibrarySeriesSection& section : catalog.seriesSections) {
        rows.push_back({section.series, QString(), section.series->title(), -1});
        for (const LibraryDocumentItem& book : section.books)
            rows.push_back({section.series, book.documentId(), book.title(), book.seriesOrder().value_or(-1)});
    }
    for (const LibraryDocumentItem& book : catalog.standaloneBooks)
        rows.push_back({nullptr, book.documentId(), book.title(), -1});
    return rows;
}

MainWindowFrameChanges::DocumentContext MainWindowFrameChanges::documentContext() const
{
    const DocumentManager& library = m_library;
    const auto& current = library.currentDocument();
    DocumentContext context;
    context.destination = m_window.destination();
    // No open draft gives an empty string, so two changes without a draft compare equal here.
    context.currentId = current ? Uuid::canonical(current->id) : QString();
    context.documentId = m_window.documentId().value_or(QString());
    context.seriesId = m_window.seriesId().value_or(QString());
    context.saveStatus = int(library.saveStatus());
    context.restoring = library.isRestoringRevision();
    context.catalogLoaded = library.isCatalogLoaded();
    context.canCreateDocuments = m_window.canCreateDocuments();
    context.hasActiveDocumentContext = m_window.hasActiveDocumentContext();
    context.isDocumentWritingOpen = m_window.isDocumentWritingOpen();
    return context;
}

void MainWindowFrameChanges::note(Change change)
{
    // Worked out before anything is told: a view that reads the window at once sees all of it.
    Header shownHeader = header();
    DocumentContext shownContext = documentContext();
    // The sidebar's rows move only with the lists, the records or another draft; the save state
    // never moves them.
    std::optional<std::vector<SidebarRow>> shownRows;
    if (change != Change::saveState)
        shownRows = sidebarRows(m_window.catalog());

    const bool headerMoved = m_header != shownHeader;
    // Stays false when no rows were built, and the rows kept are then left alone below.
    const bool rowsMoved = shownRows && m_sidebarRows != shownRows;
    const bool contextMoved = m_documentContext != shownContext;
    if (!headerMoved && !rowsMoved && !contextMoved)
        return;
    if (headerMoved)
        emit headerChanged();
    if (rowsMoved)
        emit sidebarRowsChanged();
    emit frameChanged();
    // The window's views show everything afresh (which made it forget): what they show now is
    // what was worked out here.
    m_header = std::move(shownHeader);
    m_documentContext = std::move(shownContext);
    if (shownRows)
        m_sidebarRows = std::move(shownRows);
}

void MainWindowFrameChanges::forget()
{
    m_header.reset();
    m_documentContext.reset();
}

// Stores the rows before the signal, so a slot that calls back in compares with the new ones. No
// frameChanged follows, and the kept header and context stay as they are.
void MainWindowFrameChanges::compareSidebarRows(const DocumentLibraryCatalog& catalog)
{
    std::vector<SidebarRow> shownRows = sidebarRows(catalog);
    if (m_sidebarRows == shownRows)
        return;
    m_sidebarRows = std::move(shownRows);
    emit sidebarRowsChanged();
}

} // namespace mirefell
