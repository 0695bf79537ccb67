// Spelling help where the author looks for it: a right-click on an underlined word in the
// main window's editor (continuous and paged) and in a pop-out window offers the checker's
// guesses, "Add to Dictionary" and "Ignore All" above the usual items. Windows as the
// application builds them; the menu is the one shown, driven with the keyboard.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/ProofreadingPreferences.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "support/LibraryTestSupport.h"
#include "support/MenuText.h"
#include "support/MessageBoxes.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentNameSheet.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace editor_spelling_menu_tests {

// The underlined words of an editor, in order.
QStringList underlinedWords(RichTextEditor& editor)
{
    QStringList words;
    const QString text = editor.plainText();
    for (const TextRange& r : editor.misspelledRanges())
        words << text.mid(r.location, r.length);
    return words;
}

// What a right-click on the `occurrence`-th `word` of the editor showed: the menu's items (a
// separator as "|"), after choosing `choice` from it with the keyboard (nothing chosen when
// empty, or when the menu lacks it).
QStringList rightClickWord(RichTextEditor& editor, const QString& word, const QString& choice, int occurrence = 0,
                           bool fromKeyboard = false, QPoint* shownAt = nullptr)
{
    RichPasteTextView* view = editor.textView();
    const QString text = editor.plainText();
    int at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = int(text.indexOf(word, at + 1));
    if (at < 0) {
        ADD_FAILURE() << "no " << word.toStdString() << " in " << text.toStdString();
        return {};
    }
    QTextCursor cursor(editor.document());
    cursor.setPosition(at + 1);
    view->revealPosition(at + 1);
    QApplication::processEvents();
    // Just right of the boundary after the word's first character: on its second character.
    const QRect caret = view->caretRect(cursor);
    const QPoint point(caret.left() + 2, caret.center().y());

    QStringList shown;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QMenu* menu = nullptr;
        const bool opened = pumpUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 3000);
        seen = true;
        if (!opened)
            return;
        if (shownAt)
            *shownAt = menu->pos();
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            const QString name = a->isSeparator() ? QStringLiteral("|") : test::withoutMnemonic(a->text()).section(u'\t', 0, 0);
            shown << name;
            if (!chosen && !choice.isEmpty() && name == choice && a->isEnabled())
                chosen = a;
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    if (fromKeyboard) {
        // The Menu key: the caret is in the word, and the platform's event goes to the focused
        // view at a position of its own choosing, here the view's corner.
        QTextCursor inWord = view->textCursor();
        inWord.setPosition(at + 1);
        view->setTextCursor(inWord);
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view, &key);
    } else {
        QContextMenuEvent click(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &click);
    }
    EXPECT_TRUE(pumpUntil([&] { return seen && !QApplication::activePopupWidget(); }, 5000));
    return shown;
}

// Types `text` into the editor with real keys and waits until exactly `underlined` are marked.
void typeAndWaitForUnderlines(RichTextEditor& editor, const QString& text, const QStringList& underlined)
{
    QWidget* view = editor.textView();
    view->setFocus();
    QTest::keyClicks(view, text);
    EXPECT_TRUE(pumpUntil([&] { return underlinedWords(editor) == underlined; }, 5000))
        << underlinedWords(editor).join(u',').toStdString();
}

class SpellingMenuApp : public test::LibraryFolderTest {
protected:
    void openApp(const QString& editorMode)
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), editorMode);
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
    }
    void TearDown() override
    {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
        // The words this test taught or ignored stay out of the other tests.
        for (const QString& word : CustomDictionaryManager::shared().learnedWords())
            CustomDictionaryManager::shared().unlearnWord(word);
        for (const QString& word : SpellChecker::shared().learnedWords())
            SpellChecker::shared().unlearnWord(word);
        SpellChecker::shared().closeSpellDocument(0);
        Settings::standard().remove(QStringLiteral("editorMode"));
    }

    // A new draft in the main window, its editor shown.
    RichTextEditor* createDraft(const QString& title)
    {
        app->window().appState()->requestNewDocument(std::nullopt);
        if (!pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000))
            return nullptr;
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        if (!pumpUntil([&] { return app->window().documentEditor() && app->window().documentEditor()->screen()->editor()
                                    && app->window().documentEditor()->screen()->editor()->textView()->isVisible(); }))
            return nullptr;
        QApplication::processEvents();
        return app->window().documentEditor()->screen()->editor();
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

const QString addToDictionary = QStringLiteral("Add to Dictionary");
const QString ignoreAll = QStringLiteral("Ignore All");

