#include "views/ai/AIActionOutcomeBanner.h"

#include "theme/AIChatTextSize.h"
#include "theme/ThemeLabel.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

AIActionOutcomeBanner::AIActionOutcomeBanner(const AIActionOutcome& outcome, std::function<void()> onDismiss,
                                             QWidget* parent)
    : QWidget(parent)
    , m_outcome(outcome)
{
    const bool success = outcome.tone == AIActionOutcomeTone::success;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(new SymbolView(outcome.systemImage, 14, success ? AppTheme::Colors::success : AppTheme::Colors::accent),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(outcome.title);
    setTextStyleFont(title, AppTheme::Typography::captionSemibold);
    title->setTextFormat(Qt::PlainText);
    texts->addWidget(title);
    // A long message wraps instead of widening the banner: the stacked layout of a narrow panel.
    // A theme label, so the message follows a change of appearance.
    m_message = new ThemeLabel(outcome.message, AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    m_dismiss = new QToolButton;
    m_dismiss->setAutoRaise(true);
    m_dismiss->setIcon(SymbolIcon::icon(u"xmark", AppTheme::Colors::textTertiary));
    m_dismiss->setIconSize(QSize(11, 11));
    m_dismiss->setFixedSize(20, 20);
    m_dismiss->setAccessibleName(tr("Dismiss"));
    connect(m_dismiss, &QToolButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    setAccessibleName(outcome.title);
}

void AIActionOutcomeBanner::paintEvent(QPaintEvent*)
{
    const bool success = m_outcome.tone == AIActionOutcomeTone::success;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, success ? AppTheme::Colors::success.withOpacity(0.1).resolve(this)
                                   : AppTheme::Colors::accentBackground.resolve(this));
    painter.setPen(QPen(success ? AppTheme::Colors::success.withOpacity(0.2).resolve(this)
                                : AppTheme::Colors::accent.withOpacity(0.2).resolve(this),
                        1));
    painter.drawPath(path);
}

} // namespace mirefell
