#pragma once

// The manuscript records that make library documents books of a series: found or created per
// document, their copied title, date and word count refreshed, attached to a series, moved in its
// reading order and removed from it, the order kept consecutive from 1. Saves the context itself
// unless the caller asks it to leave the save to it (`saveContext` false: the changes stay pending,
// so several steps can be written in one transaction); store errors come back to the caller.
//
// A book's word count comes from its text: a document handed over without its text (listed
// from the library's stored records, not read yet) leaves the stored count as it is, and a new
// record made from one starts at 0, so callers that create records hand over the text. A
// document titled with the generated "Untitled Draft" never replaces the title a record holds.

#include "platform/Expected.h"
#include "platform/store/StoreError.h"

#include <QString>

#include <vector>

namespace mirefell {
class Manuscript;
class WritingDocument;
class WritingSeries;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::story {

class ManuscriptLinkingService {
public:
    ManuscriptLinkingService() = delete;

    template <class T>
    using Result = Expected<T, store::StoreError>;

    // The document's id as manuscripts store it (upper-case UUID text).
    static QString documentKey(const WritingDocument& document);
    // The words of a text by the system's one counting rule (wordcount::textStats).
    static qint64 wordCount(const QString& text);

    static Result<Manuscript*> manuscript(const QString& documentId, store::ModelContext& context);
    static Result<WritingSeries*> series(const QString& documentId, store::ModelContext& context);
    static Result<Manuscript*> ensureManuscriptExists(const WritingDocument& document, store::ModelContext& context,
                                                   bool saveContext = true);
    static Result<std::vector<Manuscript*>> ensureManuscriptsExist(const std::vector<const WritingDocument*>& documents,
                                                                   store::ModelContext& context);
    static Result<void> syncLinkedManuscriptMetadata(const WritingDocument& document, store::ModelContext& context,
                                                     bool saveContext = true);
    static Result<Manuscript*> attach(const WritingDocument& document, WritingSeries& series,
                                      store::ModelContext& context, bool saveContext = true);
    static Result<void> move(Manuscript& manuscript, WritingSeries& series, qint64 targetIndex,
                             store::ModelContext& context, bool saveContext = true);
    static Result<void> remove(Manuscript& manuscript, WritingSeries& series, store::ModelContext& context,
                               bool saveContext = true);
};

} // namespace mirefell::story
