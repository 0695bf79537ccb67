// The three whole-library exports over a real store file: what each writes, read back with our
// own readers (strict decoder, archive reader, manifest check, RtfReader) and outside ones; the
// pages of profiles and events; hostile archives; and runs that fail at each
// step leaving nothing behind.

#include "platform/docx/ZipPackage.h"
#include "platform/text/RtfReader.h"
#include "services/portability/BackupManifest.h"

#include "PortabilityFixture.h"
#include "support/OutsideReaders.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mirefell;

namespace data_portability_export_tests {

// A file that can't be opened gives a null string, not an error, so a missing page shows up as a
// failed text check in the caller.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The entry arrives in pieces through the callback, which appends each one and returns true to ask
// for more. A path the archive doesn't hold gives an empty array, which then fails in the caller's
// decoder or text comparison.
QByteArray readEntry(const ZipReader& reader, const QString& path)
{
    QByteArray bytes;
    const auto entry = reader.entry(path);
    if (entry)
        reader.extract(*entry, 16384, [&](const char* data, qint64 n) { bytes.append(data, n); return true; });
    return bytes;
}

// A backup's README, word for word; only its creation date varies from run to run.
void expectTheBackupGuide(const QString& readme)
{
    QStringList lines = readme.split(u'\n');
    // Guards the access to lines[2] below. In a helper, ASSERT leaves the helper and not the test
    // that called it.
    ASSERT_GT(lines.size(), 3);
    // "Created: " is 9 characters long, so a length above 12 asks for at least 4 characters of
    // date after it.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Created: ")) && lines[2].size() > 12) << lines[2].toStdString();
    // The same placeholder stands in the expected text, so everything else can be compared as one
    // string.
    lines[2] = QStringLiteral("Created: -");
    const QString expected = QStringLiteral(
        "# Mirefell Backup\n\nCreated: -\n\n## Contents\n\n"
        "- **Documents/**: Your documents in Markdown format (Obsidian-compatible)\n"
        "- **RTF_Documents/**: Original RTF files with full formatting\n"
        "- **Profiles/**: Character, location, and item profiles\n"
        "- **Timeline/**: Story timeline events\n"
        "- **World_Bible.md**: Worldbuilding references, lore, cultures, species, languages, and connections\n"
        "- **Workspace_Assets/**: Local-only workspace asset files, when included\n"
        "- **project_data.json**: Complete project data in JSON format\n"
        "- **backup-manifest.json**: Verified file inventory with source IDs, sizes, and SHA-256 hashes\n"
        "- **Index.md**: Quick reference index\n\n"
        "## Using with Obsidian\n\n"
        "1. Copy the entire export folder to your Obsidian vault\n"
        "2. The files use Obsidian-compatible [[wikilinks]]\n"
        "3. YAML frontmatter is included for each file\n\n"
        "## Restoring Data\n\n"
        "The `project_data.json` file contains all your data in a portable format\n"
        "that can be imported into Mirefell or processed by other tools.\n\n"
        "Workspace assets sync through the Cloud Folder when available. This backup\n"
        "includes copied asset files when the Assets export option is enabled.\n\n"
        "## File Formats\n\n"
        "- Markdown files (.md) are plain text and can be opened anywhere\n"
        "- RTF files preserve your original formatting\n"
        "- JSON provides structured data access");
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.toStdString());
}

// The exported dates are whole seconds.
QDateTime wholeSeconds(QDateTime date)
{
    // Takes away just the millisecond part: 10:15:00.250 becomes 10:15:00.000. A date that is
    // already whole comes back unchanged.
    return date.addMSecs(-date.time().msec());
}

// Builds what a decoded profile should equal: the exporter's own conversion, with the date cut to
// the second as the file has it. A comparison with it checks writing and reading back, but not the
// conversion itself, since both sides went through that.
portable::ExportableProfile storedProfile(const EntityProfile& profile)
{
    auto value = portability::exportableProfile(profile);
    value.createdAt = wholeSeconds(value.createdAt);
    return value;
}

// The item is taken by value, so trimming its two dates leaves the caller's record alone.
portable::ExportableWorldbuildingItem storedItem(portable::ExportableWorldbuildingItem item)
{
    item.createdAt = wholeSeconds(item.createdAt);
    item.updatedAt = wholeSeconds(item.updatedAt);
    return item;
}

