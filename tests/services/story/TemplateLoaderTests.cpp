// Worldbuilding templates: strict reading of the documents and the manifest, the loader's
// manifest, folder-scan and built-in paths over folders of its own, its lookups and search on
// the built-in set, and the documents the program ships (which read back as the built-in set).
#include "platform/JsonCoding.h"
#include "services/story/TemplateLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST(WorldbuildingTemplateLoader, ManifestScanAndBuiltInPaths)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());

    // No folder: the built-in set, which then answers lookups from the cache.
    TemplateLoader missing(root.filePath(QStringLiteral("nowhere")));
    EXPECT_EQ(templateIds(missing.loadAllTemplates()),
              (QStringList{"char-archetypes-v1", "magic-system-v1", "culture-worksheet-v1", "emotion-wheel-v1"}));
    EXPECT_EQ(missing.cachedTemplateCount(), 4u);
    EXPECT_EQ(missing.templateWithId(QStringLiteral("culture-worksheet-v1"))->name, QStringLiteral("Culture Development Worksheet"));
    EXPECT_FALSE(missing.templateWithId(QStringLiteral("no-such-id")));

    // A manifest naming one present and one missing templateDocument: just the present one.
    const QDir listed(root.filePath(QStringLiteral("listed")));
    putTemplateFile(listed, QStringLiteral("manifest.json"),
        R"({"version":"1","lastUpdated":"d","templates":[{"id":"a","filename":"a.json","category":"lore","version":"1"},
            {"id":"b","filename":"b.json","category":"lore","version":"1"},
            {"id":"c","filename":"../outside.json","category":"lore","version":"1"}]})");
    putTemplateFile(listed, QStringLiteral("a.json"), templateDocument(QStringLiteral("a")));
    putTemplateFile(root.path(), QStringLiteral("outside.json"), templateDocument(QStringLiteral("outside")));
    EXPECT_EQ(templateIds(TemplateLoader(listed.path()).loadAllTemplates()), QStringList{"a"});

    // A manifest whose documents all fail: the built-in set, never a folder scan.
    const QDir broken(root.filePath(QStringLiteral("broken")));
    putTemplateFile(broken, QStringLiteral("manifest.json"),
        R"({"version":"1","lastUpdated":"d","templates":[{"id":"z","filename":"z.json","category":"lore","version":"1"}]})");
    putTemplateFile(broken, QStringLiteral("z.json"), "{ not json");
    putTemplateFile(broken, QStringLiteral("other.json"), templateDocument(QStringLiteral("other")));
    EXPECT_EQ(TemplateLoader(broken.path()).loadAllTemplates().size(), 4u);

    // A malformed manifest: the folder is scanned, subfolders included; the manifest itself and
    // a templateDocument with its extension in capitals are not read.
    const QDir scanned(root.filePath(QStringLiteral("scanned")));
    putTemplateFile(scanned, QStringLiteral("manifest.json"), R"({"version":"1"})");
    putTemplateFile(scanned, QStringLiteral("b.json"), templateDocument(QStringLiteral("b")));
    putTemplateFile(scanned, QStringLiteral("nested/c.json"), templateDocument(QStringLiteral("c")));
    putTemplateFile(scanned, QStringLiteral("D.JSON"), templateDocument(QStringLiteral("d")));
    TemplateLoader scan(scanned.path());
    EXPECT_EQ(templateIds(scan.loadAllTemplates()), (QStringList{"b", "c"}));
    EXPECT_FALSE(scan.manifest());

    // Two documents with one id: both listed; the cache keeps the one read last.
    const QDir twins(root.filePath(QStringLiteral("twins")));
    putTemplateFile(twins, QStringLiteral("1.json"), templateDocument(QStringLiteral("same"), QStringLiteral(R"(,"genre":"first")")));
    putTemplateFile(twins, QStringLiteral("2.json"), templateDocument(QStringLiteral("same"), QStringLiteral(R"(,"genre":"second")")));
    TemplateLoader twin(twins.path());
    EXPECT_EQ(twin.templateWithId(QStringLiteral("same"))->genre, QStringLiteral("first"));
    EXPECT_EQ(twin.templateWithId(QStringLiteral("same"))->genre, QStringLiteral("second"));
    EXPECT_EQ(twin.loadAllTemplates().size(), 2u);
}

TEST(WorldbuildingTemplateLoader, LookupsAndSearchOnTheBuiltInSet)
{
    TemplateLoader loader(QStringLiteral("/nonexistent-worldbuilding-templates"));
    EXPECT_EQ(templateIds(loader.templates(QStringLiteral("fantasy"))), QStringList{"magic-system-v1"});
    EXPECT_TRUE(loader.templates(QStringLiteral("Fantasy")).empty());
    EXPECT_EQ(templateIds(loader.templates(TemplateCategory::character)), (QStringList{"char-archetypes-v1", "emotion-wheel-v1"}));
    EXPECT_EQ(templateIds(loader.searchTemplates(QStringLiteral("ARCHETYPE"))), QStringList{"char-archetypes-v1"});
    EXPECT_EQ(templateIds(loader.searchTemplates(QStringLiteral("character"))), (QStringList{"char-archetypes-v1", "emotion-wheel-v1"}));
    EXPECT_TRUE(loader.searchTemplates(QString()).empty());

    // The built-ins' examples are invented: no published work or its characters.
    const auto builtIns = TemplateLoader::builtInTemplates();
    const auto& archetypes = builtIns[0];
    ASSERT_TRUE(archetypes.examples);
    EXPECT_EQ((*archetypes.examples)[0].description, QStringLiteral("The quintessential Mentor archetype"));
    for (const auto& t : builtIns)
        for (const auto& example : t.examples.value_or(std::vector<TemplateExample>{}))
            for (const char* banned : {"Gandalf", "Loki", "Lord of the Rings", "Norse", "Mistborn", "Allomancy", "Force", "Star Wars"})
                EXPECT_FALSE(example.name.contains(QLatin1String(banned)) || example.source.value_or(QString()).contains(QLatin1String(banned)))
                    << banned;
    EXPECT_EQ(builtIns[1].sections[0].fields[1].validation->minLength, 50);
    EXPECT_EQ(builtIns[1].sections[0].fields[1].validation->maxLength, 500);
    EXPECT_EQ(builtIns[1].prompts[1].difficulty, PromptDifficulty::advanced);
}

// The documents the program ships read strictly, through their manifest, as the built-in set.
TEST(WorldbuildingTemplateLoader, ShippedDocumentsAreTheBuiltInSet)
{
    const QString folder = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../../data/WorldbuildingTemplates");
    TemplateLoader loader(folder);
    const auto loaded = loader.loadAllTemplates();
    ASSERT_TRUE(loader.manifest());
    EXPECT_EQ(loader.manifest()->templates.size(), 4u);
    EXPECT_EQ(loaded, TemplateLoader::builtInTemplates());
}

} // namespace
