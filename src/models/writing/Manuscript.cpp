/*
 * Gathers a book's chapters across its parts and keeps its word total, progress and edit time.
 * Progress uses the stored total, and recalculateWordCount() refreshes that from the counts stored
 * in the chapters, so the chapters must be updated first, then the total, and progress read last.
 */
#include "models/writing/Manuscript.h"

#include "models/writing/WritingSeries.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(Manuscript)

Manuscript::Manuscript(const QString& title, const QString& author)
{
    this->title = title;
    this->author = author;
    startedAt = QDateTime::currentDateTimeUtc();
    lastEditedAt = QDateTime::currentDateTimeUtc();
}

std::vector<Chapter*> Manuscript::allChapters() const
{
    auto sortedParts = parts();
    std::stable_sort(sortedParts.begin(), sortedParts.end(),
                     [](const ManuscriptPart* a, const ManuscriptPart* b) { return a->order() < b->order(); });
    // Every part's chapters in part order, then the whole book by chapter order (stable): chapter
    // orders restart in each part, so the parts' first chapters come first.
    std::vector<Chapter*> result;
    for (const ManuscriptPart* part : sortedParts) {
        const auto chapters = part->chapters();
        result.insert(result.end(), chapters.begin(), chapters.end());
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Chapter* a, const Chapter* b) { return a->order() < b->order(); });
    return result;
}

double Manuscript::progressPercentage() const
{
    const auto target = targetWordCount();
    if (!target || *target <= 0)
        return 0.0;
    // Dividing as doubles keeps the fraction, and the cap holds an overshoot at full: 30000 of
    // 50000 words gives 0.6, 60000 gives 1.0.
    return std::min(1.0, double(currentWordCount()) / double(*target));
}

void Manuscript::recalculateWordCount()
{
    qint64 total = 0;
    for (const Chapter* c : allChapters())
        total += c->wordCount();
    currentWordCount = total;
    lastEditedAt = QDateTime::currentDateTimeUtc();
}

void Manuscript::touch()
{
    lastEditedAt = QDateTime::currentDateTimeUtc();
}

ManuscriptPart* Manuscript::addPart(const QString& title)
{
    // Counted before the new part exists, so that it sorts last: with two parts ordered 0 and 1,
    // the new one gets order 2.
    const qint64 count = qint64(parts.size());
    // Ownership passes to adopt() here, so the caller must not delete the pointer it gets back.
    auto* part = adopt(std::make_unique<ManuscriptPart>(title, count));
    part->manuscript = this;
    lastEditedAt = QDateTime::currentDateTimeUtc();
    return part;
}

} // namespace mirefell
