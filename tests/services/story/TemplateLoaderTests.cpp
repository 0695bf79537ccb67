// Worldbuilding templates: strict reading of the documents and the manifest, the loader's
// manifest, folder-scan and built-in paths over folders of its own, its lookups and search on
// the built-in set, the built-in examples and failure texts, its answers arriving on the
// caller's running event loop, and the documents the program ships (which read back as the
// built-in set).
#include "platform/JsonCoding.h"
#include "services/story/TemplateLoader.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace mirefell;

namespace {

QStringList templateIds(const std::vector<WorldbuildingTemplate>& templates)
{
    QStringList out;
    for (const auto& t : templates)
        out << t.id;
    return out;
}

QByteArray templateDocument(const QString& id, const QString& extra = QString(), const QString& category = QStringLiteral("lore"))
{
    return QStringLiteral(R"({"id":"%1","version":"1.0.0","name":"%1 name","description":"About %1","category":"%3",
        "sections":[],"prompts":[],"tags":["t"],"createdAt":"2024-01-01","updatedAt":"2024-01-01"%2})")
        .arg(id, extra, category)
        .toUtf8();
}

void putTemplateFile(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(WorldbuildingTemplateFormat, ReadsStrictly)
{
    struct Case {
        const char* what;
        QByteArray json;
        bool reads;
    };
    const QByteArray field = R"(,"sections":[{"id":"s","title":"S","fields":[{"id":"f","label":"F","fieldType":"%1","isRequired":true%2}],"isOptional":false,"order":0}])";
    const auto withField = [&](const char* type, const char* more = "") {
        QByteArray doc = templateDocument(QStringLiteral("x"));
        doc.replace(R"("sections":[],)", "");
        doc.chop(1);
        return doc + QString::fromUtf8(field).arg(QString::fromLatin1(type), QString::fromLatin1(more)).toUtf8() + "}";
    };
    const Case cases[] = {
        {"plain", templateDocument(QStringLiteral("x")), true},
        {"extra keys", templateDocument(QStringLiteral("x"), QStringLiteral(R"(,"colour":"red")")), true},
        {"examples null", templateDocument(QStringLiteral("x"), QStringLiteral(R"(,"examples":null)")), true},
        {"category in capitals", templateDocument(QStringLiteral("x"), {}, QStringLiteral("LORE")), false},
        {"unknown category", templateDocument(QStringLiteral("x"), {}, QStringLiteral("weather")), false},
        {"sections missing", templateDocument(QStringLiteral("x")).replace(R"("sections":[],)", ""), false},
        {"multi_select", withField("multi_select"), true},
        {"case name multiSelect", withField("multiSelect"), false},
        {"empty validation", withField("text", R"(,"validation":{})"), true},
        {"integer limit 3.5", withField("text", R"(,"validation":{"minLength":3.5})"), false},
    };
    for (const Case& c : cases) {
        const auto decoded = json::decode<WorldbuildingTemplate>(c.json);
        EXPECT_EQ(bool(decoded), c.reads) << c.what;
    }
    const auto none = json::decode<WorldbuildingTemplate>(templateDocument(QStringLiteral("x")));
    EXPECT_EQ(none->examples, std::nullopt);
    const auto empty = json::decode<WorldbuildingTemplate>(withField("text", R"(,"validation":{})"));
    ASSERT_TRUE(empty->sections[0].fields[0].validation);
    EXPECT_EQ(empty->sections[0].fields[0].validation->minLength, std::nullopt);

    EXPECT_TRUE(json::decode<TemplateManifest>(R"({"version":"1","lastUpdated":"d","templates":[{"id":"a","filename":"a.json","category":"lore","version":"1"}]})"));
    EXPECT_FALSE(json::decode<TemplateManifest>(R"({"version":"1","lastUpdated":"d","templates":[{"id":"a","category":"lore","version":"1"}]})"));
    // Written back with the same keys, absent members left out.
    const QByteArray written = json::encode(*none);
    EXPECT_FALSE(written.contains("examples"));
    EXPECT_EQ(*json::decode<WorldbuildingTemplate>(written), *none);
}

// The loader's answers, taken from their futures: a test may block on them.
template <class T>
T answered(QFuture<TemplateLoader::Result<T>> future)
{
    const auto result = future.result();
    EXPECT_TRUE(result.hasValue()) << result.error().description().toStdString();
    return result.hasValue() ? result.value() : T{};
}

TEST(WorldbuildingTemplateLoader, ManifestScanAndBuiltInPaths)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());

    // No folder: the built-in set, which then answers lookups from the cache.
    TemplateLoader missing(root.filePath(QStringLiteral("nowhere")));
    EXPECT_EQ(templateIds(answered(missing.loadAllTemplates())),
              (QStringList{"char-archetypes-v1", "magic-system-v1", "culture-worksheet-v1", "emotion-wheel-v1"}));
    EXPECT_EQ(missing.cachedTemplateCount().result(), 4u);
    EXPECT_EQ(answered(missing.templateWithId(QStringLiteral("culture-worksheet-v1")))->name, QStringLiteral("Culture Development Worksheet"));
    EXPECT_FALSE(answered(missing.templateWithId(QStringLiteral("no-such-id"))));

    // A manifest naming one present and one missing document: just the present one. A name is
    // looked up as the manifest gives it, a relative path included.
    const QDir listed(root.filePath(QStringLiteral("listed")));
    putTemplateFile(listed, QStringLiteral("manifest.json"),
        R"({"version":"1","lastUpdated":"d","templates":[{"id":"a","filename":"a.json","category":"lore","version":"1"},
            {"id":"b","filename":"b.json","category":"lore","version":"1"},
            {"id":"c","filename":"../outside.json","category":"lore","version":"1"}]})");
    putTemplateFile(listed, QStringLiteral("a.json"), templateDocument(QStringLiteral("a")));
    putTemplateFile(root.path(), QStringLiteral("outside.json"), templateDocument(QStringLiteral("outside")));
    TemplateLoader manifested(listed.path());
    EXPECT_EQ(templateIds(answered(manifested.loadAllTemplates())), (QStringList{"a", "outside"}));
    EXPECT_EQ(manifested.manifest().result()->templates.size(), 3u);

    // A manifest whose documents all fail: the built-in set, never a folder scan.
    const QDir broken(root.filePath(QStringLiteral("broken")));
    putTemplateFile(broken, QStringLiteral("manifest.json"),
        R"({"version":"1","lastUpdated":"d","templates":[{"id":"z","filename":"z.json","category":"lore","version":"1"}]})");
    putTemplateFile(broken, QStringLiteral("z.json"), "{ not json");
    putTemplateFile(broken, QStringLiteral("other.json"), templateDocument(QStringLiteral("other")));
    EXPECT_EQ(answered(TemplateLoader(broken.path()).loadAllTemplates()).size(), 4u);

    // A malformed manifest: the folder is scanned, subfolders included; the manifest itself and
    // a document with its extension in capitals are not read.
    const QDir scanned(root.filePath(QStringLiteral("scanned")));
    putTemplateFile(scanned, QStringLiteral("manifest.json"), R"({"version":"1"})");
    putTemplateFile(scanned, QStringLiteral("b.json"), templateDocument(QStringLiteral("b")));
    putTemplateFile(scanned, QStringLiteral("nested/c.json"), templateDocument(QStringLiteral("c")));
    putTemplateFile(scanned, QStringLiteral("D.JSON"), templateDocument(QStringLiteral("d")));
    TemplateLoader scan(scanned.path());
    QStringList scannedIds = templateIds(answered(scan.loadAllTemplates()));
    scannedIds.sort(); // the listing's own order
    EXPECT_EQ(scannedIds, (QStringList{"b", "c"}));
    EXPECT_FALSE(scan.manifest().result());

    // Two documents with one id: both listed, in the listing's order; a lookup on an empty cache
    // answers the first of them, the cache then keeps the one read last.
    const QDir twins(root.filePath(QStringLiteral("twins")));
    putTemplateFile(twins, QStringLiteral("1.json"), templateDocument(QStringLiteral("same"), QStringLiteral(R"(,"genre":"first")")));
    putTemplateFile(twins, QStringLiteral("2.json"), templateDocument(QStringLiteral("same"), QStringLiteral(R"(,"genre":"second")")));
    TemplateLoader twin(twins.path());
    const auto firstLookup = answered(twin.templateWithId(QStringLiteral("same")));
    const auto laterLookup = answered(twin.templateWithId(QStringLiteral("same")));
    const auto both = answered(twin.loadAllTemplates());
    ASSERT_EQ(both.size(), 2u);
    ASSERT_TRUE(firstLookup && laterLookup);
    EXPECT_EQ(firstLookup->genre, both[0].genre);
    EXPECT_EQ(laterLookup->genre, both[1].genre);
    EXPECT_NE(firstLookup->genre, laterLookup->genre);
}

