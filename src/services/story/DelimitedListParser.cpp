/*
 * Turns one line of text into trimmed, non-empty items and joins such items back into text. Both
 * directions drop blank items, so "a, ,b" parses to a and b.
 */
#include "services/story/DelimitedListParser.h"

#include <QTextBoundaryFinder>

namespace mirefell::story {

QStringList DelimitedListParser::parse(const QString& text, const QString& separator)
{
    QStringList items;
    const auto keep = [&items](QStringView piece) {
        const QString trimmed = piece.trimmed().toString();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    };
    // Compare whole grapheme clusters, so a separator followed by a combining mark is no separator.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype pieceStart = 0;
    qsizetype clusterStart = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        // Each cluster is compared with the whole separator, so a separator of several characters
        // never matches and the text stays one piece.
        if (QStringView(text).sliced(clusterStart, next - clusterStart) == separator) {
            keep(QStringView(text).sliced(pieceStart, clusterStart - pieceStart));
            pieceStart = next;
        }
        clusterStart = next;
    }
    // The last piece has no separator after it. Empty text also arrives here and yields an empty
    // list.
    keep(QStringView(text).sliced(pieceStart));
    return items;
}

QString DelimitedListParser::format(const QStringList& items, const QString& separator)
{
    QStringList kept;
    for (const QString& item : items) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept.join(separator);
}

} // namespace mirefell::story
