/*
 * Builds the widgets of one chat message once and then fills them from the message as often as it
 * changes. The constructor fixes what depends on the sender and on whether there are insert
 * actions; applyColors() sets what depends on the appearance, and refresh() what depends on the
 * message. A text size change comes in through event() and a palette change through changeEvent(),
 * which runs both of those again. Copying, inserting and the selection flag are passed to the
 * action row. The message is held by plain pointer and read at each refresh, so it must outlive
 * the bubble.
 */
#include "views/ai/MessageBubble.h"

#include "models/ai/ChatMessage.h"
#include "services/ai/chat/AIChatText.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "views/ai/AIChatFormatting.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/MessageActionRow.h"
#include "views/components/RoundedCornerMac.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace mirefell {

MessageBubble::MessageBubble(ChatMessage* message, bool hasSelectedText, TextAction onInsertToDocument,
                             TextAction onReplaceSelection, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    m_textSize = aiChatTextSize(parent);
    const AIChatFonts fonts = AIChatFonts::forSize(m_textSize);
    const bool isUser = message->isUser();
    const bool isReply = message->isAssistant();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // The column is handed over together with the row because nothing else here places it in the
    // row.
    placeChatMessageAvatar(row, column, *message, 36, 16);

    // Header: sender, badge, time.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_sender = new QLabel(isReply ? tr("Writing AI") : tr("You"));
    setAIChatFont(m_sender, AIChatFont::captionSemibold, m_textSize);
    header->addWidget(m_sender);
    m_badge = new QLabel;
    setAIChatFont(m_badge, AIChatFont::captionSmall, m_textSize);
    m_badge->setContentsMargins(6, 1, 6, 1);
    header->addWidget(m_badge);
    header->addStretch(1);
    m_headerTime = new QLabel;
    setAIChatFont(m_headerTime, AIChatFont::captionSmall, m_textSize);
    header->addWidget(m_headerTime);
    column->addLayout(header);

    // The bubble, square at the corner toward its sender.
    const RectCorner corners = isUser ? RectCorner(RectCorner::topLeft | RectCorner::topRight | RectCorner::bottomLeft)
                                      : RectCorner(RectCorner::topLeft | RectCorner::topRight | RectCorner::bottomRight);
    // m_markdown is filled in by this call; no other line assigns it, and refresh() uses it
    // without a test. The alignment lets the bubble keep its own width at the sender's side
    // instead of stretching across the column.
    column->addWidget(makeChatMessageTextBubble(*message, 16, corners, QMargins(12, 12, 12, 12), fonts.body, m_textSize,
                                                m_markdown),
                      0, isUser ? Qt::AlignRight : Qt::AlignLeft);

    // Reply actions.
    const bool offersInsert = onInsertToDocument || onReplaceSelection;
    // Whether there is an Insert button is settled here for the bubble's lifetime. The test comes
    // before the callbacks are moved below, since a moved-from function can no longer be relied on
    // to tell whether it was set.
    m_actions = new MessageActionRow(
        message, {AIChatFont::caption, QMargins(0, 4, 0, 0), AppTheme::Colors::textSecondary, false}, m_textSize,
        offersInsert);
    m_actions->setActions(hasSelectedText, std::move(onInsertToDocument), std::move(onReplaceSelection));
    column->addWidget(m_actions);

    // The notice of a reply that ended early: the warning triangle and the text, wrapping.
    m_noticeRow = new QWidget;
    // Symbol and text share one widget so that refresh() can hide them together, and a hidden
    // widget takes no room in the column.
    auto* notice = new QHBoxLayout(m_noticeRow);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(4);
    m_noticeSymbol = new SymbolView(QStringLiteral("exclamationmark.triangle"), fonts.captionSmall.pointSizeF(),
                                    AppTheme::Colors::warning);
    // Top alignment keeps the triangle beside the first line when the notice wraps.
    notice->addWidget(m_noticeSymbol, 0, Qt::AlignTop);
    m_notice = new QLabel;
    m_notice->setWordWrap(true);
    setAIChatFont(m_notice, AIChatFont::captionSmall, m_textSize);
    notice->addWidget(m_notice, 1);
    column->addWidget(m_noticeRow);

    // The footer: the cancelled marker's symbol (10 points), then the texts.
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(3);
    m_cancelledSymbol = new SymbolView(QStringLiteral("stop.circle.fill"), 10, AppTheme::Colors::warning);
    footerRow->addWidget(m_cancelledSymbol);
    m_footer = new QLabel;
    setAIChatFont(m_footer, AIChatFont::captionSmall, m_textSize);
    // The format is set outright because refresh() joins the parts with an HTML entity; automatic
    // detection could take a footer without the coloured span for plain text and show the entity
    // as typed.
    m_footer->setTextFormat(Qt::RichText);
    footerRow->addWidget(m_footer);
    // The stretch goes before the symbol for the author's messages and after the text for the
    // others, so the footer sits on the same side as its bubble.
    if (isUser)
        footerRow->insertStretch(0, 1);
    else
        footerRow->addStretch(1);
    column->addLayout(footerRow);

    // Both calls touch the child widgets without null tests, so they have to come after the last
    // one is made.
    applyColors();
    refresh();
}

