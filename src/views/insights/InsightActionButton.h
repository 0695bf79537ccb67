#pragma once
// The compact pill button of the Insights cards: an icon and a title in the accent colour on
// the secondary background, inset 8 left and right and 6 top and bottom. Pressing it runs its
// action once.

#include "theme/StyledButton.h"

#include <functional>

namespace mirefell {

class InsightActionButton : public StyledButton {
    Q_OBJECT
public:
    InsightActionButton(const QString& title, const QString& systemImage, std::function<void()> action,
                        QWidget* parent = nullptr);

    static constexpr double horizontalPadding = 8;
    static constexpr double verticalPadding = 6;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolSide() const;
};

} // namespace mirefell
