// The portable records: what the JSON writer puts in the file and what the strict decoder
// accepts; the item mapping of worldbuilding records; the file names of an export run.

#include "platform/text/TextAttributeKeys.h"
#include "services/portability/BackupNames.h"
#include "services/portability/DataPortabilityService.h"
#include "services/portability/PortableMapping.h"
#include "services/portability/PortableRecords.h"

#include "PortabilityFixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::portable;

namespace {

// One profile and one asset, with most optionals unset and no documents or events. Ids and dates
// are fixed, so each call gives an equal value; the round trip relies on that when it compares
// against a second call.
ExportableProject sampleProject()
{
    ExportableProject project;
    project.exportDate = QDateTime(QDate(2024, 5, 1), QTime(10, 15, 0), QTimeZone::utc());
    project.appVersion = QStringLiteral("1.0");
    ExportableProfile profile;
    profile.id = QStringLiteral("P1");
    profile.name = QStringLiteral("Ann");
    profile.type = QStringLiteral("character");
    profile.status = QStringLiteral("active");
    profile.notes = QString(); // present though empty
    // Set but with no field filled, which must be written as an empty object and not left out.
    profile.physical = ExportablePhysical{};
    profile.createdAt = project.exportDate;
    project.profiles.push_back(profile);
    ExportableAsset asset;
    asset.id = QStringLiteral("A1");
    asset.scope = QStringLiteral("manuscript");
    asset.kind = QStringLiteral("map");
    // The slash is what the escaping check looks for.
    asset.storageRelativePath = QStringLiteral("Files/ab.png");
    asset.createdAt = asset.updatedAt = project.exportDate;
    project.assets.push_back(asset);
    return project;
}

} // namespace

