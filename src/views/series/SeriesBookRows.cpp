/*
 * Builds the rows that show the books of a series, in a reading-order form and a list form,
 * together with their menus. Clicks that act on a book go through onBook, which tests the
 * workspace state and the book at that moment and then calls the state to open, move, restyle or
 * remove it. Commands on a linked document go to the document actions manager, except duplicating,
 * which the state does. Menus are built anew for each request and handed to popUp, which sees to
 * their deletion. Positions are captured when a row is built, so a changed order needs new rows.
 */
#include "views/series/SeriesBookRows.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/DocumentActionsManager.h"
#include "views/components/MenuText.h"
#include "views/components/NumberText.h"
#include "views/export/DocumentActionsHandler.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

QAction* rowMenuItem(QMenu& menu, const QString& symbol, const QString& text, std::function<void()> action)
{
    QAction* item = menu.addAction(SymbolIcon::icon(symbol), menuText(text));
    // The action is called without a test, so callers must pass a function that is not empty. The
    // menu is the connection's context, which ends the connection along with the menu.
    QObject::connect(item, &QAction::triggered, &menu, [action = std::move(action)] { action(); });
    return item;
}

// The series and book a deferred action works on, looked up again when it runs: the row that
// offered it may be gone by then.
std::function<void(std::function<void(SeriesWorkspaceState&, Manuscript&)>)> onBook(const SeriesRowContext& context,
                                                                                      Manuscript* book)
{
    // The state is held weakly, so an action that outlives it does nothing. The book is a plain
    // pointer that is asked isDeleted() when the action runs, so the object itself must still
    // exist then, even if it has been marked deleted.
    QPointer<SeriesWorkspaceState> state(context.state);
    return [state, book](std::function<void(SeriesWorkspaceState&, Manuscript&)> run) {
        // A vanished state, a null book and a deleted book are treated alike: the click is dropped
        // without a message.
        if (state && book && !book->isDeleted())
            run(*state, *book);
    };
}

void addDocumentCommands(QMenu& menu, const SeriesRowContext& context, const WritingDocument& document)
{
    QPointer<DocumentActionsManager> actions(context.actions);
    QPointer<SeriesWorkspaceState> state(context.state);
    // Turns a member function of the manager into a callback without arguments. The callback holds
    // its own copy of the document and a weak pointer to the manager, so it depends neither on the
    // row nor on the reference passed in, and does nothing once the manager is gone.
    const auto with = [actions, document](void (DocumentActionsManager::*fn)(const WritingDocument&)) {
        return std::function<void()>([actions, document, fn] {
            if (actions)
                (actions.data()->*fn)(document);
        });
    };
    // The callbacks are matched by position, so their order must follow the parameters of
    // addDocumentContextMenu. Duplicating is written out because it goes to the state, which the
    // helper above does not cover.
    addDocumentContextMenu(menu, with(&DocumentActionsManager::openInPopOut), with(&DocumentActionsManager::rename),
                           [state, document] {
                               if (state)
                                   state->duplicate(document);
                           },
                           with(&DocumentActionsManager::confirmStopTracking), with(&DocumentActionsManager::confirmDelete));
}

void addMoveItems(QMenu& menu, const SeriesRowContext& context, const SeriesBookRow& row)
{
    const auto run = onBook(context, row.book);
    // Positions count from 0 and the target is an absolute position: the book at index 2 asks for
    // 1 to move earlier and for 3 to move later. The value is the one the row was built with, not
    // one read at the click.
    const int index = row.index;
    // With three books, index 0 can move later, index 1 both ways, and index 2 just earlier, since
    // 2 + 1 is not below 3. Without a state the count is 0, which disables moving later.
    const qint64 count = context.state ? context.state->bookCount() : 0;
    rowMenuItem(menu, QStringLiteral("arrow.up"), QObject::tr("Move Earlier"), [run, index] {
        run([index](SeriesWorkspaceState& s, Manuscript& b) { s.move(b, index - 1); });
    })->setEnabled(index > 0);
    rowMenuItem(menu, QStringLiteral("arrow.down"), QObject::tr("Move Later"), [run, index] {
        run([index](SeriesWorkspaceState& s, Manuscript& b) { s.move(b, index + 1); });
    })->setEnabled(index + 1 < count);
}

