#pragma once
// SeriesCitationResolution: what became of a passage cited in a series-chat answer, checked
// against the saved manuscript — still `current` (with the passage), `stale` (the text or its
// file changed since), or `unavailable` (no saved file, unreadable, or not checkable now).

#include "models/ai/SeriesAnswerSources.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "platform/text/AttributedString.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace mirefell {

class WritingDocument;

struct SeriesCitationResolution {
    enum class Kind { current, stale, unavailable };
    Kind kind = Kind::unavailable;
    std::optional<ManuscriptParagraphIndex::Passage> passage; // with `current` only

    static SeriesCitationResolution current(ManuscriptParagraphIndex::Passage passage) { return {Kind::current, std::move(passage)}; }
    static SeriesCitationResolution stale() { return {Kind::stale, std::nullopt}; }
    static SeriesCitationResolution unavailable() { return {Kind::unavailable, std::nullopt}; }
    bool operator==(const SeriesCitationResolution&) const = default;
};

// The cited passage in `document`: only when the document is the cited one at the cited
// revision, the range lies inside its text and the SHA-256 of the range's UTF-8 bytes (lower-case
// hexadecimal) equals the citation's passage digest.
std::optional<ManuscriptParagraphIndex::Passage> citedPassage(const SeriesPassageCitation& citation, const WritingDocument& document);

// The citation of a passage read from the paragraph index, numbered `id`; none for a passage
// without a fingerprint (one not read from the index).
std::optional<SeriesPassageCitation> seriesCitation(qint64 id, const ManuscriptParagraphIndex::Passage& passage);

} // namespace mirefell
