/*
 * Builds the whole row once, in the constructor, and lets the layout do the rest. The symbol and
 * the button exist only when their inputs are given, so iconView() and actionButton() can return
 * null, while titleLabel() is set on every path.
 */
#include "views/components/StyledSectionHeader.h"

#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/PlainTextButton.h"

#include <QHBoxLayout>

namespace mirefell {

StyledSectionHeader::StyledSectionHeader(const QString& title, const QString& icon, std::function<void()> action,
                                         const QString& actionLabel, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (!icon.isEmpty()) {
        m_icon = new SymbolView(icon, 16, AppTheme::Colors::textPrimary, this);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    m_title = new ThemeLabel(title, AppTheme::Colors::textPrimary, AppTheme::Typography::headline(), this);
    // The title takes the free width and ends in "…" before it could reach the action.
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    // An empty std::function throws when called, so a label without an action gets no button.
    if (action && !actionLabel.isEmpty()) {
        m_action = new PlainTextButton(actionLabel, AppTheme::Typography::caption(), AppTheme::Colors::accent, this);
        // The lambda keeps its own copy of the action; what that refers to must live as long as
        // this header.
        connect(m_action, &QAbstractButton::clicked, this, [action] { action(); });
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
}

} // namespace mirefell