// "Open" and a chevron: the row opens its book.
QWidget* openAccessory(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("openAccessory"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new ThemeLabel(QObject::tr("Open"), C::accent, T::captionSemibold(), box));
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), 11, C::textTertiary, box));
    return box;
}

// A borderless symbol button whose symbol is drawn in `tint`, resolved at each paint so that it
// follows light and dark.
QToolButton* rowIconButton(const QString& symbol, ThemeColor tint, const QString& tooltip, const QString& accessibleName,
                           QWidget* parent, QToolButton* button = nullptr)
{
    // A caller may hand in a button it has made itself, as BookListRow does for its remove button;
    // the parent argument is then not used.
    if (!button)
        button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(symbol, tint));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tooltip);
    button->setAccessibleName(accessibleName);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A borderless button whose text is drawn in a theme colour, re-resolved whenever the palette
// changes so that it follows light and dark.
class TintedToolButton : public QToolButton {
public:
    TintedToolButton(ThemeColor tint, QWidget* parent) : QToolButton(parent), m_tint(tint) { applyTint(); }

protected:
    void changeEvent(QEvent* event) override
    {
        QToolButton::changeEvent(event);
        // A switch between light and dark arrives as a palette change. setPalette in applyTint
        // sends the same event, so this handler is entered again from within its own work; the
        // comparison in applyTint ends that.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            applyTint();
    }

private:
    void applyTint()
    {
        // Light or dark is read from the window colour, which the button leaves to its parent.
        const QColor tint = m_tint.resolve(palette());
        // A text colour set on the button itself no longer follows the parent's palette, which is
        // why it has to be set again after a change. The disabled group is left out, so a disabled
        // button keeps the usual disabled colour.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            // Without this test setPalette and changeEvent would call each other without end. On a
            // first run the active group differs and is set; the nested call finds it equal, sets
            // the inactive group and causes one more call, which finds both equal. The outer loop
            // then has nothing left to do.
            if (palette().color(group, QPalette::ButtonText) == tint)
                continue;
            QPalette tinted = palette();
            tinted.setColor(group, QPalette::ButtonText, tint);
            setPalette(tinted);
        }
    }

    ThemeColor m_tint;
};

void popUp(QMenu* menu, const QPoint& globalPosition)
{
    // An empty menu has nothing to show and would not be closed by the user, so it is deleted at
    // once. This happens for a list row whose book has no linked document.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // popup() returns at once while the menu is still open, so the menu cannot be deleted here. It
    // deletes itself when it closes; the caller must not keep the pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

} // namespace

void addReadingOrderActions(QMenu& menu, const SeriesRowContext& context, const SeriesBookRow& row)
{
    const auto run = onBook(context, row.book);
    // A book that cannot be opened keeps this item, disabled, so the menu has the same layout for
    // both cases.
    rowMenuItem(menu, QStringLiteral("arrow.up.forward.app"), QObject::tr("Open"), [run] {
        run([](SeriesWorkspaceState& s, Manuscript& b) { s.open(b); });
    })->setEnabled(row.canOpen);
    menu.addSeparator();
    for (const ManuscriptStatus status : allCases<ManuscriptStatus>()) {
        // The book's present status gets a checkmark in place of its own symbol and is disabled,
        // so choosing it again cannot trigger an update that changes nothing.
        const bool current = status == row.status;
        QAction* item = rowMenuItem(menu, current ? QStringLiteral("checkmark") : symbolName(status), displayName(status),
                                    [run, status] {
                                        run([status](SeriesWorkspaceState& s, Manuscript& b) { s.updateStatus(status, b); });
                                    });
        item->setEnabled(!current);
    }
    menu.addSeparator();
    addMoveItems(menu, context, row);
    if (row.linkedDocument) {
        menu.addSeparator();
        addDocumentCommands(menu, context, *row.linkedDocument);
    }
}

