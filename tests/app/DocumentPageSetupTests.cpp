// The page setup is one for the whole application, through the windows it builds (the main
// window's library editor and pop-out document windows): Page Setup in one window reaches the
// books opened after it, and the submission layout's running header always names the book shown,
// never the one it was applied to, on the pages and in the PDF.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "platform/Settings.h"
#include "platform/text/TextDocumentBridge.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "models/ModelSchema.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ManuscriptSubmissionFormatter.h"
#include "services/pages/PageConfigurationStore.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "support/OutsideReaders.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorPageSetup.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorNotices.h"
#include "views/editor/DocumentEditorToolbar.h"
#include "views/editor/EditorToolStrip.h"
#include "views/editor/PageWorkflowBar.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SubmissionExportController.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PageSettingsView.h"
#include "views/editor/PaginatedTextEditor.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace document_page_setup_tests {

const QStringList touchedKeys{QStringLiteral("authorLastName"), QStringLiteral("editorMode"),
                              QStringLiteral("pageConfigurationData"), QStringLiteral("documentPageConfigurationData"),
                              QStringLiteral("lineSpacingMultiplier"), QStringLiteral("selectedFontName"),
                              QStringLiteral("selectedFontSize"), QStringLiteral("autoIndentEnabled")};

QString longText(const QString& word)
{
    QStringList paragraphs;
    for (int i = 0; i < 90; ++i)
        paragraphs << QStringLiteral("%1 paragraph %2 walks on through the reeds and the rain and the wind.").arg(word).arg(i);
    return paragraphs.join(u'\n');
}

class DocumentPageSetupTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        for (const QString& key : touchedKeys)
            Settings::standard().remove(key);
        Settings::standard().setValue(QStringLiteral("authorLastName"), QStringLiteral("Okafor"));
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
    }

    void TearDown() override
    {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        shell.reset();
        for (const QString& key : touchedKeys)
            Settings::standard().remove(key);
    }

    WritingDocument book(const QString& title) { return library->createDocument(title, false); }

    // The window's document takes a long text (several pages) through its session.
    static void fill(DocumentWindow* window, const QString& text)
    {
        window->session()->setDocumentContent(AttributedString(text));
        window->screen()->reloadContent();
    }

    DocumentWindow* popOut(const WritingDocument& document)
    {
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)},
                                                 {QStringLiteral("preferredTitle"), document.title}});
        for (DocumentWindow* w : DocumentWindow::openWindows()) {
            if (w->documentID() == Uuid::canonical(document.id)) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
                return w;
            }
        }
        ADD_FAILURE() << "no pop-out window for " << document.title.toStdString();
        return nullptr;
    }

    static void closeWindow(DocumentWindow* window)
    {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Apply Standard Manuscript Format", then "Apply Format" in its confirmation, by keyboard.
    static void applySubmissionLayout(DocumentEditorView* screen)
    {
        auto* button = screen->toolbar()->pageWorkflowBar()->findChild<QToolButton*>(QStringLiteral("SubmissionLayoutButton"));
        ASSERT_TRUE(button);
        QTest::keyClick(button, Qt::Key_Space);
        auto* confirm = screen->findChild<QDialog*>(QStringLiteral("SubmissionFormatInfo"));
        ASSERT_TRUE(confirm);
        QTest::keyClick(confirm, Qt::Key_Return);
    }

    // "Page Setup" in the page bar, then a margin preset and Apply in the sheet.
    static void chooseMargins(DocumentEditorView* screen, MarginPreset preset)
    {
        QToolButton* setup = nullptr;
        for (auto* b : screen->toolbar()->pageWorkflowBar()->findChildren<QToolButton*>()) {
            if (b->text() == QStringLiteral("Page Setup"))
                setup = b;
        }
        ASSERT_TRUE(setup);
        QTest::mouseClick(setup, Qt::LeftButton);
        PageSettingsView* sheet = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (auto* s : screen->window()->findChildren<PageSettingsView*>()) {
                if (s->isVisible())
                    sheet = s;
            }
            return sheet != nullptr;
        }));
        QTest::mouseClick(sheet->presetButton(preset), Qt::LeftButton);
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    }

    // "Export to PDF" for this screen, answering its save panel with `path`: one panel, one file.
    // A question whether to replace a file is answered with Yes and its text kept in `replaced`.
    static QString exportPDF(DocumentEditorView* screen, const QString& path, QString* replaced = nullptr)
    {
        QString written;
        int panels = 0;
        // Heard for this export alone: the connection goes with `listening` when this returns.
        QObject listening;
        QObject::connect(screen->findChild<SubmissionExportController*>(QStringLiteral("SubmissionExports")),
                         &SubmissionExportController::exportFinished, &listening, [&](const QString& p) { written = p; });
        // The panel asks whether to replace a file inside its own Save, so while the timer that
        // pressed Save waits for the answer, a timer of its own gives it.
        QTimer answerQuestion;
        QObject::connect(&answerQuestion, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->button(QMessageBox::Yes)) {
                    if (replaced)
                        *replaced = box->text();
                    box->button(QMessageBox::Yes)->click();
                }
            }
        });
        answerQuestion.start(20);
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (dialog && dialog->isVisible()) {
                    ++panels;
                    // The whole path typed into the name field, which keeps the focus as it does for
                    // the author.
                    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_TRUE(field);
                    field->setFocus();
                    field->setText(path);
                    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as its Save button
                }
            }
        });
        answer.start(20);
        CommandCenter::shared().post(CommandNames::exportToPDF, screen->editorScopeID());
        EXPECT_TRUE(pumpUntil([&] { return !written.isEmpty(); }, 30000));
        QTest::qWait(300); // nothing to wait for: the check is that no second panel opens
        EXPECT_EQ(panels, 1);
        return written;
    }

    static PageConfiguration pagesOf(DocumentEditorView* screen)
    {
        auto* paged = qobject_cast<PaginatedTextEditor*>(screen->editor());
        EXPECT_TRUE(paged);
        return paged ? paged->pageConfiguration() : PageConfiguration();
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

} // namespace document_page_setup_tests

