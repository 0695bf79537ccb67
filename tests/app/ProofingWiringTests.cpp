// Spelling and proofreading as the application builds them: the main window's editor and the
// pop-out windows' editors with their underlines and proofing panels, over the application's
// Hunspell checker and custom dictionary, driven with real keys and clicks.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/editor/EditorScoreHistory.h"
#include "platform/Uuid.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "platform/Settings.h"
#include "theme/Appearance.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/EditorPanelModel.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentInfoView.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/SidePanelSlide.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "ShownDrafts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirefell;
using test::pumpUntil;

namespace proofing_wiring_tests {

// Words no dictionary knows, so the checker flags them whatever its language.
const QString coined = QStringLiteral("Quorblex");
const QString coined2 = QStringLiteral("flimbatt");
const QString coined3 = QStringLiteral("zindlewort");

class ProofingWiring : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        DocumentManager::Options options = libraryOptions();
        options.editorSyncSettle = []() -> QCoro::Task<void> { co_return; };
        if (!savesToFiles)
            options.persistenceOverride = [](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> { co_return d; };
        library = std::make_unique<DocumentManager>(std::move(options));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        OnboardingManager::shared().completeOnboarding();
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().resize(1600, 1000);
        shell->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell->window()));
    }

    void TearDown() override
    {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        shell.reset();
        for (const QString& word : {coined, coined2, coined3})
            CustomDictionaryManager::shared().unlearnWord(word);
        // Words ignored with Ignore All would stay ignored for the next test.
        SpellChecker::shared().closeSpellDocument(0);
    }

    LibraryDocumentEditor* mainEditor() { return shell->window().documentEditor(); }
    DocumentEditorView* mainScreen() { return mainEditor()->screen(); }

    // Makes a document with `text` the main window's open document.
    WritingDocument openInMain(const QString& title, const QString& text)
    {
        const WritingDocument created = test::createShownDraft(shell->window(), *library, title);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        mainScreen()->reloadContent();
        EXPECT_TRUE(pumpUntil([&] { return mainEditor()->isVisible() && mainScreen()->editor()->plainText() == text; }));
        return created;
    }

    DocumentWindow* popOut(const QString& title)
    {
        const WritingDocument created = library->createDocument(title, false);
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(created.id)}});
        for (DocumentWindow* w : DocumentWindow::openWindows()) {
            if (w->documentID() == Uuid::canonical(created.id)) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
                return w;
            }
        }
        ADD_FAILURE() << "no pop-out window for " << title.toStdString();
        return nullptr;
    }

    // Real keys at the end of the screen's text.
    static void type(DocumentEditorView* screen, const QString& text)
    {
        QWidget* window = screen->window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* view = screen->editor()->textView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text, Qt::NoModifier, 20);
    }

    static bool marked(DocumentEditorView* screen, TextRange range)
    {
        const auto& marks = screen->editor()->misspelledRanges();
        return std::find(marks.begin(), marks.end(), range) != marks.end();
    }

    // Whether the editor tints a range for the panel (the hovered issue's highlight).
    static bool tinted(DocumentEditorView* screen)
    {
        const auto selections = screen->editor()->textView()->extraSelections();
        return std::any_of(selections.begin(), selections.end(), [](const QTextEdit::ExtraSelection& s) {
            return s.format.background().style() != Qt::NoBrush;
        });
    }

    // Chooses `replacement` in the card's Fix All menu with real clicks; false when it is not offered.
    [[nodiscard]] static bool fixAllWith(EditorPanelView* panel, const QString& replacement)
    {
        auto* fixAll = button<QToolButton>(panel, QStringLiteral("FixAllMenu"));
        QMenu* menu = fixAll ? fixAll->menu() : nullptr;
        if (!menu)
            return false;
        // The menu runs its own loop: the replacement is clicked from inside it.
        bool offered = false;
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!menu->isVisible())
                return;
            watcher.stop();
            for (QAction* a : menu->actions())
                if (a->text() == replacement) {
                    offered = true;
                    QTest::mouseMove(menu, menu->actionGeometry(a).center());
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            menu->hide();
        });
        watcher.start();
        QTest::mouseClick(fixAll, Qt::LeftButton);
        return pumpUntil([&] { return !watcher.isActive(); }) && offered;
    }

    static EditorPanelView* showPanel(DocumentEditorView* screen)
    {
        CommandCenter::shared().post(CommandNames::showProofingPanel, screen->editorScopeID());
        EditorPanelView* panel = screen->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"));
        // The panel moves in from the window's edge; it is measured once it has arrived.
        auto* slide = screen->findChild<SidePanelSlide*>(QStringLiteral("SidePanelSlide"));
        EXPECT_TRUE(pumpUntil([&] { return settled(panel) && slide && !slide->isSliding(); }, 30000));
        return panel;
    }

    static bool settled(EditorPanelView* panel)
    {
        return panel->isVisible() && panel->model()->lastAnalysis() && !panel->model()->isAnalyzing()
            && !panel->model()->analysisService().isContinuingAnalysis() && !panel->isRebuildPending();
    }

    template <class T = QPushButton>
    static T* button(EditorPanelView* panel, const QString& name)
    {
        return panel->body()->findChild<T*>(name);
    }

    static QStringList spellingWords(EditorPanelView* panel)
    {
        QStringList words;
        for (const WritingIssue& issue : panel->model()->filteredIssues())
            if (issue.type == WritingIssue::IssueType::spelling)
                words << issue.word;
        return words;
    }

    bool savesToFiles = false; // saves write the library's files (a pop-out reads its document from them)
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

