/*
 * Checks story memory entries and the suggestions that are reviewed before they are accepted or
 * dismissed. Construction and named operations such as update, archive and the marks tidy texts or
 * stamp dates, while assigning to a field stores just what is given. Typed getters read the raw
 * text fields and fall back without changing them. The last test saves both kinds of record to a
 * file and reads them back from a newly opened store.
 */
#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QThread>

using namespace mirefell;

namespace {
// QDateTime counts whole milliseconds, so two operations in a row could get equal stamps and make
// a strict "later than" check fail.
void tick()
{
    QThread::msleep(2); // so a later stamp is a later time
}
} // namespace

// The initializer and update normalise the title and trim the body; plain assignment stores
// values as given.
TEST(StoryMemory, EntryNormalisesTitleAndBodyOnlyThroughItsOperations)
{
    struct Case {
        const char* title;
        const char* body;
        const char* storedTitle;
        // A title with nothing left after trimming becomes "Untitled Memory", while a body simply
        // becomes empty. Only the ends are trimmed: the two spaces in "The  vow" and the line
        // break in "a\nb" stay. Trimming covers Unicode whitespace as well, here an em space and a
        // line separator.
        const char* storedBody;
    } cases[] = {
        {" \n\t ", " \n ", "Untitled Memory", ""},
        {"  The  vow \n", "\tThe oath binds.\n\n", "The  vow", "The oath binds."},
        {"", "", "Untitled Memory", ""},
        {"\u2003Keep\u2028", "a\nb", "Keep", "a\nb"},
    };
    for (const auto& c : cases) {
        StoryMemoryEntry made(StoryMemoryScope::manuscript, QStringLiteral("DOC"), std::nullopt,
                              StoryMemoryCategory::constraint, QString::fromUtf8(c.title), QString::fromUtf8(c.body));
        EXPECT_EQ(made.title(), QString::fromUtf8(c.storedTitle)) << c.title;
        EXPECT_EQ(made.body(), QString::fromUtf8(c.storedBody)) << c.body;

        // Starts from other texts, so the second pair of checks shows that update applies the same
        // rules as the initializer.
        StoryMemoryEntry updated(StoryMemoryScope::manuscript, std::nullopt, std::nullopt,
                                 StoryMemoryCategory::canon, QStringLiteral("Old"), QStringLiteral("Old"));
        updated.update(StoryMemoryScope::series, std::nullopt, QStringLiteral("S"), StoryMemoryCategory::canon,
                       QString::fromUtf8(c.title), QString::fromUtf8(c.body), true);
        EXPECT_EQ(updated.title(), QString::fromUtf8(c.storedTitle)) << c.title;
        EXPECT_EQ(updated.body(), QString::fromUtf8(c.storedBody)) << c.body;
    }

    StoryMemoryEntry entry(StoryMemoryScope::manuscript, std::nullopt, std::nullopt, StoryMemoryCategory::canon,
                           QStringLiteral("T"), QString());
    // Kept to show that assigning a field neither stamps the entry nor tidies the title; code that
    // writes fields directly has to do both itself.
    const QDateTime stamped = entry.updatedAt();
    entry.title = QStringLiteral("   ");
    entry.isPinned = true;
    EXPECT_EQ(entry.title(), QStringLiteral("   "));
    EXPECT_EQ(entry.updatedAt(), stamped);
    EXPECT_EQ(StoryMemoryEntry::normalizedTitle(QStringLiteral("a  b")), QStringLiteral("a  b"));
}

