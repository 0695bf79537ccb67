// Typing in the main window's editor as the application builds it, in either editor: the
// paragraph after a scene break or a heading takes the edit's own body style (the book's face
// in an imported book), Return only indents the new paragraph, pasted text keeps its sizes and
// Return after it continues it, a long paste goes in at once as one undo step, the four
// character styles set the style of the next typed text alike, and a document opened shows its
// misspellings without more typing.

#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/CommandNames.h"
#include "services/CommandCenter.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/export/DocumentExportService.h"
#include "viewmodels/FileImportEntry.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "support/MenuText.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/EditorSpellHighlighter.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "ShownDrafts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace editor_typing_style_tests {

class EditorTypingStyle : public test::LibraryFolderTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(GetParam()));
        DocumentManager::Options options = libraryOptions();
        options.editorSyncSettle = []() -> QCoro::Task<void> { co_return; };
        options.persistenceOverride = [](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> { co_return d; };
        library = std::make_unique<DocumentManager>(std::move(options));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        OnboardingManager::shared().completeOnboarding();
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().resize(1400, 900);
        shell->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell->window()));
        shell->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shell->window()));
    }
    void TearDown() override { shell.reset(); }

    DocumentEditorView* screen() { return shell->window().documentEditor()->screen(); }
    RichTextEditor* editor() { return screen()->editor(); }

    // Makes a document holding `text` the open document, with the caret at its end.
    QWidget* open(const QString& text) { return open(AttributedString(text)); }
    QWidget* open(const AttributedString& content)
    {
        test::createShownDraft(shell->window(), *library, QStringLiteral("Harbour"));
        library->editCurrentDocument([&](WritingDocument& d) { d.content = content; });
        screen()->reloadContent();
        EXPECT_TRUE(pumpUntil([&] {
            return shell->window().documentEditor()->isVisible() && editor()->plainText() == content.string();
        }));
        QWidget* view = editor()->textView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        return view;
    }
    // A command asked of the active editor, as the formatting bar asks it.
    static void askEditor(const QString& name)
    {
        CommandCenter::shared().post(name, ActiveDocumentEditorScopeStore::shared().activeNotificationObject());
    }
    // The attributes of the first character of `words` in the editor.
    TextAttributes attributesOf(const QString& words)
    {
        const AttributedString shown = editor()->attributedText();
        const int at = shown.string().indexOf(words);
        EXPECT_GE(at, 0) << shown.string().toStdString();
        return at < 0 ? TextAttributes{} : shown.attributes(at);
    }
    static double lineSpacing(const TextAttributes& a) { return a.paragraphStyle ? a.paragraphStyle->lineSpacing : 0; }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

} // namespace editor_typing_style_tests

using namespace editor_typing_style_tests;

// The paragraph typed after a scene break (typed or from the menu) or a heading shortcut takes
// the edit's own body style: left aligned, 12 pt line spacing, and the first-line indent the
// setting gives (0 with automatic indentation off), whatever the paragraphs around it have.
TEST_P(EditorTypingStyle, BodyTypedAfterABreakOrHeadingTakesTheEditsOwnStyle)
{
    struct Case {
        const char* name;
        QString typed;   // typed on a line of its own, then Return
        bool fromMenu;   // the scene break comes from the Format menu instead
    };
    const Case cases[] = {
        {"typed scene break", QStringLiteral("***"), false},
        {"loosely typed scene break", QStringLiteral("* * *"), false},
        {"heading shortcut", QStringLiteral("# The Crossing"), false},
        {"menu scene break", QString(), true},
    };
    TextAttributes indented;
    ParagraphStyle style;
    style.firstLineHeadIndent = 36;
    indented.paragraphStyle = style;
    for (const bool autoIndent : {true, false}) {
        if (autoIndent)
            Settings::standard().remove(QStringLiteral("autoIndentEnabled"));
        else
            Settings::standard().setValue(QStringLiteral("autoIndentEnabled"), false);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (autoIndent ? "" : ", auto-indent off"));
            QWidget* view = open(AttributedString(QStringLiteral("The boats came in."), indented));
            QTest::keyClick(view, Qt::Key_Return);
            if (c.fromMenu) {
                askEditor(CommandNames::insertSceneBreak);
            } else {
                QTest::keyClicks(view, c.typed);
                QTest::keyClick(view, Qt::Key_Return);
            }
            QTest::keyClicks(view, QStringLiteral("Mara waited."));
            // What is saved.
            ASSERT_TRUE(pumpUntil([&] {
                return library->currentDocument() && library->currentDocument()->content.string().endsWith(u"Mara waited.");
            })) << editor()->plainText().toStdString();
            const AttributedString saved = library->currentDocument()->content;
            const TextAttributes mara = saved.attributes(int(saved.string().indexOf(u"Mara")));
            ASSERT_TRUE(mara.paragraphStyle);
            EXPECT_EQ(mara.paragraphStyle->alignment, TextAlignment::left);
            EXPECT_EQ(mara.paragraphStyle->firstLineHeadIndent, autoIndent ? 36 : 0);
            EXPECT_EQ(mara.paragraphStyle->lineSpacing, 12);
            EXPECT_FALSE(mara.font && mara.font->bold);
            EXPECT_FALSE(mara.has(attributeKeys::chapterHeadingParagraph));
            EXPECT_FALSE(mara.has(attributeKeys::sceneBreak));
        }
    }
    Settings::standard().remove(QStringLiteral("autoIndentEnabled"));
}

