// Whole-library exports at size: a temporary store with 2,000 story-bible and worldbuilding
// records, 500 documents (one of 200,000 words) and 50 asset files of 1 MB. Prints one
// "name seconds" line per figure: the GUI-thread snapshot, each export (the backup with its
// verification), reading the backup back, and the longest stall of the GUI thread during a full
// export through the service with the time that export took.

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/WorldLore.h"
#include "platform/docx/ZipPackage.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/portability/BackupManifest.h"
#include "services/portability/DataPortabilityService.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace mirefell;

namespace {

// Flushed after each line, so figures already taken reach a pipe even if a later step stops the
// program.
void print(const char* name, double seconds)
{
    std::printf("%s %.4f\n", name, seconds);
    std::fflush(stdout);
}

// Runs the work exactly once and returns wall-clock seconds, so a figure is a single sample that
// includes any waiting on the disk.
template <class F>
double timed(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Collects one archive entry in memory, appending the chunks in the order extract() hands them
// over. The path must name an entry that exists, because the lookup is dereferenced unchecked.
QByteArray entry(const ZipReader& reader, const QString& path)
{
    QByteArray bytes;
    reader.extract(*reader.entry(path), 1 << 16, [&](const char* data, qint64 n) { bytes.append(data, n); return true; });
    return bytes;
}

// Spins the event loop until `done`, noting the longest gap between two timer ticks.
template <class Done>
double longestStall(Done done)
{
    // Started before the timer, so a block ahead of the first tick counts as a gap too.
    QElapsedTimer gap;
    gap.start();
    double longest = 0;
    QTimer tick;
    tick.setInterval(2);
    // The tick is delivered by the event loop of this same thread, so it cannot fire while the
    // thread is busy. If something blocks for 80 ms, the next tick finds a gap of about 0.08. With
    // nothing blocking, the gaps stay near the 2 ms interval, which is the floor of this
    // measurement.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, double(gap.nsecsElapsed()) / 1e9);
        gap.restart();
    });
    tick.start();
    // Without WaitForMoreEvents the call returns once nothing is pending, so the loop polls done()
    // continually instead of sleeping.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return longest;
}

} // namespace