// Common ground for the export tests: a library of records, a way to run an export over it, and
// the comparison of a decoded project with that library. The JSON export and the full backup share
// the comparison because both carry the same project data.
class DataPortabilityExport : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so a test may delete asset files or
    // fill the export directory without disturbing the next one.
    test::PortabilityLibrary library;

    // Runs one export as the tests need it. Hooks the caller left unset are filled from the
    // library, so a test sets only the hook it is about and still gets the fixture's clock and
    // asset files.
    Expected<QString, ExportError> run(PortableExportFormat format, DataExportOptions options = {},
                                       PortabilityHooks hooks = {}, ExportControl control = {})
    {
        // The fixture's clock stands still, which makes dates in names and contents predictable.
        // It also means that two runs in one test happen in the same second unless the test brings
        // its own clock.
        if (!hooks.now)
            hooks.now = library.hooks().now;
        if (!hooks.assetPath)
            hooks.assetPath = library.hooks().assetPath;
        // The snapshot is taken anew on each call, so it sees whatever the test has changed in the
        // library. The options enter here, with the inputs, and not in runExport.
        const PortableSnapshot snapshot = portability::takeSnapshot(library.inputs(options), hooks);
        return portability::runExport(snapshot, format, library.exportDirectory(), hooks, control);
    }

    // Every stored field of every record against what the JSON carries.
    void expectProjectMatchesStore(const portable::ExportableProject& project)
    {
        // The loop uses one index for both lists, so the sizes must agree first. Pairing by index
        // also makes the order of the records part of the check.
        ASSERT_EQ(project.documents.size(), library.documents.size());
        for (std::size_t i = 0; i < project.documents.size(); ++i) {
            const auto& exported = project.documents[i];
            const WritingDocument& stored = library.documents[i];
            EXPECT_EQ(exported.id, Uuid::canonical(stored.id));
            EXPECT_EQ(exported.title, stored.title);
            // Compared without trimming, unlike the dates of profiles, items, connections and
            // assets. A library document with milliseconds in its date would therefore need
            // wholeSeconds here.
            EXPECT_EQ(exported.lastModified, stored.lastModified);
            EXPECT_EQ(exported.contentPlainText, stored.content.string());
            // The RTF is optional in the decoded project, so its presence is settled before it is
            // dereferenced below.
            ASSERT_TRUE(exported.contentRTF);
            // JSON can't hold raw bytes, so the RTF travels as Base64. That alphabet is plain
            // ASCII, so toLatin1 loses nothing. The decoded RTF must give the same text as the
            // plain copy beside it.
            const auto rtf = RtfReader::read(QByteArray::fromBase64(exported.contentRTF->toLatin1()));
            ASSERT_TRUE(rtf);
            EXPECT_EQ(rtf->string(), stored.content.string());
        }
        ASSERT_EQ(project.profiles.size(), library.profiles.size());
        for (std::size_t i = 0; i < project.profiles.size(); ++i)
            EXPECT_EQ(project.profiles[i], storedProfile(*library.profiles[i]));
        // From here on the expected values are mostly written out. The comparison above used the
        // exporter's conversion on both sides and could not notice a mistake in it; these literals
        // can.
        const auto& ann = project.profiles[0];
        EXPECT_EQ(ann.role, QStringLiteral("protagonist"));
        EXPECT_EQ(ann.aliases, library.profiles[0]->aliases());
        // In the project data the features are one joined string. The Markdown page splits the
        // same value again into ["scar", "limp"].
        EXPECT_EQ(ann.physical->distinguishingFeatures, QStringLiteral("scar, limp"));
        EXPECT_EQ(ann.personality->goals, QStringList{QStringLiteral("revenge")});
        ASSERT_EQ(ann.relationships.size(), 1u);
        // Either end names the other profile.
        EXPECT_EQ(ann.relationships[0].targetId, QStringLiteral("Bo"));
        EXPECT_EQ(project.profiles[1].relationships[0].targetId, library.profiles[0]->name());
        // A profile without a role has no value at all, which is different from an empty role.
        EXPECT_FALSE(project.profiles[2].role.has_value());
        ASSERT_EQ(project.timelineEvents.size(), 2u);
        EXPECT_EQ(project.timelineEvents[0].chapterNumber, 4);
        EXPECT_EQ(project.timelineEvents[0].storyDate, QString());
        EXPECT_EQ(project.timelineEvents[1].type, QStringLiteral("other"));
        ASSERT_TRUE(project.worldbuilding);
        // Eleven lists of items with one record each, from worldSettings to species, plus one
        // connection make 12. A record added to the library's worldbuilding changes this number
        // and the line in the world bible.
        EXPECT_EQ(project.worldbuilding->totalCount, 12);
        const auto& wb = library.worldbuilding;
        const auto& exported = *project.worldbuilding;
        // Each list is compared with a vector of one element, so a second record in the list fails
        // the check as surely as a wrong one. The library has to keep one record per list for
        // these lines to hold.
        EXPECT_EQ(exported.worldSettings, std::vector{storedItem(portability::exportableItem(*wb.worldSettings[0]))});
        EXPECT_EQ(exported.magicSystems, std::vector{storedItem(portability::exportableItem(*wb.magicSystems[0]))});
        EXPECT_EQ(exported.cultures, std::vector{storedItem(portability::exportableItem(*wb.cultures[0]))});
        EXPECT_EQ(exported.religions, std::vector{storedItem(portability::exportableItem(*wb.religions[0]))});
        EXPECT_EQ(exported.factions, std::vector{storedItem(portability::exportableItem(*wb.factions[0]))});
        EXPECT_EQ(exported.regions, std::vector{storedItem(portability::exportableItem(*wb.regions[0]))});
        EXPECT_EQ(exported.eras, std::vector{storedItem(portability::exportableItem(*wb.eras[0]))});
        EXPECT_EQ(exported.technologies, std::vector{storedItem(portability::exportableItem(*wb.technologies[0]))});
        EXPECT_EQ(exported.loreEntries, std::vector{storedItem(portability::exportableItem(*wb.loreEntries[0]))});
        EXPECT_EQ(exported.languages, std::vector{storedItem(portability::exportableItem(*wb.languages[0]))});
        EXPECT_EQ(exported.species, std::vector{storedItem(portability::exportableItem(*wb.species[0]))});
        // The connection has its own conversion, so its two dates are trimmed here in the way
        // storedItem does it for items.
        auto connection = portability::exportableConnection(*wb.connections[0]);
        connection.createdAt = wholeSeconds(connection.createdAt);
        connection.updatedAt = wholeSeconds(connection.updatedAt);
        EXPECT_EQ(exported.connections, std::vector{connection});
        EXPECT_EQ(project.worldbuilding->connections[0].connectionType, QStringLiteral("allies"));
        // The lines below reach for both assets by position, so their number is checked first and
        // their order in the library matters.
        ASSERT_EQ(project.assets.size(), 2u);
        EXPECT_EQ(project.assets[1].scope, QStringLiteral("series"));
        EXPECT_EQ(project.assets[0].storageRelativePath, QStringLiteral("Files/ab0.png"));
        EXPECT_TRUE(project.assets[1].isLocalOnly);
        for (std::size_t i = 0; i < project.assets.size(); ++i) {
            auto stored = portability::exportableAsset(*library.assets[i]);
            stored.createdAt = wholeSeconds(stored.createdAt);
            stored.updatedAt = wholeSeconds(stored.updatedAt);
            EXPECT_EQ(project.assets[i], stored);
        }
    }
};

TEST_F(DataPortabilityExport, JsonExportReadsBackAsTheStoredRecords)
{
    // Default options, so that each section of the project is filled and can be compared with the
    // store.
    const auto path = run(PortableExportFormat::json);
    ASSERT_TRUE(path) << path.error().description().toStdString();
    // The JSON file has a fixed name and lies in a folder of its own; it is the folder whose name
    // varies between runs.
    EXPECT_TRUE(path->startsWith(library.exportDirectory() + QStringLiteral("/Mirefell_JSONExport_")));
    EXPECT_TRUE(path->endsWith(QStringLiteral("/Mirefell_Export.json")));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Looked up in the raw bytes because a JSON decoder also accepts other spacing and unescaped
    // slashes. Here the exact form counts: a space before the colon, whole seconds with a Z, and
    // \/ for a slash.
    EXPECT_TRUE(bytes.contains("\"exportDate\" : \"2024-05-01T10:15:00Z\""));
    EXPECT_TRUE(bytes.contains("Files\\/ab0.png"));
    // A relationship carries exactly its three keys, naming the other profile.
    const QJsonObject relationship = QJsonDocument::fromJson(bytes)[QLatin1String("profiles")][0][QLatin1String("relationships")][0].toObject();
    // QJsonObject gives its keys in sorted order, so the expected list is alphabetical whatever
    // the order in the file. Comparing the whole list also catches a fourth key.
    EXPECT_EQ(relationship.keys(), (QStringList{QStringLiteral("description"), QStringLiteral("targetId"), QStringLiteral("type")}));
    EXPECT_EQ(relationship[QLatin1String("targetId")].toString(), QStringLiteral("Bo"));
    const auto project = portable::decodeProject(bytes);
    ASSERT_TRUE(project) << project.error().description().toStdString();
    expectProjectMatchesStore(*project);

    // Sections switched off are empty lists; worldbuilding then has no key at all.
    DataExportOptions none;
    // Each section has its own switch, and with all five off the export must still produce a file
    // that the decoder accepts.
    none.includeDocuments = none.includeProfiles = none.includeTimeline = none.includeWorldbuilding = none.includeAssets = false;
    const auto empty = run(PortableExportFormat::json, none);
    ASSERT_TRUE(empty);
    // Both runs happen in the same second, yet the second one gets a path of its own. A full
    // backup behaves differently: there the second run is refused.
    EXPECT_NE(*empty, *path);
    QFile second(*empty);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const auto emptyProject = portable::decodeProject(second.readAll());
    ASSERT_TRUE(emptyProject);
    EXPECT_TRUE(emptyProject->documents.empty() && emptyProject->profiles.empty() && emptyProject->assets.empty());
    // The optional stays empty, which tells an absent key from a worldbuilding object with empty
    // lists.
    EXPECT_FALSE(emptyProject->worldbuilding.has_value());
}

