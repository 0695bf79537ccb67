/*
 * Reads UTF-16 text by whole code points and by grapheme clusters, and tests whether a cluster is
 * a single cased letter. The case tests step through their argument with codePointAt, so a letter
 * stored as a surrogate pair is judged as one.
 */
#include "services/proofreading/ProofreadingCharacters.h"

#include <QTextBoundaryFinder>

namespace mirefell::proofreading_characters {

namespace {

bool isCombiningMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// The base's category decides; everything after it must be a mark that belongs to it.
bool isCasedLetter(QStringView character, QChar::Category wanted)
{
    // The letter e followed by U+0301 passes as lowercase, ab fails because b is no mark, and a
    // titlecase letter such as U+01C5 fails both public tests.
    if (character.isEmpty() || QChar::category(codePointAt(character, 0)) != wanted)
        return false;
    qsizetype at = QChar::requiresSurrogates(codePointAt(character, 0)) ? 2 : 1;
    while (at < character.size()) {
        const char32_t c = codePointAt(character, at);
        if (!isCombiningMark(c))
            return false;
        at += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return true;
}

} // namespace

char32_t codePointAt(QStringView text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return 0;
    const QChar first = text.at(at);
    // An unpaired surrogate comes back as its own unit value, so a caller that steps by
    // requiresSurrogates still moves on by one.
    if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(at + 1));
    return first.unicode();
}

char32_t codePointBefore(QStringView text, qsizetype at)
{
    if (at <= 0 || at > text.size())
        return 0;
    const QChar last = text.at(at - 1);
    if (last.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), last);
    return last.unicode();
}

QStringList characters(const QString& text)
{
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary gives -1 after the last boundary, which ends the loop; e, U+0301, x has
    // boundaries at 2 and 3 and gives two entries.
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start)
            clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

bool isLowerCaseLetter(QStringView character)
{
    return isCasedLetter(character, QChar::Letter_Lowercase);
}

bool isUpperCaseLetter(QStringView character)
{
    return isCasedLetter(character, QChar::Letter_Uppercase);
}

} // namespace mirefell::proofreading_characters
