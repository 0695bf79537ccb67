/*
 * Tests the referring record's document id first, then its series id; a record with neither
 * accepts every candidate.
 */
#include "viewmodels/worldbuilding/ReferenceScope.h"

namespace mirefell::worldbuilding {

namespace {
bool sameId(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a && b && *a == *b;
}
} // namespace

bool referenceIsInScope(const std::optional<QString>& documentId, const std::optional<QString>& seriesId,
                        const std::optional<QString>& candidateDocumentId,
                        const std::optional<QString>& candidateSeriesId, const QSet<QString>& seriesBooks)
{
    if (documentId)
        return sameId(candidateDocumentId, documentId) || (seriesId && sameId(candidateSeriesId, seriesId));
    // Reached only without a document id; a candidate with no matching series id still passes if
    // its book is in seriesBooks.
    if (seriesId)
        return sameId(candidateSeriesId, seriesId) || (candidateDocumentId && seriesBooks.contains(*candidateDocumentId));
    return true;
}

} // namespace mirefell::worldbuilding
