/*
 * Shows Copy and an optional Insert menu for one message and hands on that message's text with its
 * Markdown removed. The text is read from the message at each press, so a reply that has grown
 * since the row was made is passed on as it stands then. The callbacks and the selection flag are
 * only stored, and are looked at when the menu opens or an entry is chosen. The copied state lives
 * in a flag so that a palette change can redraw the buttons without ending the "Copied!" text.
 */
#include "views/ai/MessageActionRow.h"

#include "models/ai/ChatMessage.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/MarkdownMessageView.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace mirefell {

MessageActionRow::MessageActionRow(ChatMessage* message, Look look, AIChatTextSize size, bool withInsertButton)
    : m_message(message)
    , m_look(std::move(look))
{
    // The buttons are made without a parent; adding them to this installed layout makes the row
    // their parent and owner.
    auto* actions = new QHBoxLayout(this);
    actions->setContentsMargins(m_look.margins);
    actions->setSpacing(8);
    m_copyButton = new QPushButton;
    m_copyButton->setFlat(true);
    setAIChatFont(m_copyButton, m_look.font, size);
    m_copyButton->setCursor(Qt::PointingHandCursor);
    connect(m_copyButton, &QPushButton::clicked, this, &MessageActionRow::copyMessage);
    actions->addWidget(m_copyButton);
    if (withInsertButton) {
        m_insertButton = new QToolButton;
        m_insertButton->setText(tr("Insert"));
        m_insertButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_insertButton->setAutoRaise(true);
        setAIChatFont(m_insertButton, m_look.font, size);
        m_insertButton->setPopupMode(QToolButton::InstantPopup);
        // setMenu() does not take ownership, so the button is made the menu's parent. The menu
        // stays empty until just before it opens.
        auto* menu = new QMenu(m_insertButton);
        connect(menu, &QMenu::aboutToShow, this, &MessageActionRow::populateInsertMenu);
        m_insertButton->setMenu(menu);
        actions->addWidget(m_insertButton);
    }
    actions->addStretch(1);
    applyColors();
    setShowingCopiedToast(false);
}

void MessageActionRow::setActions(bool hasSelectedText, TextAction onInsert, TextAction onReplace)
{
    m_hasSelectedText = hasSelectedText;
    m_onInsert = std::move(onInsert);
    m_onReplace = std::move(onReplace);
    if (m_insertButton)
        m_insertButton->setVisible(hasActions());
}

// Call this once the row has a parent: a parentless widget made visible opens as a window of its
// own.
void MessageActionRow::refresh() { setVisible(m_message->isAssistant() && !m_message->content().isEmpty()); }

QString MessageActionRow::plainText() const { return MarkdownMessageView::plainText(m_message->content()); }

// The timer has the row as its context, so it does not fire into a row deleted during the wait.
void MessageActionRow::copyMessage()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(plainText());
    setShowingCopiedToast(true);
    // Each copy schedules its own reset; an earlier pending one may end this one early.
    QTimer::singleShot(1500, this, [this] { setShowingCopiedToast(false); });
}

QIcon MessageActionRow::tinted(QStringView symbol, ThemeColor color) const
{
    return m_look.tintsText ? SymbolIcon::icon(symbol, color.resolve(this)) : SymbolIcon::icon(symbol, color);
}

void MessageActionRow::setShowingCopiedToast(bool value)
{
    m_showingCopiedToast = value;
    const ThemeColor color = value ? AppTheme::Colors::success : m_look.copyColor;
    m_copyButton->setText(value ? tr("Copied!") : tr("Copy"));
    m_copyButton->setIcon(tinted(value ? u"checkmark" : u"doc.on.doc", color));
    if (m_look.tintsText)
        setAIChatTextColor(m_copyButton, color, this);
}

// Icons and tinted texts are resolved for the appearance in force.
void MessageActionRow::applyColors()
{
    // Copy is left out here because its colour depends on the copied state, which
    // setShowingCopiedToast() handles.
    if (!m_insertButton)
        return;
    m_insertButton->setIcon(tinted(u"doc.badge.plus", AppTheme::Colors::accent));
    if (m_look.tintsText)
        setAIChatTextColor(m_insertButton, AppTheme::Colors::accent, this);
}

void MessageActionRow::changeEvent(QEvent* event)
{
    // The event can arrive before the constructor has made the buttons, hence the null test below.
    QWidget::changeEvent(event);
    // Setting the buttons' palettes reaches only them, not this row again.
    if (event->type() == QEvent::PaletteChange && m_copyButton) {
        applyColors();
        setShowingCopiedToast(m_showingCopiedToast);
    }
}

void MessageActionRow::populateInsertMenu()
{
    QMenu* menu = m_insertButton->menu();
    // Rebuilding at each opening lets setHasSelectedText() do no more than store its flag; clear()
    // deletes the old entries, which the menu owns.
    menu->clear();
    QAction* insert = menu->addAction(SymbolIcon::icon(u"text.insert"), tr("Insert at Cursor"), this, [this] {
        if (m_onInsert)
            m_onInsert(plainText());
    });
    insert->setProperty("symbol", QStringLiteral("text.insert"));
    if (m_hasSelectedText) {
        QAction* replace = menu->addAction(SymbolIcon::icon(u"arrow.left.arrow.right"), tr("Replace Selection"), this,
                                           [this] {
                                               if (m_onReplace)
                                                   m_onReplace(plainText());
                                           });
        replace->setProperty("symbol", QStringLiteral("arrow.left.arrow.right"));
    }
}

} // namespace mirefell
