#pragma once
// Menus and buttons read a single "&" as the mark of a keyboard mnemonic, so "Find & Replace"
// or a book called "Salt & Iron" would lose the ampersand and underline the next letter.
// Texts that are not written with a mnemonic go through this before they reach a menu.

#include <QString>

namespace mirefell {

inline QString menuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace mirefell
