#pragma once
// The store of indexed manuscript passages: whether it holds a manuscript at a given
// fingerprint, rewriting a manuscript's passages from its saved text, and the reads series chat
// and the editor's series search make (every paragraph holding a text, the passage a book opens
// with, the passages ranked for a question). The SQLite index implements it and registers its
// one shared instance at start-up; the library only asks it and never assumes an index exists.

#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class SeriesPassageQuery;

class ParagraphIndexDatabase {
public:
    struct Error {
        bool cancelled = false;
        QString message;
        // The SQLite primary result code of a database failure; 0 for other failures.
        int code = 0;
    };

    // The calling task's cancellation: an operation checks it before each page, row and
    // neighbour it reads (and each paragraph `update` writes) and then ends with the
    // cancellation error; an interrupted write rolls back.
    using Cancellation = CancelToken;

    struct SearchResults {
        std::vector<ManuscriptParagraphIndex::Passage> passages;
        bool hasMore = false;
    };

    static constexpr int defaultRankedLimit = 24;

    virtual ~ParagraphIndexDatabase() = default;

    // True when the database holds the manuscript with this id at exactly this fingerprint.
    virtual QCoro::Task<Expected<bool, Error>> contains(IndexedManuscript manuscript,
                                                        Cancellation cancellation = {}) = 0;
    // Rewrites the manuscript's passages from `content` and stores the new fingerprint in one
    // transaction; false without writing when the fingerprint was already stored. On failure
    // the stored index is left as it was. Rows leave the index only here (the paragraphs past
    // a shortened manuscript's end): those of a manuscript that left the library stay, and no
    // read returns them, as reads take only the manuscripts they are given at their fingerprint.
    virtual QCoro::Task<Expected<bool, Error>> update(IndexedManuscript manuscript,
                                                      ManuscriptParagraphIndex::Source content,
                                                      Cancellation cancellation = {}) = 0;

    // Paragraphs of the current manuscripts among `sources` that hold `text` (case-insensitive,
    // accents significant): at most 100, in source then paragraph order.
    virtual QCoro::Task<Expected<SearchResults, Error>> search(QString text, std::vector<IndexedManuscript> sources,
                                                               Cancellation cancellation = {});
    // The first paragraph of prose of a current manuscript; its first heading when it holds
    // nothing else.
    virtual QCoro::Task<Expected<std::optional<ManuscriptParagraphIndex::Passage>, Error>> openingPassage(
        IndexedManuscript manuscript, Cancellation cancellation = {});
    // The best-scoring paragraphs for `query`, best first, then chapter neighbours of the top four.
    virtual QCoro::Task<Expected<std::vector<ManuscriptParagraphIndex::Passage>, Error>> rankedPassages(
        SeriesPassageQuery query, std::vector<IndexedManuscript> sources, int limit = defaultRankedLimit,
        Cancellation cancellation = {});
};

} // namespace mirefell