TEST_F(DataPortabilityExport, MarkdownFolderHoldsOnePagePerRecordWithWorkingLinks)
{
    // For Markdown the returned path is the export's root folder, not a file.
    const auto root = run(PortableExportFormat::markdown);
    ASSERT_TRUE(root) << root.error().description().toStdString();
    // The paths are relative to the root, such as "Documents/Outline.md", so they can be compared
    // directly with literals and with link targets.
    const QStringList files = test::filesUnder(*root);
    for (const QString& folder : {QStringLiteral("Documents"), QStringLiteral("Profiles/Characters"),
                                  QStringLiteral("Profiles/Locations"), QStringLiteral("Profiles/Items"),
                                  QStringLiteral("Profiles/Organizations"), QStringLiteral("Timeline")})
        EXPECT_TRUE(QFileInfo(QDir(*root).filePath(folder)).isDir()) << folder.toStdString();
    // One page for each of the library's 15 documents. Two pages written under one name would
    // leave fewer files than documents.
    EXPECT_EQ(files.filter(QRegularExpression(QStringLiteral("^Documents/"))).size(), 15);
    EXPECT_TRUE(files.contains(QStringLiteral("Documents/Outline.md")));
    // The profile is called Ann "the Bold"; in the file name each double quote becomes an
    // underscore, while the title inside the page keeps the quotes.
    EXPECT_TRUE(files.contains(QStringLiteral("Profiles/Characters/Ann _the Bold_.md")));
    EXPECT_TRUE(files.contains(QStringLiteral("Profiles/Ann _the Bold_.md"))); // the creature, another folder
    EXPECT_TRUE(files.contains(QStringLiteral("Timeline/Battle _ Siege.md")));
    EXPECT_TRUE(files.contains(QStringLiteral("World_Bible.md")));
    EXPECT_TRUE(files.contains(QStringLiteral("Workspace_Assets/Asset_Index.md")));
    EXPECT_TRUE(files.contains(QStringLiteral("Workspace_Assets/Manuscript_DOC-1/Map of Eld.png")));
    EXPECT_TRUE(files.contains(QStringLiteral("Workspace_Assets/Series_SER-1/eld map.png")));

    // One page per record, found by the title its front matter carries: every document with its
    // text, every profile and every event of the store.
    const auto pagesUnder = [&](const QString& folder) {
        // A multi-hash because a title may occur more than once: the character and the creature
        // share a name. In a plain hash the second page would replace the first and the size
        // checks below would fail.
        QMultiHash<QString, QString> titled; // quoted title -> page text
        for (const QString& file : files) {
            // The folder names passed in end with a slash, so the prefix matches whole folder
            // names and includes their subfolders, as in "Profiles/Characters/".
            if (!file.startsWith(folder) || !file.endsWith(QStringLiteral(".md")))
                continue;
            const QString text = readText(QDir(*root).filePath(file));
            // With the multiline option ^ and $ match at each line, so the title is found inside
            // the front matter. match() returns the first hit, which keeps a similar line further
            // down in the text from being taken.
            const QRegularExpressionMatch title = QRegularExpression(QStringLiteral("^title: (.*)$"),
                                                                     QRegularExpression::MultilineOption).match(text);
            EXPECT_TRUE(title.hasMatch()) << file.toStdString();
            titled.insert(title.captured(1), text);
        }
        return titled;
    };
    const auto documentPages = pagesUnder(QStringLiteral("Documents/"));
    // Together with the lookup of each document below, equal counts mean there is neither a
    // missing page nor a surplus one.
    ASSERT_EQ(documentPages.size(), qsizetype(library.documents.size()));
    for (const WritingDocument& document : library.documents) {
        // The keys are the raw text after "title: ", quotes and escapes included, so the stored
        // title has to be quoted in the same way before the lookup.
        const QStringList pages = documentPages.values(portability::yamlQuoted(document.title));
        ASSERT_FALSE(pages.isEmpty()) << document.title.toStdString();
        // The line break at the end pins the whole value; without it, an id followed by further
        // characters would match too.
        const QString id = QStringLiteral("id: ") + Uuid::canonical(document.id) + u'\n';
        // Documents with equal titles are told apart by their id.
        const auto page = std::find_if(pages.begin(), pages.end(), [&](const QString& p) { return p.contains(id); });
        ASSERT_NE(page, pages.end()) << document.title.toStdString();
        // The page's creation date is taken from the document's lastModified.
        EXPECT_TRUE(page->contains(QStringLiteral("created: ") + portable::dateText(document.lastModified) + u'\n'));
        // Each non-empty line of the text is looked for by itself, so the blank lines Markdown
        // puts between paragraphs don't matter. The order of the lines is not checked here.
        for (const QString& paragraph : document.content.string().split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(page->contains(paragraph)) << paragraph.toStdString();
    }
    const auto profilePages = pagesUnder(QStringLiteral("Profiles/"));
    ASSERT_EQ(profilePages.size(), qsizetype(library.profiles.size()));
    for (const EntityProfile* profile : library.profiles) {
        const QStringList pages = profilePages.values(portability::yamlQuoted(profile->name()));
        // Name and type together must point to one page. For Ann the name finds two pages, the
        // character's and the creature's, and the type line leaves one. Two library profiles equal
        // in both would make the count 2 and fail.
        const QString type = QStringLiteral("type: ") + portability::exportableProfile(*profile).type + u'\n';
        EXPECT_EQ(std::count_if(pages.begin(), pages.end(), [&](const QString& p) { return p.contains(type); }), 1)
            << profile->name().toStdString();
    }
    const auto eventPages = pagesUnder(QStringLiteral("Timeline/"));
    ASSERT_EQ(eventPages.size(), qsizetype(library.events.size()));
    for (const TimelineEvent* event : library.events) {
        const QStringList pages = eventPages.values(portability::yamlQuoted(event->title()));
        // Unlike documents and profiles, events are expected to have unique titles in the library.
        // The check also protects pages[0] below.
        ASSERT_EQ(pages.size(), 1) << event->title().toStdString();
        EXPECT_TRUE(pages[0].contains(QStringLiteral("event_type: ") + portability::exportableEvent(*event).type + u'\n'));
        // Comparing the two booleans covers both directions: a flashback must have the line, and
        // an ordinary event must not have it.
        EXPECT_EQ(pages[0].contains(QStringLiteral("flashback: true\n")), event->isFlashback());
    }

    // Every wiki link of the index names a page that exists, with its text; an event's
    // participants are their stored ids, as links.
    const QString index = readText(QDir(*root).filePath(QStringLiteral("Index.md")));
    // The index names its pages by path alone, with nothing after the bar.
    EXPECT_TRUE(index.contains(QStringLiteral("- [[Documents/Outline|]]\n")));
    EXPECT_FALSE(index.contains(QStringLiteral("|Outline]]")));
    EXPECT_TRUE(index.contains(QStringLiteral(
        "## Workspace Assets\n\nAsset files sync through the Cloud Folder when available. This export includes copied "
        "files and an asset index for portability.\n\n- [Asset Index](Workspace_Assets/Asset_Index.md)\n\n")));
    const QString battle = readText(QDir(*root).filePath(QStringLiteral("Timeline/Battle _ Siege.md")));
    // The first participant is the stored id of the library's first profile, not its name.
    EXPECT_TRUE(battle.contains(QStringLiteral("## Participants\n\n- [[") + library.profiles[0]->id() + QStringLiteral("]]\n")))
        << battle.toStdString();
    EXPECT_TRUE(battle.contains(QStringLiteral("- [[GONE-ID]]\n")));
    for (const QString& page : {index}) {
        // Captures what stands between [[ and the bar: "[[Documents/Outline|]]" gives
        // "Documents/Outline". Excluding | and ] from the capture keeps it inside one link. Links
        // without a bar, such as the participants' ids, don't match.
        const QRegularExpression link(QStringLiteral("\\[\\[([^|\\]]+)\\|"));
        for (auto it = link.globalMatch(page); it.hasNext();) {
            // The links leave out the extension, so it is added before the search:
            // "Documents/Outline" must be in the list as "Documents/Outline.md".
            const QString target = it.next().captured(1) + QStringLiteral(".md");
            EXPECT_TRUE(files.contains(target)) << target.toStdString();
        }
    }

    // The profile page: escaped front matter, joined features, strengths without traits and so
    // without a personality heading.
    const QString ann = readText(QDir(*root).filePath(QStringLiteral("Profiles/Characters/Ann _the Bold_.md")));
    // Compared as one block from the first character, so the order of the keys, the quoting of
    // aliases and tags, the date without a fraction and the heading after the closing line are all
    // fixed. Quoting matters for a tag like "#tag: value", which YAML would otherwise take for a
    // comment.
    EXPECT_TRUE(ann.startsWith(QStringLiteral("---\ntitle: \"Ann \\\"the Bold\\\"\"\ntype: character\nstatus: active\n"
                                              "aliases:\n  - \"Annie\"\n  - \"A: \\\"x\\\"\"\ntags:\n  - \"hero\"\n"
                                              "  - \"#tag: value\"\nrole: protagonist\nsex_gender: \"female\"\n"
                                              "created: 2023-01-02T03:04:05Z\n---\n\n# person.fill Ann \"the Bold\"\n\n")));
    // The stored string "scar, limp" appears here as two quoted entries.
    EXPECT_TRUE(ann.contains(QStringLiteral("- **Distinguishing Features:** [\"scar\", \"limp\"]\n")));
    EXPECT_TRUE(ann.contains(QStringLiteral("**Strengths:** wit\n\n")));
    EXPECT_FALSE(ann.contains(QStringLiteral("## Personality")));
    EXPECT_TRUE(ann.contains(QStringLiteral("- **Knows:** [[Bo]]\n  - old friends\n")) ) << ann.toStdString();

    // The world bible: fixed section order, connection heading in lower case.
    const QString bible = readText(QDir(*root).filePath(QStringLiteral("World_Bible.md")));
    // The same total as in the project data: eleven items and one connection.
    EXPECT_TRUE(bible.contains(QStringLiteral("Total worldbuilding records: 12\n")));
    EXPECT_LT(bible.indexOf(QStringLiteral("## World Settings")), bible.indexOf(QStringLiteral("## Species & Races")));
    EXPECT_TRUE(bible.contains(QStringLiteral("### Vael allied with The Light\n")));
    // The text of a record is written as it was typed: a line that starts with # is not escaped.
    EXPECT_TRUE(bible.contains(QStringLiteral("### The Fall\n\n# not a heading\n\n")));
}

TEST_F(DataPortabilityExport, OutsideReadersReadTheMarkdownPages)
{
    // A missing tool fails the test instead of skipping it, so a machine without pandoc can't pass
    // unnoticed.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        << "pandoc is missing (scripts/bootstrap installs it)";
    const auto root = run(PortableExportFormat::markdown);
    ASSERT_TRUE(root);
    // The extension makes pandoc read the block between the --- lines as YAML metadata, so the
    // quoting in the front matter is put before a parser other than our own.
    const auto text = test::pandocPlainText(QDir(*root).filePath(QStringLiteral("Profiles/Characters/Ann _the Bold_.md")),
                                            QStringLiteral("markdown+yaml_metadata_block"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("Brave"))) << text->toStdString();
    EXPECT_TRUE(text->contains(QStringLiteral("scar")) && text->contains(QStringLiteral("limp"))) << text->toStdString();
}

TEST_F(DataPortabilityExport, FullBackupIsVerifiedAndReadsBackWithEveryRecord)
{
    const auto path = run(PortableExportFormat::fullBackup);
    ASSERT_TRUE(path) << path.error().description().toStdString();
    // The backup is a single file directly in the export directory, while the JSON and Markdown
    // exports get a folder.
    EXPECT_EQ(QFileInfo(*path).dir().absolutePath(), QDir(library.exportDirectory()).absolutePath());
    EXPECT_TRUE(QFileInfo(*path).fileName().startsWith(QStringLiteral("Mirefell_Backup_2024-05-01_")));
    // Only the finished backup stays: no staging folder, no partial archive.
    EXPECT_EQ(QDir(library.exportDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(*path).fileName()});

    const auto reader = ZipReader::openFile(*path);
    ASSERT_TRUE(reader);
    // The manifest is read from inside the archive, the way someone restoring the backup would get
    // it, and is then the yardstick for the other entries.
    const auto manifest = BackupManifest::decode(readEntry(*reader, BackupManifest::fileName));
    ASSERT_TRUE(manifest) << manifest.error().toStdString();
    EXPECT_EQ(manifest->formatVersion, 1);
    // The run verifies its archive before it moves it into place; here the check is repeated on
    // the finished file with the manifest read back from it.
    EXPECT_TRUE(verifyArchive(*path, *manifest));
    QStringList order;
    // entryAt goes by position in the archive, so the list shows the order in which the entries
    // are recorded.
    for (qint64 i = 0; i < reader->entryCount(); ++i)
        order << reader->entryAt(i)->path;
    QStringList sorted = order;
    // Compared as UTF-8 bytes because QString compares UTF-16 units, which sorts some characters
    // differently. U+1F600 starts with the unit D83D and would come before U+FF01, but in UTF-8
    // its first byte F0 comes after EF.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    EXPECT_EQ(order, sorted);
    EXPECT_EQ(order.filter(QRegularExpression(QStringLiteral("^RTF_Documents/"))).size(), 15);
    // SHA-256 has 32 bytes, hence 64 hex digits, and the manifest writes them in lower case.
    for (const auto& entry : manifest->entries)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(entry.sha256).hasMatch());

    const auto project = portable::decodeProject(readEntry(*reader, QStringLiteral("project_data.json")));
    ASSERT_TRUE(project);
    // The project data in the backup must pass the same comparison as the JSON export.
    expectProjectMatchesStore(*project);
    // Every RTF copy reads back as its document's text.
    for (const auto& entry : manifest->entries) {
        if (entry.objectType != QStringLiteral("document-rtf"))
            continue;
        const auto rtf = RtfReader::read(readEntry(*reader, entry.relativePath));
        ASSERT_TRUE(rtf) << entry.relativePath.toStdString();
        // The copy is traced to its document through the manifest's source id. File names wouldn't
        // do, since titles may repeat and some characters are replaced in names.
        const auto document = std::find_if(library.documents.begin(), library.documents.end(),
                                           [&](const WritingDocument& d) { return Uuid::canonical(d.id) == entry.sourceID; });
        ASSERT_NE(document, library.documents.end());
        EXPECT_EQ(rtf->string(), document->content.string());
    }
    expectTheBackupGuide(QString::fromUtf8(readEntry(*reader, QStringLiteral("README.md"))));

    // The same second again: refused, the first backup untouched, nothing else left.
    const auto again = run(PortableExportFormat::fullBackup);
    ASSERT_FALSE(again);
    // The clock stands still, so the second run arrives at the same file name. It must report that
    // instead of overwriting or choosing another name.
    EXPECT_EQ(again.error().kind, ExportError::Kind::destinationAlreadyExists);
    EXPECT_EQ(QDir(library.exportDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(DataPortabilityExport, LibreOfficeReadsAnRtfCopy)
{
    DataExportOptions options;
    // The test needs just one document copy, so the assets are left out.
    options.includeAssets = false;
    const auto path = run(PortableExportFormat::fullBackup, options);
    ASSERT_TRUE(path);
    const auto reader = ZipReader::openFile(*path);
    QTemporaryDir out;
    // LibreOffice is given a file on disk, so the entry is first taken out of the archive into a
    // temporary folder.
    const QString rtf = out.filePath(QStringLiteral("copy.rtf"));
    test::writeFile(rtf, readEntry(*reader, QStringLiteral("RTF_Documents/Outline.rtf")));
    const auto text = test::libreOfficeText(rtf);
    ASSERT_TRUE(text) << "LibreOffice failed";
    // Letters outside ASCII are the telling part, because RTF has to carry them through escapes or
    // a code page that the reader must resolve.
    EXPECT_TRUE(text->contains(QStringLiteral("ünïcødé"))) << text->toStdString();
    // The guide does not follow the options: with the Markdown options and the assets off it
    // still names every folder a backup can hold.
    DataExportOptions plain;
    plain.useObsidianLinks = plain.includeFrontmatter = false;
    plain.includeAssets = false;
    // The clock is set a month later because the first backup still lies in the directory and the
    // same second would be refused. The lambda is called on the spot to build the hooks; run()
    // adds the asset paths it leaves unset.
    const auto second = run(PortableExportFormat::fullBackup, plain,
                            [] { PortabilityHooks h; h.now = [] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0), QTimeZone::utc()); }; return h; }());
    ASSERT_TRUE(second);
    expectTheBackupGuide(QString::fromUtf8(readEntry(*ZipReader::openFile(*second), QStringLiteral("README.md"))));
}