class ProofingWiringOnFiles : public ProofingWiring {
protected:
    void SetUp() override
    {
        savesToFiles = true;
        ProofingWiring::SetUp();
    }
};

} // namespace proofing_wiring_tests

using namespace proofing_wiring_tests;

// Every editor underlines the words it finishes, the pop-outs' too, and a word added to the
// dictionary loses its underline in every window at once, without being typed again.
TEST_F(ProofingWiring, ALearnedWordLosesItsUnderlineInEveryWindow)
{
    openInMain(QStringLiteral("Main"), QString());
    type(mainScreen(), coined + QStringLiteral(" walks. "));
    ASSERT_TRUE(pumpUntil([&] { return marked(mainScreen(), {0, 8}); }));

    DocumentWindow* window = popOut(QStringLiteral("Aside"));
    ASSERT_TRUE(window);
    type(window->screen(), QStringLiteral("The ") + coined + QStringLiteral(" sleeps. "));
    EXPECT_TRUE(pumpUntil([&] { return marked(window->screen(), {4, 8}); }))
        << "a pop-out's editor underlines what the author types in it";

    CustomDictionaryManager::shared().learnWord(coined);
    EXPECT_TRUE(pumpUntil([&] {
        return mainScreen()->editor()->misspelledRanges().empty() && window->screen()->editor()->misspelledRanges().empty();
    }, 2000));
}

// Grammar findings are marked in the text itself, not only listed in the panel: a document
// opened shows its slips, a slip typed is marked once the author pauses, and mending it with
// the keys takes the mark away.
TEST_F(ProofingWiring, GrammarSlipsAreMarkedInTheTextAndGoWhenMended)
{
    openInMain(QStringLiteral("Grammar"), QStringLiteral("The the lamp had gone out.\nThe night was still."));
    RichTextEditor* editor = mainScreen()->editor();
    ASSERT_TRUE(pumpUntil([&] { return editor->grammarRanges() == std::vector<TextRange>{{0, 7}}; }));

    type(mainScreen(), QStringLiteral(" She ate a apple."));
    const QString text = editor->plainText();
    const TextRange apple{int(text.indexOf(QStringLiteral("a apple"))), 7};
    ASSERT_TRUE(pumpUntil([&] { return editor->grammarRanges() == std::vector<TextRange>{{0, 7}, apple}; }));

    // Delete the doubled word with the keys: its mark goes, the other stays where its words are.
    QWidget* view = editor->textView();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(editor->plainText().startsWith(QStringLiteral("The lamp had gone out.")));
    const TextRange moved{apple.location - 4, 7};
    EXPECT_TRUE(pumpUntil([&] { return editor->grammarRanges() == std::vector<TextRange>{moved}; }));
    EXPECT_EQ(editor->plainText().mid(moved.location, moved.length), QStringLiteral("a apple"));
}

// A paste is checked word by word, across paragraphs, including the word it completes at its
// start; words spelled right stay unmarked.
TEST_F(ProofingWiring, PastedTextIsUnderlined)
{
    openInMain(QStringLiteral("Paste"), QStringLiteral("A "));
    auto* data = new QMimeData;
    data->setText(QStringLiteral("dry ") + coined2 + QStringLiteral(" sat.\nThe ") + coined3 + QStringLiteral(" rang"));
    QApplication::clipboard()->setMimeData(data);
    type(mainScreen(), QString());
    QTest::keyClick(mainScreen()->editor()->textView(), Qt::Key_V, Qt::ControlModifier);
    const QString text = mainScreen()->editor()->plainText();
    ASSERT_EQ(text, QStringLiteral("A dry ") + coined2 + QStringLiteral(" sat.\nThe ") + coined3 + QStringLiteral(" rang"));
    const TextRange first{int(text.indexOf(coined2)), int(coined2.size())};
    const TextRange second{int(text.indexOf(coined3)), int(coined3.size())};
    ASSERT_TRUE(pumpUntil([&] { return mainScreen()->editor()->misspelledRanges().size() >= 2; }, 2000));
    EXPECT_EQ(mainScreen()->editor()->misspelledRanges(), (std::vector<TextRange>{first, second}));
}