using namespace document_page_setup_tests;

// Two pop-out windows on two books: the submission layout applied to one is the setup the other
// opens with, its running header naming the other book; the margins chosen there reach the first
// book once it is opened again.
TEST_F(DocumentPageSetupTest, OneSetupForEveryBookWithEachBooksTitleInItsHeader)
{
    const WritingDocument glass = book(QStringLiteral("glass"));
    const WritingDocument marsh = book(QStringLiteral("Salt Marsh"));
    DocumentWindow* first = popOut(glass);
    ASSERT_TRUE(first);
    fill(first, longText(QStringLiteral("glass")));
    applySubmissionLayout(first->screen());
    ASSERT_EQ(pagesOf(first->screen()).headerContent.rightText, QStringLiteral("Okafor / glass / {page}"));

    DocumentWindow* second = popOut(marsh);
    ASSERT_TRUE(second);
    // The empty book is typed double-spaced from its first line, with nothing to undo.
    QTextDocument* empty = second->screen()->editor()->document();
    EXPECT_TRUE(pumpUntil([&] {
        const auto style = textbridge::paragraphStyle(empty->firstBlock().blockFormat());
        return style && style->lineSpacing > 0;
    }));
    EXPECT_FALSE(empty->isUndoAvailable());
    fill(second, longText(QStringLiteral("Salt Marsh")));
    EXPECT_EQ(pagesOf(second->screen()).headerContent.rightText, QStringLiteral("Okafor / Salt Marsh / {page}"));
    EXPECT_FALSE(pagesOf(second->screen()).headerContent.showOnFirstPage);
    EXPECT_EQ(pagesOf(second->screen()).pageSize, PageSize::letter);
    // ... and double-spaced, as the layout left the line spacing.
    const AttributedString shown = second->screen()->editor()->attributedText();
    const auto spacing = shown.paragraphStyle(shown.paragraphRange(0));
    ASSERT_TRUE(spacing);
    EXPECT_GT(spacing->lineSpacing, 0);
    chooseMargins(second->screen(), MarginPreset::narrow);
    EXPECT_EQ(pagesOf(second->screen()).margins, PageMargins::narrow());
    const auto stored = PageConfigurationStore(Settings::standard()).stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->margins, PageMargins::narrow());

    QTemporaryDir dir;
    const QString marshPDF = exportPDF(second->screen(), dir.filePath(QStringLiteral("marsh.pdf")));
    const QString glassPDF = exportPDF(first->screen(), dir.filePath(QStringLiteral("glass.pdf")));
    if (const auto text = test::runForOutput(QStringLiteral("pdftotext"), {marshPDF, QStringLiteral("-")})) {
        EXPECT_TRUE(text->contains(QStringLiteral("Okafor / Salt Marsh / 2")));
        EXPECT_FALSE(text->contains(QStringLiteral("/ glass /"))) << "another book's running header";
    }
    if (const auto text = test::runForOutput(QStringLiteral("pdftotext"), {glassPDF, QStringLiteral("-")})) {
        EXPECT_TRUE(text->contains(QStringLiteral("Okafor / glass / 2")));
    }

    // Closed and opened again, in the other order: both books on the narrow pages, each header
    // naming its own book.
    closeWindow(first);
    closeWindow(second);
    second = popOut(marsh);
    first = popOut(glass);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(pagesOf(first->screen()).headerContent.rightText, QStringLiteral("Okafor / glass / {page}"));
    EXPECT_EQ(pagesOf(first->screen()).margins, PageMargins::narrow());
    EXPECT_EQ(pagesOf(second->screen()).headerContent.rightText, QStringLiteral("Okafor / Salt Marsh / {page}"));
    EXPECT_EQ(pagesOf(second->screen()).margins, PageMargins::narrow());
}