TEST_F(DataPortabilityExport, AFailureAtAnyStepLeavesNothingBehind)
{
    // Every step the run names, in each format.
    std::vector<BackupOperation> seen;
    // The injector is asked before a step takes place: no value lets the run go on, and a text
    // stops it there with that text as the error. Here it just records and lets each step pass.
    PortabilityHooks recorder;
    recorder.failureInjector = [&](const BackupOperation& operation) -> std::optional<QString> {
        seen.push_back(operation);
        return std::nullopt;
    };
    ASSERT_TRUE(run(PortableExportFormat::fullBackup, {}, recorder));
    // The directory has to be emptied because later runs use the same clock and would otherwise
    // fail on the existing name, not on the injected step.
    QDir(library.exportDirectory()).removeRecursively();
    // Without recorded steps the loop below would have nothing to do and would pass, so a good
    // number of them is required first.
    ASSERT_GT(seen.size(), 30u);
    // Kept as a copy because the recorder goes on writing into seen, which is cleared for the next
    // run.
    const auto steps = seen;
    // The portable JSON file is written into no staging folder: it asks the hook nothing.
    seen.clear();
    ASSERT_TRUE(run(PortableExportFormat::json, {}, recorder));
    EXPECT_TRUE(seen.empty()) << seen.size();
    QDir(library.exportDirectory()).removeRecursively();
    // Each recorded step gets a complete backup run of its own, stopped at that step.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        PortabilityHooks failing;
        failing.failureInjector = [&, target = steps[i]](const BackupOperation& operation) -> std::optional<QString> {
            // The whole operation is compared, not just its kind, so writing one page is a
            // different target from writing another. For this to work, a step must compare equal
            // in each run; an operation that carried a name unique to the run would not be met
            // again, and the run would succeed.
            if (operation == target)
                return QStringLiteral("refused");
            return std::nullopt;
        };
        const auto result = run(PortableExportFormat::fullBackup, {}, failing);
        ASSERT_FALSE(result) << i;
        // The hook's own words, filed under the case of the step it stopped.
        EXPECT_EQ(result.error().description(), QStringLiteral("refused"));
        using K = BackupOperation::Kind;
        // Writing a file and copying an asset count as failed writes, the verification has a kind
        // of its own, and the remaining steps, such as finalizing or moving the archive, count as
        // a failure to create it.
        const ExportError::Kind expected = steps[i].kind == K::writeFile || steps[i].kind == K::copyAsset
            ? ExportError::Kind::failedToWriteFile
            : steps[i].kind == K::verifyArchive ? ExportError::Kind::archiveVerificationFailed
                                                : ExportError::Kind::failedToCreateArchive;
        EXPECT_EQ(result.error().kind, expected) << i;
        EXPECT_TRUE(test::filesUnder(library.exportDirectory()).isEmpty()) << i;
        // The line above looks for files; this one also finds empty folders. It keeps the rounds
        // independent too, since the next run starts in the same directory.
        EXPECT_EQ(QDir(library.exportDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList()) << i;
    }

    // Tampering: a staged file or the manifest changed after the manifest was written.
    struct Tamper {
        const char* name;
        // Path relative to the staging folder that the hook receives.
        QString file;
        QByteArray append;
        // The words after the common prefix of a verification error.
        QString reason;
    };
    // The two cases reach different checks: a changed page no longer fits the hash in the
    // manifest, and a changed manifest no longer fits the one the run wrote.
    const std::vector<Tamper> tampers = {
        {"page", QStringLiteral("Index.md"), "x", QStringLiteral("Index.md failed size or SHA-256 validation")},
        {"manifest", BackupManifest::fileName, " ", QStringLiteral("the archived manifest changed during creation")},
    };
    for (const Tamper& tamper : tampers) {
        PortabilityHooks mutating;
        mutating.sourceMutator = [&](const QString& root) -> std::optional<QString> {
            const QString path = QDir(root).filePath(tamper.file);
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            QByteArray bytes = file.readAll();
            // The manifest is altered without breaking its JSON: a 0 goes in front of each hash,
            // which makes it 65 digits long.
            if (tamper.file == BackupManifest::fileName)
                bytes.replace("\"sha256\" : \"", "\"sha256\" : \"0");
            else
                bytes += tamper.append;
            // After readAll the position is at the end. Shrinking the file to zero also moves it
            // back to the start, so the write below replaces the whole content.
            file.resize(0);
            file.write(bytes);
            return std::nullopt;
        };
        const auto result = run(PortableExportFormat::fullBackup, {}, mutating);
        ASSERT_FALSE(result) << tamper.name;
        // The full sentence is compared, so the error names the file or the manifest as the cause
        // and not just the failed verification.
        EXPECT_EQ(result.error().description(), QStringLiteral("The backup archive could not be verified: ") + tamper.reason)
            << tamper.name;
        EXPECT_TRUE(test::filesUnder(library.exportDirectory()).isEmpty()) << tamper.name;
    }
}

