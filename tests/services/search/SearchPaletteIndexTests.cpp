// The palette's search against a real in-memory store: what each query finds, in which order
// and with which texts, the per-kind limits, book results and the documents they lead to, and
// the index following saves.

#include "services/search/SearchPaletteIndex.h"

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/Chapter.h"
#include "models/writing/Manuscript.h"
#include "models/writing/ManuscriptPart.h"
#include "models/writing/ManuscriptScene.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace search_palette_index_tests {

const QString openDoc = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString recentDoc = QStringLiteral("22222222-2222-2222-2222-222222222222");
const QString strangerDoc = QStringLiteral("33333333-3333-3333-3333-333333333333");
const QString bookDoc = QStringLiteral("44444444-4444-4444-4444-444444444444");

class SearchPaletteIndexTest : public ::testing::Test {
protected:
    std::unique_ptr<store::ModelContainer> container =
        store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory()).value();
    store::ModelContext& context = container->mainContext();
    SearchPaletteSources sources;

    void SetUp() override
    {
        context.setAutosaveInterval(0);
        sources.currentDocumentId = openDoc;
        sources.recentDocuments = {{recentDoc, QStringLiteral("Harbour Lights")}, {openDoc, QStringLiteral("The Mire")}};
        sources.documentNameMap = {{openDoc, QStringLiteral("The Mire")}, {recentDoc, QStringLiteral("Harbour Lights")}};
    }

    EntityProfile* profile(const QString& name, std::optional<QString> documentId, EntityType type = EntityType::character)
    {
        return context.create<EntityProfile>(type, name, documentId);
    }

    // "kind:title|subtitle|documentName" per result, in order.
    QStringList find(const QString& query)
    {
        QStringList lines;
        for (const auto& item : index().search(query, sources))
            lines << toRaw(item->category()) + u':' + item->title() + u'|' + item->subtitle() + u'|'
                         + item->documentName().value_or(QStringLiteral("-"));
        return lines;
    }

    SearchPaletteIndex& index()
    {
        if (!m_index)
            m_index = std::make_unique<SearchPaletteIndex>(context);
        return *m_index;
    }

private:
    std::unique_ptr<SearchPaletteIndex> m_index;
};

} // namespace search_palette_index_tests

using namespace search_palette_index_tests;