// The underlines belong to the text they were found in: another document in the same editor
// shows none of the previous document's marks over its own words.
TEST_F(ProofingWiring, UnderlinesStayWithTheirWordsWhenTheEditorShowsAnotherText)
{
    openInMain(QStringLiteral("First"), QString());
    type(mainScreen(), QStringLiteral("Old ") + coined + QStringLiteral(" barn. "));
    ASSERT_TRUE(pumpUntil([&] { return marked(mainScreen(), {4, 8}); }));
    ASSERT_TRUE(test::awaitResult(library->prepareForDocumentTransition()));

    openInMain(QStringLiteral("Second"), QStringLiteral("Old mill wheels turned all day."));
    // Nothing to wait for: the check is that no mark of the first text comes over late.
    QTest::qWait(100);
    EXPECT_TRUE(mainScreen()->editor()->misspelledRanges().empty());

    // A mark in the stretch both texts share stays; one the new text changed goes.
    type(mainScreen(), QStringLiteral(" ") + coined + QStringLiteral(" ") + coined2 + QStringLiteral(" "));
    const QString text = mainScreen()->editor()->plainText();
    const TextRange kept{int(text.indexOf(coined)), int(coined.size())};
    const TextRange changed{int(text.indexOf(coined2)), int(coined2.size())};
    ASSERT_TRUE(pumpUntil([&] { return marked(mainScreen(), kept) && marked(mainScreen(), changed); }));
    mainScreen()->flushPendingEdits();
    library->editCurrentDocument([&](WritingDocument& d) {
        d.content = AttributedString(QString(text).replace(coined2, QStringLiteral("fine")));
    });
    mainScreen()->reloadContent();
    EXPECT_EQ(mainScreen()->editor()->misspelledRanges(), (std::vector<TextRange>{kept}));
}

// "Document Info" estimates the paragraphs from the words (135 here), not from the lines.
TEST_F(ProofingWiring, DocumentInfoEstimatesTheParagraphsFromTheWords)
{
    QStringList paragraphs;
    for (int i = 1; i <= 9; ++i)
        paragraphs << QStringLiteral("Paragraph %1 has a few words about the marsh and the heron that waits there.").arg(i);
    openInMain(QStringLiteral("Nine"), paragraphs.join(u'\n'));
    auto* sheet = new DocumentInfoView(DocumentInfoView::documentCounts(mainScreen()->editor()->plainText()), mainScreen());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    const auto rows = sheet->rows();
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[0], qMakePair(QStringLiteral("Words"), QStringLiteral("135")));
    EXPECT_EQ(rows[3], qMakePair(QStringLiteral("Paragraphs"), QStringLiteral("2")));
    sheet->close();
}

// Each panel keeps its own state for its own document: another document in the main window
// opens a fresh panel, and two windows' panels each show their own document's analysis.
TEST_F(ProofingWiring, EachPanelHasItsOwnStateForItsOwnDocument)
{
    openInMain(QStringLiteral("Marsh"), QStringLiteral("Teh heron waits by teh water."));
    EditorPanelView* panel = showPanel(mainScreen());
    QTest::mouseClick(button<QToolButton>(panel, QStringLiteral("SectionHeader-Refinements")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("SpellingRow")); }));
    QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("IgnoreAll")); }));
    QTest::mouseClick(button(panel, QStringLiteral("IgnoreAll")), Qt::LeftButton);
    ASSERT_TRUE(panel->model()->isExpanded(EditorPanelModel::EditorSection::refinements));
    ASSERT_EQ(panel->model()->sessionIgnoredWords().count(QStringLiteral("teh")), 1u);

    ASSERT_TRUE(test::awaitResult(library->prepareForDocumentTransition()));
    openInMain(QStringLiteral("Fen"), QStringLiteral("Reeds bend low in the wind."));
    panel = showPanel(mainScreen());
    EXPECT_FALSE(panel->model()->isExpanded(EditorPanelModel::EditorSection::refinements));
    EXPECT_TRUE(panel->model()->isExpanded(EditorPanelModel::EditorSection::corrections));
    EXPECT_TRUE(panel->model()->sessionIgnoredWords().empty());
    EXPECT_TRUE(panel->model()->activeCorrectionSession().empty());
    EXPECT_FALSE(panel->model()->selectedIssue());
    EXPECT_EQ(panel->model()->lastAnalysis()->documentStats.wordCount, 6);

    DocumentWindow* window = popOut(QStringLiteral("Aside"));
    ASSERT_TRUE(window);
    type(window->screen(), QStringLiteral("Two words."));
    EditorPanelView* other = showPanel(window->screen());
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && settled(other); }, 30000));
    EXPECT_EQ(other->model()->lastAnalysis()->documentStats.wordCount, 2);
    EXPECT_EQ(panel->model()->lastAnalysis()->documentStats.wordCount, 6);
}

