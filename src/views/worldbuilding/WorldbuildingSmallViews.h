#pragma once
// The small views the worldbuilding screens share: a statistic card, a category card that opens
// its category, a capsule filter chip in a colour of its own, and the empty state of a list.
// They keep no state; clicks come out as signals or the action they were given.

#include "theme/ThemeColor.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/home/HomeComponents.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

namespace mirefell {

class StyledButton;
class ThemeLabel;

class WorldbuildingStatCard : public QWidget {
    Q_OBJECT
public:
    WorldbuildingStatCard(const QString& title, const QString& value, const QString& icon, ThemeColor color,
                          QWidget* parent = nullptr);
};

class CategoryCard : public InteractiveCardButton {
    Q_OBJECT
public:
    CategoryCard(WorldbuildingCategory category, int count, std::function<void()> onTap, QWidget* parent = nullptr);
    WorldbuildingCategory category() const { return m_category; }
    void setCount(int count);
    QString countText() const;
    QString descriptionText() const;

private:
    WorldbuildingCategory m_category;
    ThemeLabel* m_count;
    ThemeLabel* m_description;
};

class WorldbuildingFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    WorldbuildingFilterChip(const QString& title, ThemeColor color, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    ThemeColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    ThemeColor m_color;
    bool m_selected = false;
};

class WorldbuildingEmptyStateView : public QWidget {
    Q_OBJECT
public:
    WorldbuildingEmptyStateView(QWidget* parent = nullptr);
    void show(const QString& icon, const QString& title, const QString& message, const QString& actionTitle);
    // A page of its own: the symbol at 64 points in a gradient of these two colour names, and the
    // button tinted with `tint` (set before show()).
    void setAccent(const QString& from, const QString& to, const ThemeColor& tint);
    QString title() const;
    QString message() const;
    StyledButton* actionButton() const { return m_button; }

signals:
    void actionTriggered();

private:
    QLabel* m_icon;
    ThemeLabel* m_title;
    ThemeLabel* m_message;
    StyledButton* m_button;
    QString m_gradientFrom = QStringLiteral("teal");
    QString m_gradientTo = QStringLiteral("cyan");
    int m_symbolSize = 56;
};

// The gradient symbol of the empty states (teal to cyan unless told).
QPixmap worldbuildingGradientSymbol(const QString& symbol, int size, const QWidget* widget,
                                    const QString& from = QStringLiteral("teal"), const QString& to = QStringLiteral("cyan"));

} // namespace mirefell
