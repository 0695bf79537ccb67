/*
 * Builds the widgets the story list screens share and runs the tray of buttons that appears on a
 * hovered row. The builder functions keep no state: they create the widgets, give them a parent
 * and return pointers for the screen to connect. The tray remembers a persistent row index and the
 * id of its record. Pointer moves, scrolling and model changes update these and end in refresh(),
 * which reads the row again and then places or hides the tray. The row painting helpers share
 * fixed offsets, so a row's content starts clear of the pick mark.
 */
#include "views/story/StoryListScreen.h"

#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/ShrinkingLabel.h"
#include "views/story/GradientCapsuleButton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {
// Free functions have no tr() of their own, so the texts of these builders are looked up under one
// fixed translation context. Changing that context name would detach the existing translations.
QString storyListText(const char* text)
{
    return QCoreApplication::translate("mirefell::StoryListScreen", text);
}

// The empty state's ground: the secondary background as the appearance now in force gives it.
class SecondaryBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
    }
};
} // namespace

// Qt delivers a key event already accepted, so a handler has to call ignore() on keys it does not
// want, as wireRows() does first. A handler that left the event untouched would keep the arrow
// keys from moving the current row.
void StoryListScreen::KeyedListView::keyPressEvent(QKeyEvent* event)
{
    if (onKey) {
        onKey(event);
        if (event->isAccepted())
            return;
    }
    QListView::keyPressEvent(event);
}

// The layout comes back without a parent, so the caller has to install it in the screen's own
// layout. The search field and the add button are returned unconnected.
StoryListScreen::Toolbar StoryListScreen::makeToolbar(QWidget* screen, const ToolbarTexts& texts,
                                                      std::function<void()> onDismiss)
{
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    toolbar->setSpacing(texts.spacing);
    auto* done = new QPushButton(storyListText("Done"), screen);
    done->setObjectName(QStringLiteral("doneButton"));
    // An empty onDismiss selects the fallback, which closes the top-level window holding the
    // screen. The screen is also the connection's context, so the handler goes when the screen
    // does.
    QObject::connect(done, &QPushButton::clicked, screen, [screen, onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
        else
            screen->window()->close();
    });
    toolbar->addWidget(done);
    auto* title = new QLabel(texts.title, screen);
    title->setFont(AppTheme::Typography::headline());
    toolbar->addWidget(title);
    toolbar->addStretch(1);
    auto* search = new QLineEdit(screen);
    search->setObjectName(texts.searchObjectName);
    search->setPlaceholderText(texts.searchPlaceholder);
    search->setAccessibleName(texts.searchPlaceholder);
    search->setClearButtonEnabled(true);
    search->setMinimumWidth(200);
    toolbar->addWidget(search);
    auto* add = new QToolButton(screen);
    add->setObjectName(texts.addObjectName);
    add->setIcon(SymbolIcon::icon(texts.addSymbol, AppTheme::Colors::accent));
    add->setToolTip(texts.addTitle);
    add->setAccessibleName(texts.addTitle);
    add->setAutoRaise(true);
    toolbar->addWidget(add);
    return {toolbar, search, add};
}

QWidget* StoryListScreen::makeScopeRow(QWidget* screen, const ScopeContext& scope, story::SeriesContentFilter selected,
                                       QComboBox*& picker)
{
    auto* row = new QWidget(screen);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(new QLabel(storyListText("Show"), row));
    picker = new QComboBox(row);
    picker->setObjectName(QStringLiteral("scopePicker"));
    picker->setAccessibleName(storyListText("Show"));
    // The filter's integer value travels as item data, so a reader can identify the choice without
    // relying on its position or its translated label.
    for (auto filter : scope.availableFilters())
        picker->addItem(scope.filterLabel(filter), int(filter));
    // findData() gives -1 for a filter the scope does not offer, which leaves the picker with no
    // current item.
    picker->setCurrentIndex(picker->findData(int(selected)));
    layout->addWidget(picker, 1);
    return row;
}

// The host must not have a layout yet, as this installs one. The emblem and a button passed in
// become children of the host, which then owns them. The returned pointers let the screen restyle
// the column later.
StoryListScreen::EmptyState StoryListScreen::fillEmptyState(QWidget* host, QWidget* emblem, int messageInset,
                                                            QPushButton* button)
{
    auto* column = new QVBoxLayout(host);
    column->setSpacing(16);
    column->addStretch(1);
    emblem->setParent(host);
    column->addWidget(emblem, 0, Qt::AlignHCenter);
    // The title and message start empty; the caller sets their texts through the returned state.
    auto* title = new ShrinkingLabel(QString(), ThemeColor::palette(QPalette::WindowText),
                                     AppTheme::Typography::displaySmall(), 1.0, host);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* message = new ShrinkingLabel(QString(), ThemeColor::palette(QPalette::WindowText), AppTheme::Typography::body(),
                                       1.0, host);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setContentsMargins(messageInset, 0, messageInset, 0);
    column->addWidget(message);
    if (button)
        button->setParent(host);
    else
        button = new StyledButton(QString(), PrimaryButtonStyle{}, host);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return {title, message, button, column, emblem};
}

