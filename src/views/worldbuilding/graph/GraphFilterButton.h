#pragma once

#include <QToolButton>

namespace mirefell {

// The graph's "Filter" button: its symbol and title on a rounded plate, pink at 20 % while the
// filter is open (checked), the secondary background otherwise.
class GraphFilterButton : public QToolButton {
    Q_OBJECT
public:
    explicit GraphFilterButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
