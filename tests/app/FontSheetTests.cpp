// The "Font & Size" sheet as the editor's writing tools menu opens it in the main window, applied over a
// draft that holds a heading, bold and italic words: one font is set over the whole selection,
// and Undo gives every run its own font back.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/CommandNames.h"
#include "services/CommandCenter.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/text/ParagraphStructure.h"
#include "support/LibraryTestSupport.h"
#include "support/MenuText.h"
#include "support/MessageBoxes.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/FontPickerView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentNameSheet.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace mirefell;
using test::pumpUntil;

namespace font_sheet_tests {

// The editor font the sheet stores; a stored font other than the default is applied again when
// an editor appears, so no test may leave one behind.
const QStringList storedFontKeys{QStringLiteral("selectedFontName"), QStringLiteral("selectedFontSize")};

class FontSheetTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        for (const QString& key : storedFontKeys)
            Settings::standard().remove(key);
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
        for (const QString& key : storedFontKeys)
            Settings::standard().remove(key);
    }
    QAction* menuAction(const QString& text) { return test::enabledAction(app->window(), text); }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace font_sheet_tests

using namespace font_sheet_tests;

TEST_F(FontSheetTest, FontAndSizeSetsOneFontOverTheSelectionAndUndoGivesTheRunsBack)
{
    ASSERT_TRUE(menuAction(QStringLiteral("New Document")));
    menuAction(QStringLiteral("New Document"))->trigger();
    ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* name = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
    name->nameField()->selectAll();
    QTest::keyClicks(name->nameField(), QStringLiteral("Salt Road"));
    QTest::keyClick(name->nameField(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->title == QStringLiteral("Salt Road")
            && !app->window().appState()->isCreatingDocument();
    }));
    QWidget* text = app->window().documentEditor()->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("The Harbor"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Plain words, bold words, slanted words."));
    // Bold and italic go to the words selected.
    RichTextEditor* typed = app->window().documentEditor()->editor();
    const auto select = [&](const QString& words) {
        typed->setSelectedRange({int(typed->plainText().indexOf(words)), int(words.size())});
    };
    select(QStringLiteral("bold words"));
    QTest::keyClick(text, Qt::Key_B, Qt::ControlModifier);
    select(QStringLiteral("slanted words"));
    QTest::keyClick(text, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    // A heading, as the formatting bar asks it of the active editor.
    CommandCenter::shared().post(CommandNames::formatHeading,
                                 ActiveDocumentEditorScopeStore::shared().activeNotificationObject());

    const auto content = [&] { return library->currentDocument()->content; };
    const auto fontAt = [&](const QString& words) {
        const AttributedString c = content();
        const auto at = c.string().indexOf(words);
        return at < 0 ? std::optional<TextFont>() : c.attributes(int(at)).font;
    };
    ASSERT_TRUE(pumpUntil([&] { return fontAt(QStringLiteral("The Harbor")) && fontAt(QStringLiteral("The Harbor"))->bold
                                    && content().string().endsWith(QStringLiteral("slanted words.")); }));
    const TextFont headingBefore = *fontAt(QStringLiteral("The Harbor"));
    // Body text without a size of its own is shown at the editor's default size.
    const auto plainBefore = fontAt(QStringLiteral("Plain words"));
    const double bodyBefore = plainBefore && plainBefore->pointSize > 0
        ? plainBefore->pointSize : app->window().documentEditor()->editor()->textView()->document()->defaultFont().pointSizeF();
    ASSERT_GT(headingBefore.pointSize, bodyBefore);

    // Select All, then Font & Size from the writing tools menu (filled as it opens; the menu
    // escapes its ampersand): Times New Roman, 14, Apply.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    emit app->window().documentEditor()->screen()->toolbar()->writingToolsMenu()->aboutToShow();
    QAction* fontAndSize = menuAction(QStringLiteral("Font && Size"));
    ASSERT_TRUE(fontAndSize);
    fontAndSize->trigger();
    ASSERT_TRUE(pumpUntil([] { return qobject_cast<FontPickerView*>(QApplication::activeModalWidget()); }, 3000));
    auto* sheet = qobject_cast<FontPickerView*>(QApplication::activeModalWidget());
    const int serif = sheet->familyMenu()->findText(QStringLiteral("Times New Roman"));
    ASSERT_GE(serif, 0);
    sheet->familyMenu()->setCurrentIndex(serif);
    QTest::mouseClick(sheet->quickSizeButton(14), Qt::LeftButton);
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        const auto plain = fontAt(QStringLiteral("Plain words"));
        return plain && plain->family == QStringLiteral("Times New Roman");
    }));

    const QString runs[] = {QStringLiteral("The Harbor"), QStringLiteral("Plain words"), QStringLiteral("bold words"),
                            QStringLiteral("slanted words")};
    for (const QString& words : runs) {
        const auto font = fontAt(words);
        ASSERT_TRUE(font) << words.toStdString();
        EXPECT_EQ(*font, (TextFont{QStringLiteral("Times New Roman"), 14, false, false})) << words.toStdString();
    }
    // Undo brings back each run's own font: the heading's size, the bold and the slanted words.
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] {
        const auto heading = fontAt(QStringLiteral("The Harbor"));
        return heading && *heading == headingBefore;
    }));
    EXPECT_TRUE(fontAt(QStringLiteral("bold words")) && fontAt(QStringLiteral("bold words"))->bold);
    EXPECT_TRUE(fontAt(QStringLiteral("slanted words")) && fontAt(QStringLiteral("slanted words"))->italic);
    EXPECT_TRUE(paragraphstructure::headingLevel(content(), content().paragraphRange(0)).has_value());
}