class SpellingMenuInTheMainWindow : public SpellingMenuApp, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openApp(QString::fromLatin1(GetParam()))); }
};

// British spellings are not underlined; a guess chosen from the menu replaces the word, and one
// Ctrl+Z brings it back.
TEST_P(SpellingMenuInTheMainWindow, AGuessReplacesTheWordAsOneUndoStep)
{
    RichTextEditor* editor = createDraft(QStringLiteral("Harbour Notes"));
    ASSERT_TRUE(editor);
    ASSERT_NO_FATAL_FAILURE(typeAndWaitForUnderlines(
        *editor, QStringLiteral("The grey colour of thw harbour. "), {QStringLiteral("thw")}));

    const QStringList shown = rightClickWord(*editor, QStringLiteral("thw"), QStringLiteral("the"));
    ASSERT_FALSE(shown.isEmpty());
    // The guesses lead, at most five, then the dictionary's items, then the usual menu.
    const int learn = int(shown.indexOf(addToDictionary));
    ASSERT_GE(learn, 2) << shown.join(u',').toStdString();
    EXPECT_EQ(shown.value(0), QStringLiteral("the")) << shown.join(u',').toStdString();
    EXPECT_LE(learn - 1, 5);
    EXPECT_EQ(shown.value(learn - 1), QStringLiteral("|"));
    EXPECT_EQ(shown.value(learn + 1), ignoreAll);
    EXPECT_EQ(shown.value(learn + 2), QStringLiteral("|"));
    EXPECT_TRUE(shown.mid(learn + 3).contains(QStringLiteral("Paste"))) << shown.join(u',').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Proofread Selection"))) << "the toolbar offers it";

    ASSERT_TRUE(pumpUntil([&] { return editor->plainText() == QStringLiteral("The grey colour of the harbour. "); }))
        << editor->plainText().toStdString();
    EXPECT_TRUE(underlinedWords(*editor).isEmpty()) << underlinedWords(*editor).join(u',').toStdString();
    QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return editor->plainText() == QStringLiteral("The grey colour of thw harbour. "); }))
        << editor->plainText().toStdString();
    // A word spelled right gets the usual menu alone.
    const QStringList plain = rightClickWord(*editor, QStringLiteral("grey"), QString());
    EXPECT_FALSE(plain.contains(addToDictionary)) << plain.join(u',').toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Paste"))) << plain.join(u',').toStdString();
}

// Find & Replace with a word of the same length: the new word is checked like any other.
TEST_P(SpellingMenuInTheMainWindow, AReplacedWordOfTheSameLengthIsCheckedAgain)
{
    RichTextEditor* editor = createDraft(QStringLiteral("Harbour Notes"));
    ASSERT_TRUE(editor);
    ASSERT_NO_FATAL_FAILURE(typeAndWaitForUnderlines(
        *editor, QStringLiteral("thw gulls saw thw boats. "), {QStringLiteral("thw"), QStringLiteral("thw")}));
    DocumentEditorView* screen = app->window().documentEditor()->screen();
    FindReplaceBar* bar = screen->findBar();
    app->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    editor->textView()->setFocus();
    QTest::keyClick(editor->textView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible(); }, 3000));
    QTest::keyClicks(bar->findField(), QStringLiteral("thw"));
    // Ctrl+Alt+F asks for the replace row.
    QTest::keyClick(bar->findField(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([&] { return bar->replaceRow()->isVisible() && !bar->isAnimatingReplaceRow(); }, 5000));
    QTest::keyClicks(bar->replaceField(), QStringLiteral("the"));
    ASSERT_TRUE(pumpUntil([&] { return bar->matchCount() == 2; }, 3000)) << bar->matchCount();
    QTest::mouseClick(bar->replaceButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor->plainText() == QStringLiteral("the gulls saw thw boats. "); }))
        << editor->plainText().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return underlinedWords(*editor) == QStringList{QStringLiteral("thw")}; }, 5000))
        << underlinedWords(*editor).join(u',').toStdString();
    QTest::mouseClick(bar->replaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor->plainText() == QStringLiteral("the gulls saw the boats. "); }))
        << editor->plainText().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return underlinedWords(*editor).isEmpty(); }, 5000))
        << underlinedWords(*editor).join(u',').toStdString();
}

