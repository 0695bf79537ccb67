/*
 * Lays out one message as a coloured bubble against the right edge, with an optional time label
 * below it. The constructor sets stand-alone fonts, and a later call to useChatFonts replaces them
 * on the same labels. Whether a time label exists is decided once, at construction.
 */
#include "views/ai/UserMessageBubble.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "views/ai/AIChatFormatting.h"
#include "views/components/RoundedCornerMac.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace mirefell {

QString UserMessageBubble::timeText(const QDateTime& timestamp)
{
    return shortMessageTime(timestamp);
}

void UserMessageBubble::useChatFonts(AIChatFont contentFont, AIChatTextSize size)
{
    setAIChatFont(m_content, contentFont, size);
    // m_time stays null when the bubble was made without a timestamp.
    if (m_time)
        setAIChatFont(m_time, AIChatFont::captionSmall, size);
}

UserMessageBubble::UserMessageBubble(const QString& content, std::optional<QDateTime> timestamp, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UserMessageBubble"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The fixed 60 holds even when a long message uses up the stretch after it, so the text wraps
    // before reaching that space.
    row->addSpacing(60);
    row->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // Radius 16 with the bottom-trailing corner at 4: the two clips' intersection.
    m_bubble = new RoundedCornerFrame(AppTheme::Colors::primaryAction, 16, RectCorner::allCorners, this);
    m_bubble->setSecondClip(RoundedCornerMac{4, RectCorner::bottomRight});
    auto* inside = new QVBoxLayout(m_bubble);
    inside->setContentsMargins(14, 10, 14, 10);
    m_content = new QLabel(content, m_bubble);
    // QLabel's default format guesses at rich text, so a message containing tags would be rendered
    // instead of shown as typed.
    m_content->setTextFormat(Qt::PlainText);
    m_content->setWordWrap(true);
    setTextStyleFont(m_content, AppTheme::Typography::body);
    m_content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::WindowText, AppTheme::Colors::primaryActionForeground.resolve(this));
    m_content->setPalette(palette);
    inside->addWidget(m_content);
    column->addWidget(m_bubble, 0, Qt::AlignRight);
    if (timestamp) {
        m_time = new QLabel(timeText(*timestamp), this);
        setTextStyleFont(m_time, AppTheme::Typography::captionSmall);
        m_time->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(m_time, 0, Qt::AlignRight);
    }
    row->addLayout(column);
}

} // namespace mirefell
