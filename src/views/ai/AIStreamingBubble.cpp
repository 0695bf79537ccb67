/*
 * Shows a reply while it is being written: an avatar with a pulsing dot beside a bubble holding
 * two alternatives, a "Thinking..." row and a text row with a cursor. The constructor builds both
 * and then calls setContent, the one place that chooses between them. setContent takes the whole
 * text so far and not just the new piece, since it replaces what is shown.
 */
#include "views/ai/AIStreamingBubble.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "views/ai/BlinkingCursor.h"
#include "views/ai/MarkdownMessageView.h"
#include "views/components/RoundedCornerMac.h"
#include "views/components/PulsingDot.h"
#include "views/ai/TypingIndicator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace mirefell {

AIStreamingBubble::AIStreamingBubble(const QString& content, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AIStreamingBubble"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The avatar: the faint gradient circle with a pulsing dot in place of the icon.
    auto* avatar = new RoundedCornerFrame(AppTheme::Colors::aiGradientStart.withOpacity(0.2), 14, RectCorner::allCorners, this);
    avatar->setGradientEnd(AppTheme::Colors::aiGradientEnd.withOpacity(0.2));
    avatar->setFixedSize(28, 28);
    auto* dotLayout = new QGridLayout(avatar);
    dotLayout->setContentsMargins(0, 0, 0, 0);
    dotLayout->addWidget(new PulsingDot(AppTheme::Colors::aiGradientStart, 10, avatar), 0, 0, Qt::AlignCenter);
    row->addWidget(avatar, 0, Qt::AlignTop);

    m_bubble = new RoundedCornerFrame(AppTheme::Colors::backgroundSecondary, 16, RectCorner::allCorners, this);
    auto* inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(14, 10, 14, 10);
    // Both rows live as long as the bubble and only their visibility changes, so the bubble can go
    // from text back to "Thinking..." without rebuilding anything.
    m_thinking = new QWidget(m_bubble);
    auto* thinking = new QHBoxLayout(m_thinking);
    thinking->setContentsMargins(0, 0, 0, 0);
    thinking->setSpacing(8);
    thinking->addWidget(new TypingIndicator(m_thinking));
    auto* label = new QLabel(tr("Thinking..."), m_thinking);
    setTextStyleFont(label, AppTheme::Typography::caption);
    label->setForegroundRole(QPalette::PlaceholderText);
    thinking->addWidget(label);
    thinking->addStretch(1);
    inside->addWidget(m_thinking);
    m_text = new QWidget(m_bubble);
    auto* text = new QHBoxLayout(m_text);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    m_markdown = new MarkdownMessageView(QString(), false, m_text);
    m_markdown->setHostStyle(AppTheme::Typography::body(), AppTheme::Colors::textPrimary);
    m_markdown->setTextSelectable(false);
    // Both items sit at the bottom, so the cursor stands level with the end of a reply of several
    // lines. The stretch gives the text the spare width and leaves the cursor its own.
    text->addWidget(m_markdown, 1, Qt::AlignBottom);
    m_cursor = new BlinkingCursor(m_text);
    text->addWidget(m_cursor, 0, Qt::AlignBottom);
    inside->addWidget(m_text);
    // The bubble is as wide as what it shows; the rest of the row, at least 40, stays free.
    row->addWidget(m_bubble, 1, Qt::AlignTop | Qt::AlignLeft);
    row->addSpacing(40);
    // A new QString equals an empty one, so without this an empty first content would return early
    // from setContent and leave both rows showing.
    m_content = QStringLiteral("\n"); // differs from any first value, so the first set applies
    setContent(content);
}

// The same text again returns at once and the markdown is not set anew.
void AIStreamingBubble::setContent(const QString& content)
{
    if (content == m_content)
        return;
    m_content = content;
    // Only the length counts: a single space is already text and ends the "Thinking..." state.
    const bool thinking = content.isEmpty();
    m_thinking->setVisible(thinking);
    m_text->setVisible(!thinking);
    // On a return to empty content the markdown view keeps its last text, hidden with its row,
    // until the next text replaces it.
    if (!thinking)
        m_markdown->setContent(content);
    // "Thinking..." keeps four equal corners; text rounds the top-leading one at 4 only.
    m_bubble->setSecondClip(thinking ? std::nullopt : std::optional(RoundedCornerMac{4, RectCorner::topLeft}));
}

} // namespace mirefell
