#pragma once
// The rows that list a series' books: the reading-order rows of the overview (open button,
// actions menu, context menu) and the rows of the Books tab (open title, move arrows, removal,
// word count, context menu). Both call the same operations of the page's state; their menus are
// built when asked for, from the row's book as it is then.

#include "viewmodels/SeriesWorkspaceState.h"

#include <QAbstractButton>
#include <QWidget>

class QBoxLayout;
class QMenu;
class QToolButton;

namespace mirefell {

class DocumentActionsManager;

// The hooks a row's menus and buttons act through.
struct SeriesRowContext {
    SeriesWorkspaceState* state = nullptr;
    DocumentActionsManager* actions = nullptr;
    // The widget that owns popped-up menus (outlives every row).
    QWidget* menuOwner = nullptr;
};

// The reading-order actions of one book: Open | statuses | Move Earlier, Move Later
// [| the draft's document commands].
void addReadingOrderActions(QMenu& menu, const SeriesRowContext& context, const SeriesBookRow& row);
// The Books tab's context menu: the draft's document commands | Move Earlier, Move Later,
// Remove from Series. Nothing at all when the draft is not in the library's catalog.
void addBookListActions(QMenu& menu, const SeriesRowContext& context, const SeriesBookRow& row);

// A flat button over a row's content: the content draws, the button takes the clicks.
class SeriesRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SeriesRowButton(QWidget* parent = nullptr);
    QBoxLayout* contentLayout() const { return m_layout; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void childEvent(QChildEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_layout;
};

class ReadingOrderRow : public QWidget {
    Q_OBJECT
public:
    ReadingOrderRow(const SeriesBookRow& row, const SeriesRowContext& context, QWidget* parent = nullptr);
    SeriesRowButton* openButton() const { return m_open; }
    QToolButton* menuButton() const { return m_menuButton; }
    // The actions menu as it would pop up now (owned by the caller).
    QMenu* buildMenu(QWidget* parent) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SeriesBookRow m_row;
    SeriesRowContext m_context;
    SeriesRowButton* m_open = nullptr;
    QToolButton* m_menuButton = nullptr;
};

class BookListRow : public QWidget {
    Q_OBJECT
public:
    BookListRow(const SeriesBookRow& row, const SeriesRowContext& context, QWidget* parent = nullptr);
    // The open button over the title area; none when the book cannot be opened.
    SeriesRowButton* openButton() const { return m_open; }
    QToolButton* earlierButton() const { return m_earlier; }
    QToolButton* laterButton() const { return m_later; }
    QToolButton* removeButton() const { return m_remove; }
    QMenu* buildMenu(QWidget* parent) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SeriesBookRow m_row;
    SeriesRowContext m_context;
    SeriesRowButton* m_open = nullptr;
    QToolButton* m_earlier = nullptr;
    QToolButton* m_later = nullptr;
    QToolButton* m_remove = nullptr;
};

// The position badge: the place in the reading order in an accent circle.
QWidget* seriesPositionBadge(int index, QWidget* parent);

} // namespace mirefell
