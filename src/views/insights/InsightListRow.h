#pragma once
// A label with an explanatory line under it and a value on the right, level with the label.

#include <QWidget>

namespace mirefell {

class ThemeLabel;

class InsightListRow : public QWidget {
    Q_OBJECT
public:
    InsightListRow(const QString& title, const QString& value, const QString& detail, QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    QString detail() const;

private:
    ThemeLabel* m_title;
    ThemeLabel* m_value;
    ThemeLabel* m_detail;
};

} // namespace mirefell