// Fixes and the dictionary change the session, not the analysis: after Add to Dictionary and
// a fix the counts, the list and the navigator's position stay those of the last analysis, no
// analysis runs and no score is recorded, and the walk goes on at the first issue left. The
// author's next pause analyses the text as it now stands.
TEST_F(ProofingWiring, FixesAndTheDictionaryLeaveTheAnalysisUntilThePause)
{
    // The score history goes to this test's store, as main.cpp hands the panels the application's.
    EditorPanelView::setModelContext(&container->mainContext());
    const auto forget = qScopeGuard([] { EditorPanelView::setModelContext(nullptr); });
    const QString text = coined + QStringLiteral(" saw teh dog. Then teh ") + coined2 + QStringLiteral(" and a ") +
                         coined3 + QStringLiteral(" ran.");
    openInMain(QStringLiteral("Fixes"), text);
    EditorPanelView* panel = showPanel(mainScreen());
    EditorPanelModel* model = panel->model();
    const auto spellingCount = [&] { return model->countForFilterType(EditorPanelModel::IssueFilterType::spelling).value_or(-1); };
    const auto entries = [&] { return container->mainContext().fetch<EditorScoreHistory>()->size(); };
    const QStringList found{coined, QStringLiteral("teh"), QStringLiteral("teh"), coined2, coined3};
    ASSERT_EQ(spellingWords(panel), found);
    const std::size_t recorded = entries();
    const QDateTime analysedAt = model->lastAnalysis()->analyzedAt;
    QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("AddToDictionary")); }));
    ASSERT_EQ(model->selectedIssue()->word, coined);

    // "Add to Dictionary": the word leaves the session, the next issue is selected.
    QTest::mouseClick(button(panel, QStringLiteral("AddToDictionary")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel); }));
    EXPECT_EQ(model->selectedIssue()->word, QStringLiteral("teh"));
    EXPECT_EQ(model->activeCorrectionSession().size(), 4u);

    // A chip fix of the second "teh", reached with the chevrons, goes back to the first one left.
    QTest::mouseClick(button<QToolButton>(panel, QStringLiteral("NextIssueButton")), Qt::LeftButton);
    QTest::mouseClick(button<QToolButton>(panel, QStringLiteral("NextIssueButton")), Qt::LeftButton);
    ASSERT_EQ(model->selectedIssue()->range.location, text.lastIndexOf(QStringLiteral("teh")));
    ASSERT_EQ(model->analysisService().currentIssueIndex(), 2);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("SuggestionChip")); }));
    QTest::mouseClick(button(panel, QStringLiteral("SuggestionChip")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && model->activeCorrectionSession().size() == 3u; }));
    ASSERT_NE(mainScreen()->editor()->plainText(), text);
    ASSERT_TRUE(model->selectedIssue());
    EXPECT_EQ(model->selectedIssue()->word, QStringLiteral("teh"));
    const QString after = mainScreen()->editor()->plainText();
    EXPECT_TRUE(pumpUntil([&] { return mainScreen()->editor()->selectedRange() == TextRange{int(after.indexOf(QStringLiteral("teh"))), 3}; }));

    QTest::qWait(500); // nothing to wait for: the check is that no analysis runs
    EXPECT_FALSE(model->analysisService().isAnalyzing());
    EXPECT_EQ(model->lastAnalysis()->analyzedAt, analysedAt);
    EXPECT_EQ(spellingWords(panel), found);
    EXPECT_EQ(spellingCount(), 5);
    EXPECT_EQ(model->analysisService().currentIssueIndex(), 2);
    EXPECT_EQ(entries(), recorded);

    // The author's next pause: the learned word and the fixed one are gone from the counts.
    type(mainScreen(), QStringLiteral(" Rain."));
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && spellingCount() == 3; }, 30000));
    EXPECT_EQ(entries(), recorded + 1);
}