// Update keeps the source, the creation date and the archive date; archiving again moves both
// dates; ids are stored as given whatever the scope.
TEST(StoryMemory, EntryUpdateAndArchiveKeepWhatTheyShould)
{
    // Both ids are given although the scope is series. The entry does not drop the document id to
    // fit its scope.
    StoryMemoryEntry entry(StoryMemoryScope::series, QStringLiteral("DOC"), QStringLiteral("SER"),
                           StoryMemoryCategory::openQuestion, QStringLiteral("Who?"), QStringLiteral("Unknown"),
                           StoryMemorySource::aiSuggested, true);
    EXPECT_EQ(entry.documentId(), QStringLiteral("DOC"));
    EXPECT_EQ(entry.seriesId(), QStringLiteral("SER"));
    // The two dates are equal to the millisecond, which holds reliably only if both come from one
    // reading of the clock.
    EXPECT_EQ(entry.createdAt(), entry.updatedAt());
    EXPECT_FALSE(entry.isArchived());
    EXPECT_TRUE(Uuid::isCanonical(entry.id()));
    const QDateTime created = entry.createdAt();

    tick();
    entry.archive();
    ASSERT_TRUE(entry.isArchived());
    // Asserted to be present on the line before, since reading an empty optional is undefined. The
    // same moment goes into archivedAt and updatedAt.
    const QDateTime firstArchive = *entry.archivedAt();
    EXPECT_EQ(entry.updatedAt(), firstArchive);

    tick();
    // Update replaces the scope, ids, category, texts and pin as a whole, so passing nullopt for
    // the series id clears it. It does not bring an archived entry back: the archive date stays at
    // the first value.
    entry.update(StoryMemoryScope::manuscript, QStringLiteral("DOC"), std::nullopt, StoryMemoryCategory::canon,
                 QStringLiteral("Who"), QStringLiteral("Her"), false);
    EXPECT_EQ(entry.sourceRaw(), QStringLiteral("aiSuggested"));
    EXPECT_EQ(entry.createdAt(), created);
    EXPECT_EQ(entry.archivedAt(), firstArchive);
    EXPECT_GT(entry.updatedAt(), firstArchive);
    EXPECT_EQ(entry.seriesId(), std::nullopt);

    tick();
    // Archiving is not skipped for an entry that is already archived, so the first archive date is
    // lost.
    entry.archive();
    EXPECT_GT(*entry.archivedAt(), firstArchive);
    EXPECT_EQ(entry.updatedAt(), *entry.archivedAt());
}

