/*
 * Builds a wrapping note with a Retry and an Edit button beside it and passes each click on as a
 * signal, changing nothing in the row itself.
 */
#include "views/ai/UnsentMessageRow.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

UnsentMessageRow::UnsentMessageRow(AIChatTextSize size, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("unsent-message"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // The note and buttons share one inner widget, handed out by offer(), so they can be shown or
    // hidden together.
    m_offer = new QWidget(this);
    auto* offer = new QHBoxLayout(m_offer);
    offer->setContentsMargins(0, 0, 0, 0);
    m_note = new QLabel(tr("Your message is available to retry."), m_offer);
    setAIChatFont(m_note, AIChatFont::caption, size);
    m_note->setWordWrap(true);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    // The stretch of 1 gives the note the width the buttons leave.
    offer->addWidget(m_note, 1);
    m_retry = new QPushButton(tr("Retry"), m_offer);
    m_edit = new QPushButton(tr("Edit"), m_offer);
    m_retry->setAccessibleDescription(tr("Sends your message again."));
    m_edit->setAccessibleDescription(tr("Puts your message back into the message field."));
    offer->addWidget(m_retry);
    offer->addWidget(m_edit);
    column->addWidget(m_offer);
    // Both connections run signal to signal, so whoever owns the row must connect to them.
    connect(m_retry, &QPushButton::clicked, this, &UnsentMessageRow::retryRequested);
    connect(m_edit, &QPushButton::clicked, this, &UnsentMessageRow::editRequested);
}

} // namespace mirefell