TEST(WorldbuildingTemplateLoader, LookupsAndSearchOnTheBuiltInSet)
{
    TemplateLoader loader(QStringLiteral("/nonexistent-worldbuilding-templates"));
    EXPECT_EQ(templateIds(answered(loader.templates(QStringLiteral("fantasy")))), QStringList{"magic-system-v1"});
    EXPECT_TRUE(answered(loader.templates(QStringLiteral("Fantasy"))).empty());
    EXPECT_EQ(templateIds(answered(loader.templates(TemplateCategory::character))), (QStringList{"char-archetypes-v1", "emotion-wheel-v1"}));
    EXPECT_EQ(templateIds(answered(loader.searchTemplates(QStringLiteral("ARCHETYPE")))), QStringList{"char-archetypes-v1"});
    EXPECT_EQ(templateIds(answered(loader.searchTemplates(QStringLiteral("character")))), (QStringList{"char-archetypes-v1", "emotion-wheel-v1"}));
    EXPECT_TRUE(answered(loader.searchTemplates(QString())).empty());

    const auto builtIns = TemplateLoader::builtInTemplates();
    EXPECT_EQ(builtIns[1].sections[0].fields[1].validation->minLength, 50);
    EXPECT_EQ(builtIns[1].sections[0].fields[1].validation->maxLength, 500);
    EXPECT_EQ(builtIns[1].prompts[1].difficulty, PromptDifficulty::advanced);
}