// Checks the raw text first and then decodes it, since a round trip alone would not notice a
// change of key order, spacing or escaping.
TEST(PortableRecords, WriterSortsKeysEscapesSlashesAndLeavesAbsentOptionalsOut)
{
    const QString text = QString::fromUtf8(writeJson(toJson(sampleProject())));
    // Listed in the order the file must have. Documents and timeline events are expected although
    // the sample has none: empty lists are written, unset optionals are not.
    const QStringList rootKeys{QStringLiteral("\"appVersion\""), QStringLiteral("\"assets\""), QStringLiteral("\"documents\""),
                               QStringLiteral("\"exportDate\""), QStringLiteral("\"profiles\""),
                               QStringLiteral("\"timelineEvents\"")};
    // Starts at -1, the value indexOf gives for a missing key, so one comparison fails both for a
    // key that is missing and for one out of order.
    qsizetype last = -1;
    for (const QString& key : rootKeys) {
        // A line feed and exactly two spaces before the quote match root keys only; nested keys
        // are indented further and cannot be taken for them.
        const qsizetype at = text.indexOf(QStringLiteral("\n  ") + key);
        ASSERT_GT(at, last) << key.toStdString();
        last = at;
    }
    // The sample never sets worldbuilding, so the key itself is absent; the next check rules out a
    // null in its place.
    EXPECT_FALSE(text.contains(QStringLiteral("\"worldbuilding\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("null")));
    // After C++ unescaping, the text looked for has a single backslash before the slash.
    EXPECT_TRUE(text.contains(QStringLiteral("\"Files\\/ab.png\"")));
    // Dates are written in UTC to the whole second with a Z, and the colon after a key has a space
    // on both sides.
    EXPECT_TRUE(text.contains(QStringLiteral("\"exportDate\" : \"2024-05-01T10:15:00Z\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"physical\" : {}")));
    // An empty string is a value and is kept, while the role below was never set and leaves no
    // key.
    EXPECT_TRUE(text.contains(QStringLiteral("\"notes\" : \"\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("\"role\"")));

    // What we write reads back as the same values.
    const auto decoded = decodeProject(text.toUtf8());
    // Stops here on failure, because reading the value of a failed result is not allowed.
    ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, sampleProject());
}

// Each case changes one key of a valid asset and states the error kind and path expected, so a
// failure points at one rule of the decoder.
TEST(PortableRecords, DecoderIsStrictAboutRequiredKeysAndLenientAboutOptionalOnes)
{
    const QByteArray base = writeJson(toJson(sampleProject().assets.front()));
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        // Empty means the changed JSON must still decode; path is then not looked at.
        std::optional<DecodingError::Kind> error;
        QString path;
    };
    // A missing key, a null and a wrong type are three different errors. Nothing is converted: the
    // number 5 is no id, the string "4" is no byte count, and 4.5 is not cut to 4. A date without
    // a time has the right JSON type but is reported as corrupted data.
    const std::vector<Case> cases = {
        {"missing id", [](Json& j) { j.erase("id"); }, DecodingError::Kind::keyNotFound, QStringLiteral("id")},
        {"null id", [](Json& j) { j["id"] = nullptr; }, DecodingError::Kind::valueNotFound, QStringLiteral("id")},
        {"number id", [](Json& j) { j["id"] = 5; }, DecodingError::Kind::typeMismatch, QStringLiteral("id")},
        {"string byteCount", [](Json& j) { j["byteCount"] = "4"; }, DecodingError::Kind::typeMismatch, QStringLiteral("byteCount")},
        {"float byteCount", [](Json& j) { j["byteCount"] = 4.5; }, DecodingError::Kind::typeMismatch, QStringLiteral("byteCount")},
        {"bad date", [](Json& j) { j["createdAt"] = "2024-05-01"; }, DecodingError::Kind::dataCorrupted, QStringLiteral("createdAt")},
        {"null optional", [](Json& j) { j["documentId"] = nullptr; }, std::nullopt, {}},
        {"unknown key", [](Json& j) { j["extra"] = 1; }, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        // Parsed afresh for each case, so one change does not carry over to the next.
        Json json = Json::parse(base.toStdString());
        c.change(json);
        const auto decoded = decodeAsset(QByteArray::fromStdString(json.dump()));
        if (!c.error) {
            ASSERT_TRUE(decoded) << c.name;
            // Holds for both accepted cases: a null optional reads as unset, and the unknown key
            // leaves alone a field that the sample never set.
            EXPECT_FALSE(decoded->documentId.has_value()) << c.name;
            continue;
        }
        ASSERT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error().kind, *c.error) << c.name;
        EXPECT_EQ(decoded.error().path, c.path) << c.name;
        // The message has to name the key too, not just the path field.
        EXPECT_TRUE(decoded.error().description().contains(c.path)) << c.name;
    }
    // A nested key names its whole path; oversized and non-JSON input is refused up front.
    Json project = toJson(sampleProject());
    // Removes a required key one level down, so the expected path must carry the list index:
    // profiles[0].name.
    project["profiles"][0].erase("name");
    const auto nested = decodeProject(QByteArray::fromStdString(project.dump()));
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().path, QStringLiteral("profiles[0].name"));
    // The input is valid and differs from an accepted one only in the limit of 10, which it
    // exceeds.
    EXPECT_EQ(decodeProject(writeJson(toJson(sampleProject())), 10).error().kind, DecodingError::Kind::tooLarge);
    EXPECT_EQ(decodeProject("{").error().kind, DecodingError::Kind::notJson);
}

