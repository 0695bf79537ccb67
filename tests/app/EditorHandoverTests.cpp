// When the document editor screen, as the application builds it (a pop-out document window),
// gets the author's typing from each editor: the continuous editor hands every keystroke over
// on the turn of the event loop that typed it, with Undo still taking back a word at a time; the
// pages hand a burst of typing over once, after a pause of 0.8 seconds, yet steady typing
// without such a pause still reaches the disk once per autosave delay, as in the continuous
// editor.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/OpenDocument.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace editor_handover_tests {

class EditorHandoverTest : public test::LibraryFolderTest {
protected:
    void open(const char* mode)
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(mode));
        DocumentManager::Options options = libraryOptions();
        options.editorSyncSettle = []() -> QCoro::Task<void> { co_return; };
        // Each write is noted with its text and when it was made, and goes through.
        options.persistenceOverride = [this](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> {
            writes.push_back({sinceOpened.elapsed(), d.content.string()});
            co_return d;
        };
        sinceOpened.start();
        library = std::make_unique<DocumentManager>(std::move(options));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        OnboardingManager::shared().completeOnboarding();
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().show();
        const WritingDocument document = library->createDocument(QStringLiteral("Moor"), false);
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)},
                                                 {QStringLiteral("preferredTitle"), document.title}});
        for (DocumentWindow* w : DocumentWindow::openWindows())
            if (w->documentID() == Uuid::canonical(document.id))
                window = w;
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        window->screen()->editor()->textView()->setFocus();
    }
    void TearDown() override
    {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        shell.reset();
        Settings::standard().remove(QStringLiteral("editorMode"));
    }
    RichTextEditor* editor() const { return window->screen()->editor(); }
    // Types `typed` a key at a time at an author's pace, never pausing, and answers the longest
    // any character waited for the first write that held it (or, unwritten, for typing to stop).
    // The keys are spaced on purpose: the pace is what keeps the pages from handing over.
    qint64 longestWaitForAWrite(const QString& typed)
    {
        writes.clear();
        std::vector<qint64> typedAt;
        for (const QChar c : typed) {
            QTest::keyClicks(editor()->textView(), QString(c));
            typedAt.push_back(sinceOpened.elapsed());
            QTest::qWait(110);
        }
        const qint64 stopped = sinceOpened.elapsed();
        EXPECT_GE(stopped - typedAt.front(), 6000) << "typed too fast to see saves while typing";
        qint64 longest = 0;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            qint64 writtenAt = stopped;
            for (const Write& w : writes) {
                if (w.at >= typedAt[size_t(i)] && w.text.size() > i) {
                    EXPECT_TRUE(typed.startsWith(w.text)) << w.text.toStdString();
                    writtenAt = w.at;
                    break;
                }
            }
            longest = std::max(longest, writtenAt - typedAt[size_t(i)]);
        }
        return longest;
    }
    QString documentText() const { return window->session()->document().content.string(); }

    struct Write {
        qint64 at; // milliseconds since the library was made
        QString text;
    };
    std::vector<Write> writes;
    QElapsedTimer sinceOpened;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
    DocumentWindow* window = nullptr;
};

// Sixty-odd keys, over six seconds at the pace typed.
const QString steadyTyping = QStringLiteral("Fog lay on the fen and the heron stood in it like a post all day.");

} // namespace editor_handover_tests

using namespace editor_handover_tests;

// Each keystroke is in the document when its handling ends, before the event loop turns again;
// Undo afterwards still takes back whole words.
TEST_F(EditorHandoverTest, TheContinuousEditorHandsEachKeystrokeOverAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(open("continuous"));
    ASSERT_FALSE(qobject_cast<PaginatedTextEditor*>(editor()));
    QWidget* view = editor()->textView();
    const QString typed = QStringLiteral("Rain on the moor.");
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QTest::keyClicks(view, typed.mid(i, 1));
        ASSERT_EQ(documentText(), typed.left(i + 1)) << "the keystroke was held back";
        ASSERT_FALSE(editor()->hasPendingSync());
    }
    QCoreApplication::processEvents();
    for (const QString& expected : {QStringLiteral("Rain on the "), QStringLiteral("Rain on "), QStringLiteral("Rain ")}) {
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor()->plainText(), expected);
        QCoreApplication::processEvents();
        EXPECT_EQ(documentText(), expected);
    }
}

