// Every export the main window offers, as the application builds the window: once the file is
// written the header says so, with the way to the file ("Show in File Manager"), and an audio
// export shows its progress there too. The audiobook and the ePUB carry the author's name, and
// the ePUB of an imported manuscript has one chapter per chapter and keeps its breaks.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/MenuCommands.h"
#include "models/writing/SubmissionPreferences.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "services/export/ExportStatusCenter.h"
#include "support/DocXPackages.h"
#include "support/LibraryTestSupport.h"
#include "support/MenuText.h"
#include "support/MessageBoxes.h"
#include "support/OutsideReaders.h"
#include "support/StoreFile.h"
#include "RevealedFolders.h"
#include "viewmodels/FileImportEntry.h"
#include "app/ApplicationEntry.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentExportSheet.h"
#include "views/export/DocumentNameSheet.h"
#include "views/editor/RichPasteTextView.h"
#include "views/main/ExportStatusRow.h"
#include "views/main/HeaderBar.h"
#include "views/main/MainShellView.h"
#include "viewmodels/DocumentExportJob.h"
#include "services/library/LibraryDocumentExports.h"
#include "services/library/LibraryExporter.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace export_completion_tests {

class ExportCompletion : public test::LibraryFolderTest {
protected:
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    QTimer panelAnswer;
    QString answer; // the path the next save panel is given
    test::RevealedFolders opened; // what the application asks the desktop to open

    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        ExportStatusCenter::shared().clear();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        library->configure(&container->mainContext());
        // The sheet's PDF comes from the application's library, which is this window's library.
        DocumentExportJob::setPdfProducer([this](WritingDocument document) -> QCoro::Task<Expected<QString, QString>> {
            QCoro::Task<LibraryExporter::ExportResult> exporting = library->exports().exportAsPDF(std::move(document));
            const LibraryExporter::ExportResult written = co_await std::move(exporting);
            if (!written)
                co_return Unexpected(written.error().description());
            co_return *written;
        });
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        // Save panels are answered as the author would: the name typed in, then Save.
        QObject::connect(&panelAnswer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // An export that fails says so in a box of its own: noted, and closed.
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    ADD_FAILURE() << box->text().toStdString() << " " << box->informativeText().toStdString();
                    box->close();
                    continue;
                }
                auto* panel = qobject_cast<QFileDialog*>(w);
                if (!panel || !panel->isVisible() || answer.isEmpty())
                    continue;
                // The panel puts its proposed name in once its folder is read: the answer is
                // given again until it stays, then Save is pressed.
                auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name)
                    continue;
                if (QDir(panel->directory()).canonicalPath() != QDir(QFileInfo(answer).absolutePath()).canonicalPath()
                    || name->text() != QFileInfo(answer).fileName()) {
                    panel->setDirectory(QFileInfo(answer).absolutePath());
                    name->setText(QFileInfo(answer).fileName());
                    continue;
                }
                if (auto* buttons = panel->findChild<QDialogButtonBox*>())
                    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
                if (!panel->isVisible())
                    answer.clear();
            }
        });
        panelAnswer.start(50);
    }
    void TearDown() override
    {
        panelAnswer.stop();
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        ExportStatusCenter::shared().clear();
        DocumentExportJob::setPdfProducer({});
        app.reset();
    }

    MainWindow& window() { return app->window(); }
    HeaderBar* header() { return window().shell()->header(); }
    ExportStatusRow* row() { return header()->exportStatusRow(); }
    QString exportFolder() const { return root.filePath(QStringLiteral("Exports")); }

    void createDraft(const QString& title, const QString& text)
    {
        window().appState()->requestNewDocument(std::nullopt);
        ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->title == title
                && !window().appState()->isCreatingDocument() && window().documentEditor()
                && window().documentEditor()->editor();
        }));
        QWidget* view = window().documentEditor()->editor()->textView();
        view->setFocus();
        QTest::keyClicks(view, text);
        ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == text; }));
        ASSERT_TRUE(QDir().mkpath(exportFolder()));
    }

    // The header's export menu entry, as the author picks it; the export sheet opens.
    DocumentExportSheet* openSheetFromHeader(const QString& entry)
    {
        QMenu* menu = header()->exportButton()->menu();
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text() == entry && a->isEnabled()) {
                a->trigger();
                EXPECT_TRUE(pumpUntil([] { return qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget()); }, 3000));
                return qobject_cast<DocumentExportSheet*>(QApplication::activeModalWidget());
            }
        ADD_FAILURE() << "no enabled header entry " << entry.toStdString();
        return nullptr;
    }
    void pressSheetExport(DocumentExportSheet* sheet, const QString& destination)
    {
        answer = destination;
        auto* button = sheet->findChild<QPushButton*>(QStringLiteral("exportButton"));
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void triggerFileItem(const QString& item, const QString& destination)
    {
        answer = destination;
        QMenu* file = window().menus()->menu(MenuCommands::fileMenuName);
        ASSERT_TRUE(file);
        emit file->aboutToShow();
        for (QAction* a : file->actions())
            if (test::withoutMnemonic(a->text()) == item && a->isEnabled()) {
                // A later turn: the File menu's save panel runs its own loop.
                QTimer::singleShot(0, a, &QAction::trigger);
                return;
            }
        FAIL() << "no enabled File item " << item.toStdString();
    }

    static QString artistTag(const QString& path)
    {
        const auto out = test::runForOutput(QStringLiteral("ffprobe"),
                                            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                             QStringLiteral("format_tags=artist"), QStringLiteral("-of"),
                                             QStringLiteral("default=nw=1:nk=1"), path});
        return out ? out->trimmed() : QStringLiteral("<ffprobe failed>");
    }

    // The header tells of the finished export, and its button shows the file in its folder.
    void expectCompletedWithReveal(const QString& label, const QString& path)
    {
        ASSERT_TRUE(pumpUntil([&] { return row()->isVisible() && row()->text() == label + QStringLiteral(" export complete"); },
                              60000))
            << "row: " << row()->text().toStdString();
        const auto& status = ExportStatusCenter::shared().status();
        ASSERT_TRUE(status);
        EXPECT_EQ(QFileInfo(status->filePath).absoluteFilePath().toStdString(), QFileInfo(path).absoluteFilePath().toStdString());
        EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString() << " exists " << QFileInfo::exists(path);
        QPushButton* reveal = row()->revealButton();
        ASSERT_TRUE(reveal->isVisible());
        EXPECT_EQ(reveal->text(), QStringLiteral("Show in File Manager"));
        EXPECT_FALSE(row()->cancelButton()->isVisible());
        EXPECT_FALSE(row()->progressBar()->isVisible());
        EXPECT_TRUE(header()->exportButton()->isEnabled());
        opened.shownItems.clear();
        QTest::mouseClick(reveal, Qt::LeftButton);
        // The file manager is asked to show the exported file itself, selected in its folder.
        ASSERT_FALSE(opened.shownItems.isEmpty());
        EXPECT_EQ(QFileInfo(opened.shownItems.last()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        // No status bar band is left under the window's footer.
        if (auto* bar = window().findChild<QStatusBar*>()) {
            EXPECT_FALSE(bar->isVisible());
        }
    }
};

} // namespace export_completion_tests

