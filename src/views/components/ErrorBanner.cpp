#include "views/components/ErrorBanner.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

ErrorBanner::ErrorBanner(const QString& heading, QWidget* parent) : QWidget(parent)
{
    // Nothing here may become the focus widget or activate a window: not the strip, not its
    // labels, and the close button only by Tab, never by a click.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setAccessibleName(heading);
    hide();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 9); // the rule along the bottom edge takes one pixel
    row->setSpacing(10);
    const QFont body = AppTheme::Typography::bodySmall();
    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), QFontMetricsF(body).height(),
                                  AppTheme::Colors::warning, this);
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    QFont strong = body;
    strong.setWeight(QFont::DemiBold);
    m_heading = new ThemeLabel(heading, AppTheme::Colors::textPrimary, strong, this);
    m_heading->setObjectName(QStringLiteral("errorBannerHeading"));
    texts->addWidget(m_heading);
    m_message = new ThemeLabel(QString(), AppTheme::Colors::textPrimary, body, this);
    m_message->setObjectName(QStringLiteral("errorBannerMessage"));
    m_message->setWordWrap(true);
    m_message->setMaximumLines(4);
    texts->addWidget(m_message);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("errorBannerClose"));
    m_close->setAutoRaise(true);
    m_close->setIcon(SymbolIcon::icon(u"xmark", AppTheme::Colors::textSecondary));
    m_close->setIconSize(QSize(14, 14));
    m_close->setMinimumSize(24, 24);
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
}

void ErrorBanner::showMessage(const QString& text)
{
    const QString message = text.isEmpty() ? tr("Unknown error") : text;
    const bool changed = message != m_message->text() || isHidden();
    m_message->setText(message);
    m_message->setToolTip(message); // the whole text, when a long one is cut short
    setAccessibleDescription(message);
    show();
    if (changed) {
        // Assistive technologies read it out at once; the focus stays where it is.
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

QString ErrorBanner::message() const
{
    return m_message->text();
}

QString ErrorBanner::heading() const
{
    return m_heading->text();
}

void ErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::Colors::warningBackground.resolve(this));
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::warning.withOpacity(0.35).resolve(this));
}

} // namespace mirefell
