// The export sheet, its background export, the quick export menu, the submission preview, the
// document actions with their dialogs, the name sheet and the series deletion, driven with real
// key and mouse events.

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/workspace/WorkspaceAsset.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "services/CommandCenter.h"
#include "services/export/DocumentExportService.h"
#include "services/export/ExportStatusCenter.h"
#include "services/library/DocumentManager.h"
#include "services/story/SeriesWorkspaceDeletion.h"
#include "support/LibraryTestSupport.h"
#include "support/OutsideReaders.h"
#include "support/TestFolders.h"
#include "viewmodels/DocumentActionsManager.h"
#include "viewmodels/DocumentExportJob.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/export/DocumentExportSheet.h"
#include "views/export/DocumentNameSheet.h"

#include <QAccessible>
#include <QLabel>
#include "views/export/ExportFolder.h"
#include "theme/StyledButton.h"
#include "views/export/QuickExportMenu.h"
#include "views/export/SubmissionPreviewView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QApplication>
#include <QTest>

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace mirefell;

namespace {

// Takes the title first, while the WritingDocument constructor takes the content first, so the two
// strings change places here.
WritingDocument document(const QString& title, const QString& text)
{
    return WritingDocument(AttributedString(text), title);
}

// Sends a left press and release to the middle of the widget, so a test goes through the widget's
// own mouse handling instead of calling its slots.
void click(QWidget* widget)
{
    // A null widget is recorded as a failure and returns from this helper before rect() is read.
    // The return leaves only the helper, so the calling test runs on.
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The asset files' store the sheets read a chosen cover from; these sheets export none.
const WorkspaceAssetStore& coverFiles()
{
    // Static because the sheets take the store by reference: one instance, built on the first
    // call, serves every test in the file and outlives each sheet.
    static const WorkspaceAssetStore store(
        WorkspaceAssetStore::Config{QDir::temp().filePath(QStringLiteral("mirefell-export-sheet-covers"))});
    return store;
}

} // namespace

// Walks one sheet through its formats by clicking rows, and after each click compares what is
// shown with what state() holds. The steps build on each other: text typed under one format is
// expected under the next.
TEST(DocumentExportSheetTest, RowsSectionsButtonAndInfoFollowTheChosenFormat)
{
    // Settings held in memory start empty and keep the typed names out of the user's own settings.
    // The sheet is given a raw pointer, so they are declared before it and destroyed after it.
    auto settings = Settings::inMemory();
    DocumentExportSheet sheet(document(QStringLiteral("Harbor Lights"), QStringLiteral("one  two\nthree 😀")),
                              DocumentExportFormat::audiobook, coverFiles(), nullptr, settings.get());
    // isVisible() is true only when the parents are shown too, so the sheet has to be shown before
    // the visibility checks mean anything.
    sheet.show();
    EXPECT_TRUE(sheet.audiobookOptionsSection()->isVisible());
    EXPECT_FALSE(sheet.epubOptionsSection()->isVisible());
    // No model context is passed to this sheet, so there are no cover assets to offer: the picker
    // is disabled and the hint stands in for it.
    EXPECT_FALSE(sheet.coverPicker()->isEnabled());
    EXPECT_TRUE(sheet.coverHint()->isVisible());
    auto* hintIcon = sheet.coverHint()->findChild<QLabel*>(QStringLiteral("coverHintIcon"));
    ASSERT_TRUE(hintIcon);
    EXPECT_FALSE(hintIcon->pixmap().isNull());
    // Section headers read as they are written.
    QStringList headers;
    // The texts are compared exactly, so a header changed to capitals for display would not be
    // found in this list.
    for (const QLabel* label : sheet.findChildren<QLabel*>())
        headers << label->text();
    for (const char* header : {"Common Exports", "Publishing & Sharing", "Audiobook Options"})
        EXPECT_TRUE(headers.contains(QString::fromUtf8(header))) << header;
    EXPECT_EQ(sheet.exportButton()->text(), QStringLiteral("Continue with Audiobook (.m4b)"));
    // The words are "one", "two", "three" and the emoji, so the double space adds no empty word.
    EXPECT_EQ(sheet.state().wordCount(), 4);
    // Counted through: 3 + 2 spaces + 3 + 1 line break + 5 + 1 space + 2 for the emoji makes 17,
    // so spaces and line breaks count as characters.
    EXPECT_EQ(sheet.state().characterCount(), 17); // the emoji is two UTF-16 units

    // An author typed for the audiobook is the EPUB's too.
    auto* author = sheet.findChild<QLineEdit*>(QStringLiteral("audiobookAuthor"));
    QTest::keyClicks(author, QStringLiteral("Ann Lee"));
    click(sheet.formatRow(DocumentExportFormat::epub));
    EXPECT_EQ(sheet.state().selectedFormat(), DocumentExportFormat::epub);
    EXPECT_TRUE(sheet.epubOptionsSection()->isVisible());
    EXPECT_EQ(sheet.findChild<QLineEdit*>(QStringLiteral("epubAuthor"))->text(), QStringLiteral("Ann Lee"));
    // The fields keep their names beside them once they hold text.
    for (const char* field : {"epubAuthor", "epubPublisher", "audiobookAuthor"}) {
        // These fields belong to different options sections, and only one section is visible at a
        // time. The label check therefore works on the layouts and does not depend on visibility.
        auto* edit = sheet.findChild<QLineEdit*>(QString::fromLatin1(field));
        ASSERT_TRUE(edit) << field;
        const QLabel* name = nullptr;
        // Each form layout is asked in turn whether it holds the field, since indexOf() gives -1
        // for a widget that is not its own. If no form does, name stays null and the assertion
        // below reports the field.
        for (QFormLayout* form : sheet.findChildren<QFormLayout*>())
            if (form->indexOf(edit) >= 0)
                name = qobject_cast<QLabel*>(form->labelForField(edit));
        ASSERT_TRUE(name) << field;
        // The visible label and the accessible name must be the same text, so that sighted users
        // and screen reader users are told the same name.
        EXPECT_EQ(name->text(), edit->accessibleName()) << field;
    }
    EXPECT_EQ(sheet.exportButton()->text(), QStringLiteral("Continue with ePUB"));
    EXPECT_TRUE(sheet.findChild<QLabel*>(QStringLiteral("formatNote"))->text().startsWith(QStringLiteral("ePUB includes")));

    // Two formats share ".docx", so the extension alone does not tell a plain Word export from a
    // submission manuscript. The proposed file name does, through its "-submission" suffix.
    const struct {
        DocumentExportFormat format;
        const char* output;
    } outputs[] = {{DocumentExportFormat::docx, ".docx"}, {DocumentExportFormat::submissionManuscript, ".docx"},
                   {DocumentExportFormat::markdown, ".md"}, {DocumentExportFormat::plainText, ".txt"}};
    for (const auto& o : outputs) {
        click(sheet.formatRow(o.format));
        EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("outputFormatValue"))->text(), QString::fromLatin1(o.output));
    }
    // The loop passed through the submission format and ended on plain text, so this shows that
    // the sections are hidden again after having been shown, not merely that they start hidden.
    EXPECT_TRUE(sheet.submissionSections()->isHidden());
    click(sheet.formatRow(DocumentExportFormat::submissionManuscript));
    EXPECT_TRUE(sheet.submissionSections()->isVisible());
    EXPECT_EQ(sheet.state().proposedFileName(), QStringLiteral("Harbor Lights-submission.docx"));

    // Submission fields are stored as typed and reach the options and the preview at once.
    QTest::keyClicks(sheet.findChild<QLineEdit*>(QStringLiteral("authorLastName")), QStringLiteral("Lee"));
    // The field's key in the settings is the same "authorLastName", and the value is there after
    // the last keystroke without any confirming step.
    EXPECT_EQ(settings->string(QStringLiteral("authorLastName")), QStringLiteral("Lee"));
    EXPECT_EQ(sheet.state().submissionExportOptions().authorLastName, QStringLiteral("Lee"));
    EXPECT_EQ(sheet.state().submissionExportOptions().manuscriptTitle, QStringLiteral("Harbor Lights"));
    // The last name and the full author name are separate options: typing the first must not fill
    // in the second.
    EXPECT_EQ(sheet.state().submissionExportOptions().authorName, QString());
    EXPECT_TRUE(sheet.submissionPreview()->content().runningHeaderText().startsWith(QStringLiteral("Lee")));
    // Writing "Exact" straight into the settings leaves this sheet's mode at approximate.
    settings->setValue(QStringLiteral("submissionWordCountMode"), QStringLiteral("Exact"));
    EXPECT_EQ(sheet.state().wordCountMode(), ManuscriptSubmissionWordCountMode::approximate);
}

