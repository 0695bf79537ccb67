/*
 * Settles a screen's scope once, in build(), by matching the ids it was given against the lists of
 * series and books, and answers later questions from the stored result. The other member functions
 * are const and read only those fields, so a context goes on describing the lists it was built
 * from until a new one replaces it. Membership, visibility and book titles are decided by
 * SeriesScopeSupport, which receives the ids settled here. Series and books are held as plain
 * pointers that the context does not own.
 */
#include "viewmodels/story/ScopeContext.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/windows/WindowScenes.h"

#include <QCollator>
#include <QObject>

#include <algorithm>
#include <limits>

namespace mirefell {

using story::SeriesScopeSupport;

ScopeContext::OptionalId ScopeContext::documentIdOfScopeKey(const QString& key)
{
    return MirefellWindowScope::documentID(key);
}

ScopeContext::OptionalId ScopeContext::seriesIdOfScopeKey(const QString& key)
{
    return MirefellWindowScope::seriesID(key);
}

ScopeContext ScopeContext::build(store::ModelContext& context, const OptionalId& documentId, const OptionalId& seriesId,
                                 SeriesRule rule)
{
    // A failed fetch counts as an empty list, so the caller gets a usable context and no error.
    auto series = context.fetch<WritingSeries>();
    auto manuscripts = context.fetch<Manuscript>();
    return build(series ? *series : std::vector<WritingSeries*>{},
                 manuscripts ? *manuscripts : std::vector<Manuscript*>{}, documentId, seriesId, rule);
}

ScopeContext ScopeContext::build(const std::vector<WritingSeries*>& allSeries,
                                 const std::vector<Manuscript*>& manuscripts, const OptionalId& documentId,
                                 const OptionalId& seriesId, SeriesRule rule)
{
    ScopeContext scope;
    scope.m_documentId = documentId;
    scope.m_seriesId = seriesId;
    scope.m_manuscripts = manuscripts;

    const OptionalId inForce = SeriesScopeSupport::currentSeriesID(documentId, seriesId, manuscripts);
    if (inForce) {
        // Records marked deleted can still be in the list and are passed over, which leaves the
        // lookup through the books as the next chance.
        for (WritingSeries* series : allSeries)
            if (!series->isDeleted() && series->id() == *inForce) {
                scope.m_series = series;
                break;
            }
        // The first book belonging to the id ends the search and lends its series link. If that
        // link is null, m_series stays null.
        if (!scope.m_series)
            for (Manuscript* book : manuscripts)
                if (SeriesScopeSupport::manuscriptBelongs(*book, *inForce)) {
                    scope.m_series = book->series();
                    break;
                }
    }
    // Searched among all manuscripts, with or without a series in force. A book without a document
    // id cannot match, and the first match wins.
    if (documentId)
        for (Manuscript* book : manuscripts)
            if (book->documentId() && *book->documentId() == *documentId) {
                scope.m_book = book;
                break;
            }
    // With an id S that no series or book names, storedSeries gives no id here while givenId keeps
    // S beside a null m_series. The books and document ids below are gathered only for the id
    // chosen here.
    scope.m_seriesIdInForce = rule == SeriesRule::givenId ? inForce
                              : scope.m_series             ? OptionalId(scope.m_series->id())
                                                           : std::nullopt;
    if (scope.m_seriesIdInForce) {
        const QString id = *scope.m_seriesIdInForce;
        for (Manuscript* book : manuscripts)
            if (SeriesScopeSupport::manuscriptBelongs(*book, id))
                scope.m_seriesBooks.push_back(book);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(scope.m_seriesBooks.begin(), scope.m_seriesBooks.end(),
                         [&collator](const Manuscript* a, const Manuscript* b) {
                             // A missing order takes the largest value, so orders 2, none, 1 sort
                             // as 1, 2, none. Books with equal order and equal title keep their
                             // incoming sequence because the sort is stable.
                             const qint64 oa = a->seriesOrder().value_or(std::numeric_limits<qint64>::max());
                             const qint64 ob = b->seriesOrder().value_or(std::numeric_limits<qint64>::max());
                             if (oa != ob)
                                 return oa < ob;
                             return collator.compare(a->title(), b->title()) < 0;
                         });
        scope.m_seriesDocumentIds = SeriesScopeSupport::seriesDocumentIDs(id, manuscripts);
        // Adds the document ids reached through the series record to those found in the manuscript
        // list, so being known to either source is enough.
        if (scope.m_series)
            scope.m_seriesDocumentIds.unite(SeriesScopeSupport::seriesDocumentIDs(*scope.m_series));
    }
    return scope;
}

std::vector<Manuscript*> ScopeContext::pickableBooks() const
{
    std::vector<Manuscript*> books;
    for (Manuscript* book : m_seriesBooks)
        if (book->documentId())
            books.push_back(book);
    return books;
}

std::vector<ScopeContext::Filter> ScopeContext::availableFilters() const
{
    // Only a screen with a series and no document lacks thisBook, since no single book is meant
    // there.
    if (m_documentId || !m_seriesIdInForce)
        return {Filter::shared, Filter::thisBook, Filter::combined};
    return {Filter::shared, Filter::combined};
}

QString ScopeContext::filterLabel(Filter filter) const
{
    switch (filter) {
    case Filter::shared: return QObject::tr("Series Bible");
    case Filter::thisBook: return m_seriesIdInForce ? QObject::tr("This Book") : QObject::tr("This Document");
    case Filter::combined: return QObject::tr("All Referenced");
    }
    return {};
}

ScopeContext::Filter ScopeContext::normalizedFilter(Filter filter) const
{
    // Tests the series id the screen was given, not the one in force, so an id that nothing names
    // is normalized too.
    if (!m_documentId && m_seriesId && filter == Filter::thisBook)
        return Filter::combined;
    return filter;
}

bool ScopeContext::isInSeriesBible(const OptionalId& itemSeriesId) const
{
    // Both ids must be present. Two missing ids do not count as equal, or a record without a
    // series would be labelled as bible content on a screen without one.
    return m_seriesIdInForce && itemSeriesId && *itemSeriesId == *m_seriesIdInForce;
}

bool ScopeContext::isVisible(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId, Filter filter) const
{
    return SeriesScopeSupport::matches(itemDocumentId, itemSeriesId, m_documentId, m_seriesIdInForce,
                                       m_seriesDocumentIds, filter);
}

QString ScopeContext::scopeLabel(const OptionalId& itemDocumentId, const OptionalId& itemSeriesId) const
{
    if (isInSeriesBible(itemSeriesId))
        return QObject::tr("Series Bible");
    // This branch has no screen document, hence the nullopt where sourceLabel() passes one.
    if (!m_documentId && m_seriesIdInForce)
        if (const auto title = SeriesScopeSupport::sourceBookTitle(itemDocumentId, std::nullopt, m_manuscripts))
            return *title;
    return m_seriesIdInForce ? QObject::tr("This Book") : QObject::tr("This Document");
}

ScopeContext::OptionalId ScopeContext::sourceLabel(const OptionalId& itemDocumentId,
                                                   const OptionalId& itemSeriesId) const
{
    if (!m_seriesIdInForce)
        return std::nullopt;
    if (isInSeriesBible(itemSeriesId))
        return QObject::tr("Series Bible");
    return SeriesScopeSupport::sourceBookTitle(itemDocumentId, m_documentId, m_manuscripts);
}

ScopeContext::CreationScope ScopeContext::defaultCreationScope(Filter filter) const
{
    // On document D, shared gives sharedSeries while thisBook and combined give thisBook. A screen
    // given neither id also gets thisBook for combined.
    if ((!m_documentId && m_seriesId) || filter == Filter::shared)
        return CreationScope::sharedSeries;
    return CreationScope::thisBook;
}

} // namespace mirefell
