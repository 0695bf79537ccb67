/*
 * Builds one chat message as a widget and keeps it in step with the ChatMessage it points to. The
 * constructor lays out the parts, then fills them through refreshIcons(), setActions() and
 * refresh(), which later changes use as well. refresh() pulls the text, the notice and the usage
 * from the message and decides which rows show. Copying, inserting and the selection state live in
 * the action row, and the bubble forwards those calls to it. Changes of text size and palette
 * arrive as events and restyle the parts in place.
 */
#include "views/ai/SidePanelMessageBubble.h"

#include "models/ai/ChatMessage.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AIChatFormatting.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/MessageActionRow.h"
#include "views/components/RoundedCornerMac.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// Passing the owner installs the layout on it, so the owner must not have one yet. The margins are
// cleared because a widget's layout otherwise takes them from the style, which would indent the
// nested rows.
QHBoxLayout* sidePanelRow(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

// The message is kept as a plain pointer and read again by each refresh(), so it must not be null
// and has to outlive the last refresh.
SidePanelMessageBubble::SidePanelMessageBubble(ChatMessage* message, bool hasSelectedText, TextAction onInsertToDocument,
                                               TextAction onReplaceSelection, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    // Kept after construction so that event() can tell a new size from a repeated one.
    m_textSize = aiChatTextSize(parent);
    const AIChatFonts fonts = AIChatFonts::forSize(m_textSize);
    const bool isUser = message->isUser();
    const bool isReply = message->isAssistant();
    const Qt::Alignment side = isUser ? Qt::AlignRight : Qt::AlignLeft;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    outer->addLayout(row);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // The avatar symbols keep their size at every chat text size.
    m_avatar = placeChatMessageAvatar(row, column, *message, 28, 12);

    // Header: the author, then the time at the trailing edge whatever the role.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_author = new ThemeLabel(isReply ? tr("Writing AI") : tr("You"), AppTheme::Colors::textSecondary);
    setAIChatFont(m_author, AIChatFont::captionSemibold, m_textSize);
    header->addWidget(m_author);
    header->addStretch(1);
    m_time = new ThemeLabel(QString(), AppTheme::Colors::textTertiary);
    setAIChatFont(m_time, AIChatFont::captionSmall, m_textSize);
    header->addWidget(m_time);
    column->addLayout(header);

    // The text, rounded alike on every corner.
    m_bubble = makeChatMessageTextBubble(*message, 12, RectCorner(RectCorner::allCorners), QMargins(12, 10, 12, 10),
                                         fonts.bodySmall, m_textSize, m_markdown);
    // With an alignment the bubble keeps its preferred width instead of filling the column: a
    // user's message sits at the right, any other at the left.
    column->addWidget(m_bubble, 0, side);

    // Under a reply with text: Copy, and Insert while the panel can reach the editor.
    m_actions = new MessageActionRow(message, {AIChatFont::captionSmall, QMargins(), AppTheme::Colors::textTertiary, true},
                                     m_textSize, true);
    // In a dialog, Return can press a push button that has auto-default on; turning it off keeps
    // Return from copying a message.
    m_actions->copyButton()->setAutoDefault(false);
    m_actions->insertButton()->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_actions);

    // Metadata: the early-end notice, then the cancelled marker and the usage on one row.
    auto* metadata = new QVBoxLayout;
    metadata->setSpacing(6);
    m_noticeRow = new QWidget;
    auto* notice = sidePanelRow(m_noticeRow, 4);
    m_noticeSymbol = new SymbolView(QStringLiteral("exclamationmark.triangle"), fonts.captionSmall.pointSizeF(),
                                    AppTheme::Colors::warning);
    // Aligned to the top so that the symbol stays beside the first line when the notice wraps.
    notice->addWidget(m_noticeSymbol, 0, Qt::AlignTop);
    m_notice = new ThemeLabel(QString(), AppTheme::Colors::warning);
    setAIChatFont(m_notice, AIChatFont::captionSmall, m_textSize);
    m_notice->setWordWrap(true); // a long notice takes the lines it needs
    notice->addWidget(m_notice, 1);
    metadata->addWidget(m_noticeRow);

    m_metadataRow = new QWidget;
    auto* items = sidePanelRow(m_metadataRow, 8);
    m_cancelled = new QWidget;
    auto* cancelled = sidePanelRow(m_cancelled, 2);
    cancelled->addWidget(new SymbolView(QStringLiteral("stop.circle.fill"), 10, AppTheme::Colors::warning));
    auto* cancelledText = new ThemeLabel(tr("Cancelled"), AppTheme::Colors::warning);
    setAIChatFont(cancelledText, AIChatFont::captionSmall, m_textSize);
    cancelled->addWidget(cancelledText);
    // Both items are aligned to the top, so the marker stays level with the toggle when the usage
    // row opens below it.
    items->addWidget(m_cancelled, 0, Qt::AlignTop);

    // Token count and cost stay folded until the author asks for them.
    m_usage = new QWidget;
    auto* usage = new QVBoxLayout(m_usage);
    usage->setContentsMargins(0, 0, 0, 0);
    usage->setSpacing(2);
    m_usageToggle = new QToolButton;
    m_usageToggle->setText(tr("Usage details"));
    // Not a checkable button: a checked one is drawn pressed, and a disclosure only turns its chevron.
    m_usageToggle->setAutoRaise(true);
    m_usageToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAIChatFont(m_usageToggle, AIChatFont::captionSmall, m_textSize);
    m_usageToggle->setCursor(Qt::PointingHandCursor);
    // The button holds no checked state, so the next state is worked out from m_usageExpanded, the
    // one record of whether the row is open.
    connect(m_usageToggle, &QToolButton::clicked, this, [this] { setUsageExpanded(!usageExpanded()); });
    usage->addWidget(m_usageToggle, 0, Qt::AlignLeft);
    m_usageRow = new QWidget;
    auto* usageItems = sidePanelRow(m_usageRow, 8);
    m_tokens = new ThemeLabel(QString(), AppTheme::Colors::textTertiary);
    m_cost = new ThemeLabel(QString(), AppTheme::Colors::textTertiary);
    setAIChatFont(m_tokens, AIChatFont::captionSmall, m_textSize);
    setAIChatFont(m_cost, AIChatFont::captionSmall, m_textSize);
    usageItems->addWidget(m_tokens);
    usageItems->addWidget(m_cost);
    usageItems->addStretch(1);
    // Hidden explicitly to match m_usageExpanded, which starts false. Without this the row would
    // appear as soon as refresh() shows its parent m_usage.
    m_usageRow->hide();
    usage->addWidget(m_usageRow);
    items->addWidget(m_usage, 0, Qt::AlignTop);
    items->addStretch(1);
    metadata->addWidget(m_metadataRow);
    column->addLayout(metadata);

    refreshIcons();
    setActions(hasSelectedText, std::move(onInsertToDocument), std::move(onReplaceSelection));
    // Runs after the layouts are joined and have given the rows their parents: showing a widget
    // without a parent would open it as a separate window.
    refresh();
}

