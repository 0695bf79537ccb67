/*
 * Lays out a strip that starts hidden, with a symbol for each tone created up front and one of the
 * two visible at a time. showMessage() swaps heading, symbol and colours when the tone changes,
 * replaces the text, shows the strip and raises an accessibility alert if something changed. The
 * close button hides the strip before it emits closed().
 */
#include "views/components/ErrorBanner.h"

#include "theme/AppStyles.h"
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

ErrorBanner::ErrorBanner(const QString& heading, QWidget* parent) : QWidget(parent), m_failureHeading(heading)
{
    // Nothing here may become the focus widget or activate a window: not the strip, not its
    // labels, and the close button only by Tab, never by a click.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setAccessibleName(heading);
    // An explicit hide keeps the strip out of sight when its parent is shown, until showMessage()
    // reveals it.
    hide();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 9); // the rule along the bottom edge takes one pixel
    row->setSpacing(10);
    const QFont body = AppTheme::Typography::bodySmall();
    // A symbol as tall as a line of body text, aligned to the top, stays level with the heading
    // while the message wraps below.
    const double symbolSize = QFontMetricsF(body).height();
    m_failureSymbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), symbolSize,
                                     AppTheme::Colors::warning, this);
    row->addWidget(m_failureSymbol, 0, Qt::AlignTop);
    m_informationSymbol = new SymbolView(QStringLiteral("info.circle.fill"), symbolSize, AppTheme::Colors::info, this);
    m_informationSymbol->hide();
    row->addWidget(m_informationSymbol, 0, Qt::AlignTop);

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
    accessibleControlTarget(m_close);
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
}

void ErrorBanner::showMessage(const QString& text, Tone tone)
{
    const QString message = text.isEmpty() ? tr("Unknown error") : text;
    // Worked out before the labels and the tone are altered, because it compares against them. The
    // same text in the same tone on a strip still showing gives false and is not announced again;
    // after a close, isHidden() makes that same text count as new.
    const bool changed = message != m_message->text() || isHidden() || tone != m_tone;
    // The constructor's heading and symbol already match the initial failure tone, so a first
    // failure skips this block.
    if (tone != m_tone) {
        m_tone = tone;
        const bool information = tone == Tone::information;
        m_heading->setText(information ? tr("Note") : m_failureHeading);
        setAccessibleName(m_heading->text());
        m_failureSymbol->setVisible(!information);
        m_informationSymbol->setVisible(information);
        update();
    }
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

// Closing does not clear the text, so the last message can still be read from a hidden strip.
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
    const bool information = m_tone == Tone::information;
    const ThemeColor background = information ? AppTheme::Colors::infoBackground : AppTheme::Colors::warningBackground;
    const ThemeColor rule = information ? AppTheme::Colors::info : AppTheme::Colors::warning;
    painter.fillRect(rect(), background.resolve(this));
    // The rule fills the bottom pixel row: at a height of 40 that is y = 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), rule.withOpacity(0.35).resolve(this));
}

} // namespace mirefell
