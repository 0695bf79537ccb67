/*
 * Builds the whole card once, in the constructor, from the given proposal, and keeps a copy of it
 * for the host to read back. Each button's lambda holds its own copy of one host callback, so a
 * click goes straight to the host: the card neither stores the suggestion nor hides itself, and
 * what happens to it next is decided by the host.
 */
#include "views/ai/AIProposalCardView.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"
#include "theme/SymbolIcon.h"
#include "views/components/RoundedCornerMac.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

AIProposalCardView::AIProposalCardView(const AIProposal& proposal, std::function<void()> onAccept,
                                       std::function<void()> onEdit, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_proposal(proposal)
{
    setObjectName(QStringLiteral("aiProposalCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new RoundedCornerFrame(AppTheme::Colors::backgroundSecondary, 12, RectCorner::allCorners);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(proposal.displayTitle());
    // Keeps a title that happens to contain markup literal; Qt's automatic format could render it
    // as rich text.
    title->setTextFormat(Qt::PlainText);
    setTextStyleFont(title, AppTheme::Typography::captionSemibold);
    title->setWordWrap(true);
    top->addWidget(title, 1);
    if (const auto badge = proposal.reviewBadgeText()) {
        // Theme labels, so the colours follow a change of appearance.
        auto* review = new ThemeLabel(*badge, AppTheme::Colors::warning, AppTheme::Typography::captionSmall);
        top->addWidget(review);
    }
    m_dismiss = new QToolButton;
    m_dismiss->setAutoRaise(true);
    m_dismiss->setIcon(SymbolIcon::icon(u"xmark", AppTheme::Colors::textTertiary));
    m_dismiss->setAccessibleName(tr("Dismiss"));
    // Calling an empty std::function throws, so the test lets a host pass no action for this
    // button.
    connect(m_dismiss, &QToolButton::clicked, this, [onDismiss] {
        if (onDismiss)
            onDismiss();
    });
    top->addWidget(m_dismiss, 0, Qt::AlignTop);
    layout->addLayout(top);
    // A review summary, when there is one, replaces the ordinary subtitle instead of joining it.
    auto* subtitle = new ThemeLabel(proposal.reviewSummary().value_or(proposal.displaySubtitle()),
                                    AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(SymbolIcon::icon(u"plus.circle.fill", AppTheme::Colors::success), tr("Add"));
    connect(m_add, &QPushButton::clicked, this, [onAccept] {
        if (onAccept)
            onAccept();
    });
    buttons->addWidget(m_add);
    // Edit exists only when the host passes an edit action.
    if (onEdit) {
        // Without an edit action m_edit stays null, so users of editButton() must test it; the
        // condition also lets the lambda call onEdit unguarded.
        m_edit = new QPushButton(tr("Edit"));
        connect(m_edit, &QPushButton::clicked, this, [onEdit] { onEdit(); });
        buttons->addWidget(m_edit);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    outer->addWidget(card);
}

} // namespace mirefell
