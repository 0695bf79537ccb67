#pragma once
// A check made before libplist parses a property list that came from outside: libplist parses
// and frees nested containers recursively, so a hostile file nested deeply enough (or a binary
// one whose objects refer to each other in a cycle) would exhaust the stack.

#include <QByteArray>

namespace mirefell::plistsafety {

// True when `data` (binary or XML form) nests arrays and dictionaries at most `maximumNesting`
// deep and, in the binary form, has no reference cycle and no reference or offset outside the
// file. Runs without recursion in time linear in the size of the data.
bool nestingIsSafe(const QByteArray& data, int maximumNesting);

} // namespace mirefell::plistsafety