TEST_P(EditorTypingStyle, CharacterStylesNeedASelectionAndHeadingsKeepTheParagraphIndent)
{
    struct Case {
        const char* name;
        std::function<void(QWidget*)> command;
        std::function<bool(const TextAttributes&)> styled;
    };
    const Case cases[] = {
        {"bold", [](QWidget* v) { QTest::keyClick(v, Qt::Key_B, Qt::ControlModifier); },
         [](const TextAttributes& a) { return a.font && a.font->bold; }},
        {"italic", [](QWidget* v) { QTest::keyClick(v, Qt::Key_I, Qt::ControlModifier); },
         [](const TextAttributes& a) { return a.font && a.font->italic; }},
        {"underline", [](QWidget* v) { QTest::keyClick(v, Qt::Key_U, Qt::ControlModifier); },
         [](const TextAttributes& a) { return a.underlineStyle.value_or(0) != 0; }},
        {"strikethrough", [this](QWidget*) { askEditor(CommandNames::formatStrikethrough); },
         [](const TextAttributes& a) { return a.strikethroughStyle.value_or(0) != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With only a caret the command changes nothing, neither the text nor what is typed next.
        QWidget* view = open(QStringLiteral("Plain words."));
        c.command(view);
        QTest::keyClicks(view, QStringLiteral(" Loud"));
        ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().endsWith(QStringLiteral("Loud")); }));
        EXPECT_FALSE(c.styled(attributesOf(QStringLiteral("Loud"))));
        EXPECT_FALSE(c.styled(attributesOf(QStringLiteral("Plain"))));
    }

    // A heading changes the font of the paragraph and nothing of its paragraph style.
    TextAttributes indented;
    ParagraphStyle style;
    style.firstLineHeadIndent = 36;
    indented.paragraphStyle = style;
    open(AttributedString(QStringLiteral("Chapter One"), indented));
    askEditor(CommandNames::formatHeading);
    ASSERT_TRUE(pumpUntil([&] {
        const TextAttributes a = attributesOf(QStringLiteral("Chapter"));
        return a.font && a.font->bold && a.font->pointSize == 24;
    }));
    const TextAttributes heading = attributesOf(QStringLiteral("One"));
    ASSERT_TRUE(heading.paragraphStyle);
    EXPECT_EQ(heading.paragraphStyle->firstLineHeadIndent, 36);
}

