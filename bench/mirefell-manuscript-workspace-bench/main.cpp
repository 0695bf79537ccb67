// Times a book's workspace offscreen: a 200,000-word book with 60 chapter headings, 40 notes,
// 500 assets (files and thumbnails in temporary asset folders) and 2,000 worldbuilding records
// of the book and its series in a store file. The editor is stood in for by an empty widget (the
// editor has its own benchmarks). Prints "name seconds" lines (medians, except the stall, which
// is the longest seen):
//   workspace-open    the workspace made, its Overview shown and painted with the summary applied
//   summary-build     the summary (counts, preview, landmarks) of the book's text
//   gui-stall-max     the longest the GUI thread was blocked while the workspace opened (after
//                     one warm-up opening)
//   notes-assets-tab  the Notes & Assets tab shown and painted: the notes and the asset browser
//                     with its 500 cards, thumbnails present
//   story-bible-tab   the Story Bible tab shown and painted
//   note-save         a note's text edited and saved, the notes card shown again and painted
//   import-100mb      a 100 MB file imported: copied, verified by SHA-256 and given its (absent)
//                     thumbnail
//   thumbnail         the thumbnail of a 24-megapixel JPEG rendered
#include "models/ModelSchema.h"
#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/worldbuilding/Culture.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/editor/ManuscriptWorkspaceSummary.h"
#include "support/BenchFigures.h"
#include "support/ModelManuscript.h"
#include "viewmodels/ManuscriptWorkspaceState.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "views/workspace/WorkspaceAssetBrowserView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>

using namespace mirefell;