// The label colours are resolved for the appearance in force, so they are taken again when it
// changes; otherwise a chat open across a switch keeps light-grey captions on a dark panel.
void MessageBubble::applyColors()
{
    const bool isReply = m_message->isAssistant();
    setAIChatTextColor(m_sender, AppTheme::Colors::textSecondary, this);
    const ThemeColor badgeFill = isReply ? AppTheme::Colors::accentBackground : AppTheme::Colors::backgroundTertiary;
    const ThemeColor badgeText = isReply ? AppTheme::Colors::accent : AppTheme::Colors::textTertiary;
    // HexArgb keeps the colours' alpha, which the default form of name() would drop. A style sheet
    // is used here because a palette cannot round the badge's corners.
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 7px; }")
                               .arg(badgeFill.resolve(this).name(QColor::HexArgb), badgeText.resolve(this).name(QColor::HexArgb)));
    setAIChatTextColor(m_headerTime, AppTheme::Colors::textTertiary, this);
    setAIChatTextColor(m_notice, AppTheme::Colors::warning, this);
    setAIChatTextColor(m_footer, AppTheme::Colors::textTertiary, this);
}

bool MessageBubble::event(QEvent* event)
{
    // The labels and buttons take their fonts at the new size themselves.
    if (event->type() == aiChatTextSizeChangeEvent()) {
        const AIChatTextSize size = aiChatTextSize(this);
        // An unchanged size is skipped to spare the Markdown a new layout.
        if (size != m_textSize) {
            m_textSize = size;
            const AIChatFonts fonts = AIChatFonts::forSize(size);
            m_markdown->setChatTextSize(size, fonts.body);
            m_noticeSymbol->setSymbolSize(fonts.captionSmall.pointSizeF());
        }
        return true;
    }
    return QWidget::event(event);
}

void MessageBubble::changeEvent(QEvent* event)
{
    // m_footer is the last child the constructor makes, so once it is set the others exist too.
    // Palette changes that come earlier can be ignored, as the constructor ends by applying the
    // colours itself.
    QWidget::changeEvent(event);
    // Setting the labels' palettes must not run this again for the same change.
    if (event->type() == QEvent::PaletteChange && m_footer && !m_repainting) {
        m_repainting = true;
        applyColors();
        refresh(); // the cancelled marker's colour is part of the footer text
        m_repainting = false;
    }
}

std::optional<QString> MessageBubble::messageSummary() const
{
    // The count applies to messages that are not replies: 120 characters give no badge, 121 give
    // "Long prompt".
    if (m_message->isAssistant())
        return m_actions->hasActions() ? tr("Ready to use") : tr("Response");
    // Characters as the author sees them: an emoji or an accented letter counts once.
    if (ai::GraphemeText::countOf(m_message->content()) > 120)
        return tr("Long prompt");
    return std::nullopt;
}

void MessageBubble::refresh()
{
    // The time is formatted once so that header and footer agree.
    const QString time = shortMessageTime(m_message->timestamp());
    m_headerTime->setText(time);
    const auto summary = messageSummary();
    // Without text the badge must be hidden, or its padding and fill would still show as an empty
    // pill.
    m_badge->setVisible(summary.has_value());
    m_badge->setText(summary.value_or(QString()));
    m_markdown->setContent(m_message->content());
    m_actions->refresh();

    const auto notice = m_message->incompleteResponseMessage();
    m_noticeRow->setVisible(notice.has_value());
    m_notice->setText(notice.value_or(QString()));

    // Parts without a value are left out: a cancelled reply with 350 tokens and no cost reads
    // "Cancelled", "350 tokens" and the time.
    QStringList items;
    m_cancelledSymbol->setVisible(m_message->wasCancelled());
    if (m_message->wasCancelled())
        items << QStringLiteral("<span style=\"color:%1\">%2</span>")
                     .arg(AppTheme::Colors::warning.resolve(this).name(), tr("Cancelled").toHtmlEscaped());
    if (m_message->totalTokens() >= 1)
        items << tr("%1 tokens").arg(m_message->totalTokens());
    if (m_message->estimatedCost() > 0)
        items << formatCurrency(m_message->estimatedCost()).toHtmlEscaped();
    items << time.toHtmlEscaped();
    // Rich text collapses ordinary spaces in a row, so the entity between two of them is what
    // widens the gap.
    m_footer->setText(items.join(QStringLiteral(" &nbsp; ")));
}

void MessageBubble::setHasSelectedText(bool value) { m_actions->setHasSelectedText(value); }

bool MessageBubble::setActions(bool hasSelectedText, TextAction onInsertToDocument, TextAction onReplaceSelection)
{
    const bool offersInsert = onInsertToDocument || onReplaceSelection;
    // A refused call leaves the old callbacks in place. An accepted one cannot change
    // hasActions(), so the "Ready to use" badge stays right without a refresh.
    if (offersInsert != (m_actions->insertButton() != nullptr))
        return false;
    m_actions->setActions(hasSelectedText, std::move(onInsertToDocument), std::move(onReplaceSelection));
    return true;
}

bool MessageBubble::showingCopiedToast() const { return m_actions->showingCopiedToast(); }

void MessageBubble::copyMessage() { m_actions->copyMessage(); }

QPushButton* MessageBubble::copyButton() const { return m_actions->copyButton(); }

// Null when the bubble was made without insert and replace actions.
QToolButton* MessageBubble::insertButton() const { return m_actions->insertButton(); }

} // namespace mirefell
