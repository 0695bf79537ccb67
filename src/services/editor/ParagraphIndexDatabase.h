#pragma once
// The store of indexed manuscript passages: whether it holds a manuscript at a given
// fingerprint, rewriting a manuscript's passages from its saved text, and the reads series chat
// and the editor's series search make (every paragraph holding a text, the passage a book opens
// with, the passages ranked for a question). The SQLite index implements it and registers its
// one shared instance at start-up; the library only asks it and never assumes an index exists.

#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "platform/Expected.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <atomic>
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

    // Set by the caller to end an operation at its next checkpoint.
    using Cancellation = std::shared_ptr<std::atomic<bool>>;

    struct SearchResults {
        std::vector<ManuscriptParagraphIndex::Passage> passages;
        bool hasMore = false;
    };

    static constexpr int defaultRankedLimit = 24;

    virtual ~ParagraphIndexDatabase() = default;

    // True when the database holds the manuscript with this id at exactly this fingerprint.
    virtual QCoro::Task<Expected<bool, Error>> contains(IndexedManuscript manuscript) = 0;
    // Rewrites the manuscript's passages from `content` and stores the new fingerprint in one
    // transaction; false without writing when the fingerprint was already stored. On failure
    // the stored index is left as it was.
    virtual QCoro::Task<Expected<bool, Error>> update(IndexedManuscript manuscript,
                                                      ManuscriptParagraphIndex::Source content) = 0;

    // Paragraphs of the current manuscripts among `sources` that hold `text` (case-insensitive,
    // accents significant): at most 100, in source then paragraph order.
    virtual QCoro::Task<Expected<SearchResults, Error>> search(QString text, std::vector<IndexedManuscript> sources,
                                                               Cancellation cancellation = {});
    // The first paragraph of prose of a current manuscript; its first heading when it holds
    // nothing else.
    virtual QCoro::Task<Expected<std::optional<ManuscriptParagraphIndex::Passage>, Error>> openingPassage(
        IndexedManuscript manuscript);
    // The best-scoring paragraphs for `query`, best first, then chapter neighbours of the top four.
    virtual QCoro::Task<Expected<std::vector<ManuscriptParagraphIndex::Passage>, Error>> rankedPassages(
        SeriesPassageQuery query, std::vector<IndexedManuscript> sources, int limit = defaultRankedLimit);
    // Forgets a manuscript that left the library.
    virtual QCoro::Task<Expected<void, Error>> remove(QUuid id);
};

} // namespace mirefell
