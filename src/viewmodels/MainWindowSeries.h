#pragma once
// The series the main window offers and the sheets that change them: the compact menu's series,
// the create, edit and delete sheets it asks the window to show, the confirmed deletion (one
// transaction for the series, its bible and its assets; the files go only after it) and the
// duplicate with its whole bible. Failures are shown in the library's alert. Home holds one of
// its own for its series cards, so a series is deleted and duplicated alike from either place.

#include <QObject>

#include <cstddef>
#include <vector>

namespace mirefell {

class DocumentManager;
class WorkspaceAssetStore;
class WritingSeries;
namespace store {
class ModelContext;
}

class MainWindowSeries : public QObject {
    Q_OBJECT
public:
    MainWindowSeries(DocumentManager& library, store::ModelContext* context, const WorkspaceAssetStore& assets,
                     QObject* parent = nullptr);

    // The compact navigation menu's series: the five most recently updated, equal dates by
    // title (case-insensitive, localized), equal in both in store order.
    std::vector<WritingSeries*> compactMenuSeries() const;
    static constexpr std::size_t compactMenuSeriesLimit = 5;

    bool showingCreateSeriesSheet() const { return m_showingCreateSeriesSheet; }
    void setShowingCreateSeriesSheet(bool shown);
    void setEditingSeries(WritingSeries* series);
    WritingSeries* pendingSeriesDeletion() const { return m_pendingSeriesDeletion; }
    void setPendingSeriesDeletion(WritingSeries* series);
    void confirmSeriesDeletion();
    // A copy of the series with its whole bible; a failure is shown in the library's alert.
    void duplicateSeries(WritingSeries* series);

signals:
    void createSeriesRequested();
    void editSeriesRequested(mirefell::WritingSeries* series);
    void seriesDeletionRequested(mirefell::WritingSeries* series);
    // A confirmed deletion went through.
    void seriesDeleted();

private:
    DocumentManager& m_library;
    store::ModelContext* m_context;
    const WorkspaceAssetStore& m_assets;
    bool m_showingCreateSeriesSheet = false;
    WritingSeries* m_pendingSeriesDeletion = nullptr;
};

} // namespace mirefell
