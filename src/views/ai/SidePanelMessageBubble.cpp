#include "views/ai/SidePanelMessageBubble.h"

#include "models/ai/ChatMessage.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AIChatAvatar.h"
#include "views/ai/AIChatFormatting.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/RoundedCornerMac.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// Buttons paint their text from the palette: set it for the appearance in force.
void sidePanelButtonColor(QAbstractButton* button, ThemeColor color, const QWidget* reference)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color.resolve(reference));
    palette.setColor(QPalette::WindowText, color.resolve(reference));
    button->setPalette(palette);
}

QHBoxLayout* sidePanelRow(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

SidePanelMessageBubble::SidePanelMessageBubble(ChatMessage* message, bool hasSelectedText, TextAction onInsertToDocument,
                                               TextAction onReplaceSelection, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
    , m_hasSelectedText(hasSelectedText)
    , m_onInsert(std::move(onInsertToDocument))
    , m_onReplace(std::move(onReplaceSelection))
{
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
    // The avatar symbols keep their size at every chat text size.
    if (isReply) {
        m_avatar = new AIChatAvatar(AIChatAvatar::Kind::assistant, 28, 12);
        row->addWidget(m_avatar, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    row->addLayout(column, 1);
    if (isUser) {
        m_avatar = new AIChatAvatar(AIChatAvatar::Kind::author, 28, 12);
        row->addWidget(m_avatar, 0, Qt::AlignTop);
    }

    // Header: the author, then the time at the trailing edge whatever the role.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_author = new ThemeLabel(isReply ? tr("Writing AI") : tr("You"), AppTheme::Colors::textSecondary,
                              fonts.captionSemibold);
    header->addWidget(m_author);
    header->addStretch(1);
    m_time = new ThemeLabel(QString(), AppTheme::Colors::textTertiary, fonts.captionSmall);
    header->addWidget(m_time);
    column->addLayout(header);

    // The text, rounded alike on every corner.
    m_bubble = new RoundedCornerFrame(isUser ? AppTheme::Colors::primaryAction : AppTheme::Colors::backgroundSecondary, 12,
                                      RectCorner(RectCorner::allCorners));
    if (isUser)
        m_bubble->setGradientEnd(AppTheme::Colors::primaryAction.withOpacity(0.92));
    auto* bubbleLayout = new QVBoxLayout(m_bubble);
    bubbleLayout->setContentsMargins(12, 10, 12, 10);
    m_markdown = new MarkdownMessageView(QString(), isUser);
    m_markdown->setChatTextSize(m_textSize);
    m_markdown->setHostStyle(fonts.bodySmall,
                             isUser ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::textPrimary);
    bubbleLayout->addWidget(m_markdown);
    column->addWidget(m_bubble, 0, side);

    // Under a reply with text: Copy, and Insert while the panel can reach the editor.
    m_actionRow = new QWidget;
    auto* actions = sidePanelRow(m_actionRow, 8);
    m_copyButton = new QPushButton;
    m_copyButton->setFlat(true);
    m_copyButton->setAutoDefault(false);
    m_copyButton->setFont(fonts.captionSmall);
    m_copyButton->setCursor(Qt::PointingHandCursor);
    connect(m_copyButton, &QPushButton::clicked, this, &SidePanelMessageBubble::copyMessage);
    actions->addWidget(m_copyButton);
    m_insertButton = new QToolButton;
    m_insertButton->setText(tr("Insert"));
    m_insertButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_insertButton->setAutoRaise(true);
    m_insertButton->setFont(fonts.captionSmall);
    m_insertButton->setCursor(Qt::PointingHandCursor);
    m_insertButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_insertButton);
    connect(menu, &QMenu::aboutToShow, this, &SidePanelMessageBubble::populateInsertMenu);
    m_insertButton->setMenu(menu);
    actions->addWidget(m_insertButton);
    actions->addStretch(1);
    column->addWidget(m_actionRow);

    // Metadata: the early-end notice, then the cancelled marker and the usage on one row.
    auto* metadata = new QVBoxLayout;
    metadata->setSpacing(6);
    m_noticeRow = new QWidget;
    auto* notice = sidePanelRow(m_noticeRow, 4);
    m_noticeSymbol = new SymbolView(QStringLiteral("exclamationmark.triangle"), fonts.captionSmall.pointSizeF(),
                                    AppTheme::Colors::warning);
    notice->addWidget(m_noticeSymbol, 0, Qt::AlignTop);
    m_notice = new ThemeLabel(QString(), AppTheme::Colors::warning, fonts.captionSmall);
    m_notice->setWordWrap(true); // a long notice takes the lines it needs
    notice->addWidget(m_notice, 1);
    metadata->addWidget(m_noticeRow);

    m_metadataRow = new QWidget;
    auto* items = sidePanelRow(m_metadataRow, 8);
    m_cancelled = new QWidget;
    auto* cancelled = sidePanelRow(m_cancelled, 2);
    cancelled->addWidget(new SymbolView(QStringLiteral("stop.circle.fill"), 10, AppTheme::Colors::warning));
    cancelled->addWidget(new ThemeLabel(tr("Cancelled"), AppTheme::Colors::warning, fonts.captionSmall));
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
    m_usageToggle->setFont(fonts.captionSmall);
    m_usageToggle->setCursor(Qt::PointingHandCursor);
    connect(m_usageToggle, &QToolButton::clicked, this, [this] { setUsageExpanded(!usageExpanded()); });
    usage->addWidget(m_usageToggle, 0, Qt::AlignLeft);
    m_usageRow = new QWidget;
    auto* usageItems = sidePanelRow(m_usageRow, 8);
    m_tokens = new ThemeLabel(QString(), AppTheme::Colors::textTertiary, fonts.captionSmall);
    m_cost = new ThemeLabel(QString(), AppTheme::Colors::textTertiary, fonts.captionSmall);
    usageItems->addWidget(m_tokens);
    usageItems->addWidget(m_cost);
    usageItems->addStretch(1);
    m_usageRow->hide();
    usage->addWidget(m_usageRow);
    items->addWidget(m_usage, 0, Qt::AlignTop);
    items->addStretch(1);
    metadata->addWidget(m_metadataRow);
    column->addLayout(metadata);

    refreshIcons();
    setShowingCopiedToast(false);
    setActions(hasSelectedText, m_onInsert, m_onReplace);
    refresh();
}

void SidePanelMessageBubble::setActions(bool hasSelectedText, TextAction onInsertToDocument,
                                        TextAction onReplaceSelection)
{
    m_hasSelectedText = hasSelectedText;
    m_onInsert = std::move(onInsertToDocument);
    m_onReplace = std::move(onReplaceSelection);
    m_insertButton->setVisible(m_onInsert || m_onReplace);
}

void SidePanelMessageBubble::refresh()
{
    m_time->setText(shortMessageTime(m_message->timestamp()));
    m_markdown->setContent(m_message->content());
    m_actionRow->setVisible(m_message->isAssistant() && !m_message->content().isEmpty());

    const auto notice = m_message->incompleteResponseMessage();
    m_noticeRow->setVisible(notice.has_value());
    m_notice->setText(notice.value_or(QString()));

    const bool cancelled = m_message->wasCancelled();
    const qint64 tokens = m_message->totalTokens();
    const double cost = m_message->estimatedCost();
    const bool hasUsage = tokens > 0 || cost > 0;
    m_cancelled->setVisible(cancelled);
    m_usage->setVisible(hasUsage);
    m_metadataRow->setVisible(cancelled || hasUsage);
    // Plain digits: a count of 1234 reads "1234 tokens".
    m_tokens->setText(tr("%1 tokens").arg(QString::number(tokens)));
    m_tokens->setVisible(tokens >= 1);
    m_cost->setText(formatCurrency(cost));
    m_cost->setVisible(cost > 0);
}

void SidePanelMessageBubble::setUsageExpanded(bool expanded)
{
    m_usageExpanded = expanded;
    m_usageRow->setVisible(expanded);
    refreshIcons();
}

QString SidePanelMessageBubble::plainText() const { return MarkdownMessageView::plainText(m_message->content()); }

void SidePanelMessageBubble::copyMessage()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(plainText());
    setShowingCopiedToast(true);
    // Each copy schedules its own reset; an earlier pending one may end this one early.
    QTimer::singleShot(1500, this, [this] { setShowingCopiedToast(false); });
}

void SidePanelMessageBubble::setShowingCopiedToast(bool value)
{
    m_showingCopiedToast = value;
    m_copyButton->setText(value ? tr("Copied!") : tr("Copy"));
    m_copyButton->setIcon(value ? SymbolIcon::icon(u"checkmark", AppTheme::Colors::success.resolve(this))
                                : SymbolIcon::icon(u"doc.on.doc", AppTheme::Colors::textTertiary.resolve(this)));
    sidePanelButtonColor(m_copyButton, value ? AppTheme::Colors::success : AppTheme::Colors::textTertiary, this);
}

// Icons and button texts are tinted for the appearance in force.
void SidePanelMessageBubble::refreshIcons()
{
    m_insertButton->setIcon(SymbolIcon::icon(u"doc.badge.plus", AppTheme::Colors::accent.resolve(this)));
    sidePanelButtonColor(m_insertButton, AppTheme::Colors::accent, this);
    m_usageToggle->setIcon(SymbolIcon::icon(usageExpanded() ? u"chevron.down" : u"chevron.right",
                                            AppTheme::Colors::textTertiary.resolve(this)));
    sidePanelButtonColor(m_usageToggle, AppTheme::Colors::textTertiary, this);
}

void SidePanelMessageBubble::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Setting the buttons' palettes reaches only them, not this widget again.
    if (event->type() == QEvent::PaletteChange && m_usageToggle) {
        refreshIcons();
        setShowingCopiedToast(m_showingCopiedToast);
    }
}

void SidePanelMessageBubble::populateInsertMenu()
{
    QMenu* menu = m_insertButton->menu();
    menu->clear();
    menu->addAction(SymbolIcon::icon(u"text.insert"), tr("Insert at Cursor"), this, [this] {
        if (m_onInsert)
            m_onInsert(plainText());
    });
    if (m_hasSelectedText)
        menu->addAction(SymbolIcon::icon(u"arrow.left.arrow.right"), tr("Replace Selection"), this, [this] {
            if (m_onReplace)
                m_onReplace(plainText());
        });
}

} // namespace mirefell
