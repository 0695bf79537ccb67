#pragma once
// Menus and buttons read a single "&" as the mark of a keyboard mnemonic, so "Find & Replace"
// or a book called "Salt & Iron" would lose the ampersand and underline the next letter.
// Texts that are not written with a mnemonic go through this before they reach a menu.

#include "theme/AppTheme.h"
#include "theme/ControlStyle.h"
#include "theme/SymbolIcon.h"

#include <QAction>
#include <QString>

namespace mirefell {

inline QString menuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

// A menu item that destroys what it names ("Delete"): its text and `symbol` are drawn in the
// error colour. It asks for no confirmation of its own.
inline void markDestructive(QAction& action, QStringView symbol)
{
    action.setProperty(ControlStyle::destructiveProperty, true);
    action.setIcon(SymbolIcon::icon(symbol, AppTheme::Colors::error));
}

} // namespace mirefell
