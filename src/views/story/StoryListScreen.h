#pragma once
// The frame the story-bible list screens share: the toolbar (Done, title, search, add), the
// scope row shown with a series in force, a list whose rows open, toggle a batch pick, open a
// context menu or ask to be deleted, the buttons a pointer finds on a row, the empty state's
// column (bare or scrolling), and the delete confirmation.
// Each screen keeps its own pickers, rows and sheets.

#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/ScopeContext.h"
#include "viewmodels/story/ScopeTransferController.h"
#include "views/components/ShrinkingLabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPersistentModelIndex>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QScrollArea;
class QStyleOptionViewItem;
class QToolButton;

namespace mirefell {
class StyledButton;
}

namespace mirefell {

namespace StoryListScreen {

// A list that lets its screen see a key before the list does (QListView sends the menu key as a
// context-menu event, so that one arrives through customContextMenuRequested).
class KeyedListView : public QListView {
public:
    std::function<void(QKeyEvent*)> onKey;
    using QListView::QListView;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

struct ToolbarTexts {
    QString title;
    QString searchObjectName;
    QString searchPlaceholder;
    QString addObjectName;
    QString addSymbol;
    QString addTitle;
    int spacing = 8;
};

struct Toolbar {
    QHBoxLayout* layout;
    QLineEdit* search;
    QToolButton* add;
};

// Done (runs `onDismiss`, or closes the window without one), the title, the search field and the
// add button; a screen may append more buttons to `layout` before adding it to its column.
Toolbar makeToolbar(QWidget* screen, const ToolbarTexts& texts, std::function<void()> onDismiss);

// "Show" and the scope picker, holding each filter the scope offers with `selected` current.
QWidget* makeScopeRow(QWidget* screen, const ScopeContext& scope, story::SeriesContentFilter selected,
                      QComboBox*& picker);

struct EmptyState {
    ShrinkingLabel* title;
    ShrinkingLabel* message;
    QPushButton* button;
    QVBoxLayout* column;
    QWidget* emblem;
};

// The column of an empty list on `host`: `emblem`, a one-line title (cut with "…" where it does
// not fit, unless its shrink is lowered), a wrapped message inset by `messageInset` on each side
// (wrapped at its size, unless its shrink is lowered), and `button` (a primary button when null),
// centred between stretches. Title and message are in the window's text colour until their
// screen gives them another.
EmptyState fillEmptyState(QWidget* host, QWidget* emblem, int messageInset, QPushButton* button = nullptr);

struct EmptyStateTexts {
    QString areaObjectName;
    QString title;
    QString message;
    QString buttonTitle;
    QString buttonObjectName;
    int messageInset = 16;
    // When set, the button is a white capsule on a leading-to-trailing gradient of these two
    // colours instead of the primary button.
    std::optional<std::pair<ThemeColor, ThemeColor>> buttonGradient = std::nullopt;
};

struct ScrollingEmptyState {
    QScrollArea* area;
    QPushButton* button;
    EmptyState state;
};

// The empty list's column (above) on the secondary background (resolved as it paints, so a
// switch of appearance repaints it), in a frameless scroll area on `parent` so a short window
// scrolls it; its button adds a record (plus symbol).
ScrollingEmptyState makeScrollingEmptyState(QWidget* screen, QWidget* parent, QWidget* emblem,
                                            const EmptyStateTexts& texts);

// Whether batch picking is on and whether the row with an id is picked, for a row delegate.
inline std::function<std::pair<bool, bool>(const QString&)> batchMarks(ScopeTransferController& transfers)
{
    ScopeTransferController* controller = &transfers;
    return [controller](const QString& id) {
        return std::pair<bool, bool>{controller->isBatchSelecting(), controller->isSelected(id)};
    };
}

// What a list's rows do. `at` gives the record of a row (null for none or a header).
template <class Row>
struct RowActions {
    std::function<Row*(int row)> at;
    std::function<void(Row&)> open;
    std::function<void(Row&)> askDelete;
    std::function<void(Row&, const QPoint& globalPosition)> showMenu;
};

// A click or Enter picks the row while batch picking and opens it otherwise; a right click opens
// the row's menu; Space toggles a batch pick, Delete and Backspace ask to delete; the rows are
// repainted when the batch changes.
template <class Row>
void wireRows(KeyedListView* list, ScopeTransferController& transfers, QObject* screen, RowActions<Row> actions)
{
    ScopeTransferController* controller = &transfers;
    auto activate = [controller, actions](const QModelIndex& index) {
        Row* row = actions.at(index.row());
        if (!row)
            return;
        if (controller->isBatchSelecting())
            controller->toggleSelection(row->id());
        else
            actions.open(*row);
    };
    QObject::connect(list, &QListView::clicked, screen, activate);
    QObject::connect(list, &QListView::activated, screen, [activate](const QModelIndex& index) {
        // Enter on a row (a click already came through clicked()).
        if (QApplication::mouseButtons() == Qt::NoButton)
            activate(index);
    });
    QObject::connect(list, &QListView::customContextMenuRequested, screen, [list, actions](const QPoint& position) {
        if (Row* row = actions.at(list->indexAt(position).row()))
            actions.showMenu(*row, list->viewport()->mapToGlobal(position));
    });
    list->onKey = [list, controller, actions](QKeyEvent* event) {
        Row* row = actions.at(list->currentIndex().row());
        event->ignore();
        if (!row)
            return;
        if (event->key() == Qt::Key_Space && controller->isBatchSelecting()) {
            controller->toggleSelection(row->id());
            event->accept();
        } else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
            actions.askDelete(*row);
            event->accept();
        }
    };
    QObject::connect(controller, &ScopeTransferController::changed, list->viewport(), qOverload<>(&QWidget::update));
}

// One button of a row's hover tray: how it looks for the record of the row under the pointer,
// and what it does to that record.
struct HoverButtonLook {
    QString symbol;
    ThemeColor tint;
    QString label; // tooltip and accessible name
};

// The buttons a pointer finds on the list row it is over, at the row's trailing end over the
// row's trailing items: desktop lists offer this way the actions a touch list offers by swiping
// (the same actions as the row's context menu). The tray follows its record when the list is
// rebuilt and goes when the record is no longer listed or the pointer leaves the list.
class RowHoverActions : public QWidget {
    Q_OBJECT
public:
    struct Button {
        QString objectName;
        std::function<HoverButtonLook(int row)> look;
        std::function<void(int row)> run;
    };
    struct Rows {
        // The id of the record listed in a row; empty for a header, a gap or a deleted record.
        std::function<QString(int row)> idAt;
        // The box of the row's trailing items within the item rectangle `item` (the tray covers
        // it whole); its height may be 0 where the buttons' height is enough.
        std::function<QRect(int row, const QRect& item)> trailingItems;
    };
    // Buttons left to right, the last at the row's trailing end.
    RowHoverActions(QListView* list, const QString& objectName, Rows rows, std::vector<Button> buttons);

