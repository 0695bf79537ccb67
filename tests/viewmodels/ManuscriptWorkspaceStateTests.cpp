// The book workspace's state over a real store file: which book and series a document finds,
// the notes' display order and renumbering, the summary and its key, and note changes that the
// store refuses, which must leave nothing pending in the context.

#include "viewmodels/ManuscriptWorkspaceState.h"

#include "models/workspace/WorkspaceNote.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "viewmodels/ManuscriptWorkspaceTab.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace manuscript_workspace_state_tests {

// Each test gets its own temporary directory, a store file in it, and a state object bound to that
// store's main context with a one-chapter document already set. Tests put notes and books straight
// into the context, then check what the state reads back. A real file is needed because some tests
// install triggers in it or open it a second time.
class ManuscriptWorkspaceStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storePath = dir.filePath(QStringLiteral("store.sqlite"));
        container = test::openModelStore(storePath);
        // A fatal failure here ends SetUp, and the test body is then skipped, so the container is
        // not dereferenced when the store did not open.
        ASSERT_TRUE(container);
        document = WritingDocument(AttributedString(QStringLiteral("Chapter 1\nThe tide came in.\n")), QStringLiteral("Saltmere"));
        state = std::make_unique<ManuscriptWorkspaceState>(&context());
        state->setDocument(document);
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString docId() const { return Uuid::canonical(document.id); }

    // Only creates the note in the context; the caller has to save. An empty documentId stands for
    // the fixture's document. The default time is taken anew at each call, so tests that need a
    // tie must pass one shared time.
    WorkspaceNote* note(const QString& title, double order, const QDateTime& updated = QDateTime::currentDateTimeUtc(),
                        const QString& documentId = QString())
    {
        auto* n = context().create<WorkspaceNote>(documentId.isEmpty() ? docId() : documentId, title, order);
        n->updatedAt = updated;
        return n;
    }
    // Reads through the state, so the list reflects its document filter and display order, not the
    // order of creation.
    QStringList titles() const
    {
        QStringList out;
        for (WorkspaceNote* n : state->workspaceNotes())
            out << n->title();
        return out;
    }
    // Sort values in display order, so entry i belongs to the title at entry i of titles().
    std::vector<double> orders() const
    {
        std::vector<double> out;
        for (WorkspaceNote* n : state->workspaceNotes())
            out.push_back(n->sortOrder());
        return out;
    }
    // The store file refuses every change of this kind from now on (as a full disk would).
    void refuse(const char* table, const char* operation)
    {
        // For "WorkspaceNote" and "INSERT" the trigger is named refuse_WorkspaceNoteINSERT.
        // RAISE(ABORT) makes the statement fail inside SQLite, so the state meets the error while
        // saving, as it would with a real write failure.
        const QByteArray sql = QByteArray("CREATE TRIGGER refuse_") + table + operation + " BEFORE " + operation + " ON "
            + table + " BEGIN SELECT RAISE(ABORT, 'disk full'); END;";
        ASSERT_TRUE(test::execOnStoreFile(storePath, sql.constData()));
    }
    // Needs the same two arguments as the earlier refuse() call, since the trigger name is rebuilt
    // from them. Without such a trigger DROP TRIGGER fails, and so does the assertion.
    void allow(const char* table, const char* operation)
    {
        const QByteArray sql = QByteArray("DROP TRIGGER refuse_") + table + operation;
        ASSERT_TRUE(test::execOnStoreFile(storePath, sql.constData()));
    }

    QTemporaryDir dir;
    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    WritingDocument document;
    // Holds a pointer to the container's context. Being declared last it is destroyed first,
    // before the container, and the directory goes last of all.
    std::unique_ptr<ManuscriptWorkspaceState> state;
};

