/*
 * Gives the three reads a default body that finishes at once with an empty success, whatever the
 * arguments or cancellation, so an implementation need override just the reads it supports.
 */
#include "services/editor/ParagraphIndexDatabase.h"

#include "services/editor/SeriesPassageQuery.h"

namespace mirefell {

// An index that only answers contains/update holds nothing to read back.
QCoro::Task<Expected<ParagraphIndexDatabase::SearchResults, ParagraphIndexDatabase::Error>>
ParagraphIndexDatabase::search(QString, std::vector<IndexedManuscript>, Cancellation)
{
    co_return SearchResults{};
}

QCoro::Task<Expected<std::optional<ManuscriptParagraphIndex::Passage>, ParagraphIndexDatabase::Error>>
ParagraphIndexDatabase::openingPassage(IndexedManuscript, Cancellation)
{
    // An empty optional is still a success; callers tell it apart from the error case.
    co_return std::optional<ManuscriptParagraphIndex::Passage>();
}

QCoro::Task<Expected<std::vector<ManuscriptParagraphIndex::Passage>, ParagraphIndexDatabase::Error>>
ParagraphIndexDatabase::rankedPassages(SeriesPassageQuery, std::vector<IndexedManuscript>, int, Cancellation)
{
    co_return std::vector<ManuscriptParagraphIndex::Passage>();
}

} // namespace mirefell
