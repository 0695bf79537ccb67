/*
 * Runs the shortcut actions against a real document library and a note store on disk, both opened
 * again for each test. A manuscript is created in the library and from then on named by an id and
 * title, which is what the lookups return and what opening and note capture take. Opening leaves a
 * request in a navigation object, while capture writes a note that the tests read back from the
 * store by document id. Failures come back as values that carry an error, so the tests check which
 * error it is as well as that the call failed.
 */
#include "services/shortcuts/WritingShortcuts.h"

#include "models/ModelSchema.h"
#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceNote.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/LibraryTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace mirefell;

namespace writing_shortcuts_tests {

class WritingShortcutsTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        // The store is a file because captureNote refuses one in memory, as the last test shows.
        auto opened = store::ModelContainer::open(modelSchema(),
                                                  store::ModelConfiguration::file(root.filePath(QStringLiteral("s.store"))));
        // A fatal failure here makes gtest skip the test body, so no test runs with a null
        // container.
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        container->mainContext().setAutosaveInterval(0);
    }

    // The id is put in canonical form because the tests compare this value directly with what the
    // queries return.
    ShortcutManuscript add(const QString& title)
    {
        const WritingDocument d = library->createDocument(title, false);
        return {Uuid::canonical(d.id), d.title};
    }

    // Sorted by sortOrder, so an index into the result is the note's place in its manuscript. A
    // failed fetch gives an empty list, which the size check in the capture test reports.
    std::vector<WorkspaceNote*> notesOf(const QString& documentId)
    {
        auto notes = container->mainContext().fetch<WorkspaceNote>(
            [&](const WorkspaceNote& n) { return n.documentId() == documentId; },
            {store::sortBy(&WorkspaceNote::sortOrder)});
        return notes ? *notes : std::vector<WorkspaceNote*>{};
    }

    // Members are destroyed in reverse order and before the base class: the container first, then
    // the library, then whatever LibraryFolderTest holds.
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
};

} // namespace writing_shortcuts_tests

using namespace writing_shortcuts_tests;

TEST_F(WritingShortcutsTest, FindsManuscriptsIgnoringCaseAndAccents)
{
    const auto cafe = add(QStringLiteral("Café Nights"));
    const auto winter = add(QStringLiteral("Winter Road"));
    // The query is only part of the title, so this covers containment as well as case and accents.
    const auto matching = ShortcutManuscriptQuery::entitiesMatching(*library, QStringLiteral("CAFE"));
    ASSERT_EQ(matching.size(), 1u);
    EXPECT_EQ(matching.front(), cafe);
    EXPECT_EQ(ShortcutManuscriptQuery::suggestedEntities(*library).size(), 2u);

    // Unknown ids are skipped, the order of the ids is kept.
    const auto byId = ShortcutManuscriptQuery::entities(
        *library, {winter.id, Uuid::make(), cafe.id});
    ASSERT_EQ(byId.size(), 2u);
    // Café Nights was created first, so winter in front shows the order of the request, not of
    // creation.
    EXPECT_EQ(byId[0], winter);
    EXPECT_EQ(byId[1], cafe);

    // A name resolves by exact title before containment; two containing matches are ambiguous.
    add(QStringLiteral("Winter Road II"));
    // Both winter titles contain this text, but only "Winter Road" equals it once case is ignored.
    const auto exact = WritingShortcuts::resolve(*library, QStringLiteral("winter road"));
    ASSERT_TRUE(exact);
    EXPECT_EQ(*exact, winter);
    // No title equals "Road" and two contain it, so an error comes back instead of a pick.
    const auto ambiguous = WritingShortcuts::resolve(*library, QStringLiteral("Road"));
    ASSERT_FALSE(ambiguous);
    EXPECT_EQ(ambiguous.error().error, WritingShortcutError::ambiguousManuscript);
    EXPECT_FALSE(WritingShortcuts::resolve(*library, QStringLiteral("Nothing like it")));
}