// Reads the fixture's deliberately awkward values back through the mapping; the expected texts
// below change if the fixture does.
TEST(PortableRecords, WorldbuildingItemsTakeTheirCategoryDescriptionAndCompactedMetadata)
{
    test::PortabilityLibrary library;
    const auto& wb = library.worldbuilding;
    const auto world = portability::exportableItem(*wb.worldSettings[0]);
    EXPECT_EQ(world.category, QStringLiteral("world_setting"));
    // The tagline wins over the longer worldDescription, and its outer blanks are gone.
    EXPECT_EQ(world.description, QStringLiteral("A short phrase"));
    const auto magic = portability::exportableItem(*wb.magicSystems[0]);
    // Metadata values are text, so the number 0 becomes "0" and is not mistaken for an empty
    // value.
    EXPECT_EQ(magic.metadata.at(QStringLiteral("hardnessScale")), QStringLiteral("0"));
    const auto culture = portability::exportableItem(*wb.cultures[0]);
    // A value of blanks only loses its key, whereas the padded language keeps its key and is
    // trimmed.
    EXPECT_FALSE(culture.metadata.contains(QStringLiteral("population")));
    EXPECT_EQ(culture.metadata.at(QStringLiteral("primaryLanguage")), QStringLiteral("Old Vael"));
    // The fixture gives the culture no description, so none may be made up from other fields.
    EXPECT_FALSE(culture.description.has_value());
    const auto religion = portability::exportableItem(*wb.religions[0]);
    // The fixture sets neither flag, so these are the model's own defaults, written as the words
    // true and false.
    EXPECT_EQ(religion.metadata.at(QStringLiteral("organized")), QStringLiteral("true"));
    EXPECT_EQ(religion.metadata.at(QStringLiteral("dominant")), QStringLiteral("false"));
    EXPECT_EQ(religion.seriesId, library.worldbuilding.religions[0]->series()->id());
    EXPECT_EQ(culture.documentId, QStringLiteral("DOC-1"));
    // The stored raw value is "nonsense"; the export writes the fallback and not the raw text.
    EXPECT_EQ(portability::exportableItem(*wb.factions[0]).metadata.at(QStringLiteral("status")), QStringLiteral("Stable"));
    // Descriptions of this kind are passed on as they are: the blanks survive, unlike those in
    // metadata or around the tagline.
    EXPECT_EQ(portability::exportableItem(*wb.technologies[0]).description, QStringLiteral("   "));
    const auto lore = portability::exportableItem(*wb.loreEntries[0]);
    EXPECT_EQ(lore.name, QStringLiteral("The Fall"));
    EXPECT_EQ(lore.category, QStringLiteral("lore"));
    EXPECT_EQ(lore.metadata.at(QStringLiteral("plotRelevant")), QStringLiteral("false"));
    // Without a series or document the ids are absent, not empty strings.
    EXPECT_FALSE(lore.seriesId.has_value());
    EXPECT_FALSE(lore.documentId.has_value());
}