TEST_F(SearchPaletteIndexTest, QueriesFindEachKindWithItsTexts)
{
    auto* ann = profile(QStringLiteral("Ann Lee"), openDoc);
    ann->setAliases({QStringLiteral("The Ferrywoman")});
    profile(QStringLiteral("Anna"), recentDoc, EntityType::location);
    profile(QStringLiteral("Annika"), strangerDoc);          // a book neither open nor recent
    profile(QStringLiteral("Annwyn"), std::nullopt);         // a series bible's
    profile(QStringLiteral("Café Noir"), std::nullopt, EntityType::item);
    profile(QString::fromUtf16(u"Rene\u0301e Vale"), std::nullopt); // stored decomposed
    auto* flood = context.create<TimelineEvent>();
    flood->title = QStringLiteral("The flood");
    flood->eventDescription = QStringLiteral("The ferry sinks in the storm");
    flood->documentId = openDoc;
    auto* part = context.create<ManuscriptPart>();
    part->title = QStringLiteral("Part One");
    auto* chapter = context.create<Chapter>();
    chapter->title = QStringLiteral("Storm Warning");
    chapter->number = 3;
    chapter->part = part;
    auto* orphan = context.create<Chapter>();
    orphan->title = QStringLiteral("Stormless");
    orphan->number = 9;
    auto* scene = context.create<ManuscriptScene>();
    scene->summary = QStringLiteral("Nell remembers the mill");
    scene->setType(ManuscriptSceneType::flashback);
    scene->chapter = chapter;
    auto* bare = context.create<ManuscriptScene>();
    bare->setType(ManuscriptSceneType::flashback);

    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        // Name or alias; a document nobody knows hides its profile, a series bible's shows.
        {"ann", {"Characters:Ann Lee|Character|The Mire", "Characters:Anna|Location|Harbour Lights",
                 "Characters:Annwyn|Character|-"}},
        {"FERRYWOMAN", {"Characters:Ann Lee|Character|The Mire"}},
        // Spaces around the words are part of the needle.
        {"ann ", {"Characters:Ann Lee|Character|The Mire"}},
        // No folding of accents.
        {"cafe", {}},
        {"café", {"Characters:Café Noir|Item|-"}},
        // Canonically equal spellings match, composed or decomposed on either side.
        {"cafe\xcc\x81", {"Characters:Café Noir|Item|-"}},
        {"ren\xc3\xa9" "e", {"Characters:Rene\xcc\x81" "e Vale|Character|-"}},
        {"rene", {}},
        // An event by a word of its description, without a date.
        {"ferry ", {"Timeline:The flood|No date|The Mire"}},
        {"storm", {"Timeline:The flood|No date|The Mire", "Chapters:Storm Warning|Part One \u2022 Chapter 3|-",
                   "Chapters:Stormless|Unknown Part \u2022 Chapter 9|-"}},
        // Scenes by the label of their type, whatever their summaries say.
        {"flash", {"Scenes:Nell remembers the mill|Storm Warning \u2022 Flashback|-",
                   "Scenes:(No summary)|Unknown Chapter \u2022 Flashback|-"}},
        // Only a command's search key is matched, never its title.
        {"char", {"Commands:Mirefell Characters|Characters|-"}},
        {"home", {"Commands:Home|Return to Home|-"}},
        {"libr", {"Commands:Library|Open Library|-"}},
        {"mirefell", {}},
        {"harbour", {"Documents:Harbour Lights|Document|Harbour Lights"}},
        // Blank queries find nothing.
        {"   ", {}},
        {"\t", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.query)), c.expected) << c.query;
}

TEST_F(SearchPaletteIndexTest, EveryMatchingBookIsOfferedUnderItsOwnId)
{
    auto* linked = context.create<Manuscript>();
    linked->title = QStringLiteral("Mire Book");
    linked->documentId = bookDoc.toLower(); // stored in any case, opened in canonical form
    linked->statusRaw = QStringLiteral("revising");
    auto* unlinked = context.create<Manuscript>();
    unlinked->title = QStringLiteral("Mire Notes");
    auto* sameAsRecent = context.create<Manuscript>();
    sameAsRecent->title = QStringLiteral("The Mire");
    sameAsRecent->documentId = openDoc;
    auto* unknownStatus = context.create<Manuscript>();
    unknownStatus->title = QStringLiteral("Mire Two");
    unknownStatus->documentId = strangerDoc;
    unknownStatus->statusRaw = QStringLiteral("shelved");

    const auto results = index().search(QStringLiteral("mire"), sources);
    QStringList ids;
    QStringList lines;
    for (const auto& item : results) {
        ids << item->id();
        lines << item->title() + u'|' + item->subtitle();
        EXPECT_EQ(item->documentId(), item->id());
    }
    // The recent document first, then every book in store order: the one without a document
    // and the one whose document is listed too; an unknown status reads "Drafting".
    EXPECT_EQ(lines, (QStringList{"The Mire|Document", "Mire Book|Revising", "Mire Notes|Drafting", "The Mire|Drafting",
                                  "Mire Two|Drafting"}));
    EXPECT_EQ(ids, (QStringList{openDoc, linked->id(), unlinked->id(), sameAsRecent->id(), unknownStatus->id()}));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    const auto* book = dynamic_cast<const DocumentSearchItem*>(results[1].get());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->documentType(), QStringLiteral("manuscript"));
    // Each book leads to the document that holds its text; a book without one, and any other
    // id, to none.
    EXPECT_EQ(index().bookDocumentId(linked->id()), bookDoc);
    EXPECT_EQ(index().bookDocumentId(sameAsRecent->id()), openDoc);
    EXPECT_EQ(index().bookDocumentId(unlinked->id()), std::nullopt);
    EXPECT_EQ(index().bookDocumentId(openDoc), std::nullopt);
}

