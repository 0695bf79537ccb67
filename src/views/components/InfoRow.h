#pragma once

#include <QWidget>

namespace mirefell {

class SymbolView;
class ThemeLabel;

// A label-and-value row: an optional symbol in a 24 px slot, the label in the secondary text
// colour, and the value at the trailing end in the primary text colour.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(const QString& label, const QString& value, const QString& icon = QString(), QWidget* parent = nullptr);

    SymbolView* iconView() const { return m_icon; }
    ThemeLabel* labelView() const { return m_label; }
    ThemeLabel* valueView() const { return m_value; }

private:
    SymbolView* m_icon = nullptr;
    ThemeLabel* m_label;
    ThemeLabel* m_value;
};

} // namespace mirefell