namespace {

double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(int runs, const std::function<double()>& run)
{
    if (mirefell::bench::smoke())
        runs = 1;
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(run());
    return bench::percentile(values, 0.5);
}

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    auto container = store::ModelContainer::open(
        modelSchema(), store::ModelConfiguration::file(temporary.filePath(QStringLiteral("store.sqlite"))));
    if (!container)
        return 1;
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);

    AttributedString text;
    const AttributedString chapter = test::manuscript(3334);
    for (int i = 0; i < bench::sized(60, 3); ++i)
        text.append(chapter);
    WritingDocument document(text, QStringLiteral("The Long Book"));
    const QString documentId = Uuid::canonical(document.id);
    auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
    auto* book = context.create<Manuscript>(document.title);
    book->documentId = documentId;
    book->series = series;
    book->seriesId = std::optional<QString>(series->id());
    for (int i = 0; i < bench::sized(40, 4); ++i) {
        auto made = WorkspaceNote::make(documentId, QStringLiteral("Note %1").arg(i),
                                        AttributedString(QStringLiteral("Research notes about the harbour, number %1.").arg(i)),
                                        double(i), RtfNoteTextCodec::shared());
        if (!made)
            return 1;
        context.insert(std::move(*made));
    }
    const QString description = QStringLiteral("A description long enough to be cut, running on past the hundred and "
                                               "twenty characters a summary keeps, with more words after it.");
    for (int i = 0; i < bench::sized(2000, 100); ++i) {
        auto* culture = context.create<Culture>(QStringLiteral("Culture %1").arg(i));
        culture->cultureDescription = std::optional<QString>(description);
        if (i % 2)
            culture->series = series;
        else
            culture->documentId = std::optional<QString>(documentId);
    }
    // 500 assets of the book, each with its file and its thumbnail on disk.
    const QString assetRoot = temporary.filePath(QStringLiteral("assets"));
    WorkspaceAssetStore assetStore({assetRoot});
    QDir().mkpath(assetRoot + QStringLiteral("/Files"));
    QDir().mkpath(assetRoot + QStringLiteral("/Thumbnails"));
    {
        QImage thumbnail(360, 225, QImage::Format_RGB32);
        thumbnail.fill(QColor(90, 120, 160));
        thumbnail.save(assetRoot + QStringLiteral("/Thumbnails/shared.png"));
    }
    for (int i = 0; i < bench::sized(500, 25); ++i) {
        const QString file = QStringLiteral("Files/asset-%1.png").arg(i);
        const QString thumbnailPath = QStringLiteral("Thumbnails/thumb-%1.png").arg(i);
        QFile::copy(assetRoot + QStringLiteral("/Thumbnails/shared.png"), assetRoot + QLatin1Char('/') + file);
        QFile::copy(assetRoot + QStringLiteral("/Thumbnails/shared.png"), assetRoot + QLatin1Char('/') + thumbnailPath);
        context.create<WorkspaceAsset>(WorkspaceAssetScope::manuscript, std::optional<QString>(documentId), std::nullopt,
                                       WorkspaceAssetKind(i % 5), QStringLiteral("Asset %1").arg(i),
                                       i % 3 == 0 ? QStringLiteral("Notes about the asset.") : QString(),
                                       QStringLiteral("asset-%1.png").arg(i), QStringLiteral("public.png"), file,
                                       std::optional<QString>(thumbnailPath), 120000 + i, double(i));
    }
    if (!context.save())
        return 1;

    bench::print("summary-build", median(5, [&] { return seconds([&] { (void)ManuscriptWorkspaceSummary::build(text); }); }));

    std::unique_ptr<ManuscriptWorkspaceView> view;
    double stall = 0;
    const auto openOnce = [&] {
        view.reset();
        settle();
        // A zero timer ticks whenever the GUI thread is free; the longest gap is the stall.
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, double(now - last) / 1e9);
            last = now;
        });
        ticker.start(0);
        const double elapsed = seconds([&] {
            view = std::make_unique<ManuscriptWorkspaceView>(&context, new QWidget, ManuscriptWorkspaceView::Callbacks{});
            // The browser the main window supplies, over the temporary asset folders.
            view->setAssetsSectionFactory([&](const QString& id, QWidget* parent) -> QWidget* {
                return new WorkspaceAssetBrowserView(context, QStringLiteral("Assets"), QStringLiteral("Files of this book."),
                                                     WorkspaceAssetScope::manuscript, id, std::nullopt, assetStore,
                                                     std::nullopt, parent);
            });
            view->setDocument(document);
            view->setSelectedTab(ManuscriptWorkspaceTab::overview);
            view->resize(1200, 900);
            view->show();
            while (!view->state()->documentSummary().isLoaded)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            settle();
            (void)view->grab();
        });
        const qint64 now = clock.nsecsElapsed();
        stall = std::max(stall, double(now - last) / 1e9);
        return elapsed;
    };
    // The first opening is a warm-up: in the application the window has drawn its fonts and
    // symbols long before a workspace opens, so their one-time loading is not counted.
    (void)openOnce();
    stall = 0;
    const double open = median(5, openOnce);
    bench::print("workspace-open", open);
    bench::print("gui-stall-max", stall);

    bench::print("notes-assets-tab", median(9, [&] {
        view->setSelectedTab(ManuscriptWorkspaceTab::overview);
        settle();
        return seconds([&] {
            view->setSelectedTab(ManuscriptWorkspaceTab::notesAndAssets);
            settle();
            (void)view->grab();
        });
    }));

    bench::print("story-bible-tab", median(9, [&] {
        view->setSelectedTab(ManuscriptWorkspaceTab::overview);
        settle();
        return seconds([&] {
            view->setSelectedTab(ManuscriptWorkspaceTab::storyBible);
            settle();
            (void)view->grab();
        });
    }));

    view->setSelectedTab(ManuscriptWorkspaceTab::notesAndAssets);
    settle();
    int round = 0;
    bench::print("note-save", median(9, [&] {
        return seconds([&] {
            WorkspaceNote* first = view->state()->workspaceNotes().front();
            (void)view->state()->saveNote(first, first->title(),
                                          AttributedString(QStringLiteral("Edited text, round %1.").arg(++round)));
            settle();
            (void)view->grab();
        });
    }));
    view.reset();
    settle();

    // A 100 MB file of random bytes, imported as the browser does and then removed again.
    const QString big = temporary.filePath(QStringLiteral("big.bin"));
    {
        QFile file(big);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < bench::sized(100, 2); ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block);
        }
    }
    bench::print("import-100mb", median(3, [&] {
        return seconds([&] {
            auto import = assetStore.importAsset(big, WorkspaceAssetScope::manuscript, documentId, std::nullopt,
                                                 std::nullopt, 0);
            QCoro::waitFor([&]() -> QCoro::Task<void> {
                auto result = co_await import;
                if (result)
                    assetStore.deleteFiles(*result->asset);
            }());
        });
    }));

    // A 24-megapixel photograph (6000 x 4000) as JPEG, its thumbnail not there yet.
    const QString photo = temporary.filePath(QStringLiteral("photo.jpg"));
    {
        QImage image(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, QColor(30, 60, 90));
        gradient.setColorAt(1, QColor(200, 170, 120));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        image.save(photo, "JPG", 90);
    }
    int photoRound = 0;
    bench::print("thumbnail", median(5, [&] {
        const QString stored = QStringLiteral("Files/photo-%1.jpg").arg(photoRound);
        QFile::copy(photo, assetRoot + QLatin1Char('/') + stored);
        WorkspaceAsset asset(WorkspaceAssetScope::manuscript, std::nullopt, std::nullopt, WorkspaceAssetKind::image,
                             QStringLiteral("Photo"), QString(), QStringLiteral("photo.jpg"), QStringLiteral("public.jpeg"),
                             stored, std::optional<QString>(QStringLiteral("Thumbnails/photo-%1.png").arg(photoRound)), 0, 0);
        ++photoRound;
        return seconds([&] { QCoro::waitFor(assetStore.ensureThumbnail(asset)); });
    }));
    return 0;
}
