#pragma once

#include <QWidget>

namespace mirefell {

class ThemeLabel;

// A caption between two hairline rules that share the remaining width.
class LabeledDivider : public QWidget {
    Q_OBJECT
public:
    explicit LabeledDivider(const QString& label, QWidget* parent = nullptr);

    ThemeLabel* label() const { return m_label; }

private:
    ThemeLabel* m_label;
};

} // namespace mirefell
