#pragma once

// The vocabulary every scope transfer shares (profiles, relationships, timeline events, the
// eleven worldbuilding kinds and series duplication): where a record goes, whether it is moved
// or copied, what to do when the destination already lists a record of the same name, the
// preview that says so, and the failures.
//
// A record lies exactly in a book when its documentId is the book's and it has no series; it lies
// exactly in a series bible when it has no documentId and its series is that series. Every move
// and copy leaves the record it returns in one of these two shapes.

#include "platform/Expected.h"
#include "platform/store/StoreError.h"

#include <QString>

#include <optional>
#include <variant>

namespace mirefell {
class Manuscript;
class WritingSeries;
} // namespace mirefell

namespace mirefell::story {

enum class WorldbuildingScopeTransferMode { copy, move };
enum class WorldbuildingScopeTransferConflictResolution { keepExisting, createDuplicate };

enum class WorldbuildingScopeTransferError { manuscriptMissingDocumentID };
enum class EntityRelationshipScopeTransferError { missingEndpointProfile };

QString errorDescription(WorldbuildingScopeTransferError error);
QString errorDescription(EntityRelationshipScopeTransferError error);

// The series bible of a series, or one book.
class WorldbuildingScopeTransferDestination {
public:
    static WorldbuildingScopeTransferDestination seriesBible(WritingSeries& series);
    static WorldbuildingScopeTransferDestination manuscript(Manuscript& book);

    bool isSeriesBible() const { return m_series != nullptr; }
    // The book's document id (itself optional); none for a series bible.
    std::optional<QString> documentId() const;
    // The series' id; none for a book.
    std::optional<QString> seriesId() const;
    WritingSeries* series() const { return m_series; }
    Manuscript* book() const { return m_book; }
    // "Series Bible", or the book's title.
    QString label() const;

    // Same case naming the same series (or book) by id.
    bool operator==(const WorldbuildingScopeTransferDestination& other) const;

private:
    WritingSeries* m_series = nullptr;
    Manuscript* m_book = nullptr;
};

struct WorldbuildingScopeTransferConflict {
    QString itemLabel;
    QString existingLabel;
    QString destinationLabel;
    bool operator==(const WorldbuildingScopeTransferConflict&) const = default;
};

struct WorldbuildingScopeTransferPreview {
    QString destinationLabel;
    bool isNoOp = false;
    std::optional<WorldbuildingScopeTransferConflict> conflict;
    bool operator==(const WorldbuildingScopeTransferPreview&) const = default;
};

// Why a transfer (or a batch, or a series duplication) failed; nothing of it stays changed.
struct ScopeTransferFailure {
    std::variant<WorldbuildingScopeTransferError, EntityRelationshipScopeTransferError, store::StoreError> cause;
    // The text shown to the author.
    QString description() const;
};

template <class T>
using ScopeTransferResult = Expected<T, ScopeTransferFailure>;

// A label with white space and line breaks trimmed from both ends, lower-cased
// (locale-independent) and in its composed canonical form; the key of every same-name test.
QString normalizedScopeLabel(const QString& label);

// Whether two texts are the same text: canonically equivalent spellings ("Café" composed or with
// a combining accent) are one text; case and spacing still count.
bool sameCanonicalText(const QString& a, const QString& b);

} // namespace mirefell::story
