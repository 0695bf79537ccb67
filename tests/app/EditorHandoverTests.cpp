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
#include "views/editor/PaginatedTextEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QApplication>
#include <QElapsedTimer>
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
