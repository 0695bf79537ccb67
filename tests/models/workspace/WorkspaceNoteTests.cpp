#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceNote.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QThread>

using namespace mirefell;

namespace {

// A rich text for the tests: its characters only.
struct FakeText {
    QString characters;
    friend bool operator==(const FakeText&, const FakeText&) = default;
};

// Writes "{\rtf1 …}" and reads it back; texts holding "✗" cannot be written, and the writer can
// be told to return empty bytes instead of an error.
class FakeCodec final : public NoteTextCodec<FakeText> {
public:
    bool writesNothing = false;

    QString plainText(const FakeText& text) const override { return text.characters; }
    Expected<QByteArray, QString> writeRtf(const FakeText& text) const override
    {
        if (text.characters.contains(QStringLiteral("✗")))
            return Unexpected(QStringLiteral("unsupported character"));
        if (writesNothing)
            return QByteArray();
        return QByteArray("{\\rtf1 ") + text.characters.toUtf8() + '}';
    }
    Expected<FakeText, QString> readRtf(const QByteArray& rtf) const override
    {
        if (!rtf.startsWith("{\\rtf1 ") || !rtf.endsWith('}'))
            return Unexpected(QStringLiteral("not RTF"));
        return FakeText{QString::fromUtf8(rtf.mid(7, rtf.size() - 8))};
    }
};

FakeText text(const QString& s)
{
    return FakeText{s};
}

} // namespace

TEST(WorkspaceNotes, PreviewFoldsWhiteSpaceAndCutsAtTheLimit)
{
    const QString long181 = QString(181, QLatin1Char('x'));
    struct Case {
        QString input;
        QString preview;
    } cases[] = {
        {"", "No note text yet."},
        {" \n\t \u2029", "No note text yet."},
        {"First paragraph\n\tindented  line\n\nSecond\tparagraph  ", "First paragraph indented line Second paragraph"},
        {long181, long181.left(180)},
        {"  " + QString(90, QLatin1Char('a')) + " \n " + QString(95, QLatin1Char('b')),
         QString(90, QLatin1Char('a')) + " " + QString(89, QLatin1Char('b'))},
        {QString(180, QLatin1Char('z')), QString(180, QLatin1Char('z'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkspaceNote::previewText(c.input), c.preview) << c.input.toStdString();

    // Characters are counted as the reader sees them: an accented letter made of two code points
    // and a flag made of two surrogate pairs each count once.
    const QString accented = QStringLiteral("e\u0301");
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    EXPECT_EQ(WorkspaceNote::previewText(accented.repeated(4), 3), accented.repeated(3));
    EXPECT_EQ(WorkspaceNote::previewText(flag + flag + "x", 2), flag + flag);
}

// Titles are normalised by the initializer and updateContent (only when a title is given);
// empty content is empty bytes; unreadable bytes read as an empty text.
TEST(WorkspaceNotes, TitleContentAndPreview)
{
    const FakeCodec codec;
    auto made = WorkspaceNote::make(QStringLiteral("DOC"), QStringLiteral(" \n "), text(QString()), 0.0, codec);
    ASSERT_TRUE(made);
    auto& note = **made;
    EXPECT_EQ(note.title(), QStringLiteral("Untitled Note"));
    EXPECT_TRUE(note.richTextData().isEmpty());
    EXPECT_EQ(note.plainTextPreview(), QStringLiteral("No note text yet."));
    EXPECT_EQ(note.content(codec), text(QString()));

    ASSERT_TRUE(note.updateContent(text(QStringLiteral(" \n ")), QStringLiteral("  Harbor  "), codec));
    EXPECT_EQ(note.title(), QStringLiteral("Harbor"));
    EXPECT_FALSE(note.richTextData().isEmpty());
    EXPECT_EQ(note.plainTextPreview(), QStringLiteral("No note text yet."));

    ASSERT_TRUE(note.updateContent(text(QStringLiteral("The tide\nturns.")), std::nullopt, codec));
    EXPECT_EQ(note.title(), QStringLiteral("Harbor"));
    EXPECT_EQ(note.plainTextPreview(), QStringLiteral("The tide turns."));
    EXPECT_EQ(note.content(codec), text(QStringLiteral("The tide\nturns.")));

    EXPECT_EQ(note.readContent(codec).value(), text(QStringLiteral("The tide\nturns.")));

    note.richTextData = QByteArray("plain words, not rich text");
    EXPECT_EQ(note.content(codec), text(QString()));
    const auto unreadable = note.readContent(codec);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, WorkspaceNoteError::Code::RichTextUnreadable);
    EXPECT_EQ(note.richTextData(), QByteArray("plain words, not rich text"));
}

// A text the writer cannot turn into RTF is reported and changes nothing: the note keeps its
// bytes, preview, title and date. A new note with such a text is not created.
TEST(WorkspaceNotes, UnwritableTextKeepsThePreviousText)
{
    test::TemporaryDataFolder folder;
    auto store = test::openModelStore(folder.filePath("notes.store"));
    auto& context = store->mainContext();
    FakeCodec codec;
    auto created = WorkspaceNote::create(QStringLiteral("DOC"), QStringLiteral("Keep"),
                                         text(QStringLiteral("Original text")), context, codec);
    ASSERT_TRUE(created);
    WorkspaceNote* note = *created;
    const QByteArray before = note->richTextData();
    const QDateTime stamp = note->updatedAt();
    QThread::msleep(2); // stamps count milliseconds: a later stamp needs a later time

    for (bool writesNothing : {false, true}) {
        codec.writesNothing = writesNothing;
        const auto result = note->updateContent(text(writesNothing ? QStringLiteral("New") : QStringLiteral("New ✗")),
                                                QStringLiteral("Renamed"), codec);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, WorkspaceNoteError::Code::RichTextUnwritable);
        EXPECT_FALSE(result.error().description().isEmpty());
        EXPECT_EQ(note->richTextData(), before);
        EXPECT_EQ(note->plainTextPreview(), QStringLiteral("Original text"));
        EXPECT_EQ(note->title(), QStringLiteral("Keep"));
        EXPECT_EQ(note->updatedAt(), stamp);
    }
    codec.writesNothing = false;
    EXPECT_FALSE(note->hasChanges());

    const auto refused = WorkspaceNote::create(QStringLiteral("DOC"), QStringLiteral("T"),
                                               text(QStringLiteral("✗")), context, codec);
    ASSERT_FALSE(refused);
    EXPECT_EQ(context.count<WorkspaceNote>().value(), 1);
}

// A new note goes after the document's last one; other documents do not count; it is saved.
TEST(WorkspaceNotes, CreateAppendsAfterTheDocumentsLastNote)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("notes.store");
    const FakeCodec codec;
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto add = [&](const QString& doc) {
            auto note = WorkspaceNote::create(doc, QStringLiteral("N"), text(QStringLiteral("x")), context, codec);
            EXPECT_TRUE(note);
            return note ? *note : nullptr;
        };
        EXPECT_EQ(add(QStringLiteral("A"))->sortOrder(), 0.0);
        EXPECT_EQ(add(QStringLiteral("A"))->sortOrder(), 1.0);
        add(QStringLiteral("A"))->sortOrder = 5.0;
        EXPECT_EQ(add(QStringLiteral("A"))->sortOrder(), 6.0);
        add(QStringLiteral("B"))->sortOrder = 2.5;
        EXPECT_EQ(add(QStringLiteral("B"))->sortOrder(), 3.5);
        EXPECT_EQ(add(QStringLiteral("C"))->sortOrder(), 0.0);
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto notes = store->mainContext().fetch<WorkspaceNote>(
        [](const WorkspaceNote& n) { return n.documentId() == QLatin1String("A"); },
        {store::sortBy(&WorkspaceNote::sortOrder)});
    ASSERT_TRUE(notes);
    std::vector<double> orders;
    for (const auto* n : *notes)
        orders.push_back(n->sortOrder());
    EXPECT_EQ(orders, (std::vector<double>{0.0, 1.0, 5.0, 6.0}));
    EXPECT_EQ(notes->front()->content(codec), text(QStringLiteral("x")));
}