TEST_F(SearchPaletteIndexTest, EachSourceGivesAtMostFiveInSectionOrder)
{
    sources.recentDocuments.clear();
    for (int i = 0; i < 6; ++i) {
        const QString id = QStringLiteral("5555555%1-0000-0000-0000-000000000000").arg(i);
        sources.recentDocuments.push_back({id, QStringLiteral("Draft %1").arg(i)});
        auto* m = context.create<Manuscript>();
        m->title = QStringLiteral("Draft book %1").arg(i);
        m->documentId = QStringLiteral("6666666%1-0000-0000-0000-000000000000").arg(i);
        profile(QStringLiteral("Draft horse %1").arg(i), std::nullopt);
        auto* c = context.create<Chapter>();
        c->title = QStringLiteral("Draft chapter %1").arg(i);
    }
    QStringList titles;
    for (const auto& item : index().search(QStringLiteral("draft"), sources))
        titles << item->title();
    ASSERT_EQ(titles.size(), 20);
    EXPECT_EQ(titles.mid(0, 5), (QStringList{"Draft 0", "Draft 1", "Draft 2", "Draft 3", "Draft 4"}));
    EXPECT_EQ(titles.mid(5, 5).first(), QStringLiteral("Draft book 0"));
    EXPECT_EQ(titles.mid(10, 5).last(), QStringLiteral("Draft horse 4"));
    EXPECT_EQ(titles.mid(15, 5).first(), QStringLiteral("Draft chapter 0"));
}

TEST_F(SearchPaletteIndexTest, FollowsSavesAndReadsUnsavedChangesWhenAsked)
{
    auto* nell = profile(QStringLiteral("Nell"), std::nullopt);
    ASSERT_TRUE(context.save());
    EXPECT_EQ(find(QStringLiteral("nell")).size(), 1);
    const int reloads = index().reloadCount();
    // Queries without changes read nothing again.
    find(QStringLiteral("ne"));
    EXPECT_EQ(index().reloadCount(), reloads);

    nell->name = QStringLiteral("Eleanor");
    ASSERT_TRUE(context.save());
    EXPECT_TRUE(find(QStringLiteral("nell")).isEmpty());
    EXPECT_EQ(find(QStringLiteral("eleanor")).size(), 1);

    // A change not saved yet shows once the palette refreshes on opening.
    nell->name = QStringLiteral("Nora");
    index().refresh(true);
    EXPECT_EQ(find(QStringLiteral("nora")).size(), 1);

    // A chapter renamed shows in its scenes' subtitles.
    auto* chapter = context.create<Chapter>();
    chapter->title = QStringLiteral("Old");
    auto* scene = context.create<ManuscriptScene>();
    scene->summary = QStringLiteral("Crossing");
    scene->chapter = chapter;
    ASSERT_TRUE(context.save());
    find(QStringLiteral("crossing"));
    chapter->title = QStringLiteral("New");
    ASSERT_TRUE(context.save());
    EXPECT_EQ(find(QStringLiteral("crossing")), (QStringList{"Scenes:Crossing|New \u2022 Action|-"}));
}

TEST_F(SearchPaletteIndexTest, CommandsGetNewIdsOnEverySearch)
{
    const auto first = index().search(QStringLiteral("home"), sources);
    const auto second = index().search(QStringLiteral("home"), sources);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0]->id(), second[0]->id());
    EXPECT_EQ(first[0]->navigationId(), QStringLiteral("home"));
    EXPECT_EQ(SearchPaletteIndex::commandSubtitle(QStringLiteral("elsewhere")), QStringLiteral("Navigate"));
}