// Runs all cases through one allocator, because uniqueness depends on the names it has already
// given out.
TEST(BackupNames, AllocatorGivesSafeUniqueStableNames)
{
    struct Case {
        // The source id affects the name only when the plain name is already taken in that folder.
        QString folder, base, extension, source, expected;
    };
    // Expected names are built with the function itself; its length, form and repeatability are
    // checked at the end.
    const QString h2 = BackupFilenameAllocator::stableSourceSuffix(QStringLiteral("id-2"));
    const QString h3 = BackupFilenameAllocator::stableSourceSuffix(QStringLiteral("id-3"));
    // Slash, colon, question mark, tab and zero-width space each become an underscore, with no
    // merging: "a//b" gives "a__b". Outer blanks and leading dots go, and if nothing remains the
    // name is "Untitled", without a dot when the extension is empty. Clashes ignore case in both
    // folder and name, so "NOTES" in "notes" collides with "Notes" in "Notes", but an accent makes
    // a different name.
    const std::vector<Case> cases = {
        {QStringLiteral("Documents"), QStringLiteral("  ../Plan: A?  "), QStringLiteral("md"), QStringLiteral("x"), QStringLiteral("_Plan_ A_.md")},
        {QStringLiteral("Documents"), QStringLiteral("a//b"), QStringLiteral("md"), QStringLiteral("x"), QStringLiteral("a__b.md")},
        {QStringLiteral("Documents"), QStringLiteral("..."), QStringLiteral(""), QStringLiteral("x"), QStringLiteral("Untitled")},
        {QStringLiteral("Documents"), QStringLiteral("tab\there\u200b"), QStringLiteral("md"), QStringLiteral("x"), QStringLiteral("tab_here_.md")},
        {QStringLiteral("Notes"), QStringLiteral("Notes"), QStringLiteral("md"), QStringLiteral("n1"), QStringLiteral("Notes.md")},
        {QStringLiteral("notes"), QStringLiteral("NOTES"), QStringLiteral("md"), QStringLiteral("n2"),
         QStringLiteral("NOTES--") + BackupFilenameAllocator::stableSourceSuffix(QStringLiteral("n2")) + QStringLiteral(".md")},
        {QStringLiteral("Notes"), QStringLiteral("Notés"), QStringLiteral("md"), QStringLiteral("n3"), QStringLiteral("Notés.md")},
        {QStringLiteral("RTF_Documents"), QStringLiteral("Outline--") + h3, QStringLiteral("rtf"), QStringLiteral("id-0"),
         QStringLiteral("Outline--") + h3 + QStringLiteral(".rtf")},
        {QStringLiteral("RTF_Documents"), QStringLiteral("Outline"), QStringLiteral("rtf"), QStringLiteral("id-1"), QStringLiteral("Outline.rtf")},
        {QStringLiteral("RTF_Documents"), QStringLiteral("Outline"), QStringLiteral("rtf"), QStringLiteral("id-2"),
         QStringLiteral("Outline--") + h2 + QStringLiteral(".rtf")},
        {QStringLiteral("RTF_Documents"), QStringLiteral("Outline"), QStringLiteral("rtf"), QStringLiteral("id-3"),
         QStringLiteral("Outline--") + h3 + QStringLiteral("-2.rtf")},
    };
    // The order of the cases matters. id-0 first takes the very name that id-3 would fall back to,
    // and id-1 takes plain "Outline". id-2 then gets its suffix, and id-3 finds both its choices
    // taken and ends in "-2".
    BackupFilenameAllocator allocator;
    for (const Case& c : cases)
        EXPECT_EQ(allocator.allocate(c.folder, c.base, c.extension, c.source), c.expected) << c.base.toStdString();
    EXPECT_EQ(h2.size(), 8);
    // The same source gives the same suffix on every call, so it does not depend on allocator
    // state.
    EXPECT_EQ(h2, BackupFilenameAllocator::stableSourceSuffix(QStringLiteral("id-2")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(h2).hasMatch());
}

// Covers two separate guards: one entry for each pair of source and kind, and relative paths that
// cannot leave their root.
TEST(BackupNames, ContextRefusesAnObjectTwiceAndPathsStayUnderTheirRoot)
{
    BackupBuildContext context;
    EXPECT_TRUE(context.registerEntry(QStringLiteral("D1"), QStringLiteral("document-markdown"), QStringLiteral("a.md")));
    // The same source is accepted again because the kind differs.
    EXPECT_TRUE(context.registerEntry(QStringLiteral("D1"), QStringLiteral("document-rtf"), QStringLiteral("a.rtf")));
    // Refused although the file name is new: source and kind decide, not the path.
    const auto twice = context.registerEntry(QStringLiteral("D1"), QStringLiteral("document-rtf"), QStringLiteral("b.rtf"));
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().description(), QStringLiteral("The backup contains duplicate document-rtf data for source D1."));
    // The refused call must leave no entry behind.
    EXPECT_EQ(context.entries().size(), 2u);

    QTemporaryDir root;
    // Leading, trailing and doubled slashes are ignored, so a leading slash does not make the path
    // absolute.
    EXPECT_EQ(*fileURL(QStringLiteral("/Profiles//Characters/Ann.md/"), root.path()),
              *fileURL(QStringLiteral("Profiles/Characters/Ann.md"), root.path()));
    // An empty path means the root itself and is not an error.
    EXPECT_EQ(*fileURL(QString(), root.path()), QDir::cleanPath(root.path()));
    // One step up cancels Profiles and the second leaves the root, so the path is refused even
    // though it starts inside.
    EXPECT_FALSE(fileURL(QStringLiteral("Profiles/../../x"), root.path()));
    EXPECT_FALSE(fileURL(QStringLiteral(".."), root.path()));
}

