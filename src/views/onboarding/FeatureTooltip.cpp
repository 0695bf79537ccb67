#include "views/onboarding/FeatureTooltip.h"

#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/OnboardingManager.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

FeatureTooltip::FeatureTooltip(const QString& title, const QString& description, const QString& icon,
                               std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FeatureTooltip"));
    setMaximumWidth(280);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new NativeSurface(16, 16, AppTheme::Colors::backgroundPrimary, this);
    outer->addWidget(surface);
    auto* column = surface->contentLayout();
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    auto* symbol = new QLabel(surface);
    SymbolIcon::showOnLabel(symbol, icon, 16, AppTheme::Colors::accent);
    head->addWidget(symbol);
    head->addWidget(new ThemeLabel(title, AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold(), surface), 1);
    auto* close = new QToolButton(surface);
    close->setIcon(SymbolIcon::icon(u"xmark", AppTheme::Colors::textTertiary));
    close->setIconSize(QSize(12, 12));
    close->setAutoRaise(true);
    close->setAccessibleName(tr("Close"));
    m_close = close;
    head->addWidget(close);
    column->addLayout(head);
    auto* text = new ThemeLabel(description, AppTheme::Colors::textSecondary, AppTheme::Typography::bodySmall(), surface);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* gotIt = new StyledButton(tr("Got it"), SecondaryButtonStyle{}, surface);
    m_gotIt = gotIt;
    column->addWidget(gotIt, 0, Qt::AlignLeft);

    const auto& shadow = AppTheme::Shadow::floating();
    auto* effect = new QGraphicsDropShadowEffect(this);
    effect->setColor(shadow.color);
    effect->setBlurRadius(shadow.radius * 2);
    effect->setOffset(shadow.x, shadow.y);
    setGraphicsEffect(effect);

    connect(close, &QToolButton::clicked, this, [onDismiss] { onDismiss(); });
    connect(gotIt, &QPushButton::clicked, this, [onDismiss] { onDismiss(); });
}

TooltipModifier::TooltipModifier(QWidget* target, QString featureKey, QString title, QString description, QString icon,
                                 Qt::Alignment alignment, OnboardingManager& onboarding)
    : QObject(target)
    , m_target(target)
    , m_featureKey(std::move(featureKey))
    , m_title(std::move(title))
    , m_description(std::move(description))
    , m_icon(std::move(icon))
    , m_alignment(alignment)
    , m_onboarding(onboarding)
{
    target->installEventFilter(this);
    if (target->isVisible())
        appeared();
}

TooltipModifier::~TooltipModifier()
{
    delete m_card.data();
}

bool TooltipModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Show)
            appeared();
        else if (event->type() == QEvent::Hide)
            ++m_appearance; // a pending show belongs to the appearance that ended
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            place();
    }
    return QObject::eventFilter(watched, event);
}

void TooltipModifier::appeared()
{
    if (m_onboarding.hasSeenFeature(m_featureKey))
        return;
    const quint64 appearance = ++m_appearance;
    m_pendingAppearance = appearance;
    // The key is not looked up again when the delay ends.
    QTimer::singleShot(500, this, [this, appearance] {
        if (m_pendingAppearance == appearance)
            m_pendingAppearance = 0;
        if (appearance == m_appearance && m_target && m_target->isVisible())
            show();
    });
}

void TooltipModifier::show()
{
    if (!m_card) {
        // The card floats over the view inside its window, above its siblings.
        QWidget* host = m_target->window();
        m_card = new FeatureTooltip(m_title, m_description, m_icon, [this] { dismiss(); }, host);
    }
    place();
    m_card->show();
    m_card->raise();
}

void TooltipModifier::dismiss()
{
    m_onboarding.markFeatureSeen(m_featureKey);
    if (m_card)
        m_card->hide();
}

void TooltipModifier::place()
{
    if (!m_card || !m_target)
        return;
    m_card->adjustSize();
    const QSize size = m_card->sizeHint().boundedTo(QSize(280, 10000));
    m_card->resize(size);
    const QRect area(m_target->mapTo(m_target->window(), QPoint(0, 0)), m_target->size());
    int x = area.center().x() - size.width() / 2;
    int y = area.center().y() - size.height() / 2;
    if (m_alignment & Qt::AlignLeft)
        x = area.left();
    else if (m_alignment & Qt::AlignRight)
        x = area.right() - size.width() + 1;
    if (m_alignment & Qt::AlignTop)
        y = area.top();
    else if (m_alignment & Qt::AlignBottom)
        y = area.bottom() - size.height() + 1;
    m_card->move(x, y);
}

TooltipModifier* featureTooltip(QWidget* view, const QString& key, const QString& title, const QString& description,
                                const QString& icon, Qt::Alignment alignment, OnboardingManager* onboarding)
{
    return new TooltipModifier(view, key, title, description, icon, alignment,
                               onboarding ? *onboarding : OnboardingManager::shared());
}

} // namespace mirefell