using namespace export_completion_tests;

TEST_F(ExportCompletion, EveryDocumentExportEndsWithItsFileShownInTheHeader)
{
    createDraft(QStringLiteral("Salt Road"), QStringLiteral("The lanterns swayed over the harbour."));
    const struct {
        const char* headerEntry; // empty: the File menu item below
        const char* fileItem;
        QString fileName;
        QString label;
    } cases[] = {
        {"PDF...", "", QStringLiteral("road.pdf"), QStringLiteral("PDF")},
        {"ePUB...", "", QStringLiteral("road.epub"), QStringLiteral("ePUB")},
        {"Word Document...", "", QStringLiteral("road.docx"), QStringLiteral("Word Document")},
        {"Submission Manuscript...", "", QStringLiteral("road-sub.docx"), QStringLiteral("Submission Manuscript")},
        {"", "Export to PDF...", QStringLiteral("road-pages.pdf"), QStringLiteral("PDF")},
        {"", "Export Submission DOCX...", QStringLiteral("road-submission.docx"), QStringLiteral("Submission Manuscript")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString() + " " + c.headerEntry + c.fileItem);
        ExportStatusCenter::shared().clear();
        const QString path = QDir(exportFolder()).filePath(c.fileName);
        if (*c.headerEntry) {
            DocumentExportSheet* sheet = openSheetFromHeader(QString::fromLatin1(c.headerEntry));
            ASSERT_TRUE(sheet);
            pressSheetExport(sheet, path);
        } else {
            triggerFileItem(QString::fromLatin1(c.fileItem), path);
        }
        expectCompletedWithReveal(c.label, path);
    }
}

