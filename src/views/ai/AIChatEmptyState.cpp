/*
 * Builds one scrolling column in the constructor and has no code for later updates. The emblem,
 * the texts, the setup card, the tracking section and the new-chat button are stacked in that
 * order, with sizes, margins, words and object names taken from the look. The setup card and the
 * tracking section start hidden and are reached through the accessors to be shown. Clicks and
 * requests go out through the callbacks in the actions.
 */
#include "views/ai/AIChatEmptyState.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIProviderSetupCard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace mirefell {

AIChatEmptyState::AIChatEmptyState(const Look& look, AIChatTextSize size, Actions actions, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(look.name);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(look.margins);
    column->setSpacing(16);
    // This stretch and its twin at the end share the spare height and centre the column. On a
    // short surface both shrink to nothing and the area scrolls.
    column->addStretch(1);
    column->addWidget(new AIEmptyStateEmblem(look.emblemDiameter, look.emblemSymbolSize), 0, Qt::AlignHCenter);
    auto* title = new ThemeLabel(look.title, AppTheme::Colors::textPrimary);
    setAIChatFont(title, AIChatFont::displaySmall, size);
    if (!look.titleName.isEmpty())
        title->setObjectName(look.titleName);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* subtitle = new ThemeLabel(look.subtitle, AppTheme::Colors::textSecondary);
    setAIChatFont(subtitle, AIChatFont::body, size);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(look.subtitleMargins);
    column->addWidget(subtitle);
    auto* hint = new ThemeLabel(look.hint, AppTheme::Colors::textTertiary);
    setAIChatFont(hint, AIChatFont::caption, size);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);

    m_setupCard = new AIProviderSetupCard(std::move(actions.showSettings));
    if (!look.setupExplanation.isEmpty())
        m_setupCard->setExplanation(look.setupExplanation);
    m_setupCard->hide();
    // The row exists to carry the card's margins; while the card is hidden the row counts as empty
    // and takes no height.
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(look.setupCardMargins);
    cardRow->addWidget(m_setupCard);
    column->addLayout(cardRow);
    m_tracking = new AIStoryTrackingSection(std::move(actions.track), look.trackingTiles, size);
    m_tracking->setContentsMargins(0, 12, 0, 0);
    m_tracking->hide();
    column->addWidget(m_tracking);
    m_newChat = new AIGradientCapsuleButton(QStringLiteral("plus.circle.fill"), tr("New Chat"));
    m_newChat->setObjectName(look.newChatName);
    setAIChatFont(m_newChat, AIChatFont::bodySmallSemibold, size);
    if (!look.autoDefaultButtons)
        m_newChat->setAutoDefault(false);
    // With this the three callbacks have been moved out of `actions`, so nothing below may read
    // them.
    connect(m_newChat, &QPushButton::clicked, this, std::move(actions.newChat));
    column->addWidget(m_newChat, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setWidget(content);
}

} // namespace mirefell