TEST_P(EditorTypingStyle, ReturnIndentsTheNewParagraphAfterAStyledOne)
{
    // A pasted or imported paragraph with a style of its own and no first-line indent: the
    // paragraph typed after it still starts indented, and stays so with the setting off.
    TextAttributes flush;
    ParagraphStyle style;
    style.firstLineHeadIndent = 0;
    style.paragraphSpacing = 6;
    flush.paragraphStyle = style;
    const auto firstLineIndentOf = [&](const QString& words) {
        const TextAttributes a = attributesOf(words);
        return a.paragraphStyle ? a.paragraphStyle->firstLineHeadIndent : -1.0;
    };
    // Only a stored Boolean false switches automatic indentation off.
    const std::pair<const char*, QVariant> stored[] = {{"absent", QVariant()},
                                                       {"false", QVariant(false)},
                                                       {"integer 0", QVariant(0)},
                                                       {"number 0.0", QVariant(0.0)}};
    for (const auto& [name, value] : stored) {
        SCOPED_TRACE(name);
        const bool enabled = value.typeId() != QMetaType::Bool;
        Settings::standard().setValue(QStringLiteral("autoIndentEnabled"), value);
        QWidget* view = open(AttributedString(QStringLiteral("Pasted words."), flush));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("Typed after."));
        ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().endsWith(QStringLiteral("Typed after.")); }));
        EXPECT_EQ(firstLineIndentOf(QStringLiteral("Typed")), enabled ? 36.0 : 0.0);
        EXPECT_EQ(firstLineIndentOf(QStringLiteral("Pasted")), 0.0);
    }
    Settings::standard().remove(QStringLiteral("autoIndentEnabled"));
}

TEST_P(EditorTypingStyle, EachNewDocumentTypesInTheStoredFont)
{
    // The font stored after the window was built (as the manuscript format stores it) is what
    // the next documents type in, each of them, not only a document open at the start.
    Settings::standard().setValue(QStringLiteral("selectedFontName"), QStringLiteral("Times New Roman"));
    Settings::standard().setValue(QStringLiteral("selectedFontSize"), 12.0);
    for (const QString& word : {QStringLiteral("Ahoy"), QStringLiteral("Avast")}) {
        SCOPED_TRACE(word.toStdString());
        QWidget* view = open(QString());
        ASSERT_TRUE(pumpUntil([&] {
            return editor()->textView()->currentCharFormat().fontFamilies().toStringList().value(0)
                == QStringLiteral("Times New Roman");
        }, 3000));
        QTest::keyClicks(view, word);
        ASSERT_TRUE(pumpUntil([&] { return editor()->plainText() == word; }));
        const TextAttributes typed = attributesOf(word);
        ASSERT_TRUE(typed.font);
        EXPECT_EQ(typed.font->family, QStringLiteral("Times New Roman"));
        EXPECT_EQ(typed.font->pointSize, 12.0);
    }
}

TEST_P(EditorTypingStyle, AnOpenedDocumentShowsItsMisspellingsWithoutTyping)
{
    // Words no dictionary knows, so the checker flags them whatever its language.
    const QString text = QStringLiteral("The Quorblex sang.\nA flimbatt rose over the water.");
    open(text);
    const std::vector<TextRange> expected{{int(text.indexOf(u"Quorblex")), 8}, {int(text.indexOf(u"flimbatt")), 8}};
    ASSERT_TRUE(pumpUntil([&] { return editor()->misspelledRanges().size() >= 2; }, 5000))
        << editor()->misspelledRanges().size();
    std::vector<TextRange> marks = editor()->misspelledRanges();
    std::sort(marks.begin(), marks.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    EXPECT_EQ(marks, expected);

    // Opened again after another document: the marks are back too.
    open(QStringLiteral("Plain words."));
    ASSERT_TRUE(pumpUntil([&] { return editor()->misspelledRanges().empty(); }));
    open(text);
    EXPECT_TRUE(pumpUntil([&] { return editor()->misspelledRanges().size() == 2; }, 5000))
        << editor()->misspelledRanges().size();
}

TEST_P(EditorTypingStyle, TheCaretLeavingChecksOnlyTheWordBeforeIt)
{
    QWidget* view = open(QString());
    QTest::keyClicks(view, QStringLiteral("Quorblex  flimbatt"));
    const std::vector<TextRange> both{{0, 8}, {10, 8}};
    const auto marks = [&] {
        std::vector<TextRange> shown = editor()->misspelledRanges();
        std::sort(shown.begin(), shown.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
        return shown;
    };
    // Leaving the unfinished last word marks it.
    QTest::keyClick(view, Qt::Key_Left);
    ASSERT_TRUE(pumpUntil([&] { return marks() == both; }, 5000)) << marks().size();
    // From the end of the word and then from its start: the caret leaves a word in the first
    // move and a blank in the second, which checks no word and takes no mark away.
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    ASSERT_EQ(editor()->selectedRange(), (TextRange{10, 0}));
    QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    // Checks run in the order they were asked for: once a pause as long as the highlighter's
    // has passed, the check of the last move has run.
    bool paused = false;
    QTimer::singleShot(EditorSpellHighlighter::delayMilliseconds, [&] { paused = true; });
    ASSERT_TRUE(pumpUntil([&] { return paused; }));
    EXPECT_EQ(marks(), both);
}

TEST_P(EditorTypingStyle, ASceneBreakComesBackFromAMarkdownExportAsTheEditorsOwn)
{
    QWidget* view = open(QStringLiteral("The boats came in."));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("***"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Mara waited."));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->content.string().endsWith(u"Mara waited.");
    }));
    const auto exported = test::awaitResult(
        DocumentExportService::shared().exportDocument(*library->currentDocument(), DocumentExportFormat::markdown));
    ASSERT_TRUE(exported) << exported.error().description().toStdString();

    const auto typedID = library->currentDocument()->id;
    ASSERT_TRUE(test::awaitResult(shell->entry().fileImport().handleFileImport({*exported})));
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument() && library->currentDocument()->id != typedID; }));
    const AttributedString imported = library->currentDocument()->content;
    QDir(QFileInfo(*exported).absolutePath()).removeRecursively();
    const int at = imported.string().indexOf(QStringLiteral("\n***\n"));
    ASSERT_GE(at, 0) << imported.string().toStdString();
    const TextAttributes mark = imported.attributes(at + 1);
    EXPECT_TRUE(mark.has(attributeKeys::sceneBreak));
    ASSERT_TRUE(mark.paragraphStyle);
    EXPECT_EQ(mark.paragraphStyle->alignment, TextAlignment::center);
}

