#pragma once
// The library screen: every tracked document as a card in one grid, most recently changed first,
// under the counts of standalone and series books and the "New Draft" and "Open Draft" buttons.
// The header's "searchDocuments" text narrows the grid by title. A click (or Return) on a card
// opens the document; its context menu offers the document actions, whose dialogs this screen
// presents. The cards are drawn by a delegate over a list model, so a library of hundreds of
// documents shows at once.

#include "viewmodels/LibraryViewData.h"
#include "platform/DeferredCall.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace mirefell {

class DocumentActionsHandler;
class DocumentActionsManager;
class DocumentManager;
class CardLifts;
class LibraryCardModel;
class StyledButton;
class WritingDocument;
class WorkspaceAssetStore;
namespace store {
class ModelContext;
}

class LibraryView : public QWidget {
    Q_OBJECT
public:
    // `assets` removes the files of a deleted document's workspace assets.
    LibraryView(DocumentManager* documentManager, store::ModelContext* context, const WorkspaceAssetStore& assets,
                QWidget* parent = nullptr);
    ~LibraryView() override;

    LibraryViewData& data() { return m_data; }
    DocumentActionsManager& actionsManager() { return *m_actions; }
    QListView* grid() const { return m_grid; }
    // The entries shown, in order.
    std::vector<LibraryDocumentItem> shownBooks() const;
    // "loading" (the catalog is still being read), "empty", "noResults" or "grid".
    QString presentation() const;
    void setSearchQuery(const QString& query);
    void refresh();
    QColor backgroundColor() const;
    // The hover lift a card is drawn at now (1 at rest) and where it is drawn in the grid's viewport.
    double cardLift(int row) const;
    QRectF cardRect(int row) const;

signals:
    void openDocument(const mirefell::WritingDocument& document);
    void newDocument();
    void openExternalDocument();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildHeader();
    void updateGridMetrics();
    void scheduleRefresh();
    void openAt(const QModelIndex& index);
    QWidget* actionButtons(const QString& prefix);

    QPointer<DocumentManager> m_library;
    QPointer<store::ModelContext> m_context;
    LibraryViewData m_data;
    std::unique_ptr<DocumentActionsManager> m_actions;
    LibraryCardModel* m_model = nullptr;
    CardLifts* m_lifts = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_header = nullptr;
    QVBoxLayout* m_headerLayout = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListView* m_grid = nullptr;
    QWidget* m_gridPage = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_noResults = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_noResultsText = nullptr;
    DeferredCall m_refresh{this, [this] { refresh(); }};
    bool m_stale = false; // changed while hidden
};

} // namespace mirefell