TEST_F(ManuscriptWorkspaceStateTest, TheBookAndItsSeriesAreFoundByLinkThenById)
{
    // No book exists in the store yet, so the lookup gives null and the series text falls back to
    // its standalone wording.
    EXPECT_EQ(state->manuscript(), nullptr);
    EXPECT_EQ(state->linkedSeries(), nullptr);
    EXPECT_EQ(state->seriesContextText(), QStringLiteral("Standalone manuscript"));

    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    auto* other = context().create<Manuscript>(QStringLiteral("Other"));
    // A book with a foreign document id, created before the right one: taking simply the first
    // book would fail the test.
    other->documentId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    auto* book = context().create<Manuscript>(QStringLiteral("Saltmere"));
    book->documentId = docId();
    // No link, but an id naming the series: linked through the id.
    book->seriesId = QString(saga->id());
    ASSERT_TRUE(context().save());
    EXPECT_EQ(state->manuscript(), book);
    EXPECT_EQ(state->linkedSeries(), saga);
    EXPECT_EQ(state->seriesContextText(), QStringLiteral("Saga"));

    // An id naming no series links nothing.
    book->seriesId = QStringLiteral("gone");
    // The changed id has not been saved, so the lookup must work from the object's current value.
    EXPECT_EQ(state->linkedSeries(), nullptr);
    // The link wins over the id.
    book->series = saga;
    // seriesId still says "gone" here, so the series can come from the link alone.
    EXPECT_EQ(state->linkedSeries(), saga);
}

TEST_F(ManuscriptWorkspaceStateTest, NotesAreOrderedBySortOrderThenNewestThenTitle)
{
    // Lies in the past so that the "newer" note, ten seconds later, still does not carry a future
    // time.
    const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-100);
    note(QStringLiteral("late"), 5, t0);
    note(QStringLiteral("beta"), 1, t0);
    note(QStringLiteral("Alpha"), 1, t0);
    note(QStringLiteral("newer"), 1, t0.addSecs(10));
    note(QStringLiteral("first"), 0, t0);
    note(QStringLiteral("first"), 0, t0, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()); // another book
    ASSERT_TRUE(context().save());
    // Order 0 comes first and 5 last. Among the three with order 1, "newer" leads by its time,
    // then "Alpha" precedes "beta" by title although it was created later. "first" appears once,
    // because its twin belongs to another document.
    EXPECT_EQ(titles(), (QStringList{"first", "newer", "Alpha", "beta", "late"}));
}

TEST_F(ManuscriptWorkspaceStateTest, MovingANoteRenumbersEveryNoteOfTheDocument)
{
    // moved is an index into the notes as created, and offset is -1 for up and 1 for down. With
    // orders 0, 0, 5, exchanging the values of "a" and "b" would change nothing, so the move has
    // to renumber: "b" gets 0, "a" 1 and "c" 2.
    struct Case {
        std::vector<double> orders; // of notes "a", "b", "c" in that order
        int moved;
        int offset;
        QStringList expected;
        bool changes;
    };
    const std::vector<Case> cases = {
        {{0, 0, 5}, 0, 1, {"b", "a", "c"}, true},     // equal orders: "a" and "b" by title
        {{0, 1, 4}, 2, -1, {"a", "c", "b"}, true},
        {{3, 7, 9}, 1, 1, {"a", "c", "b"}, true},
        {{0, 1, 2}, 0, -1, {"a", "b", "c"}, false},   // first up: nothing
        {{0, 1, 2}, 2, 1, {"a", "b", "c"}, false},    // last down: nothing
    };
    // One time for all three notes, so that equal orders are settled by title and not by which
    // note is newer.
    const QDateTime same = QDateTime::currentDateTimeUtc();
    for (const Case& c : cases) {
        // Clears the previous case's notes; their removal and the three new notes go to the store
        // in the same save.
        for (WorkspaceNote* n : state->workspaceNotes())
            context().remove(n);
        std::vector<WorkspaceNote*> notes = {note("a", c.orders[0], same), note("b", c.orders[1], same),
                                             note("c", c.orders[2], same)};
        ASSERT_TRUE(context().save());
        // A move past either end also reports success; it just leaves the order as it was.
        ASSERT_TRUE(state->moveNote(notes[std::size_t(c.moved)], c.offset));
        EXPECT_EQ(titles(), c.expected) << c.moved << " " << c.offset;
        if (c.changes)
            EXPECT_EQ(orders(), (std::vector<double>{0, 1, 2}));
        else
            EXPECT_EQ(orders(), c.orders);
        // moveNote saves by itself, so the caller has nothing left to write.
        EXPECT_FALSE(context().hasChanges());
    }
}

