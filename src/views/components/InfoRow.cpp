#include "views/components/InfoRow.h"

#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>

namespace mirefell {

InfoRow::InfoRow(const QString& label, const QString& value, const QString& icon, QWidget* parent)
    : QWidget(parent)
    , m_label(new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::body(), this))
    , m_value(new ThemeLabel(value, AppTheme::Colors::textPrimary, AppTheme::Typography::body(), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    if (!icon.isEmpty()) {
        m_icon = new SymbolView(icon, 16, AppTheme::Colors::textSecondary, this);
        m_icon->setSlotWidth(24);
        m_icon->setFixedWidth(24);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    // Each text at its own width, the value pushed to the trailing edge by the space between;
    // both end in "…" when the row is too narrow for them.
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
}

} // namespace mirefell
