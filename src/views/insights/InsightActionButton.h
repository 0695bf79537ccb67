#pragma once
// The compact pill button of the Insights cards: an icon and a title in the accent colour on
// the secondary background. Pressing it runs its action once.

#include "theme/StyledButton.h"

#include <functional>

namespace mirefell {

class InsightActionButton : public StyledButton {
    Q_OBJECT
public:
    InsightActionButton(const QString& title, const QString& systemImage, std::function<void()> action,
                        QWidget* parent = nullptr);
};

} // namespace mirefell
