// Times the series workspace page offscreen over a store file with 20 series of 5 books each
// (one book of 200,000 words) and 2,000 story-bible records of every counted kind spread over
// the series' books and bibles. Prints "name seconds" lines (medians):
//   series-open     the page built and painted on its Overview (reading order, counts, snapshot,
//                   summary cards)
//   series-refresh  a record of another series saved, the page worked out again and painted
//   snapshot-build  the series' worldbuilding snapshot from the store's records
//   tab-switch      Books, then Overview, each painted
//   book-move       a book moved to the front, saved and painted
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/story/WorkspaceWorldbuildingSnapshot.h"
#include "support/BenchFigures.h"
#include "viewmodels/SeriesWorkspaceState.h"
#include "views/series/SeriesWorkspaceView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>

using namespace mirefell;

namespace {

// Times one call of work. What the caller wants left out has to be done outside the callable.
double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Each run returns its own time instead of being timed here, so a run can do untimed preparation
// first, as the series-open figure does. A smoke run measures once, whatever count was asked for.
double median(int runs, const std::function<double()>& run)
{
    if (mirefell::bench::smoke())
        runs = 1;
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(run());
    return bench::percentile(values, 0.5);
}

// processEvents alone does not carry out deleteLater() when no exec() loop is running, as here.
// Sending the DeferredDelete events by hand makes sure replaced widgets are really gone before the
// next step.
void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Has to be set before QApplication is built, since the platform plugin is chosen in its
    // constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Outlives the library, the store and the asset store, which are declared later and work in
    // this folder.
    QTemporaryDir temporary;
    auto settings = Settings::inMemory();
    DocumentManager::Options options;
    options.userDefaults = settings.get();
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = temporary.filePath(QStringLiteral("documents"));
    DocumentManager library(std::move(options));
    auto container = store::ModelContainer::open(
        modelSchema(), store::ModelConfiguration::file(temporary.filePath(QStringLiteral("store.sqlite"))));
    if (!container)
        return 1;
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);

    std::vector<WritingSeries*> series;
    std::vector<QString> documentIds;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int s = 0; s < 20; ++s) {
        auto* one = context.create<WritingSeries>(QStringLiteral("Series %1").arg(s + 1));
        series.push_back(one);
        for (int b = 0; b < 5; ++b) {
            WritingDocument d(AttributedString(QStringLiteral("Words of a book.")), QStringLiteral("Book %1.%2").arg(s + 1).arg(b + 1));
            // Every book gets its own time, one minute apart: s = 2, b = 3 lies 13 minutes back.
            // Sorting by date therefore has no ties among the 100 books.
            d.lastModified = now.addSecs(-60 * (s * 5 + b));
            // The books are entered in the catalogue directly instead of being created and saved
            // through the library as documents.
            library.catalogStore().upsertDocumentCatalog(d, false);
            auto* m = context.create<Manuscript>(d.title);
            m->documentId = Uuid::canonical(d.id);
            m->series = one;
            // The series is set both as a relation and as an id, so lookups by either one find the
            // book.
            m->seriesId = std::optional<QString>(one->id());
            m->seriesOrder = std::optional<qint64>(b + 1);
            // The length of a book is a stored number here, while its text is one short sentence.
            // The first series holds 200,000 + 41,000 + 42,000 + 43,000 + 44,000 = 370,000 words.
            m->currentWordCount = s == 0 && b == 0 ? 200000 : 40000 + b * 1000;
            // Filled in loop order, so book b of series s stands at s * 5 + b. The record loop
            // below relies on this.
            documentIds.push_back(*m->documentId());
        }
    }
    // 2,000 records: every counted kind in turn, alternately in a series' bible and in one of its books.
    const QString text = QStringLiteral("A description long enough to be cut, with  doubled  spaces and\nline breaks, "
                                        "running on past the hundred and twenty characters a summary keeps.");
    Culture* elsewhere = nullptr;
    for (int i = 0; i < bench::sized(2000, 100); ++i) {
        WritingSeries* owner = series[std::size_t(i % 20)];
        // Changes with each block of 20 records: 0 to 19 go into bibles, 20 to 39 into books, and
        // so on.
        const bool inBible = (i / 20) % 2 == 0;
        // The first term finds the series' five ids, the second picks one of them. For i = 67 that
        // is 7 * 5 + 1 = 36, the second book of Series 8. Dividing by 40 moves on one book for
        // each block that really goes into books, as those are every second block of 20.
        const QString documentId = documentIds[std::size_t(i % 20 * 5 + (i / 40) % 5)];
        // Generic because the record types differ but share these field names. It sets either the
        // series or the document id, not both, and returns the record so that its description can
        // be set in the same statement.
        const auto place = [&](auto* record) {
            if (inBible)
                record->series = owner;
            else
                record->documentId = std::optional<QString>(documentId);
            // One second older per record, which gives a definite order by date.
            record->updatedAt = now.addSecs(-i);
            return record;
        };
        const QString name = QStringLiteral("Record %1").arg(i);
        switch (i % 15) {
        case 0: place(context.create<EntityProfile>(EntityType::character, name)); break;
        case 1: place(context.create<TimelineEvent>(name)); break;
        case 2: place(context.create<EntityRelationship>()); break;
        case 3: place(context.create<WorldSetting>(name))->worldDescription = std::optional<QString>(text); break;
        case 4: place(context.create<Species>(name))->speciesDescription = std::optional<QString>(text); break;
        case 5: place(context.create<Language>(name))->languageDescription = std::optional<QString>(text); break;
        case 6: place(context.create<MagicSystem>(name))->systemDescription = std::optional<QString>(text); break;
        case 7: {
            auto* c = place(context.create<Culture>(name));
            c->cultureDescription = std::optional<QString>(text);
            if (i % 20 != 0)
                elsewhere = c;
            break;
        }
        case 8: place(context.create<Religion>(name))->religionDescription = std::optional<QString>(text); break;
        case 9: place(context.create<Faction>(name))->factionDescription = std::optional<QString>(text); break;
        case 10: place(context.create<GeographicRegion>(name))->regionDescription = std::optional<QString>(text); break;
        case 11: place(context.create<HistoricalEra>(name))->eraDescription = std::optional<QString>(text); break;
        case 12: place(context.create<Technology>(name))->technologyDescription = std::optional<QString>(text); break;
        case 13: place(context.create<WorldLore>(name))->summary = std::optional<QString>(text); break;
        default: {
            auto* link = place(context.create<WorldbuildingConnection>());
            // The connection is described by names alone; no record is looked up for its ends.
            link->sourceName = name;
            link->targetName = QStringLiteral("Elsewhere");
            break;
        }
        }
    }
    if (!context.save())
        return 1;

    CommandCenter commands;
    WorkspaceAssetStore assets{WorkspaceAssetStore::Config{temporary.filePath(QStringLiteral("assets"))}};
    // Declared after the library, the store's container, the commands and the assets it is built
    // with, so it is destroyed before them.
    std::unique_ptr<SeriesWorkspaceView> page;
    const double open = median(5, [&] {
        // The old page is torn down, deferred deletions included, before the clock starts, so the
        // figure holds construction and painting alone. The page of the last run stays for the
        // figures below.
        page.reset();
        settle();
        return seconds([&] {
            page = std::make_unique<SeriesWorkspaceView>(series[0]->id(), library, &context, assets, commands, [] {});
            page->resize(1100, 900);
            page->show();
            (void)page->grab();
        });
    });
    bench::print("series-open", open);

    const double refresh = median(9, [&] {
        return seconds([&] {
            // The time in the text changes the value from run to run, so the save has a real
            // change to write. Even 100 records include a culture outside the first series (i =
            // 7), so the pointer is set.
            elsewhere->notes = QStringLiteral("changed %1").arg(QDateTime::currentMSecsSinceEpoch());
            elsewhere->updatedAt = QDateTime::currentDateTimeUtc();
            (void)context.save();
            // Lets the page react to the save before it is painted; without this, grab() could
            // paint the old state.
            settle();
            (void)page->grab();
        });
    });
    bench::print("series-refresh", refresh);

    // Fetched once, outside the timing: the figure is the cost of building the snapshot, not of
    // reading the store.
    auto records = WorkspaceWorldbuildingRecords::fetch(context);
    if (!records)
        return 1;
    const double snapshot = median(21, [&] {
        return seconds([&] { (void)WorkspaceWorldbuildingSnapshot::series(*series[0], *records); });
    });
    bench::print("snapshot-build", snapshot);

    const double tabs = median(9, [&] {
        return seconds([&] {
            // One figure covers two switches. Ending on Overview puts the page back where the run
            // began, so the runs are alike.
            page->tabButton(int(SeriesWorkspaceTab::books))->click();
            settle();
            (void)page->grab();
            page->tabButton(int(SeriesWorkspaceTab::overview))->click();
            settle();
            (void)page->grab();
        });
    });
    bench::print("tab-switch", tabs);

    const double move = median(9, [&] {
        return seconds([&] {
            // Looked up anew in each run, since the move changes which book is last. The order 1 2
            // 3 4 5 becomes 5 1 2 3 4, then 4 5 1 2 3, so each run moves a different book from the
            // previous run and has a real change to save.
            Manuscript* last = page->state().books().back().book;
            page->state().move(*last, 0);
            settle();
            (void)page->grab();
        });
    });
    bench::print("book-move", move);
    return 0;
}
