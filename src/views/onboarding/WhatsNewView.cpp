/*
 * Builds a modal-style sheet from data handed in by its caller: a title, a version line and one
 * card per feature inside a scroll area, with the button below it so that it stays in view. Each
 * card paints its round badge once, while it is constructed, and keeps the feature's id. The sheet
 * stores no list of cards; it looks them up among its child widgets when asked. Pressing the
 * button only runs the caller's callback, so closing the dialog is up to that callback.
 */
#include "views/onboarding/WhatsNewView.h"

#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

namespace {
// A 48 pt circle of the feature colour at 15 % with the icon centred on it.
QPixmap badge(const QString& icon, const QColor& color, qreal ratio)
{
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2 it holds
    // 96 by 96 pixels, while the drawing below still works in a 48 by 48 square.
    QPixmap pixmap(QSize(48, 48) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it is cleared before the circle is drawn; the
    // corners stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The alpha goes on a copy, because the icon is painted with the full colour.
    QColor fill = color;
    fill.setAlphaF(0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0, 0, 48, 48));
    // 14 + 20 + 14 = 48, which centres the icon; a new badge size needs a new offset.
    SymbolIcon::paint(p, QRectF(14, 14, 20, 20), icon, color);
    return pixmap;
}
} // namespace

NewFeatureRow::NewFeatureRow(const NewFeature& feature, QWidget* parent) : QWidget(parent), m_id(feature.id)
{
    setObjectName(QStringLiteral("NewFeatureRow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* surface = new NativeSurface(16, 12, AppTheme::Colors::backgroundSecondary, this);
    outer->addWidget(surface);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* icon = new QLabel(surface);
    icon->setPixmap(badge(feature.icon, feature.color, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new ThemeLabel(feature.title, AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold()));
    auto* description = new ThemeLabel(feature.description, AppTheme::Colors::textSecondary, AppTheme::Typography::body());
    description->setWordWrap(true);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    surface->contentLayout()->addLayout(row);
    setAccessibleName(feature.title);
}

WhatsNewView::WhatsNewView(const QString& version, std::vector<NewFeature> features, std::function<void()> onDismiss,
                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WhatsNewView"));
    setWindowTitle(tr("What's New"));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(24);
    column->setContentsMargins(16, 32, 16, 16);
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    auto* title = new QLabel(tr("What's New"), content);
    title->setFont(AppTheme::Typography::displayMedium());
    title->setAlignment(Qt::AlignCenter);
    m_version = new ThemeLabel(tr("Version ") + version, AppTheme::Colors::textSecondary, AppTheme::Typography::bodySmall());
    m_version->setAlignment(Qt::AlignCenter);
    header->addWidget(title);
    header->addWidget(m_version);
    column->addLayout(header);
    auto* list = new QVBoxLayout;
    list->setSpacing(16);
    for (const NewFeature& feature : features)
        list->addWidget(new NewFeatureRow(feature, content));
    column->addLayout(list);
    // The content widget is stretched to fill the scroll area, so this takes up the spare height
    // and keeps a short list at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* done = new StyledButton(tr("Done"), PrimaryButtonStyle{}, this);
    done->setDefault(true);
    m_done = done;
    outer->addWidget(done, 0, Qt::AlignRight);
    connect(done, &QPushButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        // An empty callback is allowed and makes the button do nothing; calling it unchecked would
        // throw.
        if (onDismiss)
            onDismiss();
    });
}

QList<NewFeatureRow*> WhatsNewView::rows() const
{
    // The search is recursive, which it has to be: the cards sit inside the scrolled content, not
    // directly under the dialog.
    return findChildren<NewFeatureRow*>();
}

// Returns the whole label, prefix included: for version "2.1" the untranslated text is "Version
// 2.1".
QString WhatsNewView::versionText() const
{
    return m_version->text();
}

} // namespace mirefell
