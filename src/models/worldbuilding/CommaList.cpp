/*
 * Splits text at commas and trims each piece as a view, copying only the pieces that are returned.
 */
#include "models/worldbuilding/CommaList.h"

namespace mirefell::worldbuilding {

namespace {

bool isInlineSpace(QChar c)
{
    // A tab is a control character, not a space separator, so it needs its own test; line breaks
    // match neither.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The piece without the spaces and tabs at its ends.
QStringView trimmedOfInlineSpace(QStringView piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isInlineSpace(piece[start]))
        ++start;
    while (end > start && isInlineSpace(piece[end - 1]))
        --end;
    return piece.mid(start, end - start);
}

} // namespace

QStringList commaListItems(const QString& text)
{
    QStringList items;
    // "a, ,b," gives "a" and "b": emptiness is tested after trimming.
    for (QStringView piece : QStringView(text).split(u','))
        if (const QStringView item = trimmedOfInlineSpace(piece); !item.isEmpty())
            items << item.toString();
    return items;
}

QStringList commaListPiecesKeepingBlanks(const QString& text)
{
    // Here "a, ,b," gives "a", "" and "b", because empty pieces are skipped before trimming.
    QStringList items;
    for (QStringView piece : QStringView(text).split(u',', Qt::SkipEmptyParts))
        items << trimmedOfInlineSpace(piece).toString();
    return items;
}

} // namespace mirefell::worldbuilding