// Ten keys at once: the pages write them back once, no sooner than 0.8 seconds after the last.
TEST_F(EditorHandoverTest, ThePagesHandABurstOfTypingOverOnceAfterAPause)
{
    ASSERT_NO_FATAL_FAILURE(open("paginated"));
    ASSERT_TRUE(qobject_cast<PaginatedTextEditor*>(editor()));
    QSignalSpy handedOver(editor(), &RichTextEditor::attributedTextChanged);
    QTest::keyClicks(editor()->textView(), QStringLiteral("Peat smoke"));
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    ASSERT_TRUE(editor()->hasPendingSync());
    ASSERT_TRUE(pumpUntil([&] { return handedOver.count() > 0; }, 10000));
    // The pause starts inside the last key's handling, a moment before the clock above.
    EXPECT_GE(sinceLastKey.elapsed(), 750) << "the pages wrote the text back before the pause was over";
    EXPECT_EQ(handedOver.count(), 1);
    EXPECT_EQ(documentText(), QStringLiteral("Peat smoke"));
    EXPECT_FALSE(editor()->hasPendingSync());
}

// Steady typing for three autosave delays without a pause: each character reaches a write
// within one autosave delay (and a moment for the write) of being typed, on the pages as in the
// continuous editor, so a kill loses no more than that in either.
TEST_F(EditorHandoverTest, SteadyTypingOnThePagesIsWrittenWithinOneAutosaveDelay)
{
    ASSERT_NO_FATAL_FAILURE(open("paginated"));
    ASSERT_TRUE(qobject_cast<PaginatedTextEditor*>(editor()));
    const qint64 delay = OpenDocument::autosaveDelay(0, library->autoSaveInterval()).count();
    ASSERT_EQ(delay, 2000);
    EXPECT_LE(longestWaitForAWrite(steadyTyping), delay + 1000);
    // The pause still hands the rest over.
    ASSERT_TRUE(pumpUntil([&] { return !editor()->hasPendingSync(); }, 5000));
    EXPECT_EQ(documentText(), steadyTyping);
}

TEST_F(EditorHandoverTest, SteadyTypingInTheContinuousEditorIsWrittenWithinOneAutosaveDelay)
{
    ASSERT_NO_FATAL_FAILURE(open("continuous"));
    const qint64 delay = OpenDocument::autosaveDelay(0, library->autoSaveInterval()).count();
    EXPECT_LE(longestWaitForAWrite(steadyTyping), delay + 1000);
}

namespace editor_handover_tests {

// The pages of "Peat smoke" with " fen" typed after it and not handed over yet, "smoke" selected.
void typeAndSelect(EditorHandoverTest& test, RichTextEditor* editor, DocumentWindow* window)
{
    (void)test;
    window->session()->setDocumentContent(AttributedString(QStringLiteral("Peat smoke")));
    window->screen()->reloadContent();
    ASSERT_EQ(editor->plainText(), QStringLiteral("Peat smoke"));
    editor->setSelectedRange({10, 0});
    QTest::keyClicks(editor->textView(), QStringLiteral(" fen"));
    ASSERT_TRUE(editor->hasPendingSync());
    editor->setSelectedRange({5, 5});
}

} // namespace editor_handover_tests

