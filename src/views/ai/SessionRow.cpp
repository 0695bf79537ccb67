/*
 * Draws one chat session as a selectable row with an icon tile, a one-line title, the time of its
 * last update, and pin and delete buttons. The row does not change the session itself: clicks,
 * keys, buttons and the context menu run the callbacks given to the constructor, and an empty
 * callback is skipped. refresh() copies title, pin state and time from the session into the
 * widgets; it runs at construction and on each resize, because the title is cut to the width at
 * hand.
 */
#include "views/ai/SessionRow.h"

#include "models/ai/ChatSession.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/ControlStyle.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "views/components/RelativeTime.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The 40-point tile with the pin or chat-bubbles symbol.
class SessionIconTile : public QWidget {
public:
    // Selection is fixed for the life of a tile; only the pin can change, through setPinned().
    SessionIconTile(bool pinned, bool selected, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_pinned(pinned)
        , m_selected(selected)
    {
        setFixedSize(40, 40);
        // Clicks on the tile pass through to the row, which handles selection.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setPinned(bool pinned)
    {
        m_pinned = pinned;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, (m_selected ? AppTheme::Colors::accentBackground : AppTheme::Colors::backgroundSecondary)
                                   .resolve(this));
        // A 16-point symbol in a 40-point tile leaves 12 on each side, which centers it.
        SymbolIcon::paint(painter, QRectF(12, 12, 16, 16),
                          m_pinned ? QStringLiteral("pin.fill") : QStringLiteral("bubble.left.and.bubble.right"),
                          (m_selected ? AppTheme::Colors::accent : AppTheme::Colors::textSecondary).resolve(this));
    }

private:
    bool m_pinned;
    bool m_selected;
};

} // namespace

// session must not be null: the constructor reads it at once, and refresh() and the context menu
// read it again later.
SessionRow::SessionRow(ChatSession* session, bool isSelected, std::function<void()> onSelect,
                       std::function<void()> onDelete, std::function<void()> onPin, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_isSelected(isSelected)
    , m_onSelect(std::move(onSelect))
    , m_onDelete(std::move(onDelete))
    , m_onPin(std::move(onPin))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 8, 6, 8);
    row->setSpacing(10);
    m_tile = new SessionIconTile(session->isPinned(), isSelected);
    row->addWidget(m_tile);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    m_title = new QLabel;
    setTextStyleFont(m_title, AppTheme::Typography::bodySmall,
                     isSelected ? std::optional(QFont::DemiBold) : std::nullopt);
    // One line, cut at its end; the pin follows the title's last character.
    m_title->setWordWrap(false);
    m_title->setTextFormat(Qt::PlainText);
    // Maximum keeps the label from growing past its text, so the pin mark sits right after it and
    // the stretch takes the rest; the minimum width of 1 lets the layout shrink it.
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_title->setMinimumWidth(1);
    titleRow->addWidget(m_title);
    m_pinMark = new QLabel;
    SymbolIcon::showOnLabel(m_pinMark, u"pin.fill", 10, AppTheme::Colors::warning);
    titleRow->addWidget(m_pinMark);
    titleRow->addStretch(1);
    m_titleRow = titleRow;
    texts->addLayout(titleRow);
    m_updated = new QLabel;
    setTextStyleFont(m_updated, AppTheme::Typography::captionSmall);
    QPalette palette = m_updated->palette();
    palette.setColor(QPalette::WindowText, AppTheme::Colors::textTertiary.resolve(this));
    m_updated->setPalette(palette);
    texts->addWidget(m_updated);
    row->addLayout(texts, 1);

    // Desktop stand-ins for the swipe actions: buttons shown while the pointer is over the row.
    m_pin = new QToolButton;
    m_pin->setAutoRaise(true);
    // The button takes its own click, so pressing it does not also select the row.
    connect(m_pin, &QToolButton::clicked, this, [this] {
        if (m_onPin)
            m_onPin();
    });
    row->addWidget(m_pin);
    m_delete = new QToolButton;
    m_delete->setAutoRaise(true);
    m_delete->setIcon(SymbolIcon::icon(u"trash", AppTheme::Colors::error));
    m_delete->setToolTip(tr("Delete"));
    m_delete->setAccessibleName(tr("Delete"));
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (m_onDelete)
            m_onDelete();
    });
    row->addWidget(m_delete);
    m_pin->setVisible(false);
    m_delete->setVisible(false);
    refresh();
}

void SessionRow::refresh()
{
    const bool pinned = m_session->isPinned();
    static_cast<SessionIconTile*>(m_tile)->setPinned(pinned);
    m_pinMark->setVisible(pinned);
    const QString title = ChatSession::oneLineTitle(m_session->title());
    // The room is measured on the title row, not on the label, whose size follows the text set
    // here. In a row 200 wide, a pin 10 wide and the spacing of 4 leave 186 for the title. Before
    // the first layout the width is 0, and the floor of 40 applies.
    const int pinRoom = pinned ? m_pinMark->sizeHint().width() + m_titleRow->spacing() : 0;
    const int room = std::max(40, m_titleRow->geometry().width() - pinRoom);
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, room));
    // The full title stays available in the tooltip and to assistive tools when the label shows a
    // cut one.
    m_title->setToolTip(title);
    m_title->setAccessibleName(title);
    m_updated->setText(abbreviatedRelativeTime(m_session->updatedAt().toLocalTime()));
    m_pin->setIcon(SymbolIcon::icon(pinned ? u"pin.slash" : u"pin", ThemeColor::named(u"orange")));
    m_pin->setToolTip(pinned ? tr("Unpin") : tr("Pin"));
    m_pin->setAccessibleName(m_pin->toolTip());
    setAccessibleName(title);
}

void SessionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void SessionRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the row and released outside selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onSelect)
        m_onSelect();
    QWidget::mouseReleaseEvent(event);
}

// The buttons are children of the row, so moving the pointer onto one does not count as leaving,
// and they stay visible.
void SessionRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_pin->setVisible(true);
    m_delete->setVisible(true);
}

void SessionRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_pin->setVisible(false);
    m_delete->setVisible(false);
}

// Offers pin and delete without the hover buttons. The pin state is read when the menu opens, and
// exec() returns only after the menu has closed, so it can live on the stack.
void SessionRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const bool pinned = m_session->isPinned();
    menu.addAction(SymbolIcon::icon(pinned ? u"pin.slash" : u"pin"), pinned ? tr("Unpin") : tr("Pin"), this, [this] {
        if (m_onPin)
            m_onPin();
    });
    menu.addAction(SymbolIcon::icon(u"trash"), tr("Delete"), this, [this] {
        if (m_onDelete)
            m_onDelete();
    });
    menu.exec(event->globalPos());
}

void SessionRow::keyPressEvent(QKeyEvent* event)
{
    // A row is a button: Return or Space presses it, as a click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && event->modifiers() == Qt::NoModifier) {
        if (m_onSelect)
            m_onSelect();
        event->accept();
        return;
    }
    // Keys not handled above go to QWidget, which leaves them for the parent widget.
    QWidget::keyPressEvent(event);
}

// paintEvent() asks hasFocus() whether to draw the ring, so gaining or losing the keyboard
// schedules a repaint.
void SessionRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void SessionRow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void SessionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill comes first and the ring second, so a selected row that holds the keyboard shows
    // both, with the ring inset by 1 on each side.
    if (m_isSelected) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, AppTheme::Colors::accentBackground.withOpacity(0.5).resolve(this));
    }
    // The ring only while the row holds the keyboard.
    if (hasFocus())
        ControlStyle::paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), this, 12);
}

} // namespace mirefell
