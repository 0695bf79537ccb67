#pragma once
// The store of indexed manuscript passages, as the document library uses it: whether it holds a
// manuscript at a given fingerprint, and rewriting a manuscript's passages from its saved text.
// The index itself implements this interface and registers its one shared instance; the library
// only asks it and never assumes an index exists.

#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "platform/Expected.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace mirefell {

class ParagraphIndexDatabase {
public:
    struct Error {
        bool cancelled = false;
        QString message;
    };

    virtual ~ParagraphIndexDatabase() = default;

    // True when the database holds the manuscript with this id at exactly this fingerprint.
    virtual QCoro::Task<Expected<bool, Error>> contains(IndexedManuscript manuscript) = 0;
    // Rewrites the manuscript's passages from `content` and stores the new fingerprint in one
    // transaction; false without writing when the fingerprint was already stored. On failure
    // the stored index is left as it was.
    virtual QCoro::Task<Expected<bool, Error>> update(IndexedManuscript manuscript,
                                                      ManuscriptParagraphIndex::Source content) = 0;

    // The application's shared index, or none while no index has registered itself.
    static ParagraphIndexDatabase* shared() { return sharedInstance(); }
    static void setShared(ParagraphIndexDatabase* database) { sharedInstance() = database; }

private:
    static ParagraphIndexDatabase*& sharedInstance()
    {
        static ParagraphIndexDatabase* instance = nullptr;
        return instance;
    }
};

} // namespace mirefell
