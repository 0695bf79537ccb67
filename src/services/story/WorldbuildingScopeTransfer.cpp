/*
 * Builds the destinations a record can be sent to, labels and compares them, and turns a failed
 * transfer into text for the author. Each factory sets one of two pointers, series or book, and
 * the other members choose their answer by which one is set. The destination only borrows those
 * objects, so they must outlive it. The two text helpers at the end compare canonical forms, one
 * ignoring case and outer white space, the other counting both.
 */
#include "services/story/WorldbuildingScopeTransfer.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"

#include <QCoreApplication>

namespace mirefell::story {

// The argument has no name because its enum holds a single value; a second value would need a
// branch here.
QString errorDescription(WorldbuildingScopeTransferError)
{
    return QCoreApplication::translate("ScopeTransfer", "The selected book is missing its document identifier.");
}

QString errorDescription(EntityRelationshipScopeTransferError)
{
    return QCoreApplication::translate(
        "ScopeTransfer", "This relationship can no longer be transferred because one of its linked profiles is missing.");
}

WorldbuildingScopeTransferDestination WorldbuildingScopeTransferDestination::seriesBible(WritingSeries& series)
{
    WorldbuildingScopeTransferDestination destination;
    destination.m_series = &series;
    return destination;
}

WorldbuildingScopeTransferDestination WorldbuildingScopeTransferDestination::manuscript(Manuscript& book)
{
    WorldbuildingScopeTransferDestination destination;
    destination.m_book = &book;
    return destination;
}

std::optional<QString> WorldbuildingScopeTransferDestination::documentId() const
{
    return m_book ? m_book->documentId() : std::nullopt;
}

std::optional<QString> WorldbuildingScopeTransferDestination::seriesId() const
{
    return m_series ? std::optional<QString>(m_series->id()) : std::nullopt;
}

// With no series set the book is read without a test, which relies on the destination coming from
// one of the two factories.
QString WorldbuildingScopeTransferDestination::label() const
{
    return m_series ? QCoreApplication::translate("ScopeTransfer", "Series Bible") : m_book->title();
}

// Ids are compared, not addresses. A series against a book passes neither test and gives false.
bool WorldbuildingScopeTransferDestination::operator==(const WorldbuildingScopeTransferDestination& other) const
{
    if (m_series && other.m_series)
        return m_series->id() == other.m_series->id();
    if (m_book && other.m_book)
        return m_book->id() == other.m_book->id();
    return false;
}

QString ScopeTransferFailure::description() const
{
    return std::visit(
        [](const auto& error) -> QString {
            using E = std::decay_t<decltype(error)>;
            // Store errors describe themselves; any other cause type needs an errorDescription
            // overload, or this visitor does not compile.
            if constexpr (std::is_same_v<E, store::StoreError>)
                return error.description();
            else
                return errorDescription(error);
        },
        cause);
}

QString normalizedScopeLabel(const QString& label)
{
    // QString::trimmed removes the white-space-and-line-break set at both ends; toLower does not
    // depend on the locale. The composed form makes canonically equal spellings one key.
    return label.trimmed().toLower().normalized(QString::NormalizationForm_C);
}

bool sameCanonicalText(const QString& a, const QString& b)
{
    // Texts that already match exactly skip both normalizations.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace mirefell::story