    // The row the tray is on (-1 for none).
    int row() const;
    QToolButton* button(const QString& objectName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The row under `viewportPoint`, when the pointer is on the list (it has just moved there,
    // or is still there after the list changed).
    void placeAt(const QPoint& viewportPoint, bool pointerMoved = false);
    void followRecord();
    void refresh();

    QListView* m_list;
    Rows m_rows;
    std::vector<Button> m_buttons;
    std::vector<QToolButton*> m_widgets;
    QPersistentModelIndex m_row;
    QString m_id; // the record of that row
};

// The hover tray for a list of records of one kind: `at` gives a row's record (null for none or
// a header), each action runs on the hovered record.
template <class Row>
struct HoverAction {
    QString objectName;
    std::function<HoverButtonLook(Row&)> look;
    std::function<void(Row&)> run;
};
template <class Row>
RowHoverActions* addHoverActions(QListView* list, const QString& objectName, std::function<Row*(int row)> at,
                                 std::function<QRect(Row&, const QRect& item)> trailingItems,
                                 std::vector<HoverAction<Row>> actions)
{
    auto live = [at](int row) -> Row* {
        Row* record = at(row);
        return record && !record->isDeleted() ? record : nullptr;
    };
    std::vector<RowHoverActions::Button> buttons;
    for (HoverAction<Row>& action : actions)
        buttons.push_back({action.objectName,
                           [live, look = action.look](int row) { return look(*live(row)); },
                           [live, run = action.run](int row) {
                               if (Row* record = live(row))
                                   run(*record);
                           }});
    return new RowHoverActions(
        list, objectName,
        {[live](int row) {
             Row* record = live(row);
             return record ? record->id() : QString();
         },
         [live, trailingItems](int row, const QRect& item) { return trailingItems(*live(row), item); }},
        std::move(buttons));
}

// Where a row's content starts in `row`: after the inset and, while batch picking, the pick mark
// and `markGap` after it.
double rowContentLeft(const QRectF& row, bool batching, double markGap = 12);

// A row's own frame within `row`, rounded by `radius`: the accent wash of a batch pick (a row
// is otherwise clear, current or not), the keyboard-focus ring while the list holds the focus,
// and, while batch picking, its pick mark at the left. Gives rowContentLeft(row, batching, markGap).
double paintRowFrame(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& row, bool batching,
                     bool picked, double radius = 8, double markGap = 12);

// The window-modal question before a delete: `title` as text and window title, `message` below,
// a destructive `buttonTitle` that runs `onConfirm`, and Cancel.
void confirmDelete(QWidget* parent, const QString& objectName, const QString& title, const QString& message,
                   const QString& buttonTitle, std::function<void()> onConfirm);

} // namespace StoryListScreen

} // namespace mirefell