TEST_F(ManuscriptWorkspaceStateTest, NotesAreCreatedAfterTheLastAndEditedWithNormalisedTitles)
{
    note(QStringLiteral("a"), 0);
    note(QStringLiteral("b"), 1);
    note(QStringLiteral("c"), 4);
    // Has the highest order in the store but belongs to another document, so it must not influence
    // the next number.
    note(QStringLiteral("elsewhere"), 40, QDateTime::currentDateTimeUtc(), QStringLiteral("OTHER"));
    ASSERT_TRUE(context().save());

    auto created = state->saveNote(nullptr, QStringLiteral("  Harbour \n"), AttributedString());
    ASSERT_TRUE(created);
    // One more than the document's highest order, 4. The number of notes would have given 3, and
    // the foreign note 41.
    EXPECT_EQ((*created)->sortOrder(), 5.0);
    EXPECT_EQ((*created)->title(), QStringLiteral("Harbour"));
    // An empty body yields a placeholder as its preview.
    EXPECT_EQ((*created)->plainTextPreview(), QStringLiteral("No note text yet."));

    // Passing an existing note edits that object in place, which is why the checks below read it
    // through created. A title of blanks alone is replaced by a default one.
    auto edited = state->saveNote(*created, QStringLiteral("   "), AttributedString(QStringLiteral("Tide  tables\nat dawn")));
    ASSERT_TRUE(edited);
    EXPECT_EQ((*created)->title(), QStringLiteral("Untitled Note"));
    // The double space and the line break each become a single space in the preview.
    EXPECT_EQ((*created)->plainTextPreview(), QStringLiteral("Tide tables at dawn"));
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ManuscriptWorkspaceStateTest, RefusedNoteSavesLeaveNothingPending)
{
    WorkspaceNote* a = note(QStringLiteral("a"), 0);
    WorkspaceNote* b = note(QStringLiteral("b"), 1);
    ASSERT_TRUE(context().save());

    // Create: the new note is gone again.
    refuse("WorkspaceNote", "INSERT");
    auto created = state->saveNote(nullptr, QStringLiteral("New"), AttributedString(QStringLiteral("text")));
    ASSERT_FALSE(created);
    EXPECT_FALSE(created.error().isEmpty());
    // The refused note must vanish from the context too, otherwise it would still be listed and be
    // tried again at the next save.
    EXPECT_EQ(titles(), (QStringList{"a", "b"}));
    EXPECT_FALSE(context().hasChanges());
    allow("WorkspaceNote", "INSERT");

    // Edit, reorder: the old values are back.
    refuse("WorkspaceNote", "UPDATE");
    // Taken before the refused edit and compared twice: right after it, and again once the store
    // has been reopened.
    const QDateTime updated = a->updatedAt();
    ASSERT_FALSE(state->saveNote(a, QStringLiteral("Changed"), AttributedString(QStringLiteral("body"))));
    EXPECT_EQ(a->title(), QStringLiteral("a"));
    EXPECT_EQ(a->updatedAt(), updated);
    // Moving "a" down would give it order 1 and "b" order 0, so the undo has to cover both notes.
    ASSERT_FALSE(state->moveNote(a, 1));
    EXPECT_EQ(titles(), (QStringList{"a", "b"}));
    EXPECT_EQ(orders(), (std::vector<double>{0, 1}));
    allow("WorkspaceNote", "UPDATE");

    // Delete: the note comes back.
    refuse("WorkspaceNote", "DELETE");
    ASSERT_FALSE(state->deleteNote(b));
    EXPECT_EQ(titles(), (QStringList{"a", "b"}));
    allow("WorkspaceNote", "DELETE");

    // The next save (an autosave, say) writes none of the refused changes.
    ASSERT_TRUE(context().save());
    // Reopening the file shows what was really stored rather than objects in memory. The pointers
    // a and b come from the old context and are not used after this.
    container.reset();
    container = test::openModelStore(storePath);
    state = std::make_unique<ManuscriptWorkspaceState>(&context());
    state->setDocument(document);
    EXPECT_EQ(titles(), (QStringList{"a", "b"}));
    EXPECT_EQ(orders(), (std::vector<double>{0, 1}));
    EXPECT_EQ(state->workspaceNotes()[0]->updatedAt(), updated);
    ASSERT_TRUE(state->deleteNote(state->workspaceNotes()[1]));
    EXPECT_EQ(titles(), (QStringList{"a"}));
}