namespace {
// Names without their folders, from each level below, hidden files included. A check of the top
// level alone would miss what lies inside a staging folder.
QStringList fileNamesBelow(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    return names;
}

// Whether anyone but the owner can reach `path`: every folder on the way down from `root` must
// let others in, and the file itself must let them read.
bool othersCanRead(const QString& root, const QString& path)
{
    // Climbs from the file to its parent and on up to root, so path has to lie below root. A file
    // with mode 0644 in a folder with mode 0700 gives false, because the folder already stops
    // others.
    for (QFileInfo at(path); ; at = QFileInfo(at.absolutePath())) {
        const bool folder = at.isDir();
        // On a folder the execute bit is what lets someone pass through to the entries; on a file
        // it is the read bit that counts.
        const auto wanted = folder ? QFileDevice::ExeOther : QFileDevice::ReadOther;
        const auto wantedGroup = folder ? QFileDevice::ExeGroup : QFileDevice::ReadGroup;
        // The group counts as well as others: one of the two bits is enough for this level to be
        // open. The test comes before the comparison with root, so root's own bits are included.
        if (!(at.permissions() & (wanted | wantedGroup)))
            return false;
        if (at.absoluteFilePath() == QFileInfo(root).absoluteFilePath())
            return true;
    }
}
} // namespace

