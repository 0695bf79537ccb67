#include "models/worldbuilding/CommaList.h"

namespace mirefell::worldbuilding {

namespace {

bool isInlineSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QStringList commaListItems(const QString& text)
{
    QStringList items;
    for (QStringView piece : QStringView(text).split(u',')) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && isInlineSpace(piece[start]))
            ++start;
        while (end > start && isInlineSpace(piece[end - 1]))
            --end;
        if (end > start)
            items << piece.mid(start, end - start).toString();
    }
    return items;
}

QStringList commaListPiecesKeepingBlanks(const QString& text)
{
    QStringList items;
    for (QStringView piece : QStringView(text).split(u',', Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && isInlineSpace(piece[start]))
            ++start;
        while (end > start && isInlineSpace(piece[end - 1]))
            --end;
        items << piece.mid(start, end - start).toString();
    }
    return items;
}

} // namespace mirefell::worldbuilding