// Return after a heading starts a paragraph that continues it: only its first-line indent
// changes. The heading's face, centring and keeping with the next paragraph carry on.
TEST_P(EditorTypingStyle, ReturnAfterAHeadingOnlyIndentsTheNewParagraph)
{
    AttributedString heading(QStringLiteral("The Crossing"));
    heading.modifyAttributes({0, heading.length()}, [](TextAttributes& a) {
        ParagraphStyle style;
        style.alignment = TextAlignment::center;
        style.keepWithNext = true;
        style.paragraphSpacingBefore = 12;
        a.paragraphStyle = style;
        a.font = TextFont{QString(), 24, true, false};
    });
    QWidget* view = open(heading);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Mara waited."));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->content.string().endsWith(u"Mara waited.");
    }));
    const AttributedString saved = library->currentDocument()->content;
    const TextAttributes typed = saved.attributes(int(saved.string().indexOf(u"Mara")));
    ASSERT_TRUE(typed.paragraphStyle && typed.font);
    EXPECT_EQ(typed.paragraphStyle->firstLineHeadIndent, 36);
    EXPECT_EQ(typed.paragraphStyle->alignment, TextAlignment::center);
    EXPECT_TRUE(typed.paragraphStyle->keepWithNext);
    EXPECT_EQ(typed.paragraphStyle->paragraphSpacingBefore, 12);
    EXPECT_TRUE(typed.font->bold);
    EXPECT_EQ(typed.font->pointSize, 24);
    const TextAttributes kept = saved.attributes(0);
    ASSERT_TRUE(kept.paragraphStyle);
    EXPECT_EQ(kept.paragraphStyle->firstLineHeadIndent, 0);
}