TEST(DocumentPages, ParagraphMarkersBecomeHeadingsQuotesPoemLinesAndSceneBreaks)
{
    // Makes a run with one paragraph marker set; an empty key gives a run without markers.
    const auto marked = [](const QString& text, const QString& key) {
        TextAttributes attributes;
        if (!key.isEmpty())
            attributes.custom.insert(key, true);
        return AttributedString(text, attributes);
    };
    AttributedString content;
    content.append(marked(QStringLiteral("Acknowledgments\n"), attributeKeys::frontBackMatterHeading));
    content.append(marked(QStringLiteral("Said the *raven*\n"), attributeKeys::blockQuoteParagraph));
    // An empty paragraph between quote and poem, which becomes the blank line between them.
    content.append(marked(QStringLiteral("\n"), QString()));
    // Both poem lines end in a line feed, so both get the two trailing blanks of a Markdown hard
    // break.
    content.append(marked(QStringLiteral("Roses are red\n"), attributeKeys::poetryParagraph));
    content.append(marked(QStringLiteral("violets blue\n"), attributeKeys::poetryParagraph));
    // The marker decides here: the spaced asterisks are replaced by a plain three-asterisk line.
    content.append(marked(QStringLiteral(" * * * \n"), attributeKeys::sceneBreak));
    content.append(marked(QStringLiteral("***\n"), QString())); // typed, a break all the same
    // Ordinary text that looks like a list item; it is passed through without an escape.
    content.append(marked(QStringLiteral("1. Not a list\n"), QString()));
    TextAttributes none;
    // Set, but to 0. The expected page still underlines and strikes this run, so having a value
    // counts, not the value itself.
    none.underlineStyle = 0;
    none.strikethroughStyle = 0;
    content.append(AttributedString(QStringLiteral("plain"), none));
    TextAttributes styled;
    styled.underlineStyle = 1;
    styled.strikethroughStyle = 1;
    // The leading blank stays inside the markers. As this run is wrapped apart from the one
    // before, the closing and opening tildes meet as four in a row.
    content.append(AttributedString(QStringLiteral(" marked"), styled));
    WritingDocument document(content, QStringLiteral("Title \"Q\" #1"));
    document.lastModified = QDateTime(QDate(2024, 5, 1), QTime(10, 15, 0), QTimeZone::utc());

    DataExportOptions options;
    const QString md = portability::documentToMarkdown(document, options);
    // The whole page is compared, so separators and order count. In the front matter the title's
    // quotes are escaped and its number sign is not; in the heading it is the other way round. The
    // created field carries the lastModified set above, and the page ends without a line feed
    // because the last run has none.
    EXPECT_EQ(md, QStringLiteral("---\ntitle: \"Title \\\"Q\\\" #1\"\ncreated: 2024-05-01T10:15:00Z\nid: ")
                      + Uuid::canonical(document.id)
                      + QStringLiteral("\ntype: document\n---\n\n# Title \"Q\" \\#1\n\n"
                                       "## Acknowledgments\n> Said the \\*raven\\*\n\nRoses are red  \nviolets blue  \n"
                                       "***\n***\n1. Not a list\n~~<u>plain</u>~~~~<u> marked</u>~~"));
    // Both switched off, the page must begin directly with the body. The options stay like this
    // for the pandoc run below.
    options.includeFrontmatter = options.includeDocumentTitle = false;
    EXPECT_TRUE(portability::documentToMarkdown(document, options).startsWith(QStringLiteral("## Acknowledgments\n")));
    // With neither front matter nor title, an empty document gives an empty string, without even a
    // line feed.
    EXPECT_EQ(portability::documentToMarkdown(WritingDocument(AttributedString(), QStringLiteral("x")), options), QString());

    // What a CommonMark reader makes of it.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        << "pandoc is missing (scripts/bootstrap installs it)";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.md"));
    // Written as UTF-8, the encoding pandoc reads.
    test::writeFile(file, portability::documentToMarkdown(document, options).toUtf8());
    QProcess pandoc;
    // Arguments go as a list, so no shell is involved and the path needs no quoting. The plain
    // commonmark reader is used, without pandoc's own Markdown extensions.
    pandoc.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("commonmark"), QStringLiteral("-t"),
                                            QStringLiteral("html"), file});
    // start() returns at once; output is complete only after the process ends. This is also false
    // if pandoc could not start or takes over 30 seconds.
    ASSERT_TRUE(pandoc.waitForFinished(30000));
    const QString html = QString::fromUtf8(pandoc.readAllStandardOutput());
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>Acknowledgments</h2>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<blockquote>"))) << html.toStdString();
    // Shows that the two trailing blanks are read as a line break and not dropped.
    EXPECT_TRUE(html.contains(QStringLiteral("Roses are red<br />"))) << html.toStdString();
    // The asterisk line follows the poem without a blank line, and must still be read as a break.
    EXPECT_TRUE(html.contains(QStringLiteral("<hr />"))) << html.toStdString();
}

