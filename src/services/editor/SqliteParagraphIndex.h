#pragma once
// The paragraph index on disk: one SQLite file (a cache, rebuilt from the saved manuscripts at
// will) holding, per manuscript, the fingerprint of the saved file its rows came from and one
// row per non-blank paragraph with its chapter heading, place and text.
//
// Operations run one at a time on the index's own worker thread; each opens the file, migrates
// it, does its work and closes it. A file that is damaged, not a database or of a newer
// version is deleted (with its journal siblings) and made anew, once per operation.

#include "services/editor/ParagraphIndexDatabase.h"

#include <QString>
#include <QThreadPool>

#include <functional>

struct sqlite3;

namespace mirefell {

class SqliteParagraphIndex final : public ParagraphIndexDatabase {
public:
    // "<cache folder>/com.korvath.Lorvane/ParagraphSearch.sqlite".
    static QString defaultPath();

    // Touches no file until the first operation.
    explicit SqliteParagraphIndex(QString path);
    ~SqliteParagraphIndex() override;

    const QString& path() const { return m_path; }

    QCoro::Task<Expected<bool, Error>> contains(IndexedManuscript manuscript, Cancellation cancellation = {}) override;
    QCoro::Task<Expected<bool, Error>> update(IndexedManuscript manuscript, ManuscriptParagraphIndex::Source content,
                                              Cancellation cancellation = {}) override;
    QCoro::Task<Expected<SearchResults, Error>> search(QString text, std::vector<IndexedManuscript> sources,
                                                       Cancellation cancellation = {}) override;
    QCoro::Task<Expected<std::optional<ManuscriptParagraphIndex::Passage>, Error>> openingPassage(
        IndexedManuscript manuscript, Cancellation cancellation = {}) override;
    QCoro::Task<Expected<std::vector<ManuscriptParagraphIndex::Passage>, Error>> rankedPassages(
        SeriesPassageQuery query, std::vector<IndexedManuscript> sources, int limit = defaultRankedLimit,
        Cancellation cancellation = {}) override;

    // Observers for tests, called on the worker thread: after each paragraph row written by
    // `update` (its ordinal), after each page of rows `search` read (the page's row count), and
    // after each row `openingPassage` or `rankedPassages` read (the row's ordinal).
    std::function<void(qsizetype ordinal)> afterParagraphWrite;
    std::function<void(int rows)> afterSearchPage;
    std::function<void(qint64 ordinal)> afterRowRead;

    // "Paragraph index database error (11)."
    static QString databaseErrorDescription(int code);

private:
    template <class T>
    QCoro::Task<Expected<T, Error>> perform(std::function<T(sqlite3*, const Cancellation&)> body,
                                            Cancellation cancellation);

    QString m_path;
    QThreadPool m_worker;
};

} // namespace mirefell