TEST_P(EditorTypingStyle, ANewChapterTypedIntoAnImportedBookKeepsItsFace)
{
    // A manuscript whose runs name their face: Liberation Serif 12, paragraphs indented 18 pt
    // with 6 pt after.
    const QString path = root.filePath(QStringLiteral("Salt Marsh.docx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString face = QStringLiteral("<w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/>");
        const QString body = QStringLiteral(
            "<w:p><w:pPr><w:spacing w:after=\"120\"/><w:ind w:firstLine=\"360\"/></w:pPr>"
            "<w:r><w:rPr>%1<w:sz w:val=\"24\"/></w:rPr><w:t>%2</w:t></w:r></w:p>");
        file.write(test::bodyPackage(
            QStringLiteral("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr>%1<w:b/><w:sz w:val=\"36\"/></w:rPr>"
                           "<w:t>Chapter One</w:t></w:r></w:p>").arg(face)
            + body.arg(face, QStringLiteral("The tide came in over the flats.")) + body.arg(face, QStringLiteral("The gulls left."))));
    }
    ASSERT_TRUE(test::awaitResult(shell->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->content.string().contains(u"gulls")
            && editor()->plainText().contains(u"gulls") && editor()->textView()->isVisible();
    }));
    QWidget* view = editor()->textView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);

    // A heading by its shortcut, a typed and a menu scene break, and a plain Return.
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("# Chapter Two"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Mara waited by the boats."));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("***"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Dawn came slowly."));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Noon passed."));
    QTest::keyClick(view, Qt::Key_Return);
    askEditor(CommandNames::insertSceneBreak);
    QTest::keyClicks(view, QStringLiteral("Evening fell."));
    ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().endsWith(QStringLiteral("Evening fell.")); }))
        << editor()->plainText().toStdString();

    const TextAttributes book = attributesOf(QStringLiteral("The gulls left."));
    ASSERT_TRUE(book.font && book.paragraphStyle);
    ASSERT_EQ(book.font->family, QStringLiteral("Liberation Serif"));
    ASSERT_EQ(book.paragraphStyle->firstLineHeadIndent, 18);
    // The typed text keeps the book's face; each new paragraph takes the style its edit gives:
    // after the heading and the breaks the left body style with the automatic indent, 12 pt
    // line spacing and the configured spacing after (none), after a plain Return the automatic
    // indent.
    for (const char* typed : {"Mara waited", "Dawn came", "Noon passed", "Evening fell"}) {
        SCOPED_TRACE(typed);
        const TextAttributes a = attributesOf(QString::fromLatin1(typed));
        ASSERT_TRUE(a.font);
        EXPECT_EQ(a.font->family, book.font->family);
        EXPECT_EQ(a.font->pointSize, book.font->pointSize);
        EXPECT_FALSE(a.font->bold);
        ASSERT_TRUE(a.paragraphStyle);
        EXPECT_EQ(a.paragraphStyle->alignment, TextAlignment::left);
        EXPECT_EQ(a.paragraphStyle->firstLineHeadIndent, 36);
        EXPECT_EQ(a.paragraphStyle->paragraphSpacing, 0);
        EXPECT_EQ(a.paragraphStyle->lineSpacing, 12);
    }
}

TEST_P(EditorTypingStyle, PastedWebTextKeepsItsSizeAndReturnContinuesIt)
{
    struct Case {
        const char* name;
        QString html;
        double points;
    };
    const Case cases[] = {
        {"points", QStringLiteral("<p style=\"font-size:9pt\">Pasted words one.</p><p style=\"font-size:9pt\">Pasted words two.</p>"), 9},
        {"pixels", QStringLiteral("<p><span style=\"font-size:24px\">Pasted words one.</span></p>"
                                  "<p><span style=\"font-size:24px\">Pasted words two.</span></p>"), 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* view = open(QStringLiteral("Plain words."));
        QTest::keyClick(view, Qt::Key_Return);
        auto* data = new QMimeData;
        data->setHtml(c.html);
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().contains(QStringLiteral("Pasted words two.")); }))
            << editor()->plainText().toStdString();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("Typed after it."));
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->content.string().contains(u"Typed after it.");
        }));
        const AttributedString saved = library->currentDocument()->content;
        const TextAttributes pasted = attributesOf(QStringLiteral("Pasted words two."));
        const TextAttributes typed = attributesOf(QStringLiteral("Typed after it."));
        ASSERT_TRUE(pasted.font && typed.font);
        // The same size on screen and in what is saved.
        EXPECT_EQ(pasted.font->pointSize, c.points);
        const TextAttributes savedPasted = saved.attributes(int(saved.string().indexOf(u"Pasted words two.")));
        ASSERT_TRUE(savedPasted.font);
        EXPECT_EQ(savedPasted.font->pointSize, c.points);
        // The paragraph typed after it keeps the pasted text's size and starts with the
        // automatic indent.
        EXPECT_EQ(typed.font->pointSize, c.points);
        EXPECT_EQ(typed.paragraphStyle.value_or(ParagraphStyle{}).firstLineHeadIndent, 36);
    }
}

