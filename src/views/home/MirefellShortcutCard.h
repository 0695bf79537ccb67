#pragma once
// A one-line shortcut card to a tool: a tinted tile with the tool's symbol, its title above a
// short description, and a trailing chevron. The whole card is the button.

#include "views/home/HomeComponents.h"

#include <functional>

namespace mirefell {

class ThemeLabel;

class MirefellShortcutCard : public InteractiveCardButton {
    Q_OBJECT
public:
    MirefellShortcutCard(const QString& icon, const QString& title, const QString& description, ThemeColor color,
                         std::function<void()> action, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QString description() const;
    void setDescription(const QString& description);

private:
    QString m_title;
    ThemeLabel* m_description = nullptr;
};

} // namespace mirefell
