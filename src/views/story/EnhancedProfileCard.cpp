/*
 * Lays out one profile as a row of child widgets and paints the card's background behind them. The
 * constructor builds the row once from the profile; the pin, role and description are created when
 * the profile has them, and their pointers otherwise stay null. paintEvent() reads the selection
 * and focus afresh each time, so those two need a repaint and no new widgets.
 */
#include "views/story/EnhancedProfileCard.h"

#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/ProfileAvatar.h"
#include "views/components/StoryBibleColors.h"
#include "views/components/TypeBadge.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

EnhancedProfileCard::EnhancedProfileCard(const ProfileCardContent& profile, bool isSelected, QWidget* parent)
    : SelectableCardButton(isSelected, parent)
    , m_profile(profile)
    , m_avatar(new ProfileAvatar(profile.name, profile.type.raw, 56, this))
    , m_typeBadge(new TypeBadge(profile.type, this))
{
    // The name is shown by a child label, so the card itself is given it here for assistive tools.
    setAccessibleName(profile.name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* name = new ThemeLabel(profile.name, C::textPrimary, T::headlineSemibold(), this);
    nameRow->addWidget(name, 0, Qt::AlignVCenter);
    if (profile.isPinned) {
        m_pin = new SymbolView(QStringLiteral("pin.fill"), 10, C::warning, this);
        nameRow->addWidget(m_pin, 0, Qt::AlignVCenter);
    }
    nameRow->addStretch(1);
    column->addLayout(nameRow);

    auto* badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(8);
    badgeRow->addWidget(m_typeBadge, 0, Qt::AlignVCenter);
    if (profile.roleDisplayName) {
        badgeRow->addWidget(new ThemeLabel(tr("•"), C::textTertiary, QFont(), this), 0, Qt::AlignVCenter);
        m_role = new ThemeLabel(*profile.roleDisplayName, C::textSecondary, T::caption(), this);
        badgeRow->addWidget(m_role, 0, Qt::AlignVCenter);
    }
    badgeRow->addStretch(1);
    column->addLayout(badgeRow);

    // The test has to come before the dereference: without a description the optional may hold
    // nothing.
    if (isPresent(profile.manualDescription)) {
        m_description = new ThemeLabel(*profile.manualDescription, C::textTertiary, T::bodySmall(), this);
        m_description->setMaximumLines(1);
        column->addWidget(m_description);
    }
    // The stretch of 1 hands the spare width to the texts, which keeps the chevron at the right
    // edge.
    row->addLayout(column, 1);
    row->addWidget(new SymbolView(QStringLiteral("chevron.right"), 14, C::textTertiary, this), 0, Qt::AlignVCenter);
}

void EnhancedProfileCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColor type = StoryBibleColors::entityType(m_profile.type.raw);
    const ThemeColor fill = isSelected() ? type.withOpacity(0.08) : C::backgroundPrimary;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, fill.resolve(this));
    // A selected card is told by its tint alone; the ring is the keyboard focus.
    if (hasFocus()) {
        // A pen 2 wide straddles its path, so the path is moved in by 1 to keep the stroke inside
        // the widget. The radius drops from 12 to 11 with it, and the ring's outer edge follows
        // the corners of the fill.
        painter.setPen(QPen(C::accent.withOpacity(0.75).resolve(this), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
}

} // namespace mirefell
