#pragma once
// The Timeline screen: the events and historical eras of a book, a series or the whole store,
// as a list (rows open, reorder by drag or from the keyboard, delete, transfer), a visual
// timeline over era bands, or era cards. Any host embeds it: the timeline tool window (no
// dismiss action: "Done" closes the window) or a sheet, whose dismiss action "Done" calls. It
// lays itself out compact below a width of 500.

#include "viewmodels/story/TimelineViewState.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace mirefell {

class EraListModel;
class EraTimelineCard;
class EmptyStateEmblem;
class GradientCapsuleButton;
class HistoricalEra;
class ScopeTransferDialogs;
class ShrinkingLabel;
class ThemeLabel;
class TimelineEvent;
class TimelineEventListModel;
class TimelineEventRow;
class VisualTimelineView;
namespace store {
class ModelContext;
}

class TimelineView : public QWidget {
    Q_OBJECT
public:
    TimelineView(store::ModelContext& context, std::optional<QString> documentId, std::optional<QString> seriesId,
                 std::function<void()> onDismiss = {}, QWidget* parent = nullptr);
    // The timeline tool window for a scope key.
    static TimelineView* forScopeKey(store::ModelContext& context, const QString& scopeKey);

    TimelineViewState& state() { return *m_state; }
    ScopeTransferDialogs& transferDialogs() { return *m_dialogs; }
    bool isCompact() const { return m_compact; }

    QPushButton* doneButton() const { return m_done; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* backdropButton() const { return m_backdrop; }
    QComboBox* scopePicker() const { return m_scopePicker; }
    QAbstractButton* modeButton(TimelineViewMode mode) const;
    QWidget* batchBar() const { return m_batchBar; }
    QListView* list() const { return m_list; }
    VisualTimelineView* visualView() const { return m_visual; }
    QListView* erasView() const { return m_erasList; }
    // The page on show: the list, the visual timeline, the era cards, the eras' empty state or
    // the screen's empty state.
    QWidget* currentPage() const;
    QWidget* emptyState() const { return m_emptyState; }
    QWidget* noErasView() const { return m_noEras; }

    // The row menu of an event (tests open it the way a right click does).
    void showContextMenu(TimelineEvent& event, const QPoint& globalPosition, bool fromList = true);
    void showAddSheet();
    void openEvent(TimelineEvent& event);
    void openEra(HistoricalEra& era);
    void deleteEvent(TimelineEvent& event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void syncMode();
    // Lays the screen out compact (below 500 points wide) or regular; the first call always applies.
    void setCompact(bool compact);
    void report(const std::optional<QString>& failure);

    store::ModelContext& m_context;
    TimelineViewState* m_state;
    ScopeTransferDialogs* m_dialogs;
    std::function<void()> m_onDismiss;
    bool m_compact = false;
    bool m_laidOut = false;
    QPushButton* m_done;
    QToolButton* m_add;
    QToolButton* m_backdrop;
    QWidget* m_scopeRow;
    QComboBox* m_scopePicker;
    QWidget* m_modeRow;
    QButtonGroup* m_modes;
    QWidget* m_batchBar;
    QStackedWidget* m_stack;
    TimelineEventListModel* m_events;
    EraListModel* m_eraModel;
    QListView* m_list;
    TimelineEventRow* m_rows;
    VisualTimelineView* m_visual;
    QListView* m_erasList;
    EraTimelineCard* m_cards;
    QWidget* m_noEras;
    QWidget* m_emptyState;
    QVBoxLayout* m_emptyColumn;
    EmptyStateEmblem* m_emptyEmblem;
    ShrinkingLabel* m_emptyTitle;
    ThemeLabel* m_emptyMessage;
    GradientCapsuleButton* m_emptyButton;
};

} // namespace mirefell