// The Menu key opens the same menu on the word at the caret, beside the caret.
TEST_P(SpellingMenuInTheMainWindow, TheMenuKeyOffersTheGuessesForTheWordAtTheCaret)
{
    RichTextEditor* editor = createDraft(QStringLiteral("Harbour Notes"));
    ASSERT_TRUE(editor);
    // The word starts the second line, away from where the platform puts a keyboard menu.
    editor->textView()->setFocus();
    QTest::keyClicks(editor->textView(), QStringLiteral("The gulls came in."));
    QTest::keyClick(editor->textView(), Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(typeAndWaitForUnderlines(*editor, QStringLiteral("thw harbour was grey. "), {QStringLiteral("thw")}));
    QPoint shownAt;
    const QStringList shown = rightClickWord(*editor, QStringLiteral("thw"), QString(), 0, true, &shownAt);
    EXPECT_EQ(shown.value(0), QStringLiteral("the")) << shown.join(u',').toStdString();
    RichPasteTextView* view = editor->textView();
    const QPoint caret = view->viewport()->mapToGlobal(view->caretRect(view->textCursor()).center());
    EXPECT_LT((shownAt - caret).manhattanLength(), 60) << shownAt.x() << "," << shownAt.y() << " caret "
                                                        << caret.x() << "," << caret.y();
}

// "Add to Dictionary" keeps the word in the custom dictionary and takes the underline from
// every occurrence at once; "Ignore All" does the same for the session without the dictionary.
TEST_P(SpellingMenuInTheMainWindow, AddToDictionaryAndIgnoreAllClearEveryOccurrence)
{
    RichTextEditor* editor = createDraft(QStringLiteral("Fen Notes"));
    ASSERT_TRUE(editor);
    ASSERT_NO_FATAL_FAILURE(typeAndWaitForUnderlines(
        *editor, QStringLiteral("Brinmoor met Qorvath. Qorvath left Brinmoor. "),
        {QStringLiteral("Brinmoor"), QStringLiteral("Qorvath"), QStringLiteral("Qorvath"), QStringLiteral("Brinmoor")}));

    rightClickWord(*editor, QStringLiteral("Brinmoor"), addToDictionary, 1);
    EXPECT_EQ(underlinedWords(*editor), (QStringList{QStringLiteral("Qorvath"), QStringLiteral("Qorvath")}));
    EXPECT_EQ(CustomDictionaryManager::shared().learnedWords(), QStringList{QStringLiteral("Brinmoor")});
    EXPECT_EQ(ProofreadingPreferences::learnedWords.stored(Settings::standard()).toStringList(),
              QStringList{QStringLiteral("Brinmoor")});

    rightClickWord(*editor, QStringLiteral("Qorvath"), ignoreAll);
    EXPECT_TRUE(underlinedWords(*editor).isEmpty()) << underlinedWords(*editor).join(u',').toStdString();
    EXPECT_EQ(SpellChecker::shared().ignoredWords(0), QStringList{QStringLiteral("Qorvath")});
    EXPECT_EQ(CustomDictionaryManager::shared().learnedWords(), QStringList{QStringLiteral("Brinmoor")});
    // Typed again later, neither is underlined; a word misspelled after them still is.
    QTest::keyClicks(editor->textView(), QStringLiteral("Qorvath and Brinmoor zzyqx. "));
    EXPECT_TRUE(pumpUntil([&] { return underlinedWords(*editor) == QStringList{QStringLiteral("zzyqx")}; }, 5000))
        << underlinedWords(*editor).join(u',').toStdString();
}

// The paged editor's own items stay: a right-click on the word after a page break offers
// "Remove Page Break" as the menu's last item, below the usual ones.
TEST_F(SpellingMenuApp, ThePagedEditorStillOffersRemovePageBreak)
{
    ASSERT_NO_FATAL_FAILURE(openApp(QStringLiteral("paginated")));
    RichTextEditor* editor = createDraft(QStringLiteral("Salt Marsh"));
    ASSERT_TRUE(editor);
    editor->textView()->setFocus();
    QTest::keyClicks(editor->textView(), QStringLiteral("The tide came in."));
    // The menu's Insert Page Break, through its key.
    const QKeySequence breakKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Return);
    QAction* insertBreak = nullptr;
    for (QAction* action : app->window().findChildren<QAction*>())
        if (action->shortcut() == breakKeys && action->isEnabled())
            insertBreak = action;
    ASSERT_TRUE(insertBreak);
    insertBreak->trigger();
    QTest::keyClicks(editor->textView(), QStringLiteral("Gulls left."));
    ASSERT_TRUE(pumpUntil([&] { return editor->plainText().contains(u'\f') && editor->plainText().endsWith(u"left."); }))
        << editor->plainText().toStdString();
    const QStringList shown = rightClickWord(*editor, QStringLiteral("Gulls"), QStringLiteral("Remove Page Break"));
    // The menu ends with the item, in a group of its own.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{QStringLiteral("|"), QStringLiteral("Remove Page Break")}))
        << shown.join(u',').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Proofread Selection"))) << shown.join(u',').toStdString();
    EXPECT_FALSE(shown.contains(addToDictionary));
    EXPECT_TRUE(pumpUntil([&] { return !editor->plainText().contains(u'\f'); })) << editor->plainText().toStdString();
}