// The callbacks come in by value and are moved on, so the bubble holds no copy of them.
void SidePanelMessageBubble::setActions(bool hasSelectedText, TextAction onInsertToDocument,
                                        TextAction onReplaceSelection)
{
    m_actions->setActions(hasSelectedText, std::move(onInsertToDocument), std::move(onReplaceSelection));
}

// The selection flag is stored in the action row alone, so the setter and the getter below cannot
// disagree with what that row uses.
void SidePanelMessageBubble::setHasSelectedText(bool value) { m_actions->setHasSelectedText(value); }

bool SidePanelMessageBubble::hasSelectedText() const { return m_actions->hasSelectedText(); }

bool SidePanelMessageBubble::showingCopiedToast() const { return m_actions->showingCopiedToast(); }

void SidePanelMessageBubble::copyMessage() { m_actions->copyMessage(); }

QWidget* SidePanelMessageBubble::actionRow() const { return m_actions; }

QPushButton* SidePanelMessageBubble::copyButton() const { return m_actions->copyButton(); }

QToolButton* SidePanelMessageBubble::insertButton() const { return m_actions->insertButton(); }

// Leaves m_usageExpanded and m_usageRow alone, so an opened disclosure stays open when the message
// changes.
void SidePanelMessageBubble::refresh()
{
    m_time->setText(shortMessageTime(m_message->timestamp()));
    m_markdown->setContent(m_message->content());
    m_actions->refresh();

    // The optional decides whether the row shows at all; when it is empty the label is cleared
    // too, so no earlier notice text stays behind.
    const auto notice = m_message->incompleteResponseMessage();
    m_noticeRow->setVisible(notice.has_value());
    m_notice->setText(notice.value_or(QString()));

    const bool cancelled = m_message->wasCancelled();
    const qint64 tokens = m_message->totalTokens();
    const double cost = m_message->estimatedCost();
    const bool hasUsage = tokens > 0 || cost > 0;
    m_cancelled->setVisible(cancelled);
    m_usage->setVisible(hasUsage);
    // The row goes away only when both of its items are hidden, so it takes no space under an
    // ordinary message. A cancelled message with 0 tokens and no cost shows the marker alone.
    m_metadataRow->setVisible(cancelled || hasUsage);
    // Plain digits: a count of 1234 reads "1234 tokens".
    m_tokens->setText(tr("%1 tokens").arg(QString::number(tokens)));
    m_tokens->setVisible(tokens >= 1);
    m_cost->setText(formatCurrency(cost));
    // Each figure is hidden by itself: with 0 tokens and a cost above zero, the disclosure is
    // offered but opens onto the cost only.
    m_cost->setVisible(cost > 0);
}