// Nearly every page and clipboard ends with a line feed after "</html>": it adds no space to the
// pasted text, and the caret stands after its last word, so Return continues its type.
TEST_P(EditorTypingStyle, AWebPasteEndsAtItsLastWordWhateverFollowsItsPage)
{
    QWidget* view = open(QStringLiteral("Plain words."));
    QTest::keyClick(view, Qt::Key_Return);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<html><body><p style=\"font-size:9pt\">Pasted words one.</p>"
                                 "<p style=\"font-size:9pt\">Pasted words two.</p></body></html>\n"));
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().contains(QStringLiteral("Pasted words two")); }))
        << editor()->plainText().toStdString();
    EXPECT_EQ(editor()->plainText(), QStringLiteral("Plain words.\nPasted words one.\nPasted words two."));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("Typed after it."));
    ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().endsWith(QStringLiteral("\nTyped after it.")); }))
        << editor()->plainText().toStdString();
    const TextAttributes typed = attributesOf(QStringLiteral("Typed after it."));
    ASSERT_TRUE(typed.font);
    EXPECT_EQ(typed.font->pointSize, 9);
}

// A paste of any length goes in at once: all of it is in when Ctrl+V returns, with no progress
// shown, as one undo step, and what is typed next follows it.
TEST_P(EditorTypingStyle, ALongPasteGoesInAtOnceAsOneUndoStep)
{
    QString html;
    QString plain;
    for (int i = 0; i < 5000; ++i) {
        html += QStringLiteral("<p>Entry %1 of the harbour log, where the tide and the gulls keep time.</p>").arg(i);
        plain += QStringLiteral("Entry %1 of the harbour log, where the tide and the gulls keep time.\n").arg(i);
    }
    plain.chop(1);
    const QString original = QStringLiteral("The tide came in.\nThe gulls left.");
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{"rich", Qt::ControlModifier}, Case{"plain", Qt::ControlModifier | Qt::ShiftModifier}}) {
        SCOPED_TRACE(c.name);
        QWidget* view = open(original);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_End);
        auto* data = new QMimeData;
        data->setHtml(html);
        data->setText(plain);
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(view, Qt::Key_V, c.modifiers);
        const QString shown = editor()->plainText();
        EXPECT_EQ(shown.count(u"of the harbour log"), 5000);
        EXPECT_TRUE(shown.startsWith(u"The tide came in.Entry 0 of")) << shown.left(80).toStdString();
        EXPECT_TRUE(shown.endsWith(u"The gulls left."));
        EXPECT_FALSE(editor()->textView()->findChild<QLabel*>(QStringLiteral("PasteProgress")));
        QTest::keyClicks(view, QStringLiteral("Ink"));
        EXPECT_TRUE(editor()->plainText().contains(QStringLiteral("keep time.Ink\nThe gulls")));
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->content.string().contains(u"time.Ink");
        }));
        // Undo takes back the typed word, then the whole paste in one step.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor()->plainText().count(u"of the harbour log"), 5000);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor()->plainText(), original);
    }
}

// Clean Imported Text over the whole draft changes only what its steps change: a paragraph
// stored without a paragraph style keeps none, and a styled one keeps its indent.
TEST_P(EditorTypingStyle, CleaningTheWholeDraftLeavesParagraphStylesAsTheyWere)
{
    ParagraphStyle style;
    style.firstLineHeadIndent = 36;
    TextAttributes indented;
    indented.paragraphStyle = style;
    AttributedString content(QStringLiteral("Plain\topening.\n"));
    content.append(QStringLiteral("Second  paragraph.\t"), indented);
    open(content);
    askEditor(CommandNames::cleanImportedText);
    ASSERT_TRUE(pumpUntil([&] { return editor()->plainText().startsWith(QStringLiteral("Plain    opening.")); }))
        << editor()->plainText().toStdString();
    const AttributedString shown = editor()->attributedText();
    EXPECT_EQ(shown.string(), QStringLiteral("Plain    opening.\nSecond  paragraph."));
    EXPECT_FALSE(attributesOf(QStringLiteral("Plain")).paragraphStyle.has_value())
        << attributesOf(QStringLiteral("Plain")).paragraphStyle->firstLineHeadIndent;
    EXPECT_EQ(attributesOf(QStringLiteral("Second")).paragraphStyle.value_or(ParagraphStyle{}).firstLineHeadIndent, 36);
    screen()->flushPendingEdits();
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == shown.string(); }));
    EXPECT_FALSE(library->currentDocument()->content.attributes(0).paragraphStyle.has_value());
}

INSTANTIATE_TEST_SUITE_P(BothEditors, EditorTypingStyle, ::testing::Values("continuous", "paginated"),
                         [](const auto& info) { return std::string(info.param); });