// Stored raw texts that name no case read as the fallback (not always the first case) and stay
// stored as they were.
TEST(StoryMemory, TypedViewsFallBackWithoutRewriting)
{
    StoryMemoryEntry entry;
    StoryMemorySuggestion suggestion;
    // Each row gives one raw text and what the four typed views make of it. No text names a case
    // in more than one enumeration, so at most one column differs from the fallbacks manuscript,
    // canon, manual and pending. A change of letter case or a trailing space is enough to lose the
    // match.
    struct Case {
        const char* raw;
        StoryMemoryScope scope;
        StoryMemoryCategory category;
        StoryMemorySource source;
        StoryMemorySuggestionStatus status;
    } cases[] = {
        {"series", StoryMemoryScope::series, StoryMemoryCategory::canon, StoryMemorySource::manual,
         StoryMemorySuggestionStatus::pending},
        {"Series", StoryMemoryScope::manuscript, StoryMemoryCategory::canon, StoryMemorySource::manual,
         StoryMemorySuggestionStatus::pending},
        {"", StoryMemoryScope::manuscript, StoryMemoryCategory::canon, StoryMemorySource::manual,
         StoryMemorySuggestionStatus::pending},
        {"discardedIdea", StoryMemoryScope::manuscript, StoryMemoryCategory::discardedIdea, StoryMemorySource::manual,
         StoryMemorySuggestionStatus::pending},
        {"DiscardedIdea", StoryMemoryScope::manuscript, StoryMemoryCategory::canon, StoryMemorySource::manual,
         StoryMemorySuggestionStatus::pending},
        {"aiSuggested", StoryMemoryScope::manuscript, StoryMemoryCategory::canon, StoryMemorySource::aiSuggested,
         StoryMemorySuggestionStatus::pending},
        {"aiSuggested ", StoryMemoryScope::manuscript, StoryMemoryCategory::canon, StoryMemorySource::manual,
         StoryMemorySuggestionStatus::pending},
        {"dismissed", StoryMemoryScope::manuscript, StoryMemoryCategory::canon, StoryMemorySource::manual,
         StoryMemorySuggestionStatus::dismissed},
        {"Accepted", StoryMemoryScope::manuscript, StoryMemoryCategory::canon, StoryMemorySource::manual,
         StoryMemorySuggestionStatus::pending},
    };
    for (const auto& c : cases) {
        const QString raw = QString::fromUtf8(c.raw);
        // The same text goes into all six raw fields on purpose, so a getter that read the wrong
        // field or used the wrong enumeration's fallback would show up.
        entry.scopeRaw = raw;
        entry.categoryRaw = raw;
        entry.sourceRaw = raw;
        suggestion.scopeRaw = raw;
        suggestion.categoryRaw = raw;
        suggestion.statusRaw = raw;
        EXPECT_EQ(entry.scope(), c.scope) << c.raw;
        EXPECT_EQ(entry.category(), c.category) << c.raw;
        EXPECT_EQ(entry.source(), c.source) << c.raw;
        EXPECT_EQ(suggestion.scope(), c.scope) << c.raw;
        EXPECT_EQ(suggestion.category(), c.category) << c.raw;
        EXPECT_EQ(suggestion.status(), c.status) << c.raw;
        // Reading must not repair the stored text, or a value this code does not know would be
        // lost at the next save.
        EXPECT_EQ(entry.categoryRaw(), raw);
        EXPECT_EQ(suggestion.statusRaw(), raw);
    }
    // The typed setters write the exact raw text of the case, replacing the unknown text left by
    // the loop.
    entry.setCategory(StoryMemoryCategory::creativeDirection);
    EXPECT_EQ(entry.categoryRaw(), QStringLiteral("creativeDirection"));
    entry.setSource(StoryMemorySource::aiSuggested);
    EXPECT_EQ(entry.sourceRaw(), QStringLiteral("aiSuggested"));
    entry.setSource(StoryMemorySource::manual);
    EXPECT_EQ(entry.sourceRaw(), QStringLiteral("manual"));

    // In JSON the enumerations are their exact raw texts.
    const auto object = json::Json::parse(R"({"a":"aiSuggested","b":"Manual","c":"accepted"})");
    // JSON reading is stricter than the typed getters: "Manual" throws here, where the source
    // getter would quietly read it as manual.
    EXPECT_EQ(json::requireRaw<StoryMemorySource>(object, "a"), StoryMemorySource::aiSuggested);
    EXPECT_THROW(json::requireRaw<StoryMemorySource>(object, "b"), json::DecodingError);
    EXPECT_EQ(json::requireRaw<StoryMemorySuggestionStatus>(object, "c"), StoryMemorySuggestionStatus::accepted);
    EXPECT_EQ(displayName(StoryMemorySource::aiSuggested), QStringLiteral("AI Suggested"));
    EXPECT_EQ(allCases<StoryMemorySuggestionStatus>().back(), StoryMemorySuggestionStatus::dismissed);
}

// A suggestion starts pending and AI-suggested; marks stamp the decision whatever came before;
// writing the status leaves the decision date alone.
TEST(StoryMemory, SuggestionReviewLifecycle)
{
    // The title, body and rationale are all whitespace, and each ends differently from an absent
    // value: the title gets its placeholder, the body is empty, and the rationale is present but
    // empty.
    StoryMemorySuggestion s(StoryMemoryScope::manuscript, QStringLiteral("DOC"), std::nullopt,
                            StoryMemoryCategory::constraint, QStringLiteral(" \n"), QStringLiteral("  \n"),
                            QStringLiteral(" \n\t"), QStringLiteral("CHAT"));
    EXPECT_EQ(s.sourceRaw(), QStringLiteral("aiSuggested"));
    EXPECT_EQ(s.statusRaw(), QStringLiteral("pending"));
    EXPECT_FALSE(s.isPinned());
    EXPECT_EQ(s.resolvedAt(), std::nullopt);
    EXPECT_EQ(s.title(), QStringLiteral("Untitled Memory"));
    EXPECT_EQ(s.body(), QString());
    ASSERT_TRUE(s.rationale().has_value());
    EXPECT_EQ(*s.rationale(), QString());
    EXPECT_EQ(s.sourceChatSessionID(), QStringLiteral("CHAT"));

    // With no rationale passed the field is absent, which must remain distinct from the empty one
    // above.
    StoryMemorySuggestion without(StoryMemoryScope::series, std::nullopt, QStringLiteral("S"),
                                  StoryMemoryCategory::canon, QStringLiteral("T"), QStringLiteral("B"));
    EXPECT_EQ(without.rationale(), std::nullopt);

    s.markAccepted();
    EXPECT_EQ(s.status(), StoryMemorySuggestionStatus::accepted);
    // Copied as a value because the next mark overwrites the field.
    const QDateTime accepted = *s.resolvedAt();
    tick();
    // Marks do not insist on a pending suggestion: an accepted one can be dismissed, and the
    // decision date moves to the later mark.
    s.markDismissed();
    EXPECT_EQ(s.status(), StoryMemorySuggestionStatus::dismissed);
    EXPECT_GT(*s.resolvedAt(), accepted);
    const QDateTime dismissed = *s.resolvedAt();
    // Going back to pending through the setter keeps the old decision date, so resolvedAt alone
    // does not tell whether a suggestion has been decided; status() does.
    s.setStatus(StoryMemorySuggestionStatus::pending);
    EXPECT_EQ(s.statusRaw(), QStringLiteral("pending"));
    EXPECT_EQ(s.resolvedAt(), dismissed);
}