void SidePanelMessageBubble::setUsageExpanded(bool expanded)
{
    // Set before refreshIcons(), which reads it to choose the chevron.
    m_usageExpanded = expanded;
    m_usageRow->setVisible(expanded);
    refreshIcons();
}

// The disclosure's chevron and text are tinted for the appearance in force.
void SidePanelMessageBubble::refreshIcons()
{
    // The icon is made with a colour already resolved, so it does not follow the palette and has
    // to be made again after a change.
    m_usageToggle->setIcon(SymbolIcon::icon(usageExpanded() ? u"chevron.down" : u"chevron.right",
                                            AppTheme::Colors::textTertiary.resolve(this)));
    setAIChatTextColor(m_usageToggle, AppTheme::Colors::textTertiary, this);
}

bool SidePanelMessageBubble::event(QEvent* event)
{
    // The labels and buttons take their fonts at the new size themselves.
    if (event->type() == aiChatTextSizeChangeEvent()) {
        // The event only says that something changed; the size itself is looked up from this
        // widget. The Markdown view and the notice symbol are the parts that need setting here.
        const AIChatTextSize size = aiChatTextSize(this);
        if (size != m_textSize) {
            m_textSize = size;
            const AIChatFonts fonts = AIChatFonts::forSize(size);
            m_markdown->setChatTextSize(size, fonts.bodySmall);
            m_noticeSymbol->setSymbolSize(fonts.captionSmall.pointSizeF());
        }
        return true;
    }
    return QWidget::event(event);
}

void SidePanelMessageBubble::changeEvent(QEvent* event)
{
    // This can run while the constructor is still building, when m_usageToggle is null, hence the
    // test below.
    QWidget::changeEvent(event);
    // Setting the buttons' palettes reaches only them, not this widget again.
    if (event->type() == QEvent::PaletteChange && m_usageToggle)
        refreshIcons();
}

} // namespace mirefell