// The panel switched off and on again opens as new: the score and the corrections open, the
// rest closed, and no session, selection or word ignored for it.
TEST_F(ProofingWiring, ThePanelSwitchedOffAndOnOpensAsNew)
{
    openInMain(QStringLiteral("Marsh"), QStringLiteral("Teh heron waits by teh water."));
    EditorPanelView* panel = showPanel(mainScreen());
    QTest::mouseClick(button<QToolButton>(panel, QStringLiteral("SectionHeader-Refinements")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button<QToolButton>(panel, QStringLiteral("SectionHeader-Editor Score")); }));
    QTest::mouseClick(button<QToolButton>(panel, QStringLiteral("SectionHeader-Editor Score")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return !panel->model()->isExpanded(EditorPanelModel::EditorSection::score) && settled(panel)
            && button(panel, QStringLiteral("SpellingRow"));
    }));
    QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("IgnoreAll")); }));
    QTest::mouseClick(button(panel, QStringLiteral("IgnoreAll")), Qt::LeftButton);
    ASSERT_EQ(panel->model()->sessionIgnoredWords().count(QStringLiteral("teh")), 1u);
    ASSERT_TRUE(panel->model()->isExpanded(EditorPanelModel::EditorSection::refinements));
    ASSERT_FALSE(panel->model()->isExpanded(EditorPanelModel::EditorSection::score));

    CommandCenter::shared().post(CommandNames::toggleProofingPanel, mainScreen()->editorScopeID());
    ASSERT_TRUE(pumpUntil([&] { return !panel->isVisible(); }));
    CommandCenter::shared().post(CommandNames::toggleProofingPanel, mainScreen()->editorScopeID());
    ASSERT_TRUE(pumpUntil([&] { return settled(panel); }, 30000));
    EditorPanelModel* model = panel->model();
    EXPECT_TRUE(model->isExpanded(EditorPanelModel::EditorSection::score));
    EXPECT_TRUE(model->isExpanded(EditorPanelModel::EditorSection::corrections));
    EXPECT_FALSE(model->isExpanded(EditorPanelModel::EditorSection::refinements));
    EXPECT_TRUE(model->sessionIgnoredWords().empty());
    EXPECT_TRUE(model->activeCorrectionSession().empty());
    EXPECT_FALSE(model->selectedIssue());
    EXPECT_FALSE(button(panel, QStringLiteral("RefinementRow-Conciseness")));
}

