#pragma once
// What the main window's frame shows, property by property: the header's title and subtitle,
// the sidebar's rows (the series with their books, then the books on their own) and the open
// draft's context (its ids, the save and restore state, what can be done). A change of the
// library or the store is compared with what was last shown, each property only against the
// changes that can move it. The header and the sidebar's rows, which a view shows on its own,
// have a signal each; `frameChanged` follows whatever moved, the draft's context included. The
// author's typing moves none of them once the header says the draft has unsaved changes.

#include "services/NavigationDestination.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class DocumentLibraryCatalog;
class DocumentManager;

class MainWindowFrameChanges : public QObject {
    Q_OBJECT
public:
    // What moved in the library or the store.
    enum class Change {
        saveState,       // the save status or the restore state
        listsOrRecords,  // the library's lists, or a save of the store (titles, series, books)
        currentDocument, // another draft (or none) is open, or the open one changed
    };

    // What the frame shows, read from the window at each change.
    struct Window {
        std::function<QString()> headerTitle;
        std::function<QString()> headerSubtitle;
        std::function<NavigationDestination()> destination;
        std::function<std::optional<QString>()> documentId;
        std::function<std::optional<QString>()> seriesId;
        std::function<bool()> canCreateDocuments;
        std::function<bool()> hasActiveDocumentContext;
        std::function<bool()> isDocumentWritingOpen;
        // The sidebar's catalog.
        std::function<DocumentLibraryCatalog()> catalog;
    };

    MainWindowFrameChanges(const DocumentManager& library, Window window, QObject* parent = nullptr);

    // Compares what `change` can move with what was last shown.
    void note(Change change);
    // The window told its views of a change some other way: they show everything afresh, so
    // the next change compares the header and the context as new. The sidebar's rows are
    // built only when they move, so they are compared with the rows it was last given.
    void forget();
    // Compares the rows of `catalog` with the rows the sidebar was last given (a change that
    // reached the window without a note, such as the book records catching up).
    void compareSidebarRows(const DocumentLibraryCatalog& catalog);

signals:
    void headerChanged();
    void sidebarRowsChanged();
    // Once after the signals of the properties that moved.
    void frameChanged();

private:
    struct Header {
        QString title;
        QString subtitle;
        bool operator==(const Header&) const = default;
    };
    struct SidebarRow {
        const void* series = nullptr; // null for a book on its own
        QString documentId;           // empty for a series' own row
        QString title;
        qint64 seriesOrder = -1;
        bool operator==(const SidebarRow&) const = default;
    };
    struct DocumentContext {
        NavigationDestination destination;
        QString currentId;
        QString documentId;
        QString seriesId;
        int saveStatus = 0;
        bool restoring = false;
        bool catalogLoaded = false;
        bool canCreateDocuments = false;
        bool hasActiveDocumentContext = false;
        bool isDocumentWritingOpen = false;
        bool operator==(const DocumentContext&) const = default;
    };

    Header header() const;
    static std::vector<SidebarRow> sidebarRows(const DocumentLibraryCatalog& catalog);
    DocumentContext documentContext() const;

    const DocumentManager& m_library;
    Window m_window;
    // What was shown at the last change; the header and context none once the window told its
    // views some other way.
    std::optional<Header> m_header;
    std::optional<std::vector<SidebarRow>> m_sidebarRows;
    std::optional<DocumentContext> m_documentContext;
};

} // namespace mirefell