// The staging folder and the copies in it are the author's alone while the backup runs; the
// archive being packed beside it, like the finished backup, has the mode of any new file of
// the author's.
TEST_F(DataPortabilityExport, WhatABackupStagesIsReadableByTheAuthorAlone)
{
    const QString folder = library.exportDirectory();
    QStringList exposed;
    int looked = 0;
    PortabilityHooks watching;
    watching.failureInjector = [&](const BackupOperation& operation) -> std::optional<QString> {
        // These are the late steps, at which the staging folder is filled and an archive is being
        // finished, checked or moved. Earlier steps are let through without a look.
        if (operation.kind != BackupOperation::Kind::finalizeArchive && operation.kind != BackupOperation::Kind::verifyArchive
            && operation.kind != BackupOperation::Kind::moveArchive)
            return std::nullopt;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The archive in progress is meant to have an ordinary mode and is passed over.
            // Searching for the text anywhere in the name also covers the writer's temporary file,
            // which has further characters after ".partial.zip".
            if (QFileInfo(path).fileName().contains(QStringLiteral(".partial.zip")))
                continue;
            // Counted so that the test can't pass by having seen no files.
            ++looked;
            if (othersCanRead(folder, path))
                exposed << QFileInfo(path).fileName();
        }
        return std::nullopt;
    };
    const auto backup = run(PortableExportFormat::fullBackup, {}, watching);
    ASSERT_TRUE(backup) << backup.error().description().toStdString();
    EXPECT_GT(looked, 3);
    EXPECT_TRUE(exposed.isEmpty()) << exposed.join(u' ').toStdString();

    // The process's mask can be read only by setting it, so a value is set and the old one is put
    // back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*backup).constData(), &info), 0);
    // A new file starts from 0666 and loses the bits in the mask: with 022 that gives 0644, with
    // 077 it gives 0600. The & 0777 removes the file type from the mode.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// A process killed in the middle of a full backup leaves its staging folder and unfinished
// archive behind; the next start removes them, and never what a backup still running holds.
TEST_F(DataPortabilityExport, WhatAKilledBackupLeftIsRemovedAtTheNextStart)
{
    const QDir folder(library.exportDirectory());
    PortabilityHooks dying;
    dying.failureInjector = [](const BackupOperation& operation) -> std::optional<QString> {
        // At this step the archive is written but still has its partial name. _Exit ends the
        // process without destructors or exit handlers, so the run's own cleanup doesn't happen,
        // as with a kill.
        if (operation.kind == BackupOperation::Kind::verifyArchive)
            std::_Exit(9);
        return std::nullopt;
    };
    // In the fast style the child is a plain fork that works in this test's export directory, so
    // the parent can inspect what it left. The threadsafe style would start the test program
    // again, with a library of its own.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The code 9 shows that the child ended in the hook and not by finishing or failing in some
    // other way.
    EXPECT_EXIT(run(PortableExportFormat::fullBackup, {}, dying), ::testing::ExitedWithCode(9), "");
    const auto entries = [&] { return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    const QStringList left = entries();
    // The staging folder (a Markdown folder of the run's own) with its lock, and the unfinished
    // archive beside them.
    ASSERT_EQ(left.filter(QStringLiteral("Mirefell_Export_")).size(), 2) << left.join(' ').toStdString(); // folder, lock
    ASSERT_EQ(left.filter(QStringLiteral(".partial.zip")).size(), 1) << left.join(' ').toStdString();
    // The folder, its lock and the archive are everything; a fourth entry would be something the
    // cleanup below isn't known to handle.
    ASSERT_EQ(left.size(), 3) << left.join(' ').toStdString();

    // A run in progress elsewhere: its lock is held.
    const QString live = folder.filePath(QStringLiteral("Mirefell_Export_LIVE"));
    ASSERT_TRUE(QDir().mkpath(live));
    // The lock file stands beside the folder and has its name plus ".lock"; that pairing is what
    // marks a folder as the staging of a run.
    const int held = ::open(QFile::encodeName(live + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the opened file, not to the process. When the cleanup opens the same
    // path again it meets a conflict, so this one process can play the part of another run.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // An author's own file with a name of the same kind is not touched either, nor a finished
    // Markdown export (no lock beside it).
    test::writeFile(folder.filePath(QStringLiteral("Mirefell_Backup_2024-01-01_000000.zip")), "mine");
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Mirefell_Export_DONE"))));
    test::writeFile(folder.filePath(QStringLiteral("Mirefell_Export_DONE/Index.md")), "# done");
    // What an older version left in its hidden staging folder goes.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral(".Mirefell_Staging_OLD"))));
    test::writeFile(folder.filePath(QStringLiteral(".Mirefell_Staging_OLD/README.md")), "old");

    // Four things go: the staging folder, its lock, the partial archive and the old hidden folder.
    EXPECT_EQ(portability::removeStaleBackupStaging(folder.path()), 4);
    // What stays is the author's own archive, the finished export, and the live folder together
    // with its lock.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Mirefell_Backup_2024-01-01_000000.zip"),
                                      QStringLiteral("Mirefell_Export_DONE"), QStringLiteral("Mirefell_Export_LIVE"),
                                      QStringLiteral("Mirefell_Export_LIVE.lock")}));
    ::close(held);
    // Once that run is gone too, the next backup clears its debris and leaves only archives and
    // the finished Markdown export.
    ASSERT_TRUE(run(PortableExportFormat::fullBackup));
    // Closing the descriptor gave up the lock, so the backup that has just run could treat the
    // LIVE folder as abandoned.
    QStringList after = entries();
    // The three are the archive of 2024-01-01, the new backup of 2024-05-01 and the finished
    // Markdown export.
    ASSERT_EQ(after.size(), 3) << after.join(' ').toStdString();
    ASSERT_TRUE(after.removeOne(QStringLiteral("Mirefell_Export_DONE")));
    for (const QString& name : after)
        EXPECT_TRUE(name.startsWith(QStringLiteral("Mirefell_Backup_")) && name.endsWith(QStringLiteral(".zip"))) << name.toStdString();
}

