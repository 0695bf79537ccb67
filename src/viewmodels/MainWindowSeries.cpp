/*
 * Picks the series for the compact menu and carries changes to a series from request to store.
 * Creating and editing end here in a signal, while deletion takes two steps: a series is held as
 * pending and announced, then removed on confirmation. Without a store context nothing is deleted
 * or duplicated and the menu list is empty. A failed deletion or duplication is shown through the
 * library; a failed menu fetch just yields no series.
 */
#include "viewmodels/MainWindowSeries.h"

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
#include "services/story/SeriesDuplicationService.h"
#include "services/story/SeriesWorkspaceDeletion.h"

#include <QCollator>

#include <algorithm>

namespace mirefell {

MainWindowSeries::MainWindowSeries(DocumentManager& library, store::ModelContext* context,
                                   const WorkspaceAssetStore& assets, QObject* parent)
    : QObject(parent), m_library(library), m_context(context), m_assets(assets)
{
}

std::vector<WritingSeries*> MainWindowSeries::compactMenuSeries() const
{
    std::vector<WritingSeries*> series;
    if (m_context) {
        if (auto fetched = m_context->fetch<WritingSeries>())
            for (WritingSeries* s : *fetched)
                if (!s->isDeleted())
                    series.push_back(s);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(series.begin(), series.end(), [&collator](WritingSeries* a, WritingSeries* b) {
        // Unequal dates decide alone, newer first. Two series updated at the same moment and
        // titled “birch” and “Ash” come out as “Ash”, “birch”, since case is ignored.
        if (a->updatedAt() != b->updatedAt())
            return a->updatedAt() > b->updatedAt();
        return collator.compare(a->title(), b->title()) < 0;
    });
    if (series.size() > compactMenuSeriesLimit)
        series.resize(compactMenuSeriesLimit);
    return series;
}

void MainWindowSeries::setShowingCreateSeriesSheet(bool shown)
{
    if (m_showingCreateSeriesSheet == shown)
        return;
    m_showingCreateSeriesSheet = shown;
    // Closing the sheet only records the state, so a later opening counts as a change and is
    // announced again.
    if (shown)
        emit createSeriesRequested();
}

void MainWindowSeries::setEditingSeries(WritingSeries* series)
{
    if (series)
        emit editSeriesRequested(series);
}

void MainWindowSeries::setPendingSeriesDeletion(WritingSeries* series)
{
    m_pendingSeriesDeletion = series;
    if (series)
        emit seriesDeletionRequested(series);
}

void MainWindowSeries::confirmSeriesDeletion()
{
    WritingSeries* series = m_pendingSeriesDeletion;
    // Cleared before the checks and the deletion, so a repeated confirmation finds nothing pending
    // and a failed deletion has to be requested anew.
    m_pendingSeriesDeletion = nullptr;
    if (!series || series->isDeleted() || !m_context)
        return;
    // One transaction for the series, its bible and its assets; their files go only after it.
    const QString title = series->title();
    if (auto deleted = deleteSeriesWorkspace(*m_context, *series, m_assets); !deleted) {
        m_library.showErrorMessage(tr("Couldn’t delete “%1”. %2").arg(title.trimmed(), deleted.error()));
        return;
    }
    emit seriesDeleted();
}

void MainWindowSeries::duplicateSeries(WritingSeries* series)
{
    if (!series || series->isDeleted() || !m_context)
        return;
    story::SeriesDuplicationService service(*m_context);
    // The service writes the copy in one save or leaves nothing behind; the author learns why.
    if (auto copied = service.duplicate(*series); !copied)
        m_library.showErrorMessage(story::duplicationFailureMessage(series->title(), copied.error()));
}

} // namespace mirefell
