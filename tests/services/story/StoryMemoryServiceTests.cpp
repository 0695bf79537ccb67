#include "services/story/StoryMemoryService.h"

#include "StoryTestSupport.h"

#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"

using namespace mirefell;
using namespace mirefell::story;
using namespace mirefell::test;

namespace {

using MemoryService = StoryMemoryService;
const QString header = "## Approved Story Memory\nTreat these writer-approved memory entries as authoritative. Pending "
                       "suggestions are not included here and must not be treated as canon.";

class StoryMemoryTest : public StoryStoreTest {
protected:
    StoryMemoryEntry* entry(StoryMemoryScope scope, StoryMemoryCategory category, const QString& title,
                            const QString& body = "Body", bool pinned = false)
    {
        auto* e = *MemoryService::createEntry(context(), scope, QString("D1"), QString("S1"), category, title, body,
                                  StoryMemorySource::manual, pinned);
        e->updatedAt = base.addSecs(++clock);
        return e;
    }
};

TEST_F(StoryMemoryTest, BuildsTheMemoryTextWithinItsBudget)
{
    EXPECT_EQ(MemoryService::buildAIContext({}), std::nullopt);
    auto* canon = entry(StoryMemoryScope::series, StoryMemoryCategory::canon, "Sky", "The sky is green.");
    EXPECT_EQ(MemoryService::buildAIContext({canon}), header + "\n\n### Canon\n- Series: Sky \u2014 The sky is green.");
    EXPECT_EQ(header.size(), 161);
    EXPECT_EQ(MemoryService::buildAIContext({canon}, 161), header);
    EXPECT_EQ(MemoryService::buildAIContext({canon}, 162), header + "\n");

    auto* open = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::openQuestion, "Who?", "a\t\n  b");
    auto* pinnedOpen = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::openQuestion, "Why?", "c", true);
    auto* later = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::constraint, "Rule", "d");
    EXPECT_EQ(*MemoryService::buildAIContext({open, canon, later, pinnedOpen}),
              header + "\n\n### Canon\n- Series: Sky \u2014 The sky is green.\n\n### Constraint\n- Manuscript: Rule \u2014 d"
                       "\n\n### Open Question\n- Pinned Manuscript: Why? \u2014 c\n- Manuscript: Who? \u2014 a b");
    // A line that does not fit ends the text, though a later one would.
    auto* longOne = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::canon, "Long", QString(200, 'x'));
    const QString cut = *MemoryService::buildAIContext({longOne, canon, later}, 161 + 2 + 9 + 40);
    EXPECT_TRUE(cut.endsWith("### Canon")) << cut.toStdString();
    longOne->archive();
    EXPECT_EQ(MemoryService::buildAIContext({longOne}), std::nullopt);

    QString words;
    for (int i = 0; i < 100; ++i)
        words += "abc ";
    EXPECT_EQ(MemoryService::compactBody(words.trimmed()), words.left(260).trimmed() + "...");
    EXPECT_EQ(MemoryService::compactBody(QString(260, 'y')), QString(260, 'y'));
}

TEST_F(StoryMemoryTest, SelectsAcceptsDismissesAndArchives)
{
    auto* mine = entry(StoryMemoryScope::manuscript, StoryMemoryCategory::canon, "Mine");
    auto* shared = entry(StoryMemoryScope::series, StoryMemoryCategory::canon, "Shared");
    EXPECT_EQ(mine->seriesId(), std::nullopt); // only the scope's own id is kept
    EXPECT_EQ(shared->documentId(), std::nullopt);

    const auto titles = [&](const StoryMemoryScopeDescriptor& d) {
        QStringList list;
        const auto entries = MemoryService::scopedEntries(context(), d);
        for (const auto* e : *entries)
            list << e->title();
        return list;
    };
    EXPECT_EQ(titles(StoryMemoryScopeDescriptor::series("S1")), QStringList{"Shared"});
    EXPECT_EQ(titles(StoryMemoryScopeDescriptor::manuscript(QString("D1"))), QStringList{"Mine"});
    EXPECT_EQ(titles(StoryMemoryScopeDescriptor::manuscript(QString("D1"), QString("S1"))), QStringList({"Shared", "Mine"}));
    ASSERT_TRUE(MemoryService::archiveEntry(*shared, context()));
    EXPECT_EQ(titles(StoryMemoryScopeDescriptor::series("S1")), QStringList{});

    auto* suggestion = context().create<StoryMemorySuggestion>();
    suggestion->setScope(StoryMemoryScope::series);
    suggestion->seriesId = std::optional<QString>("S1");
    suggestion->documentId = std::optional<QString>("D1");
    suggestion->title = "Idea";
    suggestion->body = "Text";
    suggestion->isPinned = true;
    suggestion->setCategory(StoryMemoryCategory::constraint);
    auto* other = context().create<StoryMemorySuggestion>();
    other->setScope(StoryMemoryScope::series);
    other->seriesId = std::optional<QString>("S1");
    EXPECT_EQ(MemoryService::scopedSuggestions(context(), StoryMemoryScopeDescriptor::series("S1"))->size(), 2u);

    const auto accepted = MemoryService::acceptSuggestion(*suggestion, context());
    ASSERT_TRUE(accepted);
    EXPECT_EQ((*accepted)->title(), "Idea");
    EXPECT_EQ((*accepted)->category(), StoryMemoryCategory::constraint);
    EXPECT_TRUE((*accepted)->isPinned());
    EXPECT_EQ((*accepted)->source(), StoryMemorySource::aiSuggested);
    EXPECT_EQ((*accepted)->documentId(), std::nullopt);
    ASSERT_TRUE(MemoryService::dismissSuggestion(*other, context()));
    EXPECT_TRUE(MemoryService::scopedSuggestions(context(), StoryMemoryScopeDescriptor::series("S1"))->empty());
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