// Killed while the archive is being written, a backup leaves the archive writer's own
// temporary file ("<partial>.XXXXXX") in its staging; the next start removes that too.
TEST_F(DataPortabilityExport, AnArchiveKilledWhileBeingWrittenIsRemovedAtTheNextStart)
{
    const QDir folder(library.exportDirectory());
    PortabilityHooks dying;
    dying.failureInjector = [](const BackupOperation& operation) -> std::optional<QString> {
        // One step earlier than in the test above: the writer has not yet given its temporary file
        // the partial archive's name.
        if (operation.kind == BackupOperation::Kind::finalizeArchive)
            std::_Exit(9);
        return std::nullopt;
    };
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(run(PortableExportFormat::fullBackup, {}, dying), ::testing::ExitedWithCode(9), "");
    const auto entries = [&] { return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    const QStringList left = entries();
    // Searched at each depth because the writer's file may lie inside the staging folder, where
    // the listing of the top level doesn't show it.
    const QStringList written = fileNamesBelow(folder.path());
    // The dot at the end of the pattern matters: it matches the temporary name with its extra
    // letters, but not an archive already called ".partial.zip".
    ASSERT_EQ(written.filter(QStringLiteral(".partial.zip.")).size(), 1) << written.join(' ').toStdString();

    portability::removeStaleBackupStaging(folder.path());
    // Nothing may remain, neither the writer's file nor the folder and lock around it.
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(DataPortabilityExport, AMissingAssetFileStopsTheExportAndNamesTheAsset)
{
    // The record stays in the library while its file disappears, so the export finds the gap when
    // it needs the content.
    QFile::remove(library.assetFiles.value(library.assets[0]->id()));
    const auto result = run(PortableExportFormat::markdown);
    ASSERT_FALSE(result);
    // The message uses the asset's title, which the author knows, and not its id or path.
    EXPECT_EQ(result.error().description(), QStringLiteral("The backup could not find the local asset \"Map of Eld\"."));
    // No half-written Markdown folder may remain either, hidden or not.
    EXPECT_EQ(QDir(library.exportDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// ---- hostile archives handed to the verifier

struct HostileArchive {
    const char* name;
    // Fills the archive and also the manifest that the verifier will be given. The two can be made
    // to disagree, which is the point of most cases.
    std::function<void(zip_t*, BackupManifest&)> build;
    QString reason; // the start of the reason
    QByteArray renameFrom = {}; // patched in the written bytes, to make names libzip refuses
    // The default of -1 leaves the number of chunks unchecked.
    int maxChunks = -1;          // at most this many chunks are read from the entries
    // Decides whether the message must start with the common verification prefix or with the
    // reason itself.
    bool verification = true;    // a verification failure; otherwise the reader's own error, unchanged
};

TEST(BackupVerification, HostileArchivesFailWithTheirReason)
{
    const QByteArray good = "hello";
    const QString goodSha = QString::fromLatin1(QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex());
    const auto add = [](zip_t* z, const char* name, const QByteArray& bytes) {
        // The buffer comes from malloc because the last argument of zip_source_buffer is 1: libzip
        // then owns it and releases it with free. It reads the data only at zip_close, after this
        // lambda has returned. The minimum of 1 avoids malloc(0), which may return null.
        auto* copy = static_cast<char*>(malloc(std::max<qsizetype>(bytes.size(), 1)));
        memcpy(copy, bytes.constData(), bytes.size());
        zip_source_t* source = zip_source_buffer(z, copy, bytes.size(), 1);
        return zip_file_add(z, name, source, ZIP_FL_ENC_UTF_8);
    };
    const auto withManifest = [&](zip_t* z, const BackupManifest& m) { add(z, "backup-manifest.json", m.encoded()); };
    const auto standard = [&](BackupManifest& m) {
        // The honest manifest: one file a.md of 5 bytes with the hash of "hello". Most cases start
        // from it and then put something different into the archive.
        m.entries = {{QStringLiteral("s"), QStringLiteral("readme"), QStringLiteral("a.md"), good.size(), goodSha}};
    };
    const std::vector<HostileArchive> cases = {
        {"link entry", [&](zip_t* z, BackupManifest& m) {
             standard(m);
             const auto index = add(z, "a.md", good);
             // For Unix entries the upper 16 bits of the attributes hold the file mode, and
             // 0120777 is a symbolic link. Name, size and content agree with the manifest, so the
             // type alone must lead to the refusal.
             zip_file_set_external_attributes(z, index, 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
             withManifest(z, m); }, QStringLiteral("the archived file inventory does not match the manifest")},
        {"extra entry", [&](zip_t* z, BackupManifest& m) {
             standard(m); add(z, "a.md", good); add(z, "b.md", good); withManifest(z, m); },
         QStringLiteral("the archived file inventory does not match the manifest")},
        {"duplicate entry", [&](zip_t* z, BackupManifest& m) {
             // Built like the case above; the second name becomes a.md only later, in the written
             // bytes, because libzip would not add the same name twice.
             standard(m); add(z, "a.md", good); add(z, "b.md", good); withManifest(z, m); },
         QStringLiteral("the archive holds two entries with the same name"), "b.md", -1, false},
        {"inflates past its size", [&](zip_t* z, BackupManifest& m) {
             // The manifest promises 5 bytes but the entry unpacks to 10 MiB. The verifier has to
             // stop as soon as the promised size is passed, so at most 2 chunks may be read.
             standard(m); add(z, "a.md", QByteArray(10 * 1024 * 1024, 'a')); withManifest(z, m); },
         QStringLiteral("a.md failed size or SHA-256 validation"), {}, 2},
        {"format version 2", [&](zip_t* z, BackupManifest& m) {
             // The archive gets a copy with version 2, while the verifier is handed m unchanged.
             // The expected reason is therefore the difference between the two.
             standard(m); add(z, "a.md", good); BackupManifest other = m; other.formatVersion = 2; withManifest(z, other); },
         QStringLiteral("the archived manifest changed during creation")},
        {"manifest over the limit", [&](zip_t* z, BackupManifest& m) {
             // One byte over the limit, and nothing but spaces. The reason must be the size, which
             // shows that it is judged before the content is decoded.
             standard(m); add(z, "a.md", good); add(z, "backup-manifest.json", QByteArray(BackupManifest::maxBytes + 1, ' ')); },
         QStringLiteral("backup-manifest.json is larger than a manifest may be")},
        {"manifest missing", [&](zip_t* z, BackupManifest& m) { standard(m); add(z, "a.md", good); },
         QStringLiteral("the archived file inventory does not match the manifest")},
    };
    for (const HostileArchive& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hostile.zip"));
        int error = 0;
        // ZIP_EXCL refuses an existing file, which is fine here because each case has a fresh
        // temporary folder.
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
        ASSERT_TRUE(z);
        BackupManifest manifest;
        // Set before build runs, since build may already encode the manifest into the archive and
        // both copies must carry the same date.
        manifest.createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
        c.build(z, manifest);
        // libzip writes the archive at this point and not when entries are added, so errors in the
        // sources appear here.
        ASSERT_EQ(zip_close(z), 0) << c.name;
        if (!c.renameFrom.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // Changes the name in the local header and in the central directory. Both names have 4
            // characters, so the offsets and lengths still fit, and the checksum covers the
            // content but not the name.
            bytes.replace(c.renameFrom, "a.md");
            file.seek(0);
            file.write(bytes);
        }
        // Listed after the archive is finished, so that any difference later comes from the
        // verifier.
        const auto before = test::filesUnder(dir.path());
        int chunks = 0; // counted once per chunk the verifier reads
        const auto result = verifyArchive(path, manifest, [&] { ++chunks; });
        ASSERT_FALSE(result) << c.name;
        if (c.maxChunks >= 0) {
            EXPECT_LE(chunks, c.maxChunks) << c.name; // reading stopped where the size was passed
        }
        // Errors found by the archive reader, as with the duplicate name, reach the caller without
        // this prefix.
        const QString prefix = c.verification ? QStringLiteral("The backup archive could not be verified: ") : QString();
        EXPECT_TRUE(result.error().description().startsWith(prefix + c.reason))
            << c.name << ": " << result.error().description().toStdString();
        EXPECT_EQ(test::filesUnder(dir.path()), before) << c.name; // the verifier writes nothing
    }
}

TEST(BackupVerification, TruncatedArchivesAndCrcMismatchesFail)
{
    QTemporaryDir dir;
    const QByteArray content(4096, 'q');
    const QString staged = dir.filePath(QStringLiteral("a.md"));
    test::writeFile(staged, content);
    BackupManifest manifest;
    manifest.createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    manifest.entries = {{QStringLiteral("s"), QStringLiteral("readme"), QStringLiteral("a.md"), content.size(),
                         QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())}};
    test::writeFile(dir.filePath(BackupManifest::fileName), manifest.encoded());
    const QString path = dir.filePath(QStringLiteral("good.zip"));
    // a.md goes in first, so its header stands at the very start of the file. The byte position
    // used further down depends on that.
    ASSERT_TRUE(ZipWriter::writeFiles(path, {{QStringLiteral("a.md"), staged},
                                             {BackupManifest::fileName, dir.filePath(BackupManifest::fileName)}}));
    // The intact archive must pass first; otherwise the failures below would say nothing about the
    // damage.
    ASSERT_TRUE(verifyArchive(path, manifest));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const QString truncated = dir.filePath(QStringLiteral("truncated.zip"));
    // A ZIP file keeps its directory at the end, so the first half has lost the list of its
    // entries.
    test::writeFile(truncated, bytes.left(bytes.size() / 2));
    EXPECT_FALSE(verifyArchive(truncated, manifest));

    // A byte of a's stored data flipped: the reader's CRC check refuses it.
    QByteArray flipped = bytes;
    // The fixed part of a local header has 30 bytes and the name "a.md" 4 more, so the data starts
    // at 34. This holds as long as the entry comes first and has no extra field after its name.
    const qsizetype dataStart = 30 + 4; // local header of "a.md"
    // Flips one bit in byte 36 and leaves the length as it was, so the directory and the manifest
    // still look right and the damage lies in the data alone.
    flipped[dataStart + 2] = char(flipped[dataStart + 2] ^ 0x01);
    const QString crc = dir.filePath(QStringLiteral("crc.zip"));
    test::writeFile(crc, flipped);
    const auto result = verifyArchive(crc, manifest);
    ASSERT_FALSE(result);
    // The reader's own words, not a verification reason.
    EXPECT_FALSE(result.error().description().startsWith(QStringLiteral("The backup archive could not be verified")))
        << result.error().description().toStdString();
    EXPECT_FALSE(result.error().description().isEmpty());
}

// Only file entries count: a folder entry beside the listed files is passed over, and paths
// are checked against the manifest alone (verifying writes nothing, so no path is unsafe here).
TEST(BackupVerification, FolderEntriesArePassedOver)
{
    QTemporaryDir dir;
    const QByteArray content = "hello";
    const QString staged = dir.filePath(QStringLiteral("a.md"));
    test::writeFile(staged, content);
    BackupManifest manifest;
    manifest.createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The listed path contains the folder, but the manifest has no entry for the folder itself.
    manifest.entries = {{QStringLiteral("s"), QStringLiteral("readme"), QStringLiteral("Documents/a.md"), content.size(),
                         QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())}};
    // Held in a variable because libzip is told below not to take over the buffer; the bytes must
    // still exist when zip_close reads them.
    const QByteArray manifestBytes = manifest.encoded();
    const QString path = dir.filePath(QStringLiteral("folders.zip"));
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    ASSERT_TRUE(z);
    // Adds an entry for the folder alone, which ZIP marks with a slash at the end of its name.
    ASSERT_GE(zip_dir_add(z, "Documents", ZIP_FL_ENC_UTF_8), 0);
    // The last argument 0 leaves the buffer with the caller, so no malloc is needed here; content
    // lives until the end of the test.
    ASSERT_GE(zip_file_add(z, "Documents/a.md", zip_source_buffer(z, content.constData(), content.size(), 0), ZIP_FL_ENC_UTF_8), 0);
    ASSERT_GE(zip_file_add(z, "backup-manifest.json",
                           zip_source_buffer(z, manifestBytes.constData(), manifestBytes.size(), 0), ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(z), 0);
    // The archive has three entries, of which the folder must not count as an extra one, in
    // contrast to the unlisted file b.md in the hostile cases.
    const auto result = verifyArchive(path, manifest);
    EXPECT_TRUE(result) << result.error().description().toStdString();
}

} // namespace data_portability_export_tests

using namespace data_portability_export_tests;