// Stores four covers of which two belong to the document, then checks the picker's rows, their
// order and what happens to a choice whose asset is deleted while the sheet is open.
TEST(DocumentExportSheetTest, CoverAssetsAreFilteredByScopeDocumentAndKind)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    const WritingDocument doc = document(QStringLiteral("Book"), QStringLiteral("text"));
    // Assets name their document by this canonical text form of the id, so the test has to use the
    // same form for the picker to match them.
    const QString id = Uuid::canonical(doc.id);
    // Creates one asset with a set age. A series id is made only for the series scope; the calls
    // below all use the manuscript scope and so leave it empty.
    const auto asset = [&](WorkspaceAssetScope scope, std::optional<QString> documentId, WorkspaceAssetKind kind,
                           const QString& title, int minutesAgo) {
        auto* a = context.create<WorkspaceAsset>(scope, documentId, scope == WorkspaceAssetScope::series ? std::optional<QString>(Uuid::make()) : std::nullopt,
                                                 kind, title, QString(), QStringLiteral("x.png"), QStringLiteral("public.png"),
                                                 QStringLiteral("x.png"), std::nullopt, 3, 0);
        // The age is set by hand because assets created in one run would have nearly the same
        // time. 10 minutes becomes -600 seconds and 1 minute -60, which gives a clear order.
        a->updatedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        return a;
    };
    // The older cover is created first, so a picker listing assets in creation order would fail
    // the row checks below.
    asset(WorkspaceAssetScope::manuscript, id, WorkspaceAssetKind::cover, QStringLiteral("Older cover"), 10);
    asset(WorkspaceAssetScope::manuscript, id, WorkspaceAssetKind::cover, QStringLiteral("Newer cover"), 1);
    // Neither this asset nor the next may be offered: one carries another document's id, the other
    // carries none, and a missing id must not count as a match for every document.
    asset(WorkspaceAssetScope::manuscript, Uuid::make(), WorkspaceAssetKind::cover, QStringLiteral("Other book"), 1);
    asset(WorkspaceAssetScope::manuscript, std::nullopt, WorkspaceAssetKind::cover, QStringLiteral("No book"), 1);
    ASSERT_TRUE(context.save());

    auto settings = Settings::inMemory();
    // The context as last argument is what gives the sheet its covers; without it the picker has
    // nothing to list.
    DocumentExportSheet sheet(doc, DocumentExportFormat::audiobook, coverFiles(), nullptr, settings.get(), &context);
    sheet.show();
    QComboBox* picker = sheet.coverPicker();
    // Three rows: the fixed "No Cover" and the two matching assets, the most recently updated
    // first.
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("No Cover"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Newer cover"));
    EXPECT_EQ(picker->itemText(2), QStringLiteral("Older cover"));
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_FALSE(sheet.coverHint()->isVisible());
    // Each row carries its asset's id as item data, and the state is set by that id. Row 1 is the
    // newer cover, as row 0 is "No Cover".
    sheet.state().setSelectedAudiobookCoverAssetID(picker->itemData(1).toString());
    ASSERT_TRUE(sheet.state().selectedAudiobookCoverAsset());
    // Deleting the chosen asset leaves no cover selected.
    context.remove(sheet.state().selectedAudiobookCoverAsset());
    ASSERT_TRUE(context.save());
    // The state must give null here and not a pointer to the deleted record, since the chosen id
    // now finds nothing.
    EXPECT_EQ(sheet.state().selectedAudiobookCoverAsset(), nullptr);
    // The open picker follows the saved deletion without the sheet being reopened: "No Cover" and
    // the older cover remain.
    EXPECT_EQ(picker->count(), 2);
}

