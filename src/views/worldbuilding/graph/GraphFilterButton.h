#pragma once

#include "views/components/PlateFaceButton.h"

namespace mirefell {

// The graph's "Filter" button: its symbol and title on a rounded plate, pink at 20 % while the
// filter is open (checked), the secondary background otherwise.
class GraphFilterButton : public PlateFaceButton {
    Q_OBJECT
public:
    explicit GraphFilterButton(QWidget* parent = nullptr);
};

} // namespace mirefell
