/*
 * Stacks a spinner and an optional message between two equal stretches, which keep the group
 * vertically centred.
 */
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
    // Tests for null, not for empty: a default-constructed message creates no label and leaves
    // m_message null.
    if (!message.isNull()) {
        // A message is a sentence: it wraps, centred, instead of being cut.
        m_message = new ThemeLabel(message, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
        m_message->setWordWrap(true);
        m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Added without a layout alignment, so the label gets the full column width to wrap in and
        // centres its text itself.
        column->addWidget(m_message);
    }
    column->addStretch(1);
}

} // namespace mirefell
