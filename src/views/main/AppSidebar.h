#pragma once
// The main window's left column: the destinations (Home, Library, Insights, Settings), Search
// and Open Draft, the author's series with their books and the standalone documents, with the
// buttons that create series, books and documents. It never changes the destination itself: it
// reports each pick by a signal, and highlights the row of the destination the window holds.

#include "services/NavigationDestination.h"
#include "services/library/DocumentLibraryCatalog.h"

#include <QWidget>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace mirefell {

class DocumentActionsManager;
class DocumentManager;
class Settings;
class WorkspaceAssetStore;
class WritingSeries;
namespace store {
class ModelContext;
}

class AppSidebar : public QWidget {
    Q_OBJECT
public:
    // The value a row stands for.
    struct Selection {
        enum class Kind { series, document, home, library, insights, settings, characters, timeline, relationships,
                          worldbuilding };
        Kind kind = Kind::home;
        QString id;
        bool operator==(const Selection&) const = default;
    };

    // `assets` removes the files of a deleted document's workspace assets.
    AppSidebar(DocumentManager& library, store::ModelContext* context, const WorkspaceAssetStore& assets,
               Settings& settings, QWidget* parent = nullptr);

    // Everything the sidebar shows. The rows are built again when they moved (see
    // `markRowsMoved`) or when what they are drawn with changed (the context, the groups'
    // state, the appearance, the catalog's loading); otherwise only the highlight follows.
    void setContent(const DocumentLibraryCatalog& catalog, const NavigationDestination& destination,
                    const std::optional<QString>& currentDocumentId, bool hasMirefellContext, bool canCreateDocuments);
    // The series, books or documents the rows show moved: the next `setContent` builds them.
    void markRowsMoved() { m_rowsMoved = true; }
    static std::optional<Selection> selection(const NavigationDestination& destination);

    QTreeWidget* list() const { return m_list; }
    bool isSeriesExpanded() const;
    bool isDocumentsExpanded() const;
    // Expands the group that holds the open document (never collapses one).
    void revealActiveDocument();
    // The row for a selection, if shown.
    QTreeWidgetItem* item(const Selection& selection) const;

signals:
    void navigate(const mirefell::NavigationDestination& destination);
    void newDocument();
    void newBook(mirefell::WritingSeries* series);
    void openDocument();
    void openLibraryItem(const QString& documentId, const QString& title);
    void createSeries();
    void editSeries(mirefell::WritingSeries* series);
    void newPopOutDocumentInSeries(mirefell::WritingSeries* series);
    void duplicateSeries(mirefell::WritingSeries* series);
    void deleteSeries(mirefell::WritingSeries* series);
    void openCommandPalette();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void highlight();
    // Selects the destination's row again, leaving the keyboard's current row where it is.
    void keepHighlightOnDestination();
    void pick(QTreeWidgetItem* item);
    void showContextMenu(const QPoint& position);
    QTreeWidgetItem* addRow(QTreeWidgetItem* parent, const QString& icon, const QString& title,
                            const std::optional<Selection>& selection, const QString& detail = QString());
    void addButton(QTreeWidgetItem* parent, const QString& title, bool enabled, const QString& tooltip,
                   const QString& accessibleName, std::function<void()> action, int inset);

    DocumentManager& m_library;
    Settings& m_settings;
    DocumentActionsManager* m_actions;
    QTreeWidget* m_list;
    DocumentLibraryCatalog m_catalog;
    NavigationDestination m_destination;
    std::optional<QString> m_currentDocumentId;
    bool m_hasMirefellContext = false;
    bool m_canCreateDocuments = true;
    QTreeWidgetItem* m_seriesGroup = nullptr;
    QTreeWidgetItem* m_documentsGroup = nullptr;
    QTreeWidgetItem* m_toolsGroup = nullptr; // the story-bible tools
    bool m_rebuilding = false;
    bool m_rowsMoved = true;
    QString m_rowsDrawnWith; // the context, groups, colours and loading state of the rows
    QStringList m_seriesIds; // the catalog's series, in order, when the open document was last revealed
    bool m_revealed = false; // the reveal has run once
};

} // namespace mirefell

Q_DECLARE_METATYPE(mirefell::AppSidebar::Selection)