// The panel's buttons are whole at the window widths authors use: none is cut by the window's
// edge or squeezed below the width its text needs.
TEST_F(ProofingWiring, EveryPanelButtonIsWholeAtCommonWindowWidths)
{
    openInMain(QStringLiteral("Layout"), QStringLiteral("Teh heron saw teh marsh and teh reeds."));
    EditorPanelView* panel = showPanel(mainScreen());
    QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button<QToolButton>(panel, QStringLiteral("FixAllMenu")); }));
    for (const int width : {1200, 1600}) {
        shell->window().resize(width, 900);
        ASSERT_TRUE(pumpUntil([&] { return shell->window().width() == width; }));
        ASSERT_TRUE(pumpUntil([&] { return settled(panel); }));
        const QRect window = shell->window().rect();
        const QRect shown(panel->mapTo(&shell->window(), QPoint(0, 0)), panel->size());
        EXPECT_TRUE(window.contains(shown)) << width << ": the panel ends past the window's edge";
        for (QAbstractButton* b : panel->body()->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->objectName().startsWith(QStringLiteral("SectionHeader-")))
                continue;
            const QRect r(b->mapTo(&shell->window(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(window.contains(r)) << width << ": " << b->text().toStdString() << " is cut by the window";
            EXPECT_TRUE(shown.contains(r)) << width << ": " << b->text().toStdString() << " is cut by the panel";
            EXPECT_GE(b->width(), b->minimumSizeHint().width()) << width << ": " << b->text().toStdString();
        }
    }
}

// An everyday slip typed into the editor reaches the panel with the replacement it needs: the
// grammar row lists it and its correction offers the right word.
TEST_F(ProofingWiring, ATypedSlipShowsInThePanelWithItsSuggestion)
{
    openInMain(QStringLiteral("Salt"), QString());
    const QString line = QStringLiteral("The crates of salt was stacked by the wall. It was colder then the night before.");
    type(mainScreen(), line);
    ASSERT_TRUE(pumpUntil([&] { return mainScreen()->editor()->plainText() == line; }));
    EditorPanelView* panel = showPanel(mainScreen());
    EditorPanelModel* model = panel->model();
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && model->lastAnalysis()->grammarIssues.size() == 2; }))
        << model->lastAnalysis()->grammarIssues.size();
    const WritingIssue& verb = model->lastAnalysis()->grammarIssues.front();
    EXPECT_EQ(verb.word, QStringLiteral("was"));
    EXPECT_EQ(verb.range.location, line.indexOf(QStringLiteral("was")));
    EXPECT_EQ(verb.suggestions, QStringList{QStringLiteral("were")});
    EXPECT_EQ(verb.description, QString::fromUtf16(u"Use ‘were’ to agree with the subject ‘crates’."));
    EXPECT_EQ(model->lastAnalysis()->grammarIssues.back().suggestions, QStringList{QStringLiteral("than")});

    QTest::mouseClick(button(panel, QStringLiteral("GrammarRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("SuggestionChip")); }));
    EXPECT_EQ(panel->body()->findChild<QLabel*>(QStringLiteral("IssueWord"))->text(), QStringLiteral("was"));
    EXPECT_EQ(button(panel, QStringLiteral("SuggestionChip"))->text(), QStringLiteral("were"));
}

// The grammar pass of the application finds what the proofreading rules find: the panel lists
// the verb with its reason, and the correction session applies the fix with real keys.
TEST_F(ProofingWiring, TheRuleGrammarIssueShowsWithItsReasonAndItsFixApplies)
{
    const QString text = QStringLiteral("The key of the doors are rusty. She left them there.");
    openInMain(QStringLiteral("Rust"), text);
    EditorPanelView* panel = showPanel(mainScreen());
    EditorPanelModel* model = panel->model();
    ASSERT_EQ(model->lastAnalysis()->grammarIssues.size(), 1u);
    const WritingIssue& issue = model->lastAnalysis()->grammarIssues.front();
    EXPECT_EQ(issue.word, QStringLiteral("are"));
    EXPECT_EQ(issue.range.location, text.indexOf(QStringLiteral("are")));
    EXPECT_EQ(issue.description, QString::fromUtf16(u"Use ‘is’ to agree with the subject ‘key’."));
    EXPECT_EQ(issue.suggestions, QStringList{QStringLiteral("is")});

    QTest::mouseClick(button(panel, QStringLiteral("GrammarRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("SuggestionChip")); }));
    ASSERT_FALSE(model->activeCorrectionSession().empty());
    EXPECT_EQ(panel->body()->findChild<QLabel*>(QStringLiteral("IssueWord"))->text(), QStringLiteral("are"));
    bool reasonShown = false;
    for (QLabel* label : panel->body()->findChildren<QLabel*>())
        reasonShown |= label->text() == *issue.description;
    EXPECT_TRUE(reasonShown);

    // Pictures of the panel with the issue, light and dark, when asked for.
    if (const QString shots = qEnvironmentVariable("MIREFELL_SHOT_DIR"); !shots.isEmpty()) {
        Appearance::shared().apply();
        for (const char* mode : {"light", "dark"}) {
            Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
            QTest::qWait(300);
            shell->window().grab().save(shots + QStringLiteral("/rule-grammar-panel-%1.png").arg(QLatin1String(mode)));
        }
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QStringLiteral("system"));
        ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("SuggestionChip")); }));
    }

    QPushButton* chip = button(panel, QStringLiteral("SuggestionChip"));
    ASSERT_EQ(chip->text(), QStringLiteral("is"));
    chip->setFocus();
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_TRUE(pumpUntil([&] {
        return mainScreen()->editor()->plainText() == QStringLiteral("The key of the doors is rusty. She left them there.");
    }, 10000));
}

// A pop-out underlines the misspellings already in the text it opens with, not only new typing.
TEST_F(ProofingWiringOnFiles, APopOutUnderlinesTheWordsItOpensWith)
{
    const WritingDocument aside = test::createShownDraft(shell->window(), *library, QStringLiteral("Aside"));
    library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(QStringLiteral("The ") + coined + QStringLiteral(" sleeps.")); });
    library->markDocumentModified();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    openInMain(QStringLiteral("Main"), QString());
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(aside.id)}});
    DocumentWindow* window = nullptr;
    for (DocumentWindow* w : DocumentWindow::openWindows())
        if (w->documentID() == Uuid::canonical(aside.id))
            window = w;
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(pumpUntil([&] { return window->screen()->editor()->plainText().contains(coined); }));
    EXPECT_TRUE(pumpUntil([&] { return marked(window->screen(), {4, 8}); }, 3000))
        << window->screen()->editor()->misspelledRanges().size();
}