TEST_F(ExportCompletion, AudioExportsEndWithTheFileAndTheAuthorsName)
{
    SubmissionPreferences::authorName.setValue(Settings::standard(), QStringLiteral("Mara Quillon"));
    SubmissionPreferences::authorLastName.setValue(Settings::standard(), QStringLiteral("Quillon"));
    createDraft(QStringLiteral("Marsh Notes"), QStringLiteral("Herons rose over the marsh at dawn."));

    // From the header's menu through the sheet, with the author typed in the sheet.
    const QString fromSheet = QDir(exportFolder()).filePath(QStringLiteral("marsh-sheet.m4b"));
    DocumentExportSheet* sheet = openSheetFromHeader(QStringLiteral("Audiobook..."));
    ASSERT_TRUE(sheet);
    auto* author = sheet->findChild<QLineEdit*>(QStringLiteral("audiobookAuthor"));
    ASSERT_TRUE(author);
    // The sheet's author is its own: empty, whatever the submission name stored; the author
    // types the name this audiobook carries.
    EXPECT_EQ(author->text(), QString());
    author->setFocus();
    QTest::keyClicks(author, QStringLiteral("Ines Harrow"));
    pressSheetExport(sheet, fromSheet);
    expectCompletedWithReveal(QStringLiteral("Audiobook (.m4b)"), fromSheet);
    EXPECT_EQ(artistTag(fromSheet), QStringLiteral("Ines Harrow"));

    // The narration through the sheet ends the same way.
    ExportStatusCenter::shared().clear();
    const QString narration = QDir(exportFolder()).filePath(QStringLiteral("marsh.m4a"));
    DocumentExportSheet* narrationSheet = openSheetFromHeader(QStringLiteral("Audio Narration..."));
    ASSERT_TRUE(narrationSheet);
    pressSheetExport(narrationSheet, narration);
    expectCompletedWithReveal(QStringLiteral("Audio Narration (.m4a)"), narration);
    SubmissionPreferences::authorName.setValue(Settings::standard(), QString());
    SubmissionPreferences::authorLastName.setValue(Settings::standard(), QString());
}

TEST_F(ExportCompletion, AnEpubOfAnImportedManuscriptHasItsChaptersItsBreaksAndItsAuthor)
{
    SubmissionPreferences::authorName.setValue(Settings::standard(), QStringLiteral("Mara Quillon"));
    // LibreOffice ends each chapter's last paragraph with the page break.
    QString body;
    for (int n = 1; n <= 4; ++n)
        body += QStringLiteral("<w:p><w:r><w:t>Chapter %1</w:t></w:r></w:p><w:p><w:r><w:t>Words of chapter %1.</w:t>%2</w:r></w:p>")
                    .arg(n)
                    .arg(n < 4 ? QStringLiteral("<w:br w:type=\"page\"/>") : QString());
    const QString path = root.filePath(QStringLiteral("Salt Marsh.docx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::bodyPackage(body));
    }
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && window().documentEditor() && window().documentEditor()->editor()
            && window().documentEditor()->editor()->textView()->isVisible();
    }));
    // A break typed in the middle of the last chapter's words.
    QWidget* view = window().documentEditor()->editor()->textView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral(" Then the break."));
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("Zephyrine sailed on."));
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string().endsWith(u"Zephyrine sailed on."); }));
    ASSERT_TRUE(QDir().mkpath(exportFolder()));

    const QString epub = QDir(exportFolder()).filePath(QStringLiteral("marsh.epub"));
    DocumentExportSheet* sheet = openSheetFromHeader(QStringLiteral("ePUB..."));
    ASSERT_TRUE(sheet);
    auto* author = sheet->findChild<QLineEdit*>(QStringLiteral("epubAuthor"));
    ASSERT_TRUE(author);
    EXPECT_EQ(author->text(), QString());
    author->setFocus();
    QTest::keyClicks(author, QStringLiteral("Mara Quillon"));
    pressSheetExport(sheet, epub);
    expectCompletedWithReveal(QStringLiteral("ePUB"), epub);
    SubmissionPreferences::authorName.setValue(Settings::standard(), QString());

    const auto check = test::runForOutput(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("java -jar /usr/share/java/epubcheck.jar \"$0\" 2>&1; true"), epub},
        300000);
    ASSERT_TRUE(check);
    // No error; the one warning allowed is the package's empty image folder.
    EXPECT_TRUE(check->contains(QStringLiteral("0 fatals / 0 errors"))) << check->toStdString();
    EXPECT_EQ(check->count(QStringLiteral("WARNING(")), check->count(QStringLiteral("WARNING(PKG-014)"))) << check->toStdString();
    const QByteArray bytes = test::readFile(epub);
    const QString opf = QString::fromUtf8(test::packagePart(bytes, QStringLiteral("OEBPS/content.opf")));
    EXPECT_TRUE(opf.contains(QStringLiteral("<dc:creator>Mara Quillon</dc:creator>"))) << opf.toStdString();
    // The paragraph holding the typed break opens a chapter of its own, whole.
    QString chapters;
    for (int n = 1; n <= 12; ++n)
        chapters += QString::fromUtf8(test::packagePart(bytes, QStringLiteral("OEBPS/chapter%1.xhtml").arg(n)));
    EXPECT_TRUE(chapters.contains(QStringLiteral(">Words of chapter 4. Then the break.Zephyrine sailed on.</p>")))
        << chapters.toStdString();
    EXPECT_TRUE(chapters.contains(QStringLiteral(">Words of chapter 1.</p>"))) << chapters.toStdString();
}

