#include "views/ai/UnsentMessageRow.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "views/ai/UserMessageBubble.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

UnsentMessageRow::UnsentMessageRow(AIChatFont messageFont, AIChatTextSize size, QWidget* parent)
    : QWidget(parent)
    , m_messageFont(messageFont)
{
    setObjectName(QStringLiteral("unsent-message"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);

    m_offer = new QWidget(this);
    auto* offer = new QHBoxLayout(m_offer);
    offer->setContentsMargins(0, 0, 0, 0);
    m_note = new QLabel(tr("Your message is available to retry."), m_offer);
    setAIChatFont(m_note, AIChatFont::caption, size);
    m_note->setWordWrap(true);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    offer->addWidget(m_note, 1);
    m_retry = new QPushButton(tr("Retry"), m_offer);
    m_edit = new QPushButton(tr("Edit"), m_offer);
    m_retry->setAccessibleDescription(tr("Sends your message again."));
    m_edit->setAccessibleDescription(tr("Puts your message back into the message field."));
    offer->addWidget(m_retry);
    offer->addWidget(m_edit);
    m_column->addWidget(m_offer);
    connect(m_retry, &QPushButton::clicked, this, &UnsentMessageRow::retryRequested);
    connect(m_edit, &QPushButton::clicked, this, &UnsentMessageRow::editRequested);
}

void UnsentMessageRow::setFailure(const std::optional<QString>& failure)
{
    const QString offer = tr("Your message is available to retry.");
    m_note->setText(failure ? *failure + QLatin1Char('\n') + offer : offer);
}

void UnsentMessageRow::setOffered(bool offered)
{
    m_offer->setVisible(offered);
}

void UnsentMessageRow::setMessage(const std::optional<QString>& text)
{
    if (text == m_message)
        return;
    m_message = text;
    delete m_bubble;
    m_bubble = nullptr;
    if (m_message) {
        m_bubble = new UserMessageBubble(*m_message, std::nullopt, this);
        m_bubble->useChatFonts(m_messageFont, aiChatTextSize(this));
        m_bubble->setAccessibleName(tr("Your message, not sent"));
        m_column->insertWidget(0, m_bubble);
    }
}

} // namespace mirefell