// Ignore All takes the word out of the panel for good, whatever its letter case: the editor is
// not sent to another occurrence of it, and neither the session rebuilt by the refresh that the
// checker's change brings nor a later session from the Spelling row holds it.
TEST_F(ProofingWiringOnFiles, IgnoreAllKeepsTheWordOutOfEveryLaterSession)
{
    openInMain(QStringLiteral("Zorp"), QString());
    type(mainScreen(), QStringLiteral("Zorp met zorp."));
    EditorPanelView* panel = showPanel(mainScreen());
    QTest::mouseClick(button<QToolButton>(panel, QStringLiteral("RefreshAnalysisButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("SpellingRow")); }, 30000));
    QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("IgnoreAll")); }));
    ASSERT_EQ(panel->model()->selectedIssue()->word, QStringLiteral("Zorp"));
    const auto sessionWords = [&] {
        QStringList words;
        for (const WritingIssue& i : panel->model()->activeCorrectionSession())
            words << i.word;
        return words;
    };
    ASSERT_EQ(sessionWords(), (QStringList{QStringLiteral("Zorp"), QStringLiteral("zorp")}));
    RichTextEditor* editor = mainScreen()->editor();
    ASSERT_TRUE(pumpUntil([&] { return editor->selectedRange() == TextRange{0, 4}; }));
    QTest::mouseClick(button(panel, QStringLiteral("IgnoreAll")), Qt::LeftButton);

    // Nothing is left: the card closes and the editor stays where it was, not on "zorp".
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && !button(panel, QStringLiteral("IgnoreAll")); }));
    EXPECT_TRUE(sessionWords().isEmpty());
    EXPECT_FALSE(panel->model()->selectedIssue());
    EXPECT_EQ(editor->selectedRange(), (TextRange{0, 4}));

    // A refresh and a new session from the row leave the word out as well.
    QTest::mouseClick(button<QToolButton>(panel, QStringLiteral("RefreshAnalysisButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("SpellingRow")); }, 30000));
    QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel); }));
    EXPECT_TRUE(sessionWords().isEmpty());
    EXPECT_FALSE(panel->model()->selectedIssue());
    EXPECT_EQ(editor->selectedRange(), (TextRange{0, 4}));
}

// Ignoring a spelling word with its command re-analyses and selects the document's first
// issue, also in a session the author has already worked on: nothing that follows the
// checker's news takes it elsewhere.
TEST_F(ProofingWiring, IgnoringAWordByItsCommandGoesToTheDocumentsFirstIssue)
{
    const QString text = coined + QStringLiteral(" saw ") + coined2 + QStringLiteral(" and walkd past ") + coined3 +
                         QStringLiteral(".");
    openInMain(QStringLiteral("Walkd"), text);
    EditorPanelView* panel = showPanel(mainScreen());
    EditorPanelModel* model = panel->model();
    ASSERT_EQ(spellingWords(panel), (QStringList{coined, coined2, QStringLiteral("walkd"), coined3}));
    QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("IgnoreOnce")); }));
    ASSERT_EQ(model->selectedIssue()->word, coined);
    QElapsedTimer sinceIgnore;
    sinceIgnore.start();
    QTest::mouseClick(button(panel, QStringLiteral("IgnoreOnce")), Qt::LeftButton);
    // The next issue is shown at once and again a moment later; the author's keys come after both.
    const qint64 second = coined.size() + 5;
    ASSERT_TRUE(pumpUntil([&] {
        return settled(panel) && model->selectedIssue() && model->selectedIssue()->word == coined2
            && sinceIgnore.elapsed() > 2 * EditorPanelModel::navigationRepeatMilliseconds
            && mainScreen()->editor()->selectedRange() == TextRange{int(second), int(coined2.size())};
    }));

    QWidget* view = mainScreen()->editor()->textView();
    mainScreen()->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainScreen()->window()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_BracketRight, Qt::ControlModifier);
    ASSERT_TRUE(model->selectedIssue());
    ASSERT_EQ(model->selectedIssue()->word, QStringLiteral("walkd"));
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);

    RichTextEditor* editor = mainScreen()->editor();
    const auto onFirst = [&] {
        return settled(panel) && model->selectedIssue() && model->selectedIssue()->range.location == 0
            && editor->selectedRange() == TextRange{0, int(coined.size())};
    };
    ASSERT_TRUE(pumpUntil(onFirst, 30000)) << "the document's first issue was never selected";
    // Whatever the checker's news sets going has had its time; the selection has stayed.
    QTest::qWait(800);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel); }, 30000));
    EXPECT_TRUE(onFirst()) << (model->selectedIssue() ? model->selectedIssue()->word.toStdString() : "none");
    EXPECT_FALSE(spellingWords(panel).contains(QStringLiteral("walkd")));
}