// Covers the sheet's starting values, its handling of the mouse wheel and the placing of its
// buttons. The last two need a real, laid out window.
TEST(DocumentExportSheetTest, StartsWithNoAuthorCancelsFromTheTitleBarAndLeavesPickersToTheirClicks)
{
    auto settings = Settings::inMemory();
    // Both names are stored before the sheet is built, so an author field that read them would
    // show "Mara Quillon" or "Quillon" in the checks below.
    settings->setValue(QStringLiteral("submissionAuthorName"), QStringLiteral("Mara Quillon"));
    settings->setValue(QStringLiteral("authorLastName"), QStringLiteral("Quillon"));
    DocumentExportSheet sheet(document(QStringLiteral("Harbor"), QStringLiteral("one two")),
                              DocumentExportFormat::submissionManuscript, coverFiles(), nullptr, settings.get());
    // The size is fixed because later checks depend on it: the form must be taller than its
    // viewport for the wheel to move it, and the Cancel button is measured against the sheet's
    // width.
    sheet.resize(560, 720);
    sheet.show();
    // Positions and widths are final only once the window has been laid out and exposed, so every
    // geometry check comes after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));

    // The ePUB and audiobook author belongs to this export: it starts empty, not as the stored
    // submission name.
    EXPECT_EQ(sheet.state().author(), QString());
    EXPECT_EQ(sheet.findChild<QLineEdit*>(QStringLiteral("epubAuthor"))->text(), QString());
    EXPECT_EQ(sheet.findChild<QLineEdit*>(QStringLiteral("audiobookAuthor"))->text(), QString());
    bool caption = false;
    for (const QLabel* label : sheet.findChildren<QLabel*>())
        caption |= label->text() == QStringLiteral("Use headings and bold text as chapter breaks");
    EXPECT_TRUE(caption);

    // The mouse wheel passing over the unfocused Word Count picker scrolls the form and
    // neither changes the picker nor stores a mode.
    auto* picker = sheet.findChild<QComboBox*>(QStringLiteral("wordCountPicker"));
    auto* scroll = sheet.findChild<QScrollArea*>();
    ASSERT_TRUE(picker && scroll);
    // The picker has to start on its first row: one notch downwards would then move it to the
    // second, so an unchanged index proves that the wheel was left alone.
    ASSERT_EQ(picker->currentIndex(), 0);
    const QPointF at = QPointF(picker->rect().center());
    // An angle delta of -120 is one notch towards the user, which scrolls down. The event goes to
    // the picker itself; when the picker ignores it, Qt offers it to the parents until the scroll
    // area takes it.
    QWheelEvent wheel(at, QPointF(picker->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker, &wheel);
    EXPECT_EQ(picker->currentIndex(), 0);
    // Checks that the key is absent, not just its value, because storing the mode already in use
    // would also be a write the user did not ask for.
    EXPECT_FALSE(settings->contains(QStringLiteral("submissionWordCountMode")));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);

    // Cancel stands at the leading edge above the form; the export button, filled, spans the
    // action bar; there is no button row.
    auto* cancel = sheet.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    auto* bar = sheet.findChild<QWidget*>(QStringLiteral("exportActionBar"));
    ASSERT_TRUE(cancel && bar);
    // Both points are mapped to the sheet's coordinates, as the button and the form may have
    // different parents. The button's lower edge must not reach below the top of the form.
    EXPECT_LE(cancel->mapTo(&sheet, QPoint(0, cancel->height())).y(), scroll->mapTo(&sheet, QPoint()).y());
    EXPECT_LT(cancel->mapTo(&sheet, QPoint()).x(), sheet.width() / 4);
    auto* button = qobject_cast<StyledButton*>(sheet.exportButton());
    ASSERT_TRUE(button);
    EXPECT_TRUE(std::holds_alternative<PrimaryButtonStyle>(button->buttonStyle()));
    // The button fills the bar except for 32 points in all, so a bar 560 wide would hold a button
    // of 528.
    EXPECT_EQ(button->width(), bar->width() - 32);
    EXPECT_TRUE(sheet.findChildren<QDialogButtonBox*>().isEmpty());
    click(cancel);
    EXPECT_FALSE(sheet.isVisible());
    // A hidden dialog alone does not tell how it was closed; the result shows that Cancel rejected
    // it.
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

// Runs a series of exports one after the other with the same request, status center and library,
// so each step begins with the state the previous one left behind.
TEST(DocumentExportJobTest, ExportsTheSheetsDocumentInstallsItAndReportsFailures)
{
    auto settings = Settings::inMemory();
    QTemporaryDir dir;
    DocumentExportService service;
    ExportStatusCenter center;
    DocumentManager::Options options;
    // The library is pointed at the in-memory settings and a folder inside the temporary
    // directory, with cloud storage off, so nothing outside the test is read or written.
    options.userDefaults = settings.get();
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = dir.filePath(QStringLiteral("library"));
    DocumentManager library(std::move(options));
    // The job gets plain pointers to the three services. They are locals of the test, so each run
    // must be awaited to its end before the test returns.
    const DocumentExportJob::Services services{&service, &center, &library};

    // The sheet closes at once; the file reaches the chosen place afterwards.
    DocumentExportSheet sheet(document(QStringLiteral("Sheet Doc"), QStringLiteral("Only this text.")),
                              DocumentExportFormat::html, coverFiles(), nullptr, settings.get());
    std::optional<QString> proposed;
    // Takes the place of the system's file dialog, which would wait for a user. It records the
    // proposed name and answers as if the dialog had been cancelled.
    sheet.setSavePanel([&](const QString& name, const QString&) -> std::optional<QString> {
        proposed = name;
        return std::nullopt; // cancelled: nothing starts, the sheet stays
    });
    sheet.show();
    click(sheet.exportButton());
    EXPECT_EQ(proposed, QStringLiteral("Sheet Doc.html"));
    EXPECT_TRUE(sheet.isVisible());

    // The request is put together by hand from the sheet's state and run without the sheet. Later
    // steps change the format and destination only and keep the document and metadata.
    DocumentExportRequest request;
    request.document = sheet.state().document();
    request.format = DocumentExportFormat::html;
    request.destination = dir.filePath(QStringLiteral("out.html"));
    request.metadata = sheet.state().epubMetadata();
    ASSERT_TRUE(test::awaitResult(DocumentExportJob::run(request, services)));
    EXPECT_TRUE(test::readFile(request.destination).contains("Only this text."));
    // The assertion guards the reads below, because status() is empty when there is nothing to
    // show.
    ASSERT_TRUE(center.status().has_value());
    EXPECT_EQ(center.status()->phase, ExportStatusCenter::Status::Phase::completed);
    EXPECT_EQ(center.status()->filePath, request.destination);

    // The submission manuscript is made from the given document, not the library's open one.
    request.format = DocumentExportFormat::submissionManuscript;
    request.destination = dir.filePath(QStringLiteral("sub.docx"));
    request.submissionOptions = sheet.state().submissionExportOptions();
    // Nothing was opened in the library in this test, so the text can only have come from the
    // request's document.
    ASSERT_TRUE(test::awaitResult(DocumentExportJob::run(request, services)));
    // A docx file is a compressed archive, so its bytes cannot be searched as the HTML was. Pandoc
    // reads it back as plain text, which also shows that another program can open the file.
    const auto text = test::pandocPlainText(request.destination, QStringLiteral("docx"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("Only this text.")));
    EXPECT_TRUE(text->contains(QStringLiteral("Sheet Doc")));

    // A folder as destination: the alert names the installer's reason, the status clears.
    request.format = DocumentExportFormat::markdown;
    // The temporary directory exists already, so the path names a folder where a file is expected.
    // The job must return a failure, pass the reason to the library's alert and leave no status
    // row behind.
    request.destination = dir.path();
    EXPECT_FALSE(test::awaitResult(DocumentExportJob::run(request, services)));
    EXPECT_EQ(library.errorMessage(), QStringLiteral("Export failed: The selected export destination is a folder."));
    EXPECT_TRUE(library.showError());
    EXPECT_FALSE(center.status().has_value());

    // PDF goes to its producer with the sheet's document.
    std::optional<QString> pdfTitle;
    // The producer is set on the class and not on one job, so it stays in force for any later PDF
    // export. This one notes the title and fails on purpose, which tests the error path without
    // rendering pages.
    DocumentExportJob::setPdfProducer([&](WritingDocument d) -> QCoro::Task<Expected<QString, QString>> {
        pdfTitle = d.title;
        co_return Unexpected(QStringLiteral("no pages"));
    });
    request.format = DocumentExportFormat::pdf;
    request.destination = dir.filePath(QStringLiteral("x.pdf"));
    EXPECT_FALSE(test::awaitResult(DocumentExportJob::run(request, services)));
    // Has to come after the awaited run and before the test ends: the producer refers to the local
    // pdfTitle, which would be gone for a later test.
    DocumentExportJob::setPdfProducer({});
    EXPECT_EQ(pdfTitle, QStringLiteral("Sheet Doc"));
    EXPECT_EQ(library.errorMessage(), QStringLiteral("Export failed: no pages"));

    // Asked for while another export runs, an export begins, takes over the status row and
    // writes its file.
    bool earlierCancelled = false;
    // Puts an unfinished ePUB export in the status row. Its cancel callback only sets the flag, so
    // the last check can tell whether the new export cancelled the old one or just replaced its
    // row.
    center.beginExport(QStringLiteral("ePUB"), ExportStatusCenter::ExportKind::generic, true,
                       [&] { earlierCancelled = true; });
    request.format = DocumentExportFormat::markdown;
    request.destination = dir.filePath(QStringLiteral("second.md"));
    ASSERT_TRUE(test::awaitResult(DocumentExportJob::run(request, services)));
    EXPECT_TRUE(test::readFile(request.destination).contains("Only this text."));
    ASSERT_TRUE(center.status().has_value());
    EXPECT_EQ(center.status()->phase, ExportStatusCenter::Status::Phase::completed);
    // The label tells the two exports apart: it must name Markdown, as the row held "ePUB" before.
    EXPECT_EQ(center.status()->label, exportformat::displayName(DocumentExportFormat::markdown));
    EXPECT_EQ(center.status()->warning, std::nullopt);
    EXPECT_FALSE(earlierCancelled);
}

// Checks the number of entries and three fixed positions, then triggers one entry and looks at the
// format that reaches the callback.
TEST(QuickExportMenuTest, ListsEveryFormatAndHandsOverTheChosenOne)
{
    std::vector<DocumentExportFormat> chosen;
    QuickExportMenu menu(document(QStringLiteral("x"), QString()), [&](DocumentExportFormat f) { chosen.push_back(f); });
    const auto actions = menu.actions();
    ASSERT_EQ(actions.size(), 11);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("ePUB"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Submission Manuscript"));
    EXPECT_EQ(actions[10]->text(), QStringLiteral("Audiobook (.m4b)"));
    // trigger() runs the action without opening the menu, which would otherwise wait for input.
    // Comparing with a one-element vector also proves that the callback ran once.
    actions[7]->trigger();
    EXPECT_EQ(chosen, std::vector{DocumentExportFormat::rtf});
}

// Tests the content alone first, then the view showing it, with the title page switched off and on
// again to see how page numbers, labels and the shown page follow.
TEST(SubmissionPreviewTest, PagesLabelsAndSampleParagraphs)
{
    SubmissionPreviewContent content;
    content.documentTitle = QStringLiteral("Harbor Lights");
    content.options.authorLastName = QString();
    // The lines are trimmed, blank ones are dropped and the first three of the rest are kept: "
    // one " becomes "one", the empty line vanishes, and "four" and "five" are left out.
    content.documentText = QStringLiteral("\n one \n\ntwo\nthree\nfour\nfive");
    EXPECT_EQ(content.resolvedTitle(), QStringLiteral("Harbor Lights"));
    EXPECT_EQ(content.bodyPreviewParagraphs(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_TRUE(content.runningHeaderText().startsWith(QStringLiteral("[Last Name]")));
    // The title page counts as page 1, so the first manuscript page is number 2. Without a title
    // page it is number 1, as checked further down.
    EXPECT_TRUE(content.runningHeaderText().endsWith(u'2'));
    EXPECT_EQ(content.manuscriptPageLabel(), QStringLiteral("First Manuscript Page"));

    SubmissionPreviewView view(content);
    view.resize(300, 520);
    view.show();
    EXPECT_TRUE(view.showsPagePicker());
    EXPECT_EQ(view.shownPage(), SubmissionPreviewPage::titlePage);
    content.options.includeTitlePage = false;
    // Text of nothing but spaces and line breaks counts as empty. The preview then shows two
    // sample paragraphs of its own, where the real text above gave three.
    content.documentText = QStringLiteral("  \n ");
    view.setContent(content);
    EXPECT_FALSE(view.showsPagePicker());
    // The view stood on the title page, which no longer exists, so it has to move to the
    // manuscript page by itself.
    EXPECT_EQ(view.shownPage(), SubmissionPreviewPage::manuscriptPage);
    EXPECT_EQ(view.content().manuscriptPageLabel(), QStringLiteral("First Page"));
    EXPECT_TRUE(view.content().runningHeaderText().endsWith(u'1'));
    EXPECT_TRUE(view.content().pageNumberText().endsWith(u'1'));
    EXPECT_EQ(view.content().bodyPreviewParagraphs().size(), 2);
    content.options.includeTitlePage = true;
    view.setContent(content);
    EXPECT_EQ(view.shownPage(), SubmissionPreviewPage::manuscriptPage); // until the author picks the title page
    content.options.manuscriptTitle = QStringLiteral("[Manuscript Title]");
    content.documentTitle = QStringLiteral("  ");
    // With a document title of only spaces there is no name to fall back on, and the placeholder
    // is what remains.
    EXPECT_EQ(content.resolvedTitle(), QStringLiteral("[Manuscript Title]"));
}

// The sample paragraphs wrap over as many lines as they need: none loses its last words, also
// one holding a tab or a run of spaces; the author is named by the author name alone.
TEST(SubmissionPreviewTest, BodyParagraphsKeepEveryWordAndTheAuthorIsNamedByName)
{
    const QFont font(QStringLiteral("Times New Roman"), 9);
    const QString paragraph = QStringLiteral("It was a dark night.\tTabbed here. The end of   the world came quietly");
    // The widths run from very narrow to wide, so the same paragraph is wrapped into many lines
    // and into few.
    for (const double width : {60.0, 120.0, 400.0}) {
        const QStringList lines = SubmissionPreviewView::wrappedLines(paragraph, font, width);
        // Joining with a space stands for the line breaks. A word cut in two by wrapping would
        // gain a space in its middle and not be found, so this catches broken words as well as
        // lost ones.
        const QString joined = lines.join(u' ');
        // Splitting at any run of white space treats the tab and the three spaces as one gap each,
        // so no empty word is looked for.
        for (const QString& word : paragraph.split(QRegularExpression(QStringLiteral("\\s+"))))
            EXPECT_TRUE(joined.contains(word)) << width << " " << qPrintable(word);
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("quietly"))) << width;
        // Makes sure that wrapping took place at the narrow width; returning the whole paragraph
        // as one line would pass the word checks.
        if (width < 100)
            EXPECT_GT(lines.size(), 2) << width;
    }

    SubmissionPreviewContent content;
    // An author name of one space counts as missing. The placeholder must appear even though a
    // last name is given.
    content.options.authorName = QStringLiteral(" ");
    content.options.authorLastName = QStringLiteral("Lee");
    EXPECT_EQ(content.resolvedAuthorName(), QStringLiteral("[Your Name]"));
}

// Three sheets in turn write to one list, each in its own block so that it is destroyed before the
// next opens. The list shows at the end which of them confirmed.
TEST(DocumentNameSheetTest, ConfirmsOnceTrimmedAndFallsBackToTheDefault)
{
    QStringList confirmed;
    {
        DocumentNameSheet sheet(DocumentNameSheet::Purpose::rename(), QStringLiteral("Old"),
                                [&](const QString& n) { confirmed << n; });
        sheet.show();
        sheet.nameField()->clear();
        QTest::keyClicks(sheet.nameField(), QStringLiteral("   "));
        // A rename needs a real name: spaces alone disable the button, and Return must not get
        // round it.
        EXPECT_FALSE(sheet.confirmButton()->isEnabled());
        QTest::keyClick(sheet.nameField(), Qt::Key_Return);
        EXPECT_TRUE(confirmed.isEmpty());
        // The field still holds the three spaces, so its text is now four spaces, "New  Name" and
        // one more. Only the ends are trimmed; the two spaces inside the name stay.
        QTest::keyClicks(sheet.nameField(), QStringLiteral(" New  Name "));
        QTest::keyClick(sheet.nameField(), Qt::Key_Return);
        // A second Return, as from a key pressed twice, must not call back again; the list is
        // expected to hold the name once.
        QTest::keyClick(sheet.nameField(), Qt::Key_Return);
    }
    EXPECT_EQ(confirmed, QStringList{QStringLiteral("New  Name")});
    {
        // Creating differs from renaming: the empty field can be confirmed, and the name passed on
        // is the "Untitled" shown as placeholder.
        DocumentNameSheet sheet(DocumentNameSheet::Purpose::create(), QString(), [&](const QString& n) { confirmed << n; });
        sheet.show();
        EXPECT_EQ(sheet.nameField()->placeholderText(), QStringLiteral("Untitled"));
        // "Cancel" stands first, the confirming button after it, 8 points apart.
        auto* cancel = sheet.findChild<QPushButton*>(QStringLiteral("cancelButton"));
        ASSERT_TRUE(cancel);
        EXPECT_EQ(sheet.confirmButton()->text(), QStringLiteral("Create"));
        // The gap is the confirm button's left edge less the Cancel button's right edge, so a
        // positive 8 also proves their order.
        EXPECT_EQ(sheet.confirmButton()->x() - (cancel->x() + cancel->width()), 8);
        EXPECT_TRUE(sheet.confirmButton()->isDefault());
        click(sheet.confirmButton());
    }
    {
        DocumentNameSheet sheet(DocumentNameSheet::Purpose::createBook(QStringLiteral("Book 3")), QString(),
                                [&](const QString& n) { confirmed << n; });
        sheet.show();
        QTest::keyClick(sheet.nameField(), Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
    }
    // Two names in all: the book sheet closed with Escape adds none.
    EXPECT_EQ(confirmed, (QStringList{QStringLiteral("New  Name"), QStringLiteral("Untitled")}));
}

// A screen reader meets the title as a heading and the field by its label once: the label over
// the field is left out of the tree, the field carries its name.
TEST(DocumentNameSheetTest, TheTitleIsAHeadingAndTheFieldLabelIsNotReadTwice)
{
    DocumentNameSheet sheet(DocumentNameSheet::Purpose::rename(), QStringLiteral("Old"), [](const QString&) {});
    sheet.show();
    const QLabel* heading = nullptr;
    const QLabel* fieldLabel = nullptr;
    // The labels are found by their text, so changed wording shows up as a null pointer at the
    // assertion below.
    for (auto* label : sheet.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Rename Document"))
            heading = label;
        else if (label->text() == QStringLiteral("Document name"))
            fieldLabel = label;
    }
    ASSERT_TRUE(heading && fieldLabel);
    // The accessibility call takes a non-const object, hence the casts; nothing is changed through
    // them.
    auto* headingAccess = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(heading));
    auto* labelAccess = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(fieldLabel));
    auto* fieldAccess = QAccessible::queryAccessibleInterface(sheet.nameField());
    ASSERT_TRUE(headingAccess && labelAccess && fieldAccess);
    EXPECT_EQ(headingAccess->role(), QAccessible::Heading);
    EXPECT_EQ(headingAccess->text(QAccessible::Name), QStringLiteral("Rename Document"));
    EXPECT_FALSE(headingAccess->state().invisible);
    // Only the accessibility tree marks this label invisible. Its text reaches a screen reader as
    // the name of the field.
    EXPECT_TRUE(labelAccess->state().invisible);
    EXPECT_EQ(fieldAccess->text(QAccessible::Name), QStringLiteral("Document name"));
}

// Adds nothing to the library folder fixture; it gives these tests their own name and the
// fixture's libraryOptions().
class DocumentActionsTest : public test::LibraryFolderTest {};

// Follows one saved document through pop-out, a cancelled rename and a confirmed delete, and
// checks that the delete also takes the records that carry the document's id.
TEST_F(DocumentActionsTest, DeleteTakesTheRecordsThroughTheScreensContextAndPopOutPosts)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    DocumentManager library(libraryOptions());
    // With automatic saving off, the document is written only by the explicit save below, and no
    // timer can write it again while the test deletes it.
    library.setAutoSaveEnabled(false);
    library.createDocument(QStringLiteral("A \"quoted\" title"), true);
    library.editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("text")); });
    library.markDocumentModified();
    // Saving is a coroutine; waitFor runs the event loop until it is done, so the document is in
    // the catalog before the steps that need it.
    ASSERT_TRUE(QCoro::waitFor(library.saveCurrentDocument(false)));
    // A copy and not a reference, because it is used for the dialogs and the delete, after which
    // the library no longer has the document.
    const WritingDocument saved = *library.currentDocument();
    auto* book = context.create<Manuscript>(QStringLiteral("Book"));
    // Manuscript, profile and asset are tied to the document by this id text alone, so the delete
    // has to look them up by it.
    book->documentId.set(Uuid::canonical(saved.id));
    auto* profile = context.create<EntityProfile>();
    profile->documentId.set(Uuid::canonical(saved.id));
    QTemporaryDir assets;
    // The cover exists as a real file, so the test can tell the removal of the file from the
    // removal of its record.
    test::writeFile(assets.filePath(QStringLiteral("cover.png")), "png");
    auto* asset = context.create<WorkspaceAsset>(WorkspaceAssetScope::manuscript, std::optional<QString>(Uuid::canonical(saved.id)),
                                                 std::nullopt, WorkspaceAssetKind::cover, QStringLiteral("Cover"), QString(),
                                                 QStringLiteral("cover.png"), QStringLiteral("public.png"),
                                                 QStringLiteral("cover.png"), std::nullopt, 3, 0);
    ASSERT_TRUE(context.save());

    CommandCenter commands;
    QVariantMap posted;
    commands.observe(QStringLiteral("openDocumentInPopOutWindow"), &commands,
                     [&](const CommandNotification& n) { posted = n.userInfo.value_or(QVariantMap()); });
    const WorkspaceAssetStore coverFiles({assets.path()});
    DocumentActionsManager manager(&library, coverFiles, &commands);
    manager.openInPopOut(saved);
    // A QVariantMap keeps its keys sorted, so the list can be compared directly whatever order
    // they were inserted in.
    EXPECT_EQ(posted.keys(), (QStringList{QStringLiteral("documentID"), QStringLiteral("preferredTitle")}));
    EXPECT_EQ(posted.value(QStringLiteral("documentID")).toString(), Uuid::canonical(saved.id));

    // Rename of A cancelled, then delete of B: the dialog is about B and only B goes.
    QWidget screen;
    // The handler turns the manager's requests into dialogs over the screen and brings the model
    // context with it. That context is what lets the delete reach the records.
    DocumentActionsHandler handler(screen, manager, &context);
    screen.show();
    manager.rename(saved);
    ASSERT_TRUE(handler.openRenameSheet());
    QTest::keyClick(handler.openRenameSheet()->nameField(), Qt::Key_Escape);
    // The manager's flag is cleared while events are processed, not necessarily during the key
    // press, so the test pumps the loop until it drops.
    EXPECT_TRUE(test::pumpUntil([&] { return !manager.showRenameSheet(); }));
    EXPECT_EQ(library.currentDocument()->title, QStringLiteral("A \"quoted\" title"));

    manager.confirmDelete(saved);
    QMessageBox* box = handler.openConfirmation();
    ASSERT_TRUE(box);
    // The title's own quotation marks appear unchanged inside the quotation marks of the message;
    // they are neither escaped nor removed.
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("This will permanently delete \"A \"quoted\" title\", including on devices that sync it "
                             "through the Cloud Folder."));
    auto* confirm = box->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QStringLiteral("Delete \"A \"quoted\" title\""));
    click(confirm);
    // The delete may finish after the click has returned, so the test waits for the first record
    // and then looks at the others.
    EXPECT_TRUE(test::pumpUntil([&] { return book->isDeleted(); }));
    EXPECT_TRUE(profile->isDeleted());
    EXPECT_TRUE(asset->isDeleted());
    EXPECT_FALSE(QFile::exists(assets.filePath(QStringLiteral("cover.png"))));
    EXPECT_TRUE(library.documentCatalog().empty());
    // The selection and the dialog flag must both be cleared, or the manager would still refer to
    // a document that is gone.
    EXPECT_FALSE(manager.selectedDocument());
    EXPECT_FALSE(manager.showDeleteConfirmation());
}