// One main window switching between two books: each opens on the one setup, with its own title
// in the running header.
TEST_F(DocumentPageSetupTest, SwitchingBooksInTheMainWindowKeepsTheSetupAndNamesEachBook)
{
    const WritingDocument glass = book(QStringLiteral("glass"));
    const WritingDocument marsh = book(QStringLiteral("Salt Marsh"));
    LibraryDocumentEditor* editor = shell->window().documentEditor();
    ASSERT_TRUE(editor);
    library->openDocument(*library->document(Uuid::canonical(glass.id)));
    ASSERT_TRUE(pumpUntil([&] { return editor->screen()->hasDocument(); }));
    applySubmissionLayout(editor->screen());
    ASSERT_EQ(pagesOf(editor->screen()).headerContent.rightText, QStringLiteral("Okafor / glass / {page}"));

    library->openDocument(*library->document(Uuid::canonical(marsh.id)));
    ASSERT_TRUE(pumpUntil([&] { return editor->screen()->documentID() == Uuid::canonical(marsh.id); }, 3000));
    EXPECT_EQ(pagesOf(editor->screen()).headerContent.rightText, QStringLiteral("Okafor / Salt Marsh / {page}"));
    EXPECT_EQ(editor->screen()->pageSetup()->configuration().headerContent.rightText,
              QStringLiteral("Okafor / Salt Marsh / {page}"));
    chooseMargins(editor->screen(), MarginPreset::wide);
    EXPECT_EQ(pagesOf(editor->screen()).margins, PageMargins::wide());

    library->openDocument(*library->document(Uuid::canonical(glass.id)));
    ASSERT_TRUE(pumpUntil([&] { return editor->screen()->documentID() == Uuid::canonical(glass.id); }, 3000));
    EXPECT_EQ(pagesOf(editor->screen()).headerContent.rightText, QStringLiteral("Okafor / glass / {page}"));
    EXPECT_EQ(pagesOf(editor->screen()).margins, PageMargins::wide());
}

