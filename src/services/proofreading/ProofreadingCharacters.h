#pragma once
// Characters as the proofreading rules that look at letters count them: a code point read
// whole (a surrogate pair is one code point, never two halves), and a character as the reader
// sees it (a letter together with its combining marks).

#include <QString>
#include <QStringList>
#include <QStringView>

namespace mirefell::proofreading_characters {

// The code point that starts at `at`, or 0 outside the text.
char32_t codePointAt(QStringView text, qsizetype at);
// The code point that ends at `at`, or 0 at the start.
char32_t codePointBefore(QStringView text, qsizetype at);

// The text cut into user-perceived characters, in order.
QStringList characters(const QString& text);

// A small (capital) letter, with any combining marks that follow it.
bool isLowerCaseLetter(QStringView character);
bool isUpperCaseLetter(QStringView character);

} // namespace mirefell::proofreading_characters
