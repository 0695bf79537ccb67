// When the document editor screen, as the application builds it (a pop-out document window),
// gets the author's typing from each editor: the continuous editor hands every keystroke over
// on the turn of the event loop that typed it, with Undo still taking back a word at a time; the
// pages hand a burst of typing over once, after a pause of 0.8 seconds.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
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
        options.persistenceOverride = [](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> { co_return d; };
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
    QString documentText() const { return window->session()->document().content.string(); }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
    DocumentWindow* window = nullptr;
};

} // namespace editor_handover_tests

using namespace editor_handover_tests;

// Typed at an author's pace (the event loop turns between keys), each keystroke is in the
// document before the next one; Undo afterwards still takes back whole words.
TEST_F(EditorHandoverTest, TheContinuousEditorHandsEachKeystrokeOverAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(open("continuous"));
    ASSERT_FALSE(qobject_cast<PaginatedTextEditor*>(editor()));
    QWidget* view = editor()->textView();
    const QString typed = QStringLiteral("Rain on the moor.");
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QTest::keyClicks(view, typed.mid(i, 1));
        QCoreApplication::processEvents();
        ASSERT_EQ(documentText(), typed.left(i + 1)) << "the keystroke was held back";
        ASSERT_FALSE(editor()->hasPendingSync());
    }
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
