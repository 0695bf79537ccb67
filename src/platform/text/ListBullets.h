#pragma once
// The bullet a list item shows by its nesting level (0 outermost): a filled dot, a hollow dot,
// a small square, then a small triangle for every deeper level. The readers and the text
// bridge all draw these, so an imported list and its display agree.

#include <QChar>

namespace mirefell {

inline QChar listBullet(int level)
{
    switch (level) {
    case 0: return QChar(0x2022);
    case 1: return QChar(0x25E6);
    case 2: return QChar(0x25AA);
    default: return QChar(0x25B9);
    }
}

} // namespace mirefell