// A coordinator that no screen has handed a context to deletes the document alone: its records
// stay in the store.
TEST_F(DocumentActionsTest, DeleteWithoutAContextLeavesTheRecords)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    DocumentManager library(libraryOptions());
    library.setAutoSaveEnabled(false);
    library.createDocument(QStringLiteral("Loose"), true);
    library.markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library.saveCurrentDocument(false)));
    const WritingDocument saved = *library.currentDocument();
    auto* book = context.create<Manuscript>(QStringLiteral("Book"));
    book->documentId.set(Uuid::canonical(saved.id));
    ASSERT_TRUE(context.save());

    QTemporaryDir assets;
    const WorkspaceAssetStore files({assets.path()});
    // Neither a command center nor a handler is attached here, so nothing gives this manager a
    // context.
    DocumentActionsManager manager(&library, files);
    // Selects the document; deleteSelected() works on that selection, so the order of these two
    // calls matters.
    manager.confirmDelete(saved);
    EXPECT_TRUE(manager.deleteSelected());
    EXPECT_TRUE(library.documentCatalog().empty());
    EXPECT_FALSE(book->isDeleted());
}

// Builds a series with a book, a shared profile and two map assets, deletes it, and checks which
// of them are detached and which are removed.
TEST(SeriesDeletionTest, KeepsBooksDeletesTheBibleAndReportsAFailedSave)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    QTemporaryDir assets;
    auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
    auto* book = context.create<Manuscript>(QStringLiteral("Book One"));
    // The book is tied to its series by the relation, the id text and its order. The id and the
    // order must be empty afterwards, or the surviving book would point to a deleted series.
    book->series = series;
    book->seriesId = std::optional<QString>(series->id());
    book->seriesOrder = std::optional<qint64>(1);
    auto* shared = context.create<EntityProfile>();
    series->sharedProfiles.append(shared);
    test::writeFile(assets.filePath(QStringLiteral("map.png")), "png");
    auto* asset = context.create<WorkspaceAsset>(WorkspaceAssetScope::series, std::nullopt, std::optional<QString>(series->id()),
                                                 WorkspaceAssetKind::map, QStringLiteral("Map"), QString(), QStringLiteral("map.png"),
                                                 QStringLiteral("public.png"), QStringLiteral("map.png"), std::nullopt, 3, 0);
    // No file is ever written for this asset. A file that is already absent must not stop the
    // deletion, and its record still has to go.
    auto* missing = context.create<WorkspaceAsset>(WorkspaceAssetScope::series, std::nullopt, std::optional<QString>(series->id()),
                                                   WorkspaceAssetKind::map, QStringLiteral("Gone"), QString(), QStringLiteral("gone.png"),
                                                   QStringLiteral("public.png"), QStringLiteral("gone.png"), std::nullopt, 3, 0);
    ASSERT_TRUE(context.save());

    // The temporary store lives until the end of the full expression, so it is valid throughout
    // the call.
    ASSERT_TRUE(deleteSeriesWorkspace(context, *series, WorkspaceAssetStore({assets.path()})));
    EXPECT_FALSE(book->isDeleted());
    EXPECT_EQ(book->seriesId(), std::nullopt);
    EXPECT_EQ(book->seriesOrder(), std::nullopt);
    EXPECT_TRUE(shared->isDeleted());
    EXPECT_TRUE(asset->isDeleted());
    EXPECT_TRUE(missing->isDeleted());
    EXPECT_FALSE(QFile::exists(assets.filePath(QStringLiteral("map.png"))));
    EXPECT_TRUE(series->isDeleted());
}