StoryListScreen::ScrollingEmptyState StoryListScreen::makeScrollingEmptyState(QWidget* /*screen*/, QWidget* parent,
                                                                              QWidget* emblem,
                                                                              const EmptyStateTexts& texts)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(texts.areaObjectName);
    // The column grows with the viewport, which gives its two stretches room to centre the
    // content. When the window is shorter than the column needs, the area scrolls instead.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* empty = new SecondaryBackground;
    const QString addSymbol = QStringLiteral("plus.circle.fill");
    // A null capsule makes fillEmptyState() create the primary button.
    QPushButton* capsule = nullptr;
    if (texts.buttonGradient)
        capsule = new GradientCapsuleButton(addSymbol, texts.buttonTitle, texts.buttonGradient->first,
                                            texts.buttonGradient->second);
    const EmptyState state = fillEmptyState(empty, emblem, texts.messageInset, capsule);
    state.title->setText(texts.title);
    state.message->setText(texts.message);
    state.button->setText(texts.buttonTitle);
    state.button->setObjectName(texts.buttonObjectName);
    // The capsule received its symbol in its constructor; this gives the same symbol to a
    // StyledButton, which was made without one.
    if (auto* styled = qobject_cast<StyledButton*>(state.button))
        styled->setSymbol(addSymbol);
    // The scroll area takes ownership of the column here. The column gets its layout before this
    // call because QScrollArea does not show a layout that is added to its widget afterwards.
    area->setWidget(empty);
    return {area, state.button, state};
}

// Paints from back to front: the wash first, then the focus ring, then the pick mark. The returned
// x is where the delegate starts the row's own content.
double StoryListScreen::paintRowFrame(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& row,
                                      bool batching, bool picked, double radius, double markGap)
{
    const QPalette& palette = option.palette;
    QPainterPath background;
    background.addRoundedRect(row, radius, radius);
    // A row can still be marked as picked while batch picking is off, so both flags are needed for
    // the wash.
    if (batching && picked) {
        QColor accent = AppTheme::Colors::accent.resolve(palette);
        accent.setAlphaF(0.12);
        painter->fillPath(background, accent);
    }
    // The style state speaks for the row and hasFocus() for the list itself; the ring needs both.
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        QColor ring = AppTheme::Colors::accent.resolve(palette);
        ring.setAlphaF(0.6);
        painter->setPen(QPen(ring, 1.5));
        painter->drawPath(background);
    }
    if (batching) {
        const QColor mark = picked ? AppTheme::Colors::accent.resolve(palette) : AppTheme::Colors::textTertiary.resolve(palette);
        // The mark is an 18 by 18 box, 8 from the row's left edge and centred vertically by the
        // offset of 9. rowContentLeft() uses the same 8 and 18, so the two must change together.
        SymbolIcon::paint(*painter, QRectF(row.left() + 8, row.center().y() - 9, 18, 18),
                          picked ? u"checkmark.circle.fill" : u"circle", mark);
    }
    return rowContentLeft(row, batching, markGap);
}

// The tray is a child of the viewport, so its geometry uses the same coordinates as visualRect().
// The list needs its model before the tray is made, since the model's signals are connected here
// once.
StoryListScreen::RowHoverActions::RowHoverActions(QListView* list, const QString& objectName, Rows rows,
                                                  std::vector<Button> buttons)
    : QWidget(list->viewport()), m_list(list), m_rows(std::move(rows)), m_buttons(std::move(buttons))
{
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    // The stretch takes the spare width when the tray is wider than its buttons, keeping them at
    // the right.
    layout->addStretch(1);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(m_buttons[i].objectName);
        button->setAutoRaise(true);
        button->setMinimumSize(24, 24);
        layout->addWidget(button);
        // Widgets are added in the order of m_buttons, so one index serves both vectors in
        // refresh().
        m_widgets.push_back(button);
        connect(button, &QToolButton::clicked, this, [this, i] {
            // The row is read at the click, not captured, because the tray moves between rows
            // during its life. An empty id means the record has gone since the tray was placed,
            // and the action is skipped.
            const int at = row();
            if (at < 0 || m_rows.idAt(at).isEmpty())
                return;
            m_buttons[i].run(at);
            // The action may have changed the record (a pin, a verification) or the list.
            refresh();
        });
    }
    hide();
    // Without mouse tracking the viewport would get move events only while a button is held down.
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    // The row under the pointer may move or go: the buttons follow the list.
    if (QAbstractItemModel* model = list->model()) {
        // A reset invalidates persistent indexes, so the row has to be found again by id. After
        // dataChanged the index still holds, and refreshing the looks and position is enough.
        connect(model, &QAbstractItemModel::modelReset, this, &RowHoverActions::followRecord);
        connect(model, &QAbstractItemModel::dataChanged, this, &RowHoverActions::refresh);
    }
    // Scrolling moves rows under a still pointer without a mouse move, so the pointer's position
    // is asked for.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeAt(m_list->viewport()->mapFromGlobal(QCursor::pos())); });
}

