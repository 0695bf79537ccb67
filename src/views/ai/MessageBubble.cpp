#include "views/ai/MessageBubble.h"

#include "models/ai/ChatMessage.h"
#include "services/ai/chat/AIChatText.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "views/ai/AIChatAvatar.h"
#include "views/ai/AIChatFormatting.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/ai/RoundedCornerMac.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

void bubblePaintLabel(QLabel* label, ThemeColor color, const QWidget* reference)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.resolve(reference));
    palette.setColor(QPalette::ButtonText, color.resolve(reference));
    label->setPalette(palette);
}

} // namespace

MessageBubble::MessageBubble(ChatMessage* message, bool hasSelectedText, TextAction onInsertToDocument,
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

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (isReply)
        row->addWidget(new AIChatAvatar(AIChatAvatar::Kind::assistant, 36, 16), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    row->addLayout(column, 1);
    if (isUser)
        row->addWidget(new AIChatAvatar(AIChatAvatar::Kind::author, 36, 16), 0, Qt::AlignTop);

    // Header: sender, badge, time.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_sender = new QLabel(isReply ? tr("Writing AI") : tr("You"));
    m_sender->setFont(fonts.captionSemibold);
    header->addWidget(m_sender);
    m_badge = new QLabel;
    m_badge->setFont(fonts.captionSmall);
    m_badge->setContentsMargins(6, 1, 6, 1);
    header->addWidget(m_badge);
    header->addStretch(1);
    m_headerTime = new QLabel;
    m_headerTime->setFont(fonts.captionSmall);
    header->addWidget(m_headerTime);
    column->addLayout(header);

    // The bubble.
    auto* bubble = new RoundedCornerFrame(isUser ? AppTheme::Colors::primaryAction : AppTheme::Colors::backgroundSecondary,
                                          16,
                                          isUser ? RectCorner(RectCorner::topLeft | RectCorner::topRight | RectCorner::bottomLeft)
                                                 : RectCorner(RectCorner::topLeft | RectCorner::topRight | RectCorner::bottomRight));
    if (isUser)
        bubble->setGradientEnd(AppTheme::Colors::primaryAction.withOpacity(0.92));
    auto* bubbleLayout = new QVBoxLayout(bubble);
    bubbleLayout->setContentsMargins(12, 12, 12, 12);
    m_markdown = new MarkdownMessageView(QString(), isUser);
    m_markdown->setChatTextSize(m_textSize);
    m_markdown->setHostStyle(fonts.body, isUser ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::textPrimary);
    bubbleLayout->addWidget(m_markdown);
    column->addWidget(bubble, 0, isUser ? Qt::AlignRight : Qt::AlignLeft);

    // Reply actions.
    m_actionRow = new QWidget;
    auto* actions = new QHBoxLayout(m_actionRow);
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(8);
    m_copyButton = new QPushButton;
    m_copyButton->setFlat(true);
    m_copyButton->setFont(fonts.caption);
    m_copyButton->setCursor(Qt::PointingHandCursor);
    connect(m_copyButton, &QPushButton::clicked, this, &MessageBubble::copyMessage);
    actions->addWidget(m_copyButton);
    if (m_onInsert || m_onReplace) {
        m_insertButton = new QToolButton;
        m_insertButton->setText(tr("Insert"));
        m_insertButton->setIcon(SymbolIcon::icon(u"doc.badge.plus", AppTheme::Colors::accent));
        m_insertButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_insertButton->setAutoRaise(true);
        m_insertButton->setFont(fonts.caption);
        m_insertButton->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(m_insertButton);
        connect(menu, &QMenu::aboutToShow, this, &MessageBubble::populateInsertMenu);
        m_insertButton->setMenu(menu);
        actions->addWidget(m_insertButton);
    }
    actions->addStretch(1);
    column->addWidget(m_actionRow);

    // The notice of a reply that ended early: the warning triangle and the text, wrapping.
    m_noticeRow = new QWidget;
    auto* notice = new QHBoxLayout(m_noticeRow);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(4);
    notice->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle"), fonts.captionSmall.pointSizeF(),
                                     AppTheme::Colors::warning),
                      0, Qt::AlignTop);
    m_notice = new QLabel;
    m_notice->setWordWrap(true);
    m_notice->setFont(fonts.captionSmall);
    notice->addWidget(m_notice, 1);
    column->addWidget(m_noticeRow);

    // The footer: the cancelled marker's symbol (10 points), then the texts.
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(3);
    m_cancelledSymbol = new SymbolView(QStringLiteral("stop.circle.fill"), 10, AppTheme::Colors::warning);
    footerRow->addWidget(m_cancelledSymbol);
    m_footer = new QLabel;
    m_footer->setFont(fonts.captionSmall);
    m_footer->setTextFormat(Qt::RichText);
    footerRow->addWidget(m_footer);
    if (isUser)
        footerRow->insertStretch(0, 1);
    else
        footerRow->addStretch(1);
    column->addLayout(footerRow);

    applyColors();
    setShowingCopiedToast(false);
    refresh();
}