// Fills the store and the export inputs first, then takes the figures in an order that matters:
// the snapshot feeds the three direct exports, and the backup's path feeds the read-back.
// Differences found there go to stderr and leave the exit code at 0, so a run has to be judged by
// both streams.
int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Has to precede the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the container and so destroyed after it: the store is closed before its
    // folder is deleted.
    QTemporaryDir dir;
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(dir.filePath("store.sqlite")));
    if (!container)
        return 1;
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);

    PortabilityInputs inputs;
    const QString word = QStringLiteral("lorem ");
    for (int i = 0; i < bench::sized(500, 20); ++i) {
        const int words = i == 0 ? bench::sized(200000, 5000) : 400;
        QString text;
        // Six characters per word, plus slack for the seven-character line ends, one in every 120
        // words. For 400 words that reserves 2,450 characters, of which 2,403 are used.
        text.reserve(words * 6 + words / 8);
        for (int w = 0; w < words; ++w)
            text += (w % 120 == 119) ? QStringLiteral("lorem.\n") : word;
        // Titles repeat after 50 documents, so at full size each one is shared by ten documents.
        inputs.documents.push_back(WritingDocument(AttributedString(text), QStringLiteral("Chapter %1").arg(i % 50)));
    }
    QHash<QString, QString> files;
    for (int i = 0; i < bench::sized(700, 35); ++i) {
        auto* profile = context.create<EntityProfile>(i % 3 ? EntityType::character : EntityType::location,
                                                      QStringLiteral("Person %1").arg(i));
        profile->manualDescription = QStringLiteral("A description of person %1.").arg(i);
        profile->setTags({QStringLiteral("tag"), QStringLiteral("other")});
        inputs.profiles.push_back(profile);
    }
    for (int i = 0; i < bench::sized(500, 25); ++i) {
        auto* event = context.create<TimelineEvent>(QStringLiteral("Event %1").arg(i), StoryEventType::battle);
        // The modulus must equal the count of the profile loop above, or the index could leave the
        // list.
        event->setParticipantIds({inputs.profiles[i % bench::sized(700, 35)]->id()});
        inputs.events.push_back(event);
    }
    for (int i = 0; i < bench::sized(800, 40); ++i) {
        // 800 records split into 267 cultures, 267 species and 266 lore entries.
        if (i % 3 == 0)
            inputs.worldbuilding.cultures.push_back(context.create<Culture>(QStringLiteral("Culture %1").arg(i)));
        else if (i % 3 == 1)
            inputs.worldbuilding.species.push_back(context.create<Species>(QStringLiteral("Species %1").arg(i)));
        else
            inputs.worldbuilding.loreEntries.push_back(context.create<WorldLore>(QStringLiteral("Lore %1").arg(i)));
    }
    QByteArray megabyte(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < bench::sized(50, 2); ++i) {
        // Overwrites the whole uninitialized buffer, 262,144 values of four bytes, with fresh
        // content for each asset. Random bytes do not compress, so the archive has to carry each
        // file at about full size.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(megabyte.data()), megabyte.size() / 4);
        auto* asset = context.insert(std::make_unique<WorkspaceAsset>(
            WorkspaceAssetScope::manuscript, QStringLiteral("DOC"), std::nullopt, WorkspaceAssetKind::image,
            QStringLiteral("Image %1").arg(i), QString(), QStringLiteral("image.png"), QStringLiteral("public.png"),
            QStringLiteral("Files/%1.png").arg(i), std::nullopt, megabyte.size(), 0));
        const QString path = dir.filePath(QStringLiteral("assets/%1.png").arg(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Closed by its destructor at the end of each pass, so the bytes are written out before
        // any export reads them.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(megabyte);
        // The file lies under assets/, not at the Files/ path given to the record, so this map
        // from id to real path is what finds it.
        files.insert(asset->id(), path);
        inputs.assets.push_back(asset);
    }
    if (!context.save())
        return 1;

    PortabilityHooks hooks;
    // Captures a copy of the map, so it must come after the loop that fills it. An unknown id
    // yields an empty path.
    hooks.assetPath = [files](const WorkspaceAsset& asset) { return files.value(asset.id()); };
    const QString exports = dir.filePath(QStringLiteral("Mirefell Exports"));

    PortableSnapshot snapshot;
    // Taken once and reused by the direct exports, which keeps its cost out of their figures.
    print("records-snapshot", timed([&] { snapshot = portability::takeSnapshot(inputs, hooks); }));
    print("json", timed([&] { portability::runExport(snapshot, PortableExportFormat::json, exports, hooks); }));
    print("markdown", timed([&] { portability::runExport(snapshot, PortableExportFormat::markdown, exports, hooks); }));
    QString backup;
    print("backup", timed([&] {
        backup = portability::runExport(snapshot, PortableExportFormat::fullBackup, exports, hooks).valueOr(QString());
    }));
    print("read-back", timed([&] {
        const auto reader = ZipReader::openFile(backup);
        const auto manifest = BackupManifest::decode(entry(*reader, BackupManifest::fileName));
        if (!manifest || !verifyArchive(backup, *manifest))
            std::fprintf(stderr, "verification failed\n");
        const auto project = portable::decodeProject(entry(*reader, QStringLiteral("project_data.json")));
        // The sizes are compared first because the loops below index the inputs with positions
        // from the decoded project.
        if (!project || project->profiles.size() != inputs.profiles.size() || project->timelineEvents.size() != inputs.events.size()
            || project->documents.size() != inputs.documents.size() || project->assets.size() != inputs.assets.size()
            || !project->worldbuilding || project->worldbuilding->totalCount != inputs.worldbuilding.totalCount()) {
            // The return leaves only the timed lambda, so the read-back figure is still printed.
            std::fprintf(stderr, "read-back differs\n");
            return;
        }
        // Every exported field of every record against the store (dates are written to the second).
        const auto seconds = [](QDateTime date) { return date.addMSecs(-date.time().msec()); };
        for (std::size_t i = 0; i < project->profiles.size(); ++i) {
            auto stored = portability::exportableProfile(*inputs.profiles[i]);
            // The stored time loses its milliseconds to match the file: 12:00:05.678 becomes
            // 12:00:05.000.
            stored.createdAt = seconds(stored.createdAt);
            if (project->profiles[i] != stored)
                std::fprintf(stderr, "profile %zu differs\n", i);
        }
        for (std::size_t i = 0; i < project->timelineEvents.size(); ++i)
            if (project->timelineEvents[i] != portability::exportableEvent(*inputs.events[i]))
                std::fprintf(stderr, "event %zu differs\n", i);
        // Compared position by position, so a changed order is reported as a difference too.
        for (std::size_t i = 0; i < project->documents.size(); ++i)
            if (project->documents[i].title != inputs.documents[i].title
                || project->documents[i].contentPlainText != inputs.documents[i].content.string())
                std::fprintf(stderr, "document %zu differs\n", i);
        const auto& cultures = project->worldbuilding->cultures;
        // Bounded by both lists, since the check above compares only the worldbuilding total and
        // not the number of cultures.
        for (std::size_t i = 0; i < cultures.size() && i < inputs.worldbuilding.cultures.size(); ++i)
            if (cultures[i].name != inputs.worldbuilding.cultures[i]->name())
                std::fprintf(stderr, "culture %zu differs\n", i);
    }));

    // Through the service, as the export screen runs it: the GUI thread's longest stall.
    QDir(exports).removeRecursively();
    // Set before the service is built, which receives the hooks in its constructor; the direct
    // exports above ran without it.
    hooks.now = [] { return QDateTime::currentDateTimeUtc().addSecs(3600); };
    // The hooks give every asset's file, so the store is never asked for one.
    const WorkspaceAssetStore assets;
    DataPortabilityService service(assets, exports, hooks);
    bool ended = false;
    // Started before start(), so the total also covers what that call does before it returns.
    QElapsedTimer whole;
    whole.start();
    // The callback ignores its argument, so a failed export ends the wait as well. It refers to a
    // local flag, which stays alive because the next line spins until it is set.
    service.start(PortableExportFormat::fullBackup, inputs, [&](const auto&) { ended = true; });
    print("gui-stall-max", longestStall([&] { return ended; }));
    // Second line of this name: the earlier one timed runExport() alone on a ready snapshot, this
    // one the whole run through the service.
    print("backup", double(whole.nsecsElapsed()) / 1e9);
    return 0;
}
