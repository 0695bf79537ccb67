// Times the workspace assets offscreen over a store file and temporary asset folders. Prints
// "name seconds" lines (medians):
//   notes-assets-tab  a book's asset browser built and painted with 500 cards, thumbnails present,
//                     in a scrolling page as the Notes & Assets tab shows it
//   assets-scroll-max the longest single step while that page is scrolled from top to bottom a
//                     screen at a time and painted after each step (the GUI thread's longest block)
//   import-100mb      a 100 MB file imported: copied, verified by SHA-256 and given its (absent)
//                     thumbnail, as the browser waits for it
//   thumbnail         the thumbnail of a 24-megapixel JPEG rendered
// With "--tab-only N" it opens the tab N times, prints its median and stops (for a profiler).
#include "models/ModelSchema.h"
#include "models/workspace/WorkspaceAsset.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "views/workspace/WorkspaceAssetBrowserView.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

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
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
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
    const QString root = temporary.filePath(QStringLiteral("assets"));
    WorkspaceAssetStore assetStore({root});
    auto container = store::ModelContainer::open(
        modelSchema(), store::ModelConfiguration::file(temporary.filePath(QStringLiteral("store.sqlite"))));
    if (!container)
        return 1;
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);

    // 500 assets of one book, each with its file and its thumbnail on disk.
    QDir().mkpath(root + QStringLiteral("/Files"));
    QDir().mkpath(root + QStringLiteral("/Thumbnails"));
    QImage thumbnail(360, 225, QImage::Format_RGB32);
    thumbnail.fill(QColor(90, 120, 160));
    thumbnail.save(root + QStringLiteral("/Thumbnails/shared.png"));
    const QString documentId = QStringLiteral("B3F5A0D2-4C1E-4F7A-9A55-3E2D1C0B9A87");
    for (int i = 0; i < bench::sized(500, 25); ++i) {
        const QString name = QStringLiteral("Files/asset-%1.png").arg(i);
        QFile::copy(root + QStringLiteral("/Thumbnails/shared.png"), root + QLatin1Char('/') + name);
        const QString thumbnailPath = QStringLiteral("Thumbnails/thumb-%1.png").arg(i);
        QFile::copy(root + QStringLiteral("/Thumbnails/shared.png"), root + QLatin1Char('/') + thumbnailPath);
        context.create<WorkspaceAsset>(WorkspaceAssetScope::manuscript, std::optional<QString>(documentId), std::nullopt,
                                       WorkspaceAssetKind(i % 5), QStringLiteral("Asset %1").arg(i),
                                       i % 3 == 0 ? QStringLiteral("Notes about the asset.") : QString(),
                                       QStringLiteral("asset-%1.png").arg(i), QStringLiteral("public.png"), name,
                                       std::optional<QString>(thumbnailPath), 120000 + i, double(i));
    }
    if (!context.save())
        return 1;

    // The tab's page: the browser in a vertically scrolling area of a window 1100 by 900.
    const auto openPage = [&] {
        auto page = std::make_unique<QScrollArea>();
        page->setWidgetResizable(true);
        page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page->setWidget(new WorkspaceAssetBrowserView(context, QStringLiteral("Assets"), QStringLiteral("Files of this book."),
                                                      WorkspaceAssetScope::manuscript, documentId, std::nullopt,
                                                      assetStore));
        page->resize(1100, 900);
        page->show();
        settle();
        page->grab();
        return page;
    };
    const int tabRuns = argc > 2 && qstrcmp(argv[1], "--tab-only") == 0 ? std::max(1, atoi(argv[2])) : 0;
    const double tab = median(tabRuns > 0 ? tabRuns : 5, [&] { return seconds([&] { openPage(); }); });
    print("notes-assets-tab", tab);
    if (tabRuns > 0)
        return 0;

    const double scrollStep = median(3, [&] {
        auto page = openPage();
        QScrollBar* bar = page->verticalScrollBar();
        double longest = 0;
        for (int value = 0; value <= bar->maximum(); value += page->viewport()->height()) {
            longest = std::max(longest, seconds([&] {
                bar->setValue(value);
                settle();
                page->grab();
            }));
        }
        return longest;
    });
    print("assets-scroll-max", scrollStep);

    // A 100 MB file of random bytes.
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
    const double import = median(3, [&] {
        return seconds([&] {
            auto import = assetStore.importAsset(big, WorkspaceAssetScope::manuscript, documentId, std::nullopt,
                                                 std::nullopt, 0);
            QCoro::waitFor([&]() -> QCoro::Task<void> {
                auto result = co_await import;
                if (result)
                    assetStore.deleteFiles(*result->asset);
            }());
        });
    });
    print("import-100mb", import);

    // A 24-megapixel photograph (6000 x 4000) as JPEG.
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
    QDir().mkpath(temporary.filePath(QStringLiteral("thumbs")));
    WorkspaceAssetStore thumbStore({temporary.filePath(QStringLiteral("thumbs"))});
    int n = 0;
    const double thumbnailTime = median(5, [&] {
        // A record whose file is the photograph and whose thumbnail is not there yet.
        const QString stored = QStringLiteral("Files/photo-%1.jpg").arg(n);
        QDir().mkpath(temporary.filePath(QStringLiteral("thumbs/Files")));
        QFile::copy(photo, temporary.filePath(QStringLiteral("thumbs/")) + stored);
        WorkspaceAsset asset(WorkspaceAssetScope::manuscript, std::nullopt, std::nullopt, WorkspaceAssetKind::image,
                             QStringLiteral("Photo"), QString(), QStringLiteral("photo.jpg"), QStringLiteral("public.jpeg"),
                             stored, std::optional<QString>(QStringLiteral("Thumbnails/photo-%1.png").arg(n)), 0, 0);
        ++n;
        return seconds([&] { QCoro::waitFor(thumbStore.ensureThumbnail(asset)); });
    });
    print("thumbnail", thumbnailTime);
    return 0;
}