// A book titled like a chapter, laid out for submission twice from its page bar: one title page,
// whole on page 1 (contact block and title), with the first chapter on the next page and the same
// word count each time.
TEST_F(DocumentPageSetupTest, ATitleLikeAChapterKeepsOneWholeTitlePage)
{
    const WritingDocument book = this->book(QStringLiteral("Chapter One"));
    LibraryDocumentEditor* editor = shell->window().documentEditor();
    ASSERT_TRUE(editor);
    library->openDocument(*library->document(Uuid::canonical(book.id)));
    ASSERT_TRUE(pumpUntil([&] { return editor->screen()->hasDocument(); }));
    const QString body = QStringLiteral("Chapter One\nThe first office was flooded.\nChapter Two\nThe rain went on.");
    library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(body); });
    editor->screen()->reloadContent();
    ASSERT_TRUE(pumpUntil([&] { return editor->screen()->editor()->plainText() == body; }));

    QString first;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QLabel* toast = editor->screen()->notices()->toast();
        const auto shown = [&] { return toast->isVisibleTo(toast->parentWidget()); };
        ASSERT_TRUE(pumpUntil([&] { return !shown(); }, 10000));
        applySubmissionLayout(editor->screen());
        ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string().contains(u"Word Count:"); }));
        // Confirmed also the second time, when the text already had the layout.
        EXPECT_TRUE(pumpUntil(shown, 2000));
        EXPECT_EQ(toast->text(), QStringLiteral("Submission format applied"));
        const AttributedString text = library->currentDocument()->content;
        EXPECT_EQ(text.string().count(QStringLiteral("Word Count:")), 1) << text.string().toStdString();
        const auto page = ManuscriptSubmissionFormatter::generatedTitlePage(text);
        ASSERT_TRUE(page);
        EXPECT_FALSE(text.string().left(page->end()).contains(QChar(0x0C))) << text.string().toStdString();
        EXPECT_TRUE(text.string().mid(page->end()).startsWith(QStringLiteral("\fChapter One\n")));
        if (run == 1)
            first = text.string();
        else
            EXPECT_EQ(text.string(), first);

        auto* paged = qobject_cast<PaginatedTextEditor*>(editor->screen()->editor());
        ASSERT_TRUE(paged);
        PaginatedLayoutManager* layout = paged->container()->layoutManager();
        ASSERT_TRUE(pumpUntil([&] { return layout->laidOutPageCount() >= 2 && !layout->isProgressiveLayoutPending(); }));
        const int title = int(paged->plainText().indexOf(QStringLiteral("\nChapter One\n"))) + 1;
        ASSERT_GT(title, 0);
        EXPECT_EQ(layout->pageIndex(0), 0);
        EXPECT_EQ(layout->pageIndex(title), 0);
    }
}

// The name the author types in the PDF save panel gets ".pdf" whatever it looks like; a name
// that already ends in it, in any case, stays as typed. The question about replacing a file is
// asked of the file that will be written: "Tide" when "Tide.pdf" exists.
TEST_F(DocumentPageSetupTest, ThePDFSavePanelGivesEveryTypedNameItsExtension)
{
    // A title none of the typed names shares: the panel proposes "Harbour.pdf", which never
    // exists, so the panel's listing of its folder never selects a file over the typed name.
    DocumentWindow* window = popOut(book(QStringLiteral("Harbour")));
    ASSERT_TRUE(window);
    fill(window, QStringLiteral("The tide came in over the salt marsh."));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::pair<const char*, const char*> names[] = {
        {"Marsh", "Marsh.pdf"}, {"Vol. 2", "Vol. 2.pdf"}, {"Reeds.", "Reeds.pdf"}, {"Draft.PDF", "Draft.PDF"}};
    for (const auto& [typed, saved] : names) {
        SCOPED_TRACE(typed);
        QString replaced;
        const QString written = exportPDF(window->screen(), folder.filePath(QString::fromUtf8(typed)), &replaced);
        EXPECT_EQ(QFileInfo(written).fileName().toStdString(), saved);
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QString::fromUtf8(saved))));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).count(QString::fromUtf8(typed)), int(qstrcmp(typed, saved) == 0));
        EXPECT_TRUE(replaced.isEmpty()) << replaced.toStdString();
    }

    QFile tide(folder.filePath(QStringLiteral("Tide.pdf")));
    ASSERT_TRUE(tide.open(QIODevice::WriteOnly));
    tide.write("old");
    tide.close();
    QString replaced;
    EXPECT_EQ(QFileInfo(exportPDF(window->screen(), folder.filePath(QStringLiteral("Tide")), &replaced)).fileName(),
              QStringLiteral("Tide.pdf"));
    EXPECT_TRUE(replaced.contains(QStringLiteral("Tide.pdf"))) << replaced.toStdString();
    EXPECT_GT(QFileInfo(tide).size(), 3);
}
