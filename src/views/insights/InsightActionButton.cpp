#include "views/insights/InsightActionButton.h"

namespace mirefell {

InsightActionButton::InsightActionButton(const QString& title, const QString& systemImage, std::function<void()> action,
                                         QWidget* parent)
    : StyledButton(title, ChipButtonStyle{false, AppTheme::Colors::accent}, parent)
{
    setSymbol(systemImage);
    setFont(AppTheme::Typography::captionSemibold());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

} // namespace mirefell