// A slip the grammar checker finds is marked in both editors once the author pauses, and a
// right-click on it offers the explanation and the correction, which mends it as one undo step.
TEST_P(SpellingMenuInTheMainWindow, AGrammarMarkOffersItsCorrection)
{
    RichTextEditor* editor = createDraft(QStringLiteral("Orchard"));
    ASSERT_TRUE(editor);
    editor->textView()->setFocus();
    QTest::keyClicks(editor->textView(), QStringLiteral("She picked a apple from the tree. "));
    const TextRange slip{11, 7};
    ASSERT_TRUE(pumpUntil([&] { return editor->grammarRanges() == std::vector<TextRange>{slip}; }, 5000));

    const QStringList shown = rightClickWord(*editor, QStringLiteral("apple"), QStringLiteral("an apple"));
    ASSERT_GE(shown.size(), 3) << shown.join(u',').toStdString();
    EXPECT_EQ(shown.value(0), QString::fromUtf16(u"Use ‘an’ before a vowel sound."));
    EXPECT_EQ(shown.value(1), QStringLiteral("an apple"));
    EXPECT_EQ(shown.value(2), QStringLiteral("|"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Paste"))) << shown.join(u',').toStdString();
    ASSERT_TRUE(pumpUntil([&] { return editor->plainText() == QStringLiteral("She picked an apple from the tree. "); }))
        << editor->plainText().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return editor->grammarRanges().empty(); }, 5000));

    QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return editor->plainText() == QStringLiteral("She picked a apple from the tree. "); }))
        << editor->plainText().toStdString();
    EXPECT_TRUE(pumpUntil([&] { return editor->grammarRanges() == std::vector<TextRange>{slip}; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(BothEditors, SpellingMenuInTheMainWindow, ::testing::Values("continuous", "paginated"));

// The pop-out window's editor offers the same; a word added to the dictionary there loses its
// underline in the main window's editor too.
TEST_F(SpellingMenuApp, APopOutWindowOffersTheSameAndTheMainWindowFollows)
{
    ASSERT_NO_FATAL_FAILURE(openApp(QStringLiteral("continuous")));
    RichTextEditor* main = createDraft(QStringLiteral("Chapter One"));
    ASSERT_TRUE(main);
    ASSERT_NO_FATAL_FAILURE(typeAndWaitForUnderlines(*main, QStringLiteral("Elowen waited. "), {QStringLiteral("Elowen")}));

    const WritingDocument created = library->createDocument(QStringLiteral("Chapter Two"), false);
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(created.id)},
                                             {QStringLiteral("preferredTitle"), QStringLiteral("Chapter Two")}});
    DocumentWindow* window = nullptr;
    for (DocumentWindow* w : DocumentWindow::openWindows())
        if (w->documentID() == Uuid::canonical(created.id))
            window = w;
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    RichTextEditor* popped = window->screen()->editor();
    ASSERT_TRUE(popped);
    ASSERT_NO_FATAL_FAILURE(typeAndWaitForUnderlines(*popped, QStringLiteral("Elowen saw thw gulls. "),
                                                     {QStringLiteral("Elowen"), QStringLiteral("thw")}));

    const QStringList shown = rightClickWord(*popped, QStringLiteral("thw"), QStringLiteral("the"));
    EXPECT_EQ(shown.value(0), QStringLiteral("the")) << shown.join(u',').toStdString();
    ASSERT_TRUE(pumpUntil([&] { return popped->plainText() == QStringLiteral("Elowen saw the gulls. "); }))
        << popped->plainText().toStdString();
    QTest::keyClick(popped->textView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return popped->plainText() == QStringLiteral("Elowen saw thw gulls. "); }))
        << popped->plainText().toStdString();

    rightClickWord(*popped, QStringLiteral("Elowen"), addToDictionary);
    EXPECT_EQ(underlinedWords(*popped), QStringList{QStringLiteral("thw")});
    EXPECT_TRUE(underlinedWords(*main).isEmpty()) << underlinedWords(*main).join(u',').toStdString();
    EXPECT_EQ(CustomDictionaryManager::shared().learnedWords(), QStringList{QStringLiteral("Elowen")});
}

} // namespace editor_spelling_menu_tests

using namespace editor_spelling_menu_tests;
