// Store figures for a large library (2,000 profiles, 5,000 relationships, 20,000 scenes,
// 2,000 chapters, 200 manuscripts) and a small one (100 records). Prints "name seconds" lines.
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/AppIdentity.h"
#include "platform/store/ModelContext.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirefell;

namespace {

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Flushing after each line lets a reader on a pipe see a figure as soon as it is taken, and keeps
// it if a later step crashes.
void print(const char* name, double value)
{
    std::printf("%s %.6f\n", name, value);
    std::fflush(stdout);
}

// A failed open ends the program with exit code 1, so callers use the returned container without a
// check.
std::unique_ptr<store::ModelContainer> open(const QString& path)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(path));
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(container.error().description()));
        std::exit(1);
    }
    (*container)->mainContext().setAutosaveInterval(0);
    return std::move(*container);
}

// Changes one scene and saves, `rounds` times; the mean time of one save.
double saveOne(store::ModelContext& context, int rounds)
{
    // The store must hold at least one scene, because the loop takes its index modulo the number
    // of scenes.
    auto scenes = context.fetch<ManuscriptScene>().value();
    QElapsedTimer t;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        scenes[std::size_t(i) % scenes.size()]->summary = QStringLiteral("changed %1").arg(i);
        // Started after the edit, so the figure covers the save alone.
        t.start();
        if (auto saved = context.save(); !saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.error().description()));
            std::exit(1);
        }
        total += seconds(t);
    }
    return total / rounds;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.korvath.Lorvane.*.info=false"));
    // Declared outside the blocks below, so the folder outlives the containers that keep their
    // files in it.
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("large.store"));
    const QString small = dir.filePath(QStringLiteral("small.store"));

    {
        // The end of this block destroys the container, so the next block opens the same file
        // afresh and its time includes loading.
        auto container = open(large);
        auto& context = container->mainContext();
        QElapsedTimer t;
        t.start();
        std::vector<EntityProfile*> profiles;
        for (int m = 0; m < bench::sized(200, 10); ++m) {
            auto* manuscript = context.create<Manuscript>(QStringLiteral("Book %1").arg(m));
            auto* part = manuscript->addPart(QStringLiteral("Part One"));
            for (int c = 0; c < 10; ++c) {
                auto* chapter = part->addChapter(QStringLiteral("Chapter"), Uuid::make());
                for (int s = 0; s < 10; ++s) {
                    auto* scene = context.create<ManuscriptScene>(s, s * 10, s * 10 + 9);
                    // The counts spread with book, chapter and scene: the last scene of 200 books
                    // gets 199 * 7 + 9 * 13 + 9 * 17 = 1663, that of 10 books 333. The predicate
                    // further down relies on this spread.
                    scene->wordCount = (m * 7 + c * 13 + s * 17) % 3000;
                    scene->chapter = chapter;
                }
            }
            for (int p = 0; p < 10; ++p) {
                auto* profile = context.create<EntityProfile>(EntityType::character, QStringLiteral("Person %1").arg(p));
                profile->manuscript = manuscript;
                profile->setAliases({QStringLiteral("Alias")});
                profiles.push_back(profile);
            }
        }
        for (int r = 0; r < bench::sized(5000, 250); ++r) {
            auto* a = profiles[std::size_t(r) % profiles.size()];
            // With 2,000 profiles, r = 300 pairs profile 300 with 101 (2101 modulo 2000). The two
            // ends never meet: they would need 6r + 1 to be a multiple of the profile count, which
            // is even, while 6r + 1 is odd. Pairs repeat once r passes the profile count.
            auto* b = profiles[std::size_t(r * 7 + 1) % profiles.size()];
            context.create<EntityRelationship>(a, b, RelationshipType::friend_);
        }
        if (!context.save())
            return 1;
        print("build-save-large", seconds(t));
    }
    {
        QElapsedTimer t;
        t.start();
        auto container = open(large);
        auto& context = container->mainContext();
        const qint64 rows = context.count<ManuscriptScene>().value() + context.count<Chapter>().value()
            + context.count<EntityRelationship>().value() + context.count<EntityProfile>().value()
            + context.count<Manuscript>().value();
        print("open-load", seconds(t));
        const int books = bench::sized(200, 10);
        // Proves that the whole library came back. For 200 books the sum is 20,000 scenes, 2,000
        // chapters, 5,000 relationships, 2,000 profiles and 200 manuscripts, 29,200 in all. The
        // sizes repeat those of the build loops, so change both together.
        if (rows != books * 100 + books * 10 + bench::sized(5000, 250) + books * 10 + books)
            return 1;

        t.start();
        // The threshold has to shrink with the library: 1500 lies below the largest count of 200
        // books, 1663, and 150 below that of 10 books, 333. Otherwise the empty result would end
        // the run. Scenes with equal word counts are ordered by the second key.
        auto found = context.fetch<ManuscriptScene>([](const ManuscriptScene& s) { return s.wordCount() > bench::sized(1500, 150); },
                                                    {store::sortBy(&ManuscriptScene::wordCount),
                                                     store::sortBy(&ManuscriptScene::order)});
        print("fetch-predicate", seconds(t));
        if (!found || found->empty())
            return 1;

        print("save-one-large", saveOne(context, 50));
    }
    {
        auto container = open(small);
        auto& context = container->mainContext();
        auto* manuscript = context.create<Manuscript>();
        auto* chapter = manuscript->addPart(QStringLiteral("Part"))->addChapter(QStringLiteral("One"), Uuid::make());
        // 97 scenes with the manuscript, part and chapter make the 100 records. The same 50 saves
        // run here as on the large store, so the two figures show how far the cost of a save
        // depends on the size of the store.
        for (int s = 0; s < 97; ++s)
            context.create<ManuscriptScene>(s)->chapter = chapter;
        if (!context.save())
            return 1;
        print("save-one-small", saveOne(context, 50));
    }
    return 0;
}