// The HTML page of a book imported from LibreOffice, whose chapters end with the page break,
// with a break typed inside its last paragraph: every break stands where it stood, for
// LibreOffice (a page each) and for our own reader, and the chapter headings come back as
// headings when the page is imported again.
TEST_F(ExportCompletion, AnHtmlExportOfABookKeepsItsBreaksWhereTheyStandAndItsHeadings)
{
    QString body;
    for (int n = 1; n <= 3; ++n)
        body += QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Chapter %1</w:t></w:r></w:p>"
                               "<w:p><w:r><w:t>Words of chapter %1.</w:t>%2</w:r></w:p>")
                    .arg(n)
                    .arg(n < 3 ? QStringLiteral("<w:br w:type=\"page\"/>") : QString());
    const QString docx = root.filePath(QStringLiteral("Salt Marsh.docx"));
    ASSERT_TRUE(test::writeFile(docx, test::bodyPackage(body)));
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({docx})));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && window().documentEditor() && window().documentEditor()->editor()
            && window().documentEditor()->editor()->textView()->isVisible();
    }));
    QWidget* view = window().documentEditor()->editor()->textView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral(" Then the break."));
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(view, QStringLiteral("Zephyrine sailed on."));
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string().endsWith(u"Zephyrine sailed on."); }));
    ASSERT_TRUE(QDir().mkpath(exportFolder()));

    const QString page = QDir(exportFolder()).filePath(QStringLiteral("marsh.html"));
    DocumentExportSheet* sheet = openSheetFromHeader(QStringLiteral("All Export Options..."));
    ASSERT_TRUE(sheet);
    QWidget* html = sheet->formatRow(DocumentExportFormat::html);
    ASSERT_TRUE(html);
    QTest::mouseClick(html, Qt::LeftButton);
    pressSheetExport(sheet, page);
    expectCompletedWithReveal(QStringLiteral("HTML"), page);

    // The typed break is a character of its paragraph: one element holds both sides of it.
    EXPECT_TRUE(test::readFile(page).contains("<p>Words of chapter 3. Then the break.\fZephyrine sailed on.</p>"))
        << test::readFile(page).toStdString();

    // Imported again: the words as they were, the headings headings.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges(); }));
    ASSERT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({page})));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->content.string().contains(u"Zephyrine");
    }));
    const AttributedString back = library->currentDocument()->content;
    // A browser's page has no page breaks: the form feeds come back as the white space they are there.
    EXPECT_EQ(back.string().toStdString(), "Chapter 1\nWords of chapter 1. \nChapter 2\nWords of chapter 2. \n"
                                           "Chapter 3\nWords of chapter 3. Then the break. Zephyrine sailed on.");
    for (const char* heading : {"Chapter 1", "Chapter 2", "Chapter 3"}) {
        SCOPED_TRACE(heading);
        const TextAttributes a = back.attributes(int(back.string().indexOf(QString::fromLatin1(heading))));
        ASSERT_TRUE(a.font);
        EXPECT_TRUE(a.font->bold);
        EXPECT_EQ(a.font->pointSize, 28);
    }
}