TEST_F(WritingShortcutsTest, OpeningTwiceMakesTwoRequestsAndAMissingManuscriptFails)
{
    const auto book = add(QStringLiteral("Book"));
    WritingShortcutNavigation navigation;
    // The spy must exist before the first call, or that signal would go uncounted.
    QSignalSpy changed(&navigation, &WritingShortcutNavigation::pendingChanged);
    ASSERT_TRUE(WritingShortcuts::openManuscript(*library, book, navigation));
    // Copied now, because the second call puts a new request in its place.
    const auto first = navigation.pending();
    ASSERT_TRUE(WritingShortcuts::openManuscript(*library, book, navigation));
    EXPECT_EQ(changed.count(), 2);
    ASSERT_TRUE(first && navigation.pending());
    // Both requests name the same manuscript, so the id is what tells a repeated opening from the
    // first.
    EXPECT_NE(first->id, navigation.pending()->id);
    EXPECT_EQ(navigation.pending()->documentID, book.id);

    const ShortcutManuscript gone{Uuid::make(), QStringLiteral("Gone")};
    const auto failed = WritingShortcuts::openManuscript(*library, gone, navigation);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description(), QStringLiteral("This manuscript is no longer available."));
}

TEST_F(WritingShortcutsTest, CapturesNotesInOrderWithTheirTitlesAndText)
{
    const auto book = add(QStringLiteral("Book"));
    const auto first = WritingShortcuts::captureNote(*library, *container, book, QStringLiteral("  keep the spaces "),
                                                     std::nullopt);
    ASSERT_TRUE(first) << first.error().description().toStdString();
    EXPECT_EQ(*first, QStringLiteral("Note saved."));
    ASSERT_TRUE(WritingShortcuts::captureNote(*library, *container, book, QStringLiteral("second"),
                                              QStringLiteral("  Idea ")));
    // QString() is a title that is present but empty, unlike std::nullopt above; both end as the
    // default title.
    ASSERT_TRUE(WritingShortcuts::captureNote(*library, *container, book, QStringLiteral("third"), QString()));
    ASSERT_TRUE(WritingShortcuts::captureNote(*library, *container, book, QStringLiteral("fourth"),
                                              QStringLiteral(" \n\t ")));

    const auto notes = notesOf(book.id);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0]->title(), QStringLiteral("Untitled Note"));
    EXPECT_EQ(notes[0]->sortOrder(), 0.0);
    EXPECT_EQ(notes[0]->content(RtfNoteTextCodec::shared()).string(), QStringLiteral("  keep the spaces "));
    // A given title is trimmed, and an empty or blank one becomes "Untitled Note".
    EXPECT_EQ(notes[1]->title(), QStringLiteral("Idea"));
    EXPECT_EQ(notes[1]->sortOrder(), 1.0);
    EXPECT_EQ(notes[2]->title(), QStringLiteral("Untitled Note"));
    EXPECT_EQ(notes[2]->sortOrder(), 2.0);
    EXPECT_EQ(notes[3]->title(), QStringLiteral("Untitled Note"));
}

TEST_F(WritingShortcutsTest, RefusesBlankNotesMissingManuscriptsAndAStoreInMemory)
{
    const auto book = add(QStringLiteral("Book"));
    // The manuscript and the store are both usable here, so the refusal comes from the text alone.
    const auto blank = WritingShortcuts::captureNote(*library, *container, book, QStringLiteral(" \n\t "), std::nullopt);
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().description(), QStringLiteral("Enter some text for the note."));

    const ShortcutManuscript gone{Uuid::make(), QStringLiteral("Gone")};
    EXPECT_EQ(WritingShortcuts::captureNote(*library, *container, gone, QStringLiteral("x"), std::nullopt)
                  .error()
                  .error,
              WritingShortcutError::missingManuscript);

    auto memory = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(memory);
    // The result wraps a unique_ptr, hence the two dereferences. The manuscript exists and the
    // text is not blank, which leaves the store as the reason.
    const auto refused = WritingShortcuts::captureNote(*library, **memory, book, QStringLiteral("x"), std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description(),
              QStringLiteral("The workspace database is unavailable. Open Mirefell to check its status."));
    // Looks in the file store, which the first two calls were given: a refused note must leave
    // nothing there.
    EXPECT_TRUE(notesOf(book.id).empty());
}