// A save that fails inside create leaves no new note in the context, and a later save does not
// write it; the store's error comes back unchanged.
TEST(WorkspaceNotes, FailedSaveLeavesNoNewNote)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("notes.store");
    const FakeCodec codec;
    auto store = test::openModelStore(path);
    auto& context = store->mainContext();
    ASSERT_TRUE(WorkspaceNote::create(QStringLiteral("DOC"), QStringLiteral("First"), text(QStringLiteral("a")),
                                      context, codec));
    ASSERT_TRUE(test::execOnStoreFile(path, "CREATE TRIGGER refuse BEFORE INSERT ON WorkspaceNote "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    const auto result = WorkspaceNote::create(QStringLiteral("DOC"), QStringLiteral("Second"),
                                              text(QStringLiteral("b")), context, codec);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, WorkspaceNoteError::Code::Store);
    ASSERT_TRUE(result.error().storeError.has_value());
    EXPECT_EQ(result.error().storeError->code, store::StoreError::Code::WriteFailed);
    EXPECT_TRUE(result.error().storeError->description().contains(QStringLiteral("refused")));
    auto notes = test::fetchAll<WorkspaceNote>(context);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->title(), QStringLiteral("First"));

    ASSERT_TRUE(test::execOnStoreFile(path, "DROP TRIGGER refuse"));
    ASSERT_TRUE(context.save());
    auto reopened = test::openModelStore(path);
    EXPECT_EQ(reopened->mainContext().count<WorkspaceNote>().value(), 1);
}

// With the application's RTF codec a note keeps its formatting through the stored bytes.
TEST(WorkspaceNotes, RichTextSurvivesTheRtfCodec)
{
    const auto& codec = RtfNoteTextCodec::shared();
    AttributedString rich(QStringLiteral("Ash falls on Mirefell.\nSecond line"));
    rich.modifyAttributes({0, 3}, [](TextAttributes& a) { a.font = TextFont{QString(), 12.0, true, false}; });
    auto made = WorkspaceNote::make(QStringLiteral("DOC"), QStringLiteral("Ash"), rich, 0.0, codec);
    ASSERT_TRUE(made);
    auto& note = **made;
    EXPECT_TRUE(note.richTextData().startsWith("{\\rtf1"));
    EXPECT_EQ(note.plainTextPreview(), QStringLiteral("Ash falls on Mirefell. Second line"));
    const auto back = note.readContent(codec);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->string(), rich.string());
    ASSERT_TRUE(back->attributes(0).font);
    EXPECT_TRUE(back->attributes(0).font->bold);
    EXPECT_FALSE(back->attributes(5).font && back->attributes(5).font->bold);

    note.richTextData = QByteArray("{\\rtf1 cut off");
    EXPECT_FALSE(note.readContent(codec));
}