// The label colours are resolved for the appearance in force, so they are taken again when it
// changes; otherwise a chat open across a switch keeps light-grey captions on a dark panel.
void MessageBubble::applyColors()
{
    const bool isReply = m_message->isAssistant();
    bubblePaintLabel(m_sender, AppTheme::Colors::textSecondary, this);
    const ThemeColor badgeFill = isReply ? AppTheme::Colors::accentBackground : AppTheme::Colors::backgroundTertiary;
    const ThemeColor badgeText = isReply ? AppTheme::Colors::accent : AppTheme::Colors::textTertiary;
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 7px; }")
                               .arg(badgeFill.resolve(this).name(QColor::HexArgb), badgeText.resolve(this).name(QColor::HexArgb)));
    bubblePaintLabel(m_headerTime, AppTheme::Colors::textTertiary, this);
    bubblePaintLabel(m_notice, AppTheme::Colors::warning, this);
    bubblePaintLabel(m_footer, AppTheme::Colors::textTertiary, this);
}

void MessageBubble::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Setting the labels' palettes must not run this again for the same change.
    if (event->type() == QEvent::PaletteChange && m_footer && !m_repainting) {
        m_repainting = true;
        applyColors();
        setShowingCopiedToast(m_showingCopiedToast);
        if (m_insertButton)
            m_insertButton->setIcon(SymbolIcon::icon(u"doc.badge.plus", AppTheme::Colors::accent));
        refresh(); // the cancelled marker's colour is part of the footer text
        m_repainting = false;
    }
}

std::optional<QString> MessageBubble::messageSummary() const
{
    if (m_message->isAssistant())
        return (m_onInsert || m_onReplace) ? tr("Ready to use") : tr("Response");
    // Characters as the author sees them: an emoji or an accented letter counts once.
    if (ai::GraphemeText::countOf(m_message->content()) > 120)
        return tr("Long prompt");
    return std::nullopt;
}

void MessageBubble::refresh()
{
    const QString time = shortMessageTime(m_message->timestamp());
    m_headerTime->setText(time);
    const auto summary = messageSummary();
    m_badge->setVisible(summary.has_value());
    m_badge->setText(summary.value_or(QString()));
    m_markdown->setContent(m_message->content());
    m_actionRow->setVisible(m_message->isAssistant() && !m_message->content().isEmpty());

    const auto notice = m_message->incompleteResponseMessage();
    m_noticeRow->setVisible(notice.has_value());
    m_notice->setText(notice.value_or(QString()));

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
    m_footer->setText(items.join(QStringLiteral(" &nbsp; ")));
}

void MessageBubble::copyMessage()
{
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(MarkdownMessageView::plainText(m_message->content()));
    setShowingCopiedToast(true);
    // A later press schedules its own reset; an earlier pending one may end this one early.
    QTimer::singleShot(1500, this, [this] { setShowingCopiedToast(false); });
}

void MessageBubble::setShowingCopiedToast(bool value)
{
    m_showingCopiedToast = value;
    m_copyButton->setText(value ? tr("Copied!") : tr("Copy"));
    m_copyButton->setIcon(value ? SymbolIcon::icon(u"checkmark", AppTheme::Colors::success)
                                : SymbolIcon::icon(u"doc.on.doc", AppTheme::Colors::textSecondary));
}

void MessageBubble::populateInsertMenu()
{
    QMenu* menu = m_insertButton->menu();
    menu->clear();
    QAction* insert = menu->addAction(SymbolIcon::icon(u"text.insert"), tr("Insert at Cursor"), this, [this] {
        if (m_onInsert)
            m_onInsert(MarkdownMessageView::plainText(m_message->content()));
    });
    insert->setProperty("symbol", QStringLiteral("text.insert"));
    if (m_hasSelectedText) {
        QAction* replace = menu->addAction(SymbolIcon::icon(u"arrow.left.arrow.right"), tr("Replace Selection"), this, [this] {
            if (m_onReplace)
                m_onReplace(MarkdownMessageView::plainText(m_message->content()));
        });
        replace->setProperty("symbol", QStringLiteral("arrow.left.arrow.right"));
    }
}

} // namespace mirefell
