#pragma once
// The Characters screen: the profiles of a book, a series bible or the whole library, narrowed
// by scope, type and search; rows open the profile, a context menu pins, deletes and transfers;
// a bar moves or copies a batch between the book and the bible. Shown in
// the characters tool window (for a scope key) or as a sheet.

#include "viewmodels/story/ProfilesViewState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QPushButton;

namespace mirefell {

class EntityProfile;
class ProfileListModel;
class ScopeTransferDialogs;
namespace store {
class ModelContext;
}

class ProfilesView : public QWidget {
    Q_OBJECT
public:
    ProfilesView(store::ModelContext& context, std::optional<QString> documentId, std::optional<QString> seriesId,
                 std::function<void()> onDismiss = {}, QWidget* parent = nullptr);
    // The characters tool window for a scope key.
    static ProfilesView* forScopeKey(store::ModelContext& context, const QString& scopeKey);

    ProfilesViewState& state() { return *m_state; }
    ScopeTransferDialogs& transferDialogs() { return *m_dialogs; }
    QListView* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* scopePicker() const { return m_scopePicker; }
    QComboBox* typePicker() const { return m_typePicker; }
    QToolButton* addButton() const { return m_add; }
    QWidget* batchBar() const { return m_batchBar; }
    // The buttons a pointer finds on the row it is over (Pin or Unpin, Delete).
    QWidget* rowHoverActions() const { return m_hoverActions; }
    // The row context menu of a profile (tests open it the way a right click does).
    void showContextMenu(EntityProfile& profile, const QPoint& globalPosition);
    // The screen's sheets.
    void showAddSheet();
    void openProfile(EntityProfile& profile);
    void confirmDelete(EntityProfile& profile);
    void togglePin(EntityProfile& profile);

private:
    void refresh();

    store::ModelContext& m_context;
    ProfilesViewState* m_state;
    ScopeTransferDialogs* m_dialogs;
    std::function<void()> m_onDismiss;
    ProfileListModel* m_model;
    QListView* m_list;
    QLineEdit* m_search;
    QWidget* m_scopeRow;
    QComboBox* m_scopePicker;
    QComboBox* m_typePicker;
    QWidget* m_batchBar;
    QStackedWidget* m_stack;
    QToolButton* m_add;
    QWidget* m_hoverActions;
};

} // namespace mirefell