// Paragraph by paragraph, each keeping its own ending; runs wrapped one by one.
TEST(DocumentPages, ParagraphsKeepTheirEndingsAndRunsAreWrappedAlone)
{
    // The setter is optional: the default is an empty function, which must be tested before the
    // call because calling it would throw.
    const auto run = [](const QString& text, const std::function<void(TextAttributes&)>& set = {}) {
        TextAttributes attributes;
        if (set)
            set(attributes);
        return AttributedString(text, attributes);
    };
    // Gives the run a fresh font first, since the bold flag is set through it.
    const auto bold = [](TextAttributes& a) { a.font = TextFont{}; a.font->bold = true; };
    const auto poem = [](TextAttributes& a) { a.custom.insert(attributeKeys::poetryParagraph, true); };
    struct Case {
        const char* name;
        std::vector<AttributedString> runs;
        QString markdown;
    };
    // U+2029 is built from its code because it cannot be seen in a literal.
    const QString sep(QChar(0x2029));
    // Only a line feed ends a paragraph here; a separator or form feed stays in the text. The
    // eight escaped marks are backslash, backtick, asterisk, underscore, both square brackets,
    // number sign and exclamation mark. Escaping works on whole characters, so a number sign with
    // a combining accent is left alone. Adjacent bold runs are not joined, giving four asterisks
    // between a and b. The hard break comes with the line feed, so the poem's final "B" gets none.
    const std::vector<Case> cases = {
        {"single line feeds stay single", {run(QStringLiteral("One\nTwo\n\nThree\n"))},
         QStringLiteral("One\nTwo\n\nThree\n")},
        {"blank-only paragraph is its line feed", {run(QStringLiteral("a\n \t \nb"))}, QStringLiteral("a\n\nb")},
        {"CRLF kept", {run(QStringLiteral("a\r\nb"))}, QStringLiteral("a\r\nb")},
        {"paragraph separator stays in the body", {run(QStringLiteral("a") + sep + QStringLiteral("b"))},
         QStringLiteral("a") + sep + QStringLiteral("b")},
        {"only the eight are escaped", {run(QStringLiteral("1. x <b> ~t~ &amp; - y + | \\`*_[]#!"))},
         QStringLiteral("1. x <b> ~t~ &amp; - y + | \\\\\\`\\*\\_\\[\\]\\#\\!")},
        {"leading blanks pass", {run(QStringLiteral("  indented"))}, QStringLiteral("  indented")},
        {"a mark with a combining accent is one character",
         {run(QStringLiteral("#") + QChar(0x0301) + QStringLiteral("!"))},
         QStringLiteral("#") + QChar(0x0301) + QStringLiteral("\\!")},
        {"blanks inside markers", {run(QStringLiteral("a")), run(QStringLiteral(" bold "), bold)},
         QStringLiteral("a** bold **")},
        {"two bold runs meet",
         {run(QStringLiteral("a"), bold),
          run(QStringLiteral("b"), [&](TextAttributes& a) { bold(a); a.foregroundColor = QColor(Qt::red); })},
         QStringLiteral("**a****b**")},
        {"link target as it stands",
         {run(QStringLiteral("see"), [](TextAttributes& a) { a.link = QStringLiteral("https://x.org/a b(c)"); })},
         QStringLiteral("[see](https://x.org/a b(c))")},
        {"a script link is text", {run(QStringLiteral("x"), [](TextAttributes& a) { a.link = QStringLiteral("javascript:alert(1)"); })},
         QStringLiteral("x")},
        {"poem ends in a hard break, last one without", {run(QStringLiteral("A\n"), poem), run(QStringLiteral("prose\n")), run(QStringLiteral("B"), poem)},
         QStringLiteral("A  \nprose\nB")},
        {"a form feed is text", {run(QStringLiteral("a\fb"))}, QStringLiteral("a\fb")},
        {"no heading is inferred",
         {run(QStringLiteral("Chapter One\n"), [](TextAttributes& a) { a.custom.insert(attributeKeys::chapterHeadingParagraph, true); })},
         QStringLiteral("Chapter One\n")},
    };
    DataExportOptions options;
    // Leaves only the body, so each expected string is the converted text and nothing else.
    options.includeFrontmatter = options.includeDocumentTitle = false;
    for (const Case& c : cases) {
        // Built anew for each case; the pieces stay separate runs, as their attributes differ.
        AttributedString content;
        for (const AttributedString& piece : c.runs)
            content.append(piece);
        EXPECT_EQ(portability::documentToMarkdown(WritingDocument(content, QStringLiteral("t")), options), c.markdown)
            << c.name;
    }
    options.includeDocumentTitle = true;
    // An empty document still gets its title line and a blank line after it. Titles follow the
    // same escaping as the body: the accented number sign passes, the asterisks are escaped.
    EXPECT_EQ(portability::documentToMarkdown(
                  WritingDocument(AttributedString(), QStringLiteral("#") + QChar(0x0301) + QStringLiteral(" *x*")), options),
              QStringLiteral("# #") + QChar(0x0301) + QStringLiteral(" \\*x\\*\n\n"));
}

