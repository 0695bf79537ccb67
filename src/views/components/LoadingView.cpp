#include "views/components/LoadingView.h"

#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QVBoxLayout>

namespace mirefell {

LoadingView::LoadingView(const QString& message, ControlSize size, QWidget* parent)
    : QWidget(parent)
    , m_spinner(new ActivitySpinner(size, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    if (!message.isNull()) {
        m_message = new ThemeLabel(message, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
        column->addWidget(m_message, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

} // namespace mirefell
