// mirefell-library-bench DIR: builds a library of 500 documents (one of 200,000 words) in DIR
// when DIR is empty, then prints one "name seconds" line per figure: catalog-load, open-large,
// save-large, keystroke (the bookkeeping of one keystroke, averaged) and startup (a fresh
// library over the same documents, loading its catalog in the background as the application's
// does, and the main window with all its menus, from construction to the window's first
// paint, offscreen).
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "services/library/LibraryCatalogStore.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;

namespace {
void figure(const char* name, qint64 nanoseconds)
{
    std::printf("%s %.6f\n", name, double(nanoseconds) / 1e9);
}

std::unique_ptr<DocumentManager> open(const QString& dir, Settings& settings, bool inBackground = false)
{
    DocumentManager::Options options;
    options.loadCatalogInBackground = inBackground;
    options.userDefaults = &settings;
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = QDir(dir).filePath(QStringLiteral("documents"));
    return std::make_unique<DocumentManager>(std::move(options));
}
} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir smokeFolder; // a smoke run's library, when no DIR is named
    if (argc < 2 && !bench::smoke()) {
        std::fprintf(stderr, "usage: mirefell-library-bench DIR\n");
        return 2;
    }
    const QString dir = argc < 2 ? smokeFolder.path() : QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    Settings settings(QDir(dir).filePath(QStringLiteral("settings.json")));
    QString largeTitle = QStringLiteral("The Long Book");

    if (QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() <= 1) {
        auto library = open(dir, settings);
        library->setAutoSaveEnabled(false);
        const QString paragraph = QStringLiteral("The wind moved over the fell and the author wrote on. ").repeated(20) + u'\n';
        for (int i = 0; i < bench::sized(500, 20); ++i) {
            library->createDocument(i == 0 ? largeTitle : QStringLiteral("Draft %1").arg(i), true);
            const QString text = i == 0 ? paragraph.repeated(bench::sized(1000, 50)) /* 200,000 words */ : paragraph.repeated(3);
            library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
            library->markDocumentModified();
            if (!QCoro::waitFor(library->saveCurrentDocument(false))) {
                std::fprintf(stderr, "could not build the library\n");
                return 1;
            }
        }
        library->catalogStore().flushPendingStores();
        settings.sync();
    }

    QElapsedTimer timer;
    timer.start();
    auto library = open(dir, settings);
    figure("catalog-load", timer.nsecsElapsed());
    library->setAutoSaveEnabled(false);

    std::optional<WritingDocument> large;
    for (const auto& d : library->documentCatalog())
        if (d.title == largeTitle)
            large = d;
    if (!large)
        return 1;
    // Open: the library reads the file again, as opening an unloaded document does.
    timer.restart();
    auto reopened =
        library->catalogStore().loader().loadDocumentFromDisk(large->id, DocumentCatalogMetadata::from(*large), false);
    library->openDocument(*reopened);
    figure("open-large", timer.nsecsElapsed());

    library->editCurrentDocument([](WritingDocument& d) { d.content.replaceCharacters({0, 0}, QStringLiteral("A")); });
    library->markDocumentModified();
    timer.restart();
    const bool saved = QCoro::waitFor(library->saveCurrentDocument(false));
    figure("save-large", timer.nsecsElapsed());
    if (!saved)
        return 1;

    library->setAutoSaveEnabled(true);
    const int keystrokes = bench::sized(1000, 20);
    timer.restart();
    for (int i = 0; i < keystrokes; ++i)
        library->markDocumentModified();
    figure("keystroke", timer.nsecsElapsed() / keystrokes);
    library->cancelPendingSave();
    library.reset();

    // Start-up: the store is opened before (its time is the store's own figure).
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!container)
        return 1;
    struct FirstPaint : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } firstPaint;
    timer.restart();
    auto startLibrary = open(dir, settings, true); // as the application's library starts
    ApplicationWindow shell(*startLibrary, **container);
    shell.window().installEventFilter(&firstPaint);
    shell.window().show();
    while (!firstPaint.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    figure("startup", timer.nsecsElapsed());
    return 0;
}