// Adds its own records to the library's context and renders them directly, so the fixture's lists
// and its earlier save play no part for them.
TEST(ProfileAndEventPages, FollowTheKindOfRecordAndTheOptions)
{
    test::PortabilityLibrary library;
    auto& ctx = library.context();
    // Used where the page should begin with its heading; calls given empty braces use the
    // defaults, which write front matter and double-bracket links.
    DataExportOptions plain;
    plain.includeFrontmatter = false;
    plain.useObsidianLinks = false;

    // A location with a stored role and physical data: the role in front matter only, no body
    // role and no physical section.
    auto* harbour = ctx.create<EntityProfile>(EntityType::location, QStringLiteral("Harbour"));
    harbour->setRole(CharacterRole::minor);
    CharacterPhysical physical;
    physical.age = QStringLiteral("old");
    harbour->setPhysical(physical);
    const QString location = portability::profileToMarkdown(*harbour, {});
    // The line feeds on both sides tie the match to a whole front matter line.
    EXPECT_TRUE(location.contains(QStringLiteral("\nrole: minor\n")));
    EXPECT_FALSE(location.contains(QStringLiteral("**Role:**")));
    EXPECT_FALSE(location.contains(QStringLiteral("## Physical Appearance")));

    // An item with personality gets the section like a character; an unknown role writes none.
    auto* sword = ctx.create<EntityProfile>(EntityType::item, QStringLiteral("Sword"));
    // Written to the raw field because setRole takes only known roles; this text names none, so no
    // role may appear.
    sword->roleRaw = QStringLiteral("Hero");
    CharacterPersonality personality;
    personality.traits = QStringList{QStringLiteral("sharp"), QStringLiteral("old")};
    sword->setPersonality(personality);
    const QString item = portability::profileToMarkdown(*sword, plain);
    // The text "cube.fill" stands before the name of an item, and without front matter the heading
    // is the first line.
    EXPECT_TRUE(item.startsWith(QStringLiteral("# cube.fill Sword\n\n> **Status:** Active\n\n")));
    EXPECT_TRUE(item.contains(QStringLiteral("## Personality\n\n**Traits:** sharp, old\n\n")));
    EXPECT_FALSE(item.contains(QStringLiteral("role")));

    // An empty features list still writes its line; a relationship whose other end is gone
    // names "Unknown".
    auto* ghost = ctx.create<EntityProfile>(EntityType::character, QStringLiteral("Ghost"));
    CharacterPhysical none;
    // Set to a list with no entries, which is not the same as unset: the line is still written,
    // with empty brackets.
    none.distinguishingFeatures = QStringList{};
    ghost->setPhysical(none);
    // The target is null, which stands for an other end that is gone.
    ctx.create<EntityRelationship>(ghost, nullptr, RelationshipType::knows);
    // Rendered before the features are replaced further down; the later check for "Unknown" reads
    // this same page.
    const QString character = portability::profileToMarkdown(*ghost, {});
    EXPECT_TRUE(character.contains(QStringLiteral("- **Distinguishing Features:** []\n")));
    // Each feature a quoted literal with its escapes.
    CharacterPhysical marks;
    // Covers both quote kinds, a trailing backslash, a line feed, a tab and the control character
    // 7F. The first four kinds and the tab get a backslash form, the last its code in braces.
    marks.distinguishingFeatures = QStringList{QStringLiteral("a \"b\" it's \\"), QStringLiteral("x\ny\tz") + QChar(0x7F)};
    ghost->setPhysical(marks);
    EXPECT_TRUE(portability::profileToMarkdown(*ghost, {})
                    .contains(QStringLiteral("- **Distinguishing Features:** [\"a \\\"b\\\" it\\'s \\\\\", \"x\\ny\\tz\\u{7f}\"]\n")));
    EXPECT_TRUE(character.contains(QStringLiteral(":** [[Unknown]]\n")));
    // In the JSON, a gone target reads "Unknown"; a gone source leaves the target's own id.
    auto* heir = ctx.create<EntityProfile>(EntityType::character, QStringLiteral("Heir"));
    // The reverse case: the source is gone and heir is the target, so the relationship has to be
    // found from the target's side.
    ctx.create<EntityRelationship>(nullptr, heir, RelationshipType::knows);
    const auto exported = portability::exportableProfile(*ghost);
    // Checked with ASSERT, because the next line reads the first element.
    ASSERT_EQ(exported.relationships.size(), 1u);
    EXPECT_EQ(exported.relationships[0].targetId, QStringLiteral("Unknown"));
    const auto orphan = portability::exportableProfile(*heir);
    ASSERT_EQ(orphan.relationships.size(), 1u);
    EXPECT_EQ(orphan.relationships[0].targetId, heir->id());

    // A flashback: its mark in the heading, the header and the front matter; an empty story
    // date is still written; causes stay plain ids.
    TimelineEvent* memory = library.events[1];
    // Replaces the date given by the fixture; its unknown raw type stays and explains the "other"
    // below.
    memory->storyDate = QString();
    memory->setCauses({QStringLiteral("E-1")});
    const QString page = portability::timelineEventToMarkdown(*memory, {});
    // Fixes the order of the front matter and header lines. The empty date appears twice, as a
    // pair of quotes above and as nothing after "When:", where the blank remains.
    EXPECT_TRUE(page.startsWith(QStringLiteral("---\ntitle: \"Memory\"\ntype: timeline-event\nevent_type: other\n"
                                               "story_date: \"\"\nflashback: true\n---\n\n# ⏪ Memory\n\n"
                                               "> **When:** \n> **Type:** Other\n> 📍 *Flashback*\n\n")))
        << page.toStdString();
    // The id belongs to no event here, and is printed as it stands, without a link, although links
    // are on by default.
    EXPECT_TRUE(page.contains(QStringLiteral("## Causes\n\n- E-1\n\n")));
}