void addBookListActions(QMenu& menu, const SeriesRowContext& context, const SeriesBookRow& row)
{
    // Without a linked document the menu stays empty, moving and removing included, and popUp then
    // shows nothing. The row's own buttons still offer those actions.
    if (!row.linkedDocument)
        return;
    addDocumentCommands(menu, context, *row.linkedDocument);
    menu.addSeparator();
    addMoveItems(menu, context, row);
    const auto run = onBook(context, row.book);
    QAction* remove = rowMenuItem(menu, QStringLiteral("minus.circle"), QObject::tr("Remove from Series"), [run] {
        run([](SeriesWorkspaceState& s, Manuscript& b) { s.requestRemoval(&b); });
    });
    markDestructive(*remove, u"minus.circle");
}

// ---- SeriesRowButton --------------------------------------------------------------------------

SeriesRowButton::SeriesRowButton(QWidget* parent) : QAbstractButton(parent), m_layout(new QHBoxLayout(this))
{
    // The row's own padding is measured from the card edge: the button adds none.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The button has no text or icon of its own to measure, so its size is that of the widgets in its
// layout, with margins of 0 adding nothing.
QSize SeriesRowButton::sizeHint() const
{
    return m_layout->sizeHint();
}

QSize SeriesRowButton::minimumSizeHint() const
{
    return m_layout->minimumSize();
}

void SeriesRowButton::childEvent(QChildEvent* event)
{
    QAbstractButton::childEvent(event);
    // Mouse events pass through the child, and through whatever it contains, to the button;
    // otherwise a click on a label might not count as a click on the row. The event can arrive
    // while the child is still being constructed, so it may be treated as a QWidget but not as its
    // final class.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A plain button: no fill on hover or press; only keyboard focus draws its ring.
void SeriesRowButton::paintEvent(QPaintEvent*)
{
    if (!isEnabled() || !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The pen is 2 wide and centred on the path, so the inset of 1 keeps the ring inside the
    // widget: at a width of 200 the path runs from 1 to 199 and the stroke covers 0 to 200.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.setPen(QPen(C::accent.resolve(this), 2));
    p.drawPath(path);
}

// ---- badge ----------------------------------------------------------------------------------------

namespace {

class PositionBadge : public QWidget {
public:
    // The index counts from 0 and the badge from 1, so index 0 shows "1". The number is painted
    // and not a label, hence the accessible name set below.
    PositionBadge(int index, QWidget* parent) : QWidget(parent), m_text(QString::number(index + 1))
    {
        setObjectName(QStringLiteral("positionBadge"));
        setFixedSize(28, 28);
        setAccessibleName(m_text);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Colours are resolved while painting, so a repaint after a switch between light and dark
        // picks up the new ones without stored state.
        p.setBrush(C::accent.withOpacity(0.12).resolve(this));
        p.drawEllipse(QRectF(rect()));
        p.setPen(C::accent.resolve(this));
        p.setFont(AppTheme::Typography::semibold(T::bodySmall()));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

QWidget* seriesPositionBadge(int index, QWidget* parent)
{
    // Callers get a plain QWidget because the badge class is local to this code. The parent owns
    // the badge; with a null parent the caller does.
    return new PositionBadge(index, parent);
}

// ---- ReadingOrderRow ---------------------------------------------------------------------------

ReadingOrderRow::ReadingOrderRow(const SeriesBookRow& row, const SeriesRowContext& context, QWidget* parent)
    : QWidget(parent), m_row(row), m_context(context)
{
    // The book is dereferenced here, so it must not be null when a row is built, even though
    // onBook accepts null later on.
    setObjectName(QStringLiteral("readingOrderRow:") + row.book->id());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    m_open = new SeriesRowButton(this);
    m_open->setObjectName(QStringLiteral("openBookButton"));
    m_open->setAccessibleName(tr("Open %1").arg(row.title));
    // Disabling the button also takes it out of keyboard focus, so neither a click nor a key can
    // try to open such a book.
    m_open->setEnabled(row.canOpen);
    // With margins of 12 above and below, the row is at least 12 + 64 + 12 = 88 high.
    m_open->setMinimumHeight(64); // the row's padding of 12 lies outside it
    QBoxLayout* content = m_open->contentLayout();
    content->addWidget(seriesPositionBadge(row.index, m_open), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The two lines stay together, centred in the taller button.
    texts->addStretch(1);
    auto* title = new ThemeLabel(row.title, C::textPrimary, AppTheme::Typography::semibold(T::bodySmall()), m_open);
    title->setMaximumLines(1);
    texts->addWidget(title);
    // Both values go into one arg() call, which fills the markers in a single pass. With chained
    // calls, a percent marker inside the status name could be replaced by the word count.
    auto* detail = new ThemeLabel(tr("%1 - %2 words").arg(displayName(row.status), compactNumberText(row.words)),
                                  C::textSecondary, T::caption(), m_open);
    detail->setObjectName(QStringLiteral("bookDetail"));
    detail->setMaximumLines(1);
    texts->addWidget(detail);
    texts->addStretch(1);
    content->addLayout(texts, 1);
    content->addSpacing(8);
    if (row.canOpen)
        content->addWidget(openAccessory(m_open), 0, Qt::AlignVCenter);
    layout->addWidget(m_open, 1);
    const auto run = onBook(context, row.book);
    connect(m_open, &QAbstractButton::clicked, this, [run] {
        run([](SeriesWorkspaceState& s, Manuscript& b) { s.open(b); });
    });

    m_menuButton = rowIconButton(QStringLiteral("ellipsis.circle"), C::textTertiary, QString(),
                                 tr("More actions for %1").arg(row.title), this);
    m_menuButton->setObjectName(QStringLiteral("moreActionsButton"));
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        // The menu is built at the click and opens with its corner at the button's lower left, the
        // point (0, height) in the button's own coordinates.
        popUp(buildMenu(m_context.menuOwner), m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height())));
    });
    layout->addWidget(m_menuButton, 0, Qt::AlignVCenter);
}

QMenu* ReadingOrderRow::buildMenu(QWidget* parent) const
{
    // The parent owns the menu until popUp arranges its deletion. The rows pass the context's
    // menuOwner instead of themselves, so the menu is not made a child of the row it was opened
    // from.
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("readingOrderActions"));
    addReadingOrderActions(*menu, m_context, m_row);
    return menu;
}

void ReadingOrderRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Children that ignore the context menu event let it travel up to the row, so a right click on
    // the title area also ends here.
    popUp(buildMenu(m_context.menuOwner), event->globalPos());
}

// ---- BookListRow --------------------------------------------------------------------------------

BookListRow::BookListRow(const SeriesBookRow& row, const SeriesRowContext& context, QWidget* parent)
    : QWidget(parent), m_row(row), m_context(context)
{
    setObjectName(QStringLiteral("bookListRow:") + row.book->id());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    // The title area: a button when the book can be opened, plain content otherwise.
    QWidget* titleArea = nullptr;
    // Both branches set titleArea and content, and the code after them fills either one in the
    // same way. The names differ so that the two forms can be told apart.
    QBoxLayout* content = nullptr;
    if (row.canOpen) {
        m_open = new SeriesRowButton(this);
        m_open->setObjectName(QStringLiteral("openBookButton"));
        m_open->setAccessibleName(tr("Open %1").arg(row.title));
        titleArea = m_open;
        content = m_open->contentLayout();
        const auto run = onBook(context, row.book);
        connect(m_open, &QAbstractButton::clicked, this, [run] {
            run([](SeriesWorkspaceState& s, Manuscript& b) { s.open(b); });
        });
    } else {
        titleArea = new QWidget(this);
        titleArea->setObjectName(QStringLiteral("bookTitleArea"));
        auto* plain = new QHBoxLayout(titleArea);
        // The same margins and spacing as in SeriesRowButton, so titles line up between rows that
        // open and rows that do not.
        plain->setContentsMargins(0, 0, 0, 0);
        plain->setSpacing(12);
        content = plain;
    }
    content->addWidget(seriesPositionBadge(row.index, titleArea), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new ThemeLabel(row.title, C::textPrimary, T::headline(), titleArea);
    title->setMaximumLines(1);
    texts->addWidget(title);
    auto* status = new ThemeLabel(displayName(row.status), C::textSecondary, T::bodySmall(), titleArea);
    status->setObjectName(QStringLiteral("bookStatus"));
    status->setWordWrap(true);
    texts->addWidget(status);
    content->addLayout(texts, 1);
    content->addSpacing(8);
    if (row.canOpen)
        content->addWidget(openAccessory(titleArea), 0, Qt::AlignVCenter);
    layout->addWidget(titleArea, 1);

    const auto run = onBook(context, row.book);
    // The handlers below keep this index by value. After a move it no longer matches the book's
    // place, so the rows have to be rebuilt before the buttons ask for the right target again.
    const int index = row.index;
    const qint64 count = context.state ? context.state->bookCount() : 0;
    auto* moves = new QHBoxLayout;
    moves->setSpacing(6);
    m_earlier = rowIconButton(QStringLiteral("arrow.up"), C::textSecondary, tr("Move Earlier"),
                              tr("Move %1 Earlier").arg(row.title), this);
    m_earlier->setObjectName(QStringLiteral("moveEarlierButton"));
    m_earlier->setEnabled(index > 0);
    connect(m_earlier, &QToolButton::clicked, this, [run, index] {
        run([index](SeriesWorkspaceState& s, Manuscript& b) { s.move(b, index - 1); });
    });
    m_later = rowIconButton(QStringLiteral("arrow.down"), C::textSecondary, tr("Move Later"),
                            tr("Move %1 Later").arg(row.title), this);
    m_later->setObjectName(QStringLiteral("moveLaterButton"));
    // A series of one book has both buttons disabled: 0 is not above 0, and 0 + 1 is not below 1.
    m_later->setEnabled(index + 1 < count);
    connect(m_later, &QToolButton::clicked, this, [run, index] {
        run([index](SeriesWorkspaceState& s, Manuscript& b) { s.move(b, index + 1); });
    });
    moves->addWidget(m_earlier);
    moves->addWidget(m_later);
    layout->addLayout(moves);

    // Asks first (the page confirms), so it is drawn quietly in the secondary text colour.
    m_remove = rowIconButton(QStringLiteral("minus.circle"), C::textSecondary, tr("Remove from Series"),
                             tr("Remove %1 from Series").arg(row.title), this, new TintedToolButton(C::textSecondary, this));
    m_remove->setObjectName(QStringLiteral("removeFromSeriesButton"));
    // rowIconButton tints the symbol alone. The text is drawn in the palette's button text colour,
    // which TintedToolButton keeps at the same secondary colour, so symbol and text match.
    m_remove->setText(tr("Remove from Series"));
    // A tool button shows just its icon by default; without this line the text would not appear.
    m_remove->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_remove, &QToolButton::clicked, this, [run] {
        run([](SeriesWorkspaceState& s, Manuscript& b) { s.requestRemoval(&b); });
    });
    layout->addWidget(m_remove);

    auto* words = new ThemeLabel(tr("%1 words").arg(compactNumberText(row.words)), C::textSecondary, T::bodySmall(), this);
    words->setObjectName(QStringLiteral("bookWords"));
    // The minimum width and the right alignment let short counts end at the same edge from row to
    // row; a longer text may still widen the label.
    words->setMinimumWidth(44);
    words->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(words);
}

QMenu* BookListRow::buildMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("bookListActions"));
    // This may leave the menu empty, so a caller other than popUp has to be ready for a menu
    // without items.
    addBookListActions(*menu, m_context, m_row);
    return menu;
}

void BookListRow::contextMenuEvent(QContextMenuEvent* event)
{
    popUp(buildMenu(m_context.menuOwner), event->globalPos());
}

} // namespace mirefell