int StoryListScreen::RowHoverActions::row() const
{
    return m_row.isValid() ? m_row.row() : -1;
}

QToolButton* StoryListScreen::RowHoverActions::button(const QString& objectName) const
{
    for (QToolButton* button : m_widgets)
        if (button->objectName() == objectName)
            return button;
    return nullptr;
}

// Only watches: the base call returns false, so the viewport still handles its own events.
bool StoryListScreen::RowHoverActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
            placeAt(static_cast<QMouseEvent*>(event)->position().toPoint(), true);
            break;
        case QEvent::Leave:
            // Clearing the id as well keeps a later model reset from bringing the tray back after
            // the pointer has left.
            m_row = QPersistentModelIndex();
            m_id.clear();
            hide();
            break;
        case QEvent::Resize:
            refresh();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A move event proves that the pointer is on the list. After a scroll, the position alone does
// not, since another window may cover that spot, so underMouse() is asked too. Headers and gaps
// have an empty id and count as no row.
void StoryListScreen::RowHoverActions::placeAt(const QPoint& viewportPoint, bool pointerMoved)
{
    const QModelIndex index = m_list->viewport()->rect().contains(viewportPoint)
            && (pointerMoved || m_list->viewport()->underMouse())
        ? m_list->indexAt(viewportPoint)
        : QModelIndex();
    m_row = index.isValid() && !m_rows.idAt(index.row()).isEmpty() ? QPersistentModelIndex(index)
                                                                   : QPersistentModelIndex();
    refresh();
}

void StoryListScreen::RowHoverActions::followRecord()
{
    // The list was rebuilt (a save, a filter): the buttons stay with the record they were on
    // while it is still listed, wherever its row is now.
    m_row = QPersistentModelIndex();
    // If record "b" was on row 3 and is now listed on row 1, the tray goes to row 1. If no row
    // matches, m_row stays invalid and refresh() forgets the id.
    if (!m_id.isEmpty())
        for (int at = 0; at < m_list->model()->rowCount(); ++at)
            if (m_rows.idAt(at) == m_id) {
                m_row = m_list->model()->index(at, 0);
                break;
            }
    refresh();
}

void StoryListScreen::RowHoverActions::refresh()
{
    const int at = row();
    const QString id = at >= 0 ? m_rows.idAt(at) : QString();
    // This check has to precede look() and trailingItems(): the callbacks built by
    // addHoverActions() dereference the record without testing it.
    if (id.isEmpty()) {
        m_id.clear();
        hide();
        return;
    }
    m_id = id;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const HoverButtonLook look = m_buttons[i].look(at);
        m_widgets[i]->setIcon(SymbolIcon::icon(look.symbol, look.tint));
        m_widgets[i]->setToolTip(look.label);
        m_widgets[i]->setAccessibleName(look.label);
    }
    // The tray covers the row's trailing items whole, the buttons at its trailing end.
    const QRect item = m_list->visualRect(m_row);
    const QRect trailing = m_rows.trailingItems(at, item);
    const QSize size = sizeHint();
    // With an item at x 0, 400 wide, trailing items from x 300, 80 wide, and a size hint 60 wide,
    // right is max(391, 380) = 391 and left is min(331, 296) = 296, so the tray is 95 wide.
    const int right = std::max(item.right() - 8, trailing.x() + trailing.width());
    const int left = std::min(right - size.width(), trailing.left() - 4);
    const int height = std::max(size.height(), trailing.height() + 4);
    setGeometry(left, item.center().y() - height / 2, right - left, height);
    show();
    raise();
}

void StoryListScreen::RowHoverActions::paintEvent(QPaintEvent*)
{
    // A tray over the row's trailing items while the pointer is on the row.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tray;
    tray.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(tray, AppTheme::Colors::backgroundSecondary.resolve(this));
}

// For a row starting at 10 the content starts at 18, or while batch picking with a gap of 12 at 10
// + 8 + 18 + 12 = 48.
double StoryListScreen::rowContentLeft(const QRectF& row, bool batching, double markGap)
{
    return row.left() + 8 + (batching ? 18 + markGap : 0);
}

// Returns as soon as the box is open; the answer arrives later through the button's signal, and
// the box deletes itself on closing.
void StoryListScreen::confirmDelete(QWidget* parent, const QString& objectName, const QString& title,
                                    const QString& message, const QString& buttonTitle, std::function<void()> onConfirm)
{
    auto* box = new QMessageBox(QMessageBox::Question, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    box->setInformativeText(message);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = box->addButton(buttonTitle, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(storyListText("Cancel"), QMessageBox::RejectRole);
    // Deleting cannot be undone: Return and Escape both keep the record.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // With the parent as context, the callback cannot run once the parent is destroyed.
    QObject::connect(remove, &QPushButton::clicked, parent, std::move(onConfirm));
    box->open();
}

} // namespace mirefell