// The card lights its issue up in the text while the pointer is on it. When its last issue is
// handled with the pointer resting on the card (ignored with a click on the card, or from the
// keyboard; fixed with Fix All), the card goes from under the pointer, and its light goes with it.
TEST_F(ProofingWiring, TheHighlightGoesWithACardHandledUnderThePointer)
{
    enum class Handling { ignoreOnceClick, ignoreKey, fixAll };
    for (const Handling handling : {Handling::ignoreOnceClick, Handling::ignoreKey, Handling::fixAll}) {
        SCOPED_TRACE(int(handling));
        // The keyboard's ignore leaves the other spellings of the word: one misspelling there.
        openInMain(QStringLiteral("Hover"), handling == Handling::ignoreKey ? QStringLiteral("Teh heron waited.")
                                                                            : QStringLiteral("Teh heron saw teh marsh."));
        EditorPanelView* panel = showPanel(mainScreen());
        QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button(panel, QStringLiteral("IgnoreOnce")); }));
        auto* menu = button<QToolButton>(panel, QStringLiteral("FixAllMenu"));
        ASSERT_TRUE(menu || handling == Handling::ignoreKey);
        if (handling == Handling::ignoreOnceClick) {
            // Down to the last issue first.
            QTest::mouseClick(button(panel, QStringLiteral("IgnoreOnce")), Qt::LeftButton);
            ASSERT_TRUE(pumpUntil([&] { return settled(panel) && panel->model()->activeCorrectionSession().size() == 1; }));
        }
        QWidget* card = panel->body()->findChild<QWidget*>(QStringLiteral("IssueNavigator"));
        ASSERT_TRUE(card);
        QWidget* target = handling == Handling::ignoreOnceClick ? button(panel, QStringLiteral("IgnoreOnce"))
            : handling == Handling::fixAll                      ? static_cast<QWidget*>(menu)
                                                                : card;
        QTest::mouseMove(target, handling == Handling::ignoreKey ? QPoint(4, 4) : target->rect().center());
        ASSERT_TRUE(pumpUntil([&] { return tinted(mainScreen()); })) << "the hovered card lights up its issue";
        switch (handling) {
        case Handling::ignoreOnceClick:
            QTest::mouseClick(target, Qt::LeftButton);
            break;
        case Handling::ignoreKey: {
            QWidget* view = mainScreen()->editor()->textView();
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
            break;
        }
        case Handling::fixAll:
            ASSERT_TRUE(fixAllWith(panel, QStringLiteral("The")));
            break;
        }
        ASSERT_TRUE(pumpUntil([&] {
            return settled(panel) && !panel->body()->findChild<QWidget*>(QStringLiteral("IssueNavigator"));
        }));
        EXPECT_TRUE(pumpUntil([&] { return !tinted(mainScreen()); })) << "the light stayed in the text";
        SpellChecker::shared().closeSpellDocument(0);
    }
}

// Fix All puts one word in the place of each misspelling, as long as it; Undo puts the
// misspellings back, and their underlines with them.
TEST_F(ProofingWiring, UndoingFixAllUnderlinesTheMisspellingsAgain)
{
    const QString text = QStringLiteral("Teh heron saw teh marsh.");
    openInMain(QStringLiteral("Undo"), text);
    const TextRange first{0, 3}, second{14, 3};
    ASSERT_TRUE(pumpUntil([&] { return marked(mainScreen(), first) && marked(mainScreen(), second); }));
    EditorPanelView* panel = showPanel(mainScreen());
    QTest::mouseClick(button(panel, QStringLiteral("SpellingRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && button<QToolButton>(panel, QStringLiteral("FixAllMenu")); }));
    ASSERT_TRUE(fixAllWith(panel, QStringLiteral("The"))) << "no \"The\" among the replacements";
    const QString fixed = QStringLiteral("The heron saw The marsh.");
    ASSERT_TRUE(pumpUntil([&] { return mainScreen()->editor()->plainText() == fixed; }));
    ASSERT_TRUE(pumpUntil([&] { return mainScreen()->editor()->misspelledRanges().empty(); }));

    QWidget* view = mainScreen()->editor()->textView();
    shell->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell->window()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return mainScreen()->editor()->plainText() == text; }));
    EXPECT_TRUE(pumpUntil([&] { return marked(mainScreen(), first) && marked(mainScreen(), second); }))
        << mainScreen()->editor()->misspelledRanges().size() << " marks";
    // Redo takes them away again.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return mainScreen()->editor()->plainText() == fixed; }));
    EXPECT_TRUE(pumpUntil([&] { return mainScreen()->editor()->misspelledRanges().empty(); }));
}
