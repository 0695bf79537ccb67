#pragma once

#include <QWidget>

class QVBoxLayout;

namespace mirefell {

// A floating menu card: rows stacked without gaps, leading-aligned, on the primary background
// with radius 12 and the floating shadow, no edge. The rows bring their own padding.
class ContextualMenuCard : public QWidget {
    Q_OBJECT
public:
    explicit ContextualMenuCard(const QList<QWidget*>& rows = {}, QWidget* parent = nullptr);

    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

} // namespace mirefell