// A command on the pages is in the document when its post returns, with the words typed before
// it, in one handover, without waiting for the typing pause; the pause then hands nothing more
// over. The line spacing is the exception: it waits for the pause with the typing.
TEST_F(EditorHandoverTest, ACommandOnThePagesIsInTheDocumentWhenItReturns)
{
    ASSERT_NO_FATAL_FAILURE(open("paginated"));
    RichTextEditor* pages = editor();
    const QString scope = window->screen()->editorScopeID();
    using Check = std::function<bool(const AttributedString&)>;
    const auto fontAtSmoke = [](const AttributedString& t) { return t.attributes(6).font.value_or(TextFont{}); };
    const struct {
        const char* name;
        QLatin1String command;
        QVariantMap info;
        Check applied;
    } cases[] = {
        {"bold", CommandNames::formatBold, {}, [&](const AttributedString& t) { return fontAtSmoke(t).bold; }},
        {"font", CommandNames::applyFontChange,
         {{QStringLiteral("fontName"), QStringLiteral("System")}, {QStringLiteral("fontSize"), 30.0}},
         [&](const AttributedString& t) { return fontAtSmoke(t).pointSize == 30; }},
        {"size", CommandNames::formatFontSize, {{QStringLiteral("fontSize"), 26.0}},
         [&](const AttributedString& t) { return fontAtSmoke(t).pointSize == 26; }},
        {"assistant text", CommandNames::replaceSelectionWithAIText, {{QStringLiteral("text"), QStringLiteral("reed")}},
         [](const AttributedString& t) { return t.string() == QStringLiteral("Peat reed fen"); }},
        {"centred", CommandNames::formatAlignCenter, {},
         [](const AttributedString& t) {
             const auto style = t.paragraphStyle({0, t.length()});
             return style && style->alignment == TextAlignment::center;
         }},
        {"manuscript", CommandNames::applyStandardManuscriptFormatting, {},
         [&](const AttributedString& t) { return fontAtSmoke(t).family == QStringLiteral("Times New Roman"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(typeAndSelect(*this, pages, window));
        QSignalSpy handedOver(pages, &RichTextEditor::attributedTextChanged);
        CommandCenter::shared().post(c.command, scope, c.info);
        EXPECT_FALSE(pages->hasPendingSync());
        EXPECT_EQ(handedOver.count(), 1);
        const AttributedString stored = window->session()->document().content;
        EXPECT_EQ(stored.string(), pages->plainText());
        EXPECT_TRUE(stored.string().endsWith(QStringLiteral(" fen"))) << stored.string().toStdString();
        EXPECT_TRUE(c.applied(stored));
        // The pause after the typing brings nothing more.
        QTest::qWait(PaginatedTextEditor::bindingSyncDebounceMilliseconds + 300);
        EXPECT_EQ(handedOver.count(), 1);
    }

    ASSERT_NO_FATAL_FAILURE(typeAndSelect(*this, pages, window));
    CommandCenter::shared().post(CommandNames::applyLineSpacing, scope, QVariantMap{{QStringLiteral("multiplier"), 2.0}});
    EXPECT_TRUE(pages->hasPendingSync());
    EXPECT_EQ(documentText(), QStringLiteral("Peat smoke"));
    ASSERT_TRUE(pumpUntil([&] { return !pages->hasPendingSync(); }, 5000));
    const auto spaced = window->session()->document().content.paragraphStyle({0, 14});
    ASSERT_TRUE(spaced);
    EXPECT_GT(spaced->lineSpacing, 0);
}

// Switching auto-indent and replacing a match on the pages reach the document on the next turn
// of the event loop, long before the typing pause would have handed them over.
TEST_F(EditorHandoverTest, AutoIndentAndReplacementsOnThePagesReachTheDocumentOnTheNextTurn)
{
    ASSERT_NO_FATAL_FAILURE(open("paginated"));
    RichTextEditor* pages = editor();
    DocumentEditorView* screen = window->screen();
    window->session()->setDocumentContent(AttributedString(QStringLiteral("The cat crossed.\nThe cat slept.")));
    screen->reloadContent();
    const auto indentOfFirst = [&] {
        const auto style = window->session()->document().content.paragraphStyle({0, 16});
        return style ? style->firstLineHeadIndent : -1.0;
    };
    // Off, then on: every paragraph takes the indent of 36 points.
    Settings::standard().setValue(QStringLiteral("autoIndentEnabled"), false);
    ASSERT_TRUE(pumpUntil([&] { return !pages->hasPendingSync(); }, 5000));
    ASSERT_NE(indentOfFirst(), 36);
    Settings::standard().setValue(QStringLiteral("autoIndentEnabled"), true);
    QElapsedTimer switched;
    switched.start();
    ASSERT_TRUE(pumpUntil([&] { return indentOfFirst() == 36; }, 5000));
    EXPECT_LT(switched.elapsed(), PaginatedTextEditor::bindingSyncDebounceMilliseconds / 2);
    EXPECT_FALSE(pages->hasPendingSync());
    Settings::standard().remove(QStringLiteral("autoIndentEnabled"));

    QTest::keyClick(pages->textView(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    FindReplaceBar* bar = screen->findBar();
    bar->findField()->setText(QStringLiteral("cat"));
    bar->replaceField()->setText(QStringLiteral("heron"));
    ASSERT_TRUE(pumpUntil([&] { return bar->replaceButton()->isEnabled(); }, 5000));
    QTest::mouseClick(bar->replaceButton(), Qt::LeftButton);
    QElapsedTimer replaced;
    replaced.start();
    ASSERT_TRUE(pumpUntil([&] { return documentText().contains(QStringLiteral("heron")); }, 5000));
    EXPECT_LT(replaced.elapsed(), PaginatedTextEditor::bindingSyncDebounceMilliseconds / 2);
    EXPECT_EQ(documentText(), pages->plainText());
}
