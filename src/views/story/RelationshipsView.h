#pragma once
// The Relationships screen: the relationships of a book, a series bible or the whole library as
// a list sectioned by category or as an animated graph, narrowed by scope, category and search;
// rows open the edit sheet, a context menu verifies, deletes and transfers (the row under the
// pointer shows verify and delete buttons too); a bar moves or copies a batch between the book
// and the bible. Shown in the relationships tool window or as a sheet.

#include "viewmodels/story/RelationshipsViewState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QLabel;
class QPushButton;

namespace mirefell {

class EntityRelationship;
class RelationshipGraphView;
class RelationshipListModel;
class ScopeTransferDialogs;
namespace store {
class ModelContext;
}

class RelationshipsView : public QWidget {
    Q_OBJECT
public:
    enum class ViewMode { list, graph };

    RelationshipsView(store::ModelContext& context, std::optional<QString> documentId, std::optional<QString> seriesId,
                      std::function<void()> onDismiss = {}, QWidget* parent = nullptr);
    static RelationshipsView* forScopeKey(store::ModelContext& context, const QString& scopeKey);

    RelationshipsViewState& state() { return *m_state; }
    ScopeTransferDialogs& transferDialogs() { return *m_dialogs; }
    ViewMode viewMode() const { return m_mode; }
    void setViewMode(ViewMode mode);
    QListView* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* scopePicker() const { return m_scopePicker; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* menuButton() const { return m_menuButton; }
    RelationshipGraphView* graph() const { return m_graph; }
    QWidget* batchBar() const { return m_batchBar; }

    void showContextMenu(EntityRelationship& relationship, const QPoint& globalPosition);
    void showAddSheet();
    void showAddCharacter();
    void editRelationship(EntityRelationship& relationship);
    void confirmDelete(EntityRelationship& relationship);
    void toggleVerified(EntityRelationship& relationship);

private:
    void refresh();
    QMenu* buildMenu();

    store::ModelContext& m_context;
    RelationshipsViewState* m_state;
    ScopeTransferDialogs* m_dialogs;
    std::function<void()> m_onDismiss;
    ViewMode m_mode = ViewMode::list;
    RelationshipListModel* m_model;
    QListView* m_list;
    QLineEdit* m_search;
    QWidget* m_scopeRow;
    QComboBox* m_scopePicker;
    QButtonGroup* m_modeGroup;
    QWidget* m_batchBar;
    QStackedWidget* m_stack;
    RelationshipGraphView* m_graph;
    QToolButton* m_add;
    QToolButton* m_menuButton;
    QLabel* m_emptyTitle;
    QLabel* m_emptyMessage;
    QPushButton* m_emptyButton;
};

} // namespace mirefell