TEST(WorldbuildingTemplateLoader, BuiltInExamplesAndFailureTexts)
{
    struct Example {
        const char* id;
        const char* name;
        const char* description;
        const char* source;
    };
    const std::map<QString, std::vector<Example>> expected{
        {QStringLiteral("char-archetypes-v1"),
         {{"ex1", "Gandalf", "The quintessential Mentor archetype", "Lord of the Rings"},
          {"ex2", "Loki", "The classic Trickster and Shapeshifter", "Norse Mythology"}}},
        {QStringLiteral("magic-system-v1"),
         {{"mex1", "Allomancy", "Metal-based magic with clear rules and costs", "Mistborn"},
          {"mex2", "The Force", "Soft magic with spiritual undertones", "Star Wars"}}},
    };
    for (const WorldbuildingTemplate& t : TemplateLoader::builtInTemplates()) {
        const auto wanted = expected.find(t.id);
        if (wanted == expected.end()) {
            EXPECT_FALSE(t.examples) << t.id.toStdString();
            continue;
        }
        ASSERT_TRUE(t.examples) << t.id.toStdString();
        ASSERT_EQ(t.examples->size(), wanted->second.size());
        for (std::size_t i = 0; i < wanted->second.size(); ++i) {
            const Example& e = wanted->second[i];
            const TemplateExample& got = (*t.examples)[i];
            EXPECT_EQ(got.id, QLatin1String(e.id));
            EXPECT_EQ(got.name, QLatin1String(e.name));
            EXPECT_EQ(got.description, QLatin1String(e.description));
            EXPECT_EQ(got.source, QString::fromLatin1(e.source));
        }
    }

    const std::pair<TemplateLoaderError, const char*> failures[] = {
        {TemplateLoaderError::manifestNotFound(), "Template manifest not found"},
        {TemplateLoaderError::invalidTemplateFormat(), "Invalid template format"},
        {TemplateLoaderError::templateNotFound(QStringLiteral("magic-system-v2")), "Template not found: magic-system-v2"},
    };
    for (const auto& [error, text] : failures)
        EXPECT_EQ(error.description(), QLatin1String(text));
}

// A full load runs on the loader's own thread: while it waits on a document that is slow to
// read, the caller's event loop goes on, and the answer arrives there when the reading ends.
TEST(WorldbuildingTemplateLoader, AnswersWhileTheCallersEventLoopRuns)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    putTemplateFile(root.path(), QStringLiteral("a.json"), templateDocument(QStringLiteral("a")));
    // A pipe as manifest: reading it waits until the test writes into it.
    const QByteArray pipe = QFile::encodeName(root.filePath(QStringLiteral("manifest.json")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);

    TemplateLoader loader(root.path());
    // Should the test stop early, the pipe is closed unwritten so the loader's read ends.
    struct PipeCloser {
        QByteArray path;
        ~PipeCloser()
        {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    } closer{pipe};
    QFutureWatcher<TemplateLoader::Result<TemplateLoader::Templates>> watcher;
    bool arrived = false;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, [&arrived] { arrived = true; });
    watcher.setFuture(loader.loadAllTemplates());
    const auto lookup = loader.templateWithId(QStringLiteral("a"));

    // The caller's timers still fire while the loader waits on the pipe.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    ASSERT_TRUE(test::pumpUntil([&] { return ticks >= 3; }));
    EXPECT_FALSE(arrived);
    EXPECT_FALSE(lookup.isFinished());

    // Once the loader holds the pipe open, the manifest goes in.
    int writer = -1;
    ASSERT_TRUE(test::pumpUntil([&] { return (writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    const QByteArray manifest =
        R"({"version":"1","lastUpdated":"d","templates":[{"id":"a","filename":"a.json","category":"lore","version":"1"}]})";
    EXPECT_EQ(::write(writer, manifest.constData(), manifest.size()), manifest.size());
    ::close(writer);

    ASSERT_TRUE(test::pumpUntil([&] { return arrived; }));
    EXPECT_EQ(templateIds(watcher.result().value()), QStringList{"a"});
    // The lookup queued behind the load runs after it and finds the template in the cache.
    ASSERT_TRUE(test::pumpUntil([&] { return lookup.isFinished(); }));
    EXPECT_EQ(lookup.result().value()->id, QStringLiteral("a"));
}

// The documents the program ships read strictly, through their manifest, as the built-in set.
TEST(WorldbuildingTemplateLoader, ShippedDocumentsAreTheBuiltInSet)
{
    const QString folder = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../../data/WorldbuildingTemplates");
    TemplateLoader loader(folder);
    const auto loaded = answered(loader.loadAllTemplates());
    const auto manifest = loader.manifest().result();
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->templates.size(), 4u);
    EXPECT_EQ(loaded, TemplateLoader::builtInTemplates());
}

} // namespace