TEST_F(ManuscriptWorkspaceStateTest, TheSummaryIsBuiltOffTheGuiThreadForTheCurrentKeyOnly)
{
    // No events have been processed since SetUp set the document, so the finished summary cannot
    // have been delivered yet.
    EXPECT_FALSE(state->documentSummary().isLoaded);
    ASSERT_TRUE(test::pumpUntil([&] { return state->documentSummary().isLoaded; }, 5000));
    // Chapter, 1, The, tide, came, in: the number in the heading counts as a word.
    EXPECT_EQ(state->documentSummary().wordCount, 6);
    ASSERT_EQ(state->documentSummary().outlineItems.size(), 1u);

    // Two changes in a row: only the last text's summary arrives.
    int arrivals = 0;
    QObject::connect(state.get(), &ManuscriptWorkspaceState::summaryChanged, [&] {
        // Changes signalled while the summary is unloaded are left out, so arrivals counts
        // finished summaries.
        if (state->documentSummary().isLoaded)
            ++arrivals;
    });
    WritingDocument longer = document;
    // The id and lastModified stay as they were; the new content alone must be enough to drop the
    // old summary.
    longer.content = AttributedString(QStringLiteral("Chapter 1\nOne.\nChapter 2\nTwo."));
    state->setDocument(longer);
    EXPECT_FALSE(state->documentSummary().isLoaded);
    WritingDocument last = document;
    last.content = AttributedString(QStringLiteral("Prologue\nA B C D"));
    last.lastModified = document.lastModified.addSecs(5);
    state->setDocument(last);
    ASSERT_TRUE(test::pumpUntil([&] { return state->documentSummary().isLoaded; }, 5000));
    // Gives a late result for the replaced text the chance to show up and be counted before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivals, 1);
    // Prologue, A, B, C, D. The replaced text has six words, so its summary would be noticed here.
    EXPECT_EQ(state->documentSummary().wordCount, 5);

    // The same key again builds nothing.
    state->setDocument(last);
    // Checked without processing events: a rebuild would have reset the summary to unloaded, as
    // the changed texts did above.
    EXPECT_TRUE(state->documentSummary().isLoaded);
}

TEST_F(ManuscriptWorkspaceStateTest, TheLandmarkListShowsEightUntilExpandedAndCollapsesForANewDocument)
{
    QString text;
    // Nine headings, one more than the collapsed list shows.
    for (int i = 1; i <= 9; ++i)
        text += QStringLiteral("Chapter %1\nWords here.\n").arg(i);
    WritingDocument nine = document;
    nine.content = AttributedString(text);
    state->setDocument(nine);
    ASSERT_TRUE(test::pumpUntil([&] { return state->documentSummary().isLoaded; }, 5000));
    EXPECT_EQ(state->displayedOutlineItems().size(), 8u);
    state->setOutlineExpanded(true);
    EXPECT_EQ(state->displayedOutlineItems().size(), 9u);
    // The text is the same, so the collapse has to come from the change of document and not from a
    // different outline.
    WritingDocument another(AttributedString(text), QStringLiteral("Other"));
    state->setDocument(another);
    EXPECT_FALSE(state->isOutlineExpanded());
}