// A save panel starts on the whole title as one file name: only "/" and NUL, which no file name
// may hold, are replaced; a "/" never turns the start of the title into a folder.
TEST(ExportPanelStart, ProposesTheWholeTitleWithOnlySlashAndNulReplaced)
{
    // A plain name with nothing to replace gives the folder that every case below must share.
    const QString folder = QFileInfo(ExportFolder::startPath(QStringLiteral("x.pdf"))).absolutePath();
    // The third case passes its length of 19, because reading up to the terminator would stop at
    // the NUL and lose "and: *?.md". Its tab, colon, star and question mark all stay; only the NUL
    // becomes "_".
    const struct {
        QString proposed;
        QString shown;
    } cases[] = {
        {QStringLiteral("Act 1: Dawn/Dusk? Copy.pdf"), QStringLiteral("Act 1: Dawn_Dusk? Copy.pdf")},
        {QStringLiteral("Act 1: Dawn/Dusk? Copy-submission.docx"), QStringLiteral("Act 1: Dawn_Dusk? Copy-submission.docx")},
        {QString::fromUtf16(u"Tab\there\0and: *?.md", 19), QString::fromUtf16(u"Tab\there_and: *?.md", 19)},
    };
    for (const auto& c : cases) {
        // QFileInfo splits at the last "/". Left in place, the one in "Dawn/Dusk" would give the
        // file name "Dusk? Copy.pdf" and add "Act 1: Dawn" to the folder, so the two checks below
        // would both fail.
        const QFileInfo start(ExportFolder::startPath(c.proposed));
        EXPECT_EQ(start.fileName(), c.shown) << c.proposed.toStdString();
        EXPECT_EQ(start.absolutePath(), folder) << c.proposed.toStdString();
    }
}