// Entries and suggestions keep every field through a save and a fresh open, an empty rationale
// included (it is not read back as absent).
TEST(StoryMemory, RecordsRoundTripThroughTheStoreFile)
{
    // The folder must outlive both stores, so it is declared first and destroyed last.
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("memory.store");
    // Copied out of the block because the entry belongs to the first store and can't be used after
    // it closes.
    QString entryId;
    {
        // The first store closes at the end of this block, so the reads below come from the file
        // and not from records already in memory.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* entry = context.create<StoryMemoryEntry>(StoryMemoryScope::series, std::nullopt, QStringLiteral("SER"),
                                                       StoryMemoryCategory::discardedIdea, QStringLiteral("Twins"),
                                                       QStringLiteral("No twins."), StoryMemorySource::aiSuggested,
                                                       true);
        entry->archive();
        entryId = entry->id();
        // The rationale of two spaces is trimmed to an empty text, and no chat session is given.
        // The save therefore carries one empty and one absent text, and both must come back as
        // they were.
        auto* suggestion = context.create<StoryMemorySuggestion>(
            StoryMemoryScope::manuscript, QStringLiteral("DOC"), std::nullopt, StoryMemoryCategory::canon,
            QStringLiteral("Eyes"), QStringLiteral("Grey"), QStringLiteral("  "));
        suggestion->markDismissed();
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto& context = store->mainContext();
    auto entries = test::fetchAll<StoryMemoryEntry>(context);
    // Asserted, not just expected, because the first element is read next.
    ASSERT_EQ(entries.size(), 1u);
    const auto* e = entries[0];
    EXPECT_EQ(e->id(), entryId);
    EXPECT_EQ(e->scope(), StoryMemoryScope::series);
    EXPECT_EQ(e->documentId(), std::nullopt);
    EXPECT_EQ(e->seriesId(), QStringLiteral("SER"));
    EXPECT_EQ(e->category(), StoryMemoryCategory::discardedIdea);
    EXPECT_EQ(e->source(), StoryMemorySource::aiSuggested);
    EXPECT_TRUE(e->isPinned());
    EXPECT_TRUE(e->isArchived());

    auto suggestions = test::fetchAll<StoryMemorySuggestion>(context);
    ASSERT_EQ(suggestions.size(), 1u);
    const auto* s = suggestions[0];
    EXPECT_EQ(s->status(), StoryMemorySuggestionStatus::dismissed);
    EXPECT_TRUE(s->resolvedAt().has_value());
    // This check is the one that tells empty from absent. The comparison after it can't, since Qt
    // treats a null and an empty QString as equal.
    ASSERT_TRUE(s->rationale().has_value());
    EXPECT_EQ(*s->rationale(), QString());
    EXPECT_EQ(s->sourceChatSessionID(), std::nullopt);
}
