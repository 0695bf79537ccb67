#pragma once

#include "theme/AppTheme.h"

#include <QWidget>

#include <functional>

namespace mirefell {

class StyledButton;

// The panel a screen shows when it has nothing to list: a large symbol, a title, a message and
// — only when both a title and an action are given — a prominent button. It fills all the
// space offered, on the grouped background.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& icon, const QString& title, const QString& message,
                   const QString& actionTitle = QString(), std::function<void()> action = {},
                   ThemeColor iconColor = AppTheme::Colors::textSecondary, QWidget* parent = nullptr);

    StyledButton* actionButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyledButton* m_button = nullptr;
};

} // namespace mirefell