// A manuscript from a word processor with headings of levels 1 to 4 (Heading 1 to 4), imported
// and exported from the export sheet as a web page, a Word document and Markdown: in each file
// pandoc sees every heading at its level, and imported again each is the heading it was, bold
// at its level's size.
TEST_F(ExportCompletion, HeadingsKeepTheirLevelsThroughEachExportAndImportAgain)
{
    const QStringList words{QStringLiteral("Alder"), QStringLiteral("Birch"), QStringLiteral("Cedar"), QStringLiteral("Damson")};
    QString body;
    for (int level = 1; level <= 4; ++level)
        body += QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading%1\"/></w:pPr><w:r><w:t>%2 Heading</w:t></w:r></w:p>"
                               "<w:p><w:r><w:t>Words under %1.</w:t></w:r></w:p>")
                    .arg(level)
                    .arg(words[level - 1]);
    const QString docx = root.filePath(QStringLiteral("Orchard.docx"));
    ASSERT_TRUE(test::writeFile(docx, test::bodyPackage(body)));
    const auto looks = [&](const AttributedString& text) {
        QStringList out;
        for (const QString& word : words) {
            const int at = int(text.string().indexOf(word));
            const std::optional<TextFont> f = at < 0 ? std::nullopt : text.attributes(at).font;
            out << word + u'=' + (f ? QString::number(f->pointSize) + (f->bold ? QStringLiteral(" bold") : QString()) : QStringLiteral("?"));
        }
        return out.join(QStringLiteral(", ")).toStdString();
    };
    const std::string headings = "Alder=28 bold, Birch=22 bold, Cedar=18 bold, Damson=16 bold";
    const auto importAndShow = [&](const QString& path) {
        const QUuid before = library->currentDocument() ? library->currentDocument()->id : QUuid();
        EXPECT_TRUE(test::awaitResult(app->entry().fileImport().handleFileImport({path})));
        return pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->id != before
                && library->currentDocument()->content.string().contains(u"Damson") && window().documentEditor()
                && window().documentEditor()->editor() && window().documentEditor()->editor()->textView()->isVisible()
                // The import is written to the library before the next file is opened; on a
                // busy machine that can come after the text shows.
                && !library->hasUnsavedChanges();
        });
    };
    ASSERT_TRUE(importAndShow(docx));
    ASSERT_EQ(looks(library->currentDocument()->content), headings);
    ASSERT_TRUE(QDir().mkpath(exportFolder()));

    const struct {
        DocumentExportFormat format;
        const char* fileName;
        const char* pandocFormat;
    } exports[] = {
        {DocumentExportFormat::html, "orchard.html", "html"},
        {DocumentExportFormat::docx, "orchard.docx", "docx"},
        {DocumentExportFormat::markdown, "orchard.md", "markdown"},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.fileName);
        ExportStatusCenter::shared().clear();
        const QString path = QDir(exportFolder()).filePath(QString::fromLatin1(e.fileName));
        DocumentExportSheet* sheet = openSheetFromHeader(QStringLiteral("All Export Options..."));
        ASSERT_TRUE(sheet);
        QWidget* formatRow = sheet->formatRow(e.format);
        ASSERT_TRUE(formatRow);
        QTest::mouseClick(formatRow, Qt::LeftButton);
        pressSheetExport(sheet, path);
        expectCompletedWithReveal(exportformat::displayName(e.format), path);

        const auto html = test::runForOutput(QStringLiteral("pandoc"),
                                             {QStringLiteral("-f"), QString::fromLatin1(e.pandocFormat), QStringLiteral("-t"),
                                              QStringLiteral("html"), QStringLiteral("--wrap=none"), path});
        ASSERT_TRUE(html);
        QStringList levels;
        const QRegularExpression heading(QStringLiteral("<h(\\d)[^>]*>(?:(?!</h).)*?(Alder|Birch|Cedar|Damson)"));
        for (auto it = heading.globalMatch(*html); it.hasNext();) {
            const auto m = it.next();
            levels << m.captured(2) + u'=' + m.captured(1);
        }
        EXPECT_EQ(levels.join(QStringLiteral(", ")).toStdString(), "Alder=1, Birch=2, Cedar=3, Damson=4") << html->toStdString();
    }
    for (const auto& e : exports) {
        SCOPED_TRACE(e.fileName);
        ASSERT_TRUE(importAndShow(QDir(exportFolder()).filePath(QString::fromLatin1(e.fileName))));
        EXPECT_EQ(looks(library->currentDocument()->content), headings);
    }
}