TEST(ManuscriptWorkspaceTabTest, RawValuesAndHistoryByMajorVersion)
{
    EXPECT_EQ(toRaw(ManuscriptWorkspaceTab::notesAndAssets), QStringLiteral("Notes & Assets"));
    EXPECT_EQ(fromRaw<ManuscriptWorkspaceTab>(u"Story Bible"), ManuscriptWorkspaceTab::storyBible);
    // Raw values are matched with regard to case.
    EXPECT_FALSE(fromRaw<ManuscriptWorkspaceTab>(u"story bible"));
    // The application version is global to the process, so it is put back at the end for the tests
    // that follow.
    const QString before = QCoreApplication::applicationVersion();
    struct Case {
        const char* version;
        bool history;
    };
    // History needs major version 2 or higher. A leading "v" is skipped, "12" is read as twelve
    // and not as one, and text without a number gives no history.
    for (const Case c : {Case{"1.9.3", false}, Case{"v2.0", true}, Case{"12", true}, Case{"0.5", false}, Case{"beta", false}}) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.version));
        EXPECT_EQ(ManuscriptWorkspaceTabs::isHistoryAvailable(), c.history) << c.version;
        const auto tabs = ManuscriptWorkspaceTabs::availableTabs();
        ASSERT_EQ(tabs.size(), c.history ? 5u : 4u);
        // History takes second place when present; otherwise overview stands there.
        EXPECT_EQ(tabs[1], c.history ? ManuscriptWorkspaceTab::history : ManuscriptWorkspaceTab::overview);
    }
    QCoreApplication::setApplicationVersion(before);
}

TEST(ManuscriptWorkspaceSummaryTest, CountsPreviewAndKey)
{
    // Words are separated by whitespace, including the no-break space, so a lone dash counts as
    // one while a hyphen or apostrophe splits nothing. Characters are those a reader sees: the
    // pair \r\n is one, making the blank text 4 long, and the flag's two code points are one,
    // making "flag, space, x" 3.
    struct Case {
        QString text;
        qint64 words;
        qint64 characters;
        QString preview;
    };
    const QString empty = QStringLiteral("This draft is empty. Choose Write to start writing.");
    const std::vector<Case> cases = {
        {QString(), 0, 0, empty},
        {QStringLiteral(" \r\n\n "), 0, 4, empty},
        {QStringLiteral("tide \u2014 salt"), 3, 11, QStringLiteral("tide \u2014 salt")},
        {QStringLiteral("well-known o'clock"), 2, 18, QStringLiteral("well-known o'clock")},
        {QStringLiteral("two\u00A0words"), 2, 9, QStringLiteral("two\u00A0words")},
        {QStringLiteral("\n\n  Begin here"), 2, 14, QStringLiteral("Begin here")},
        {QStringLiteral("\U0001F1EB\U0001F1F7 x"), 2, 3, QStringLiteral("\U0001F1EB\U0001F1F7 x")},
    };
    for (const Case& c : cases) {
        const auto summary = ManuscriptWorkspaceSummary::build(AttributedString(c.text));
        EXPECT_EQ(summary.wordCount, c.words) << c.text.toStdString();
        EXPECT_EQ(summary.characterCount, c.characters) << c.text.toStdString();
        EXPECT_EQ(summary.previewText, c.preview) << c.text.toStdString();
        // An empty text also gives a loaded summary, which sets it apart from one not yet built.
        EXPECT_TRUE(summary.isLoaded);
    }
    // A long text: exactly its first 320 characters.
    const QString body = QString(400, QLatin1Char('a'));
    // The leading newline is dropped before the cut, so it does not use up one of the 320
    // characters.
    EXPECT_EQ(ManuscriptWorkspaceSummary::build(AttributedString(QStringLiteral("\n") + body)).previewText, body.left(320));

    // The key's last part is the seconds since this moment: 1234500 ms become 1234.5. Whole
    // seconds keep a ".0", and large values are written out without an exponent.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(ManuscriptWorkspaceSummary::refreshID(QStringLiteral("ID"), 12, reference.addMSecs(1234500)),
              QStringLiteral("ID-12-1234.5"));
    EXPECT_EQ(ManuscriptWorkspaceSummary::refreshID(QStringLiteral("ID"), 0, reference.addSecs(812345600)),
              QStringLiteral("ID-0-812345600.0"));
}

} // namespace manuscript_workspace_state_tests

using namespace manuscript_workspace_state_tests;
