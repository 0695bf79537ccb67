/*
 * Builds a vertically centred column of symbol, title, wrapped message and, on request, a button,
 * and paints the grouped background behind it. The constructor puts everything together, and a
 * click on the button runs the callback given there.
 */
#include "views/components/EmptyStateView.h"

#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace mirefell {

EmptyStateView::EmptyStateView(const QString& icon, const QString& title, const QString& message,
                               const QString& actionTitle, std::function<void()> action, ThemeColor iconColor,
                               QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below the column share the spare height, so the content stays in
    // the middle at any size.
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    outer->addLayout(column);
    outer->addStretch(1);

    auto* symbol = new SymbolView(icon, 36, iconColor, this);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto* titleLabel = new ThemeLabel(title, AppTheme::Colors::textPrimary, AppTheme::Typography::displaySmall(), this);
    titleLabel->setAlignment(Qt::AlignHCenter);
    texts->addWidget(titleLabel, 0, Qt::AlignHCenter);
    auto* messageLabel = new ThemeLabel(message, AppTheme::Colors::textSecondary, AppTheme::Typography::body(), this);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignHCenter);
    messageLabel->setContentsMargins(32, 0, 32, 0);
    texts->addWidget(messageLabel);
    column->addLayout(texts);

    // Without both a label and a callable the pointer stays null, so callers of actionButton()
    // must check it.
    if (!actionTitle.isEmpty() && action) {
        m_button = new StyledButton(actionTitle, PrimaryButtonStyle{}, this);
        m_button->setSymbol(QStringLiteral("plus.circle.fill"));
        // The lambda holds its own copy of the callback, which lives as long as the connection.
        connect(m_button, &QAbstractButton::clicked, this, [action] { action(); });
        column->addSpacing(8);
        column->addWidget(m_button, 0, Qt::AlignHCenter);
    }
}

void EmptyStateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::Colors::backgroundGrouped.resolve(this));
}

} // namespace mirefell
