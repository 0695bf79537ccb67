// The refinement sheet as the editor screen opens it: analysing the document against a local
// provider, applying suggestions one at a time as undoable edits, moving the others, refusing
// after an outside edit, and its failures. Shots of every state in both appearances when
// MIREFELL_SHOTS_DIR is set.

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/writing/WritingDocument.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/ai/providers/AIServiceManager.h"
#include "support/AppearanceShots.h"
#include "support/ProviderWire.h"
#include "support/Waiting.h"
#include "theme/StyledButton.h"
#include "views/editor/AnalysisSheetPages.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorProofing.h"
#include "services/library/EditableDocument.h"
#include "views/editor/RefinementView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <QEasingCurve>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::test;

namespace refinement_sheet_tests {

// Runs the event loop until the condition holds or the time, 8 seconds unless told otherwise, is
// up. Callers wrap it in ASSERT_TRUE where the rest of the test needs the condition; where the
// result is dropped, an expectation right after checks the same state and prints the actual value
// if the wait ran out.
bool waitUntil(const std::function<bool()>& done, int ms = 8000)
{
    return test::pumpUntil(done, ms);
}

// A document held in memory that takes every edit, so a refused suggestion is never this class's
// doing. The commit count doubles as the content revision, which lets a test prove that nothing
// was written by comparing it before and after.
struct SheetDocument : EditableDocument {
    AttributedString text;
    int commits = 0;
    AttributedString content() const override { return text; }
    std::optional<WritingDocument> snapshot() const override { return WritingDocument(text, QStringLiteral("Marsh")); }
    quint64 contentRevision() const override { return quint64(commits); }
    bool acceptsEdits(const QString&) const override { return true; }
    void commitEdit(const AttributedString& t, const QObject* origin) override
    {
        // Text and count change before the signal goes out, so a listener reading the document
        // back sees the new text under the new revision. Tests that assign text directly skip this
        // signal and must call reloadContent() themselves.
        text = t;
        ++commits;
        emit contentsChanged(origin, contentRevision());
    }
    void save() override {}
    void saveAs() override {}
};

// The positions matter to the tests: "very old dog" starts at 4, "warm sun" at 30, and "very"
// occurs twice, at 4 and at 47.
const QString draft = QStringLiteral("The very old dog slept in the warm sun. It was very quiet.");

// The reply names its passages by their words and gives no positions, so the sheet has to find
// them. Against the draft the first two passages are each found once, while the third is ambiguous
// and has an empty replacement, meaning a deletion.
QString suggestionsReply()
{
    return QStringLiteral(R"({"suggestions":[
        {"original":"very old dog","replacement":"ancient hound of the marsh","explanation":"A stronger noun phrase"},
        {"original":"warm sun","replacement":"sunshine","explanation":"Shorter"},
        {"original":"very","replacement":"","explanation":"Filler word"}],
        "summary":"Some filler words can go."})");
}

// Each test gets a real editor screen over an in-memory store, a scripted local server and
// in-memory settings. The usual course is replyWith(), then open(), then a click on the analyse
// button, then a wait for the page that follows.
class RefinementSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        // The record must exist before usingProvider(), which writes the provider and model into
        // it.
        record = container->mainContext().create<AISettings>();
        usingProvider(allProviderWires[1]);
        // Stored before the screen is built on these settings; the tests below read and type
        // through the continuous editor.
        settings->setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        document.text = AttributedString(draft);
        DocumentEditorInputs in;
        in.documentID = QStringLiteral("DOC-1");
        in.documentTitle = QStringLiteral("Marsh");
        in.editorScopeID = QStringLiteral("refinement-editor");
        in.document = &document;
        in.storyContext = [this] { return &container->mainContext(); };
        in.aiServices = &manager;
        screen = std::make_unique<DocumentEditorView>(std::move(in), nullptr, settings.get(), &commands);
        screen->resize(1000, 700);
        screen->show();
        // The tests send mouse and key events and look for visible buttons, so none may start
        // before the window is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so the screen may not
        // exist yet. The sheet is deleted here while the screen, document, manager and server it
        // works with are still alive.
        if (screen && screen->proofing()->refinementSheet())
            delete screen->proofing()->refinementSheet();
    }

    // Points the stored settings, the service manager and the scripted server at one provider.
    // SetUp has already called this once, so a test that switches provider first needs the
    // overrides of the earlier call cleared. Call it before replyWith(), which takes its path and
    // reply format from the current wire.
    void usingProvider(const ProviderWire& wire)
    {
        manager.clearServiceOverrides();
        record->setProvider(wire.provider);
        record->setModel(QStringLiteral("editor-model"), wire.provider);
        wire.connect(server, manager, *record);
        // The parameter hides the member of the same name, hence the explicit this.
        this->wire = wire;
    }
    // Scripts the answer for the current provider's path; calling it again changes what the next
    // request gets. With a delay the whole body becomes a single late piece, which keeps the
    // loading page up long enough to be checked.
    void replyWith(const QString& text, int delayMs = 0)
    {
        ScriptedResponse response = wire.reply(text);
        if (delayMs > 0)
            response.pieces = {{response.body, delayMs}};
        server.route(wire.path(QStringLiteral("editor-model")), response);
    }

    RefinementView* open(int type = 0) { return screen->proofing()->showRefinement(type); }
    // Clicks the `index`th shown button of that name, once the sheet shows it.
    static void click(QWidget* sheet, const QString& name, int index = 0)
    {
        // Collected afresh on every poll, because rows change while the sheet updates and an
        // earlier list could hold buttons that are now hidden or gone. Hidden buttons are left
        // out, so the index counts what an author would see: once a row is applied, index 0 means
        // the next open row.
        QList<QAbstractButton*> visible;
        waitUntil([&] {
            visible.clear();
            for (auto* b : sheet->findChildren<QAbstractButton*>(name))
                if (b->isVisible())
                    visible << b;
            return visible.size() > index;
        });
        // A fatal assertion leaves only this helper, not the test that called it, so a missing
        // button is reported here and the test goes on to its next check.
        ASSERT_GT(visible.size(), index) << name.toStdString();
        QTest::mouseClick(visible[index], Qt::LeftButton);
    }
    // The named button is drawn at its own padding and radius, its height the text's and the padding.
    static void expectShape(QWidget* sheet, const QString& name, const QMargins& padding, double radius)
    {
        auto* button = sheet->findChild<AnalysisSheetPages::ShapedButton*>(name);
        ASSERT_TRUE(button) << name.toStdString();
        EXPECT_EQ(button->shape().padding, padding) << name.toStdString();
        EXPECT_EQ(button->shape().radius, radius) << name.toStdString();
        // The height must match exactly, while the width may be larger than text and padding. For
        // the Apply button, with 6 above and below, the height is the font's height plus 12.
        EXPECT_EQ(button->sizeHint().height(), QFontMetrics(button->font()).height() + padding.top() + padding.bottom());
        EXPECT_GE(button->sizeHint().width(),
                  QFontMetrics(button->font()).horizontalAdvance(button->text()) + padding.left() + padding.right());
    }
    // Opens row `index` and presses its Apply button.
    void applyRow(RefinementView* sheet, int index)
    {
        click(sheet, QStringLiteral("SuggestionChevron"), index);
        // The row eases open before its button can be reached.
        waitUntil([&] { return !sheet->findChild<QVariantAnimation*>(QStringLiteral("SuggestionRowResize")); });
        expectShape(sheet, QStringLiteral("ApplySuggestionButton"), QMargins(12, 6, 12, 6), 8);
        click(sheet, QStringLiteral("ApplySuggestionButton"));
        test::runQueuedWork();
    }
    QString editorText() const { return screen->editor()->plainText(); }

    // Members are destroyed in reverse order, so the screen goes first, before the document,
    // manager, commands and settings it was given pointers to. Keep it declared last.
    std::unique_ptr<Settings> settings = Settings::inMemory();
    CommandCenter commands;
    LocalHttpServer server;
    ai::AIServiceManager manager{ai::AppVariant::direct};
    std::unique_ptr<store::ModelContainer> container;
    AISettings* record = nullptr;
    ProviderWire wire{AIProviderType::openAICompatibleLocal};
    SheetDocument document;
    std::unique_ptr<DocumentEditorView> screen;
};

} // namespace refinement_sheet_tests

using namespace refinement_sheet_tests;

TEST_F(RefinementSheet, AppliesSuggestionsOneAtATimeAsUndoableEdits)
{
    // The 300 ms delay is what makes the loading page observable right after the click; an
    // immediate reply could already have replaced it.
    replyWith(suggestionsReply(), 300);
    RefinementView* sheet = open(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Conciseness"));
    EXPECT_EQ(sheet->page(), RefinementView::Page::start);
    EXPECT_FALSE(sheet->reanalyzeButton()->isVisible());
    click(sheet, QStringLiteral("AnalyzeTextButton"));
    EXPECT_EQ(sheet->page(), RefinementView::Page::loading);
    ASSERT_TRUE(waitUntil([&] { return sheet->page() == RefinementView::Page::suggestions; }));
    // The request must carry the fixed prompt followed by the draft, unchanged and complete.
    EXPECT_EQ(wire.userText(server.requests().last()),
              QStringLiteral("Please analyze this text and provide suggestions:\n\n") + draft);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("RefinementCount"))->text(), QStringLiteral("3 suggestions"));
    EXPECT_FALSE(sheet->findChild<QLabel*>(QStringLiteral("RefinementAppliedCount"))->isVisible());
    EXPECT_TRUE(sheet->reanalyzeButton()->isVisible());

    // The first suggestion lengthens the text before the second, which moves along.
    applyRow(sheet, 0);
    const QString once = QStringLiteral("The ancient hound of the marsh slept in the warm sun. It was very quiet.");
    ASSERT_TRUE(waitUntil([&] { return editorText() == once; }));
    EXPECT_EQ(document.text.string(), once);
    EXPECT_TRUE(sheet->suggestions()[0].isApplied);
    // The first replacement turns 12 characters into 26, so everything behind it moves by 14:
    // "warm sun" goes from 30 to 44 and keeps its length of 8.
    EXPECT_EQ(sheet->suggestions()[1].sourceRange, (TextRange{int(once.indexOf(QStringLiteral("warm sun"))), 8}));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("RefinementAppliedCount"))->text(), QStringLiteral("1 applied"));
    EXPECT_EQ(sheet->findChildren<QLabel*>(QStringLiteral("ChangeApplied")).size(), 1);
    // An applied suggestion stays in the list and in the total; only the applied count goes up.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("RefinementCount"))->text(), QStringLiteral("3 suggestions"));

    applyRow(sheet, 0); // the first row still open is now the second suggestion
    const QString twice = QStringLiteral("The ancient hound of the marsh slept in the sunshine. It was very quiet.");
    ASSERT_TRUE(waitUntil([&] { return editorText() == twice; }));
    EXPECT_FALSE(sheet->applicationNotice());

    // "very" now occurs once, but it never had a place of its own: not applied, the author is told.
    applyRow(sheet, 0);
    // In the analysed draft "very" stood at 4 and 47. The first edit removed the one at 4 and
    // moved the other to 61, but a single remaining match does not make the suggestion applicable
    // afterwards.
    waitUntil([&] { return sheet->applicationNotice() == RefinementView::staleNotice; });
    EXPECT_EQ(sheet->applicationNotice(), RefinementView::staleNotice);
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("RefinementNotice"))->isVisible());
    EXPECT_EQ(editorText(), twice);

    // Each applied suggestion is one step of Undo.
    sheet->hide();
    screen->editor()->textView()->setFocus();
    // One Ctrl+Z takes back only "sunshine" and leaves the first suggestion in place. The refused
    // third one committed nothing, so it adds no step in between.
    QTest::keyClick(screen->editor()->textView(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return editorText() == once; }));
}

TEST_F(RefinementSheet, AnOutsideEditMakesTheNextApplyStale)
{
    replyWith(suggestionsReply());
    RefinementView* sheet = open(1);
    click(sheet, QStringLiteral("AnalyzeTextButton"));
    ASSERT_TRUE(waitUntil([&] { return sheet->page() == RefinementView::Page::suggestions; }));
    sheet->hide();
    QWidget* view = screen->editor()->textView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    // The addition is at the very end and leaves "very old dog" at 4 untouched. The suggestion is
    // refused all the same, because the whole text is compared with the analysed one and not just
    // the passage.
    QTest::keyClicks(view, QStringLiteral(" Rain."));
    ASSERT_TRUE(waitUntil([&] { return editorText().endsWith(QStringLiteral("Rain.")); }));
    const QString edited = editorText();
    sheet->show();
    applyRow(sheet, 0);
    waitUntil([&] { return sheet->applicationNotice() == RefinementView::staleNotice; });
    EXPECT_EQ(sheet->applicationNotice(), RefinementView::staleNotice);
    EXPECT_EQ(editorText(), edited);
    EXPECT_FALSE(sheet->suggestions()[0].isApplied);

    // Analysing again clears the notice and replaces the list. (The sheet analyses the text it
    // was opened with; the reply here has nothing.)
    replyWith(QStringLiteral(R"({"suggestions":[]})"));
    click(sheet, QStringLiteral("ReanalyzeButton"));
    ASSERT_TRUE(waitUntil([&] { return sheet->page() == RefinementView::Page::noSuggestions; }));
    EXPECT_FALSE(sheet->applicationNotice());
    // Without suggestions there is nothing to analyse again, so the button is hidden as on the
    // start page.
    EXPECT_FALSE(sheet->reanalyzeButton()->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("RefinementNoSuggestionsText"))->text(),
              QStringLiteral("No clarity improvements were found. Your text is already well-written!"));
}

// The chevron eases the row open and shut over 0.2 seconds instead of jumping to its new height.
TEST_F(RefinementSheet, TheChevronEasesTheRowOpenAndShut)
{
    replyWith(suggestionsReply());
    RefinementView* sheet = open(0);
    click(sheet, QStringLiteral("AnalyzeTextButton"));
    ASSERT_TRUE(waitUntil([&] { return sheet->page() == RefinementView::Page::suggestions; }));
    // Looks the row up anew on each call and skips hidden ones; it returns null until the list has
    // been built.
    const auto firstRow = [&]() -> QWidget* {
        for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("SuggestionRow")))
            if (row->property("suggestionIndex").toInt() == 0 && !row->isHidden())
                return row;
        return nullptr;
    };
    // A row not yet laid out has no height, and the collapsed height taken next is what the
    // closing pass is compared with.
    ASSERT_TRUE(waitUntil([&] { return firstRow() && firstRow()->height() > 0; }));
    const int collapsed = firstRow()->height();
    // The second pass starts from the open row the first one leaves behind, so the order of the
    // two values matters.
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "opening" : "closing");
        const int before = firstRow()->height();
        click(sheet, QStringLiteral("SuggestionChevron"));
        auto* ease = sheet->findChild<QVariantAnimation*>(QStringLiteral("SuggestionRowResize"));
        ASSERT_TRUE(ease) << "the new height is reached through an animation";
        auto* row = qobject_cast<QWidget*>(ease->parent());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->property("suggestionIndex").toInt(), 0);
        EXPECT_EQ(ease->duration(), 200);
        EXPECT_EQ(ease->easingCurve().type(), QEasingCurve::BezierSpline);
        // A straight line would give 0.25 here. A quadratic ease in and out gives 2 × 0.25² =
        // 0.125, which is within the tolerance, so it is the check of the curve type above that
        // rules that one out.
        EXPECT_NEAR(ease->easingCurve().valueForProgress(0.25), 0.129, 0.01) << "ease in and out";
        // No events are processed between the click and this check, so the animation has not
        // advanced yet; a jump to the new height would show here.
        EXPECT_EQ(row->height(), before) << "it starts from the old height";
        ASSERT_TRUE(waitUntil([&] { return !row->findChild<QVariantAnimation*>(QStringLiteral("SuggestionRowResize")); }));
        QApplication::processEvents();
        if (opening)
            EXPECT_GT(row->height(), before + 20) << "open, the details show";
        else
            EXPECT_EQ(row->height(), collapsed);
        // A height limit left over from the animation would clip the row when its content later
        // needs more room.
        EXPECT_EQ(row->maximumHeight(), QWIDGETSIZE_MAX) << "free again once eased";
    }
}

// A document of another id, or a document whose text is not the analysed one, takes no change.
TEST_F(RefinementSheet, TheEditorRefusesASuggestionForAnotherDocument)
{
    replyWith(suggestionsReply());
    RefinementView* sheet = open(2);
    click(sheet, QStringLiteral("AnalyzeTextButton"));
    ASSERT_TRUE(waitUntil([&] { return sheet->page() == RefinementView::Page::suggestions; }));
    // Only the id, title and screen change; the document object and its text stay the same, so the
    // refusal can come only from the id.
    screen->setDocument(QStringLiteral("DOC-2"), QStringLiteral("Fen"), QStringLiteral("refinement-editor"));
    // Counted after the switch, so that just the commits caused by the suggestion are compared.
    const int commits = document.commits;
    // Called directly instead of through the button: the notice must be set by the time the call
    // returns, hence no wait.
    sheet->applySuggestion(0);
    EXPECT_EQ(sheet->applicationNotice(), RefinementView::staleNotice);
    EXPECT_EQ(document.commits, commits);
}

TEST_F(RefinementSheet, FailuresNameTheProviderAndTryAgainStartsAtOnce)
{
    usingProvider(allProviderWires[3]); // Anthropic
    // No model is needed for the path, since Anthropic's Messages API takes the model in the
    // request body. The reply scripted further down therefore answers on this same path and
    // replaces the failure.
    server.route(wire.path({}), ScriptedResponse::json(R"({"type":"error","error":{"type":"api_error","message":"Server melted"}})", 500));
    RefinementView* sheet = open(0);
    click(sheet, QStringLiteral("AnalyzeTextButton"));
    ASSERT_TRUE(waitUntil([&] { return sheet->page() == RefinementView::Page::error; }));
    ASSERT_TRUE(sheet->errorMessage());
    EXPECT_TRUE(sheet->errorMessage()->startsWith(QStringLiteral("[Anthropic] "))) << sheet->errorMessage()->toStdString();
    EXPECT_TRUE(sheet->errorMessage()->contains(QStringLiteral("Server melted")));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("RefinementErrorMessage"))->text(), *sheet->errorMessage());

    expectShape(sheet, QStringLiteral("TryAgainButton"), QMargins(20, 8, 20, 8), 12);
    // The delay keeps the retry on the loading page while it is checked that the old error has
    // been cleared and that the sheet did not go back to its start page.
    replyWith(suggestionsReply(), 400);
    click(sheet, QStringLiteral("TryAgainButton"));
    EXPECT_EQ(sheet->page(), RefinementView::Page::loading);
    EXPECT_FALSE(sheet->errorMessage());
    ASSERT_TRUE(waitUntil([&] { return sheet->page() == RefinementView::Page::suggestions; }));
}

// The sheet asks the provider and model of the stored AI settings; the proofreading checks'
// user-default overrides are not the sheet's.
TEST_F(RefinementSheet, UsesTheStoredSettingsWithoutTheProofreadingOverrides)
{
    // These are the process-wide settings, not the fixture's in-memory ones. The guard below
    // removes both keys even when an assertion ends the test early, so later tests do not inherit
    // them.
    Settings& standard = Settings::standard();
    const QString providerKey = QStringLiteral("AISettings.selectedProvider");
    const QString modelsKey = QStringLiteral("AISettings.selectedModelsData");
    standard.setValue(providerKey, QStringLiteral("gemini"));
    standard.setValue(modelsKey, QByteArray(R"({"gemini":"g-1"})"));
    const auto cleanUp = qScopeGuard([&] {
        standard.remove(providerKey);
        standard.remove(modelsKey);
    });
    const RefinementSettings chosen = RefinementView::storedSettings(&container->mainContext());
    EXPECT_EQ(chosen.provider, wire.provider);
    EXPECT_EQ(chosen.currentModel, QStringLiteral("editor-model"));

    replyWith(suggestionsReply());
    RefinementView* sheet = open(0);
    click(sheet, QStringLiteral("AnalyzeTextButton"));
    // Waits for any end of loading instead of for the suggestions, so a failure ends the wait at
    // once and the next line can print its message.
    ASSERT_TRUE(waitUntil([&] { return sheet->page() != RefinementView::Page::loading; }));
    EXPECT_EQ(sheet->page(), RefinementView::Page::suggestions) << sheet->errorMessage().value_or(QString()).toStdString();
}

// The whole document goes in one request, however long; a reply with no JSON in it is an
// answer without suggestions, not a failure.
TEST_F(RefinementSheet, ALongDocumentGoesOutWholeAndAProseReplyIsNoFailure)
{
    // At the common estimate of four characters to a token, the 12000 characters below come to
    // about 3000 tokens, more than this context size, so any shortening to fit would show.
    record->ollamaContextTokens = 2048;
    usingProvider(allProviderWires[0]);
    const QString text(12000, u'a');
    document.text = AttributedString(text);
    // The text was assigned without commitEdit(), so no change signal went out and the editor has
    // to be told to read it again.
    screen->reloadContent();
    replyWith(QStringLiteral("I have no suggestions for this text."));
    RefinementView* sheet = open(0);
    click(sheet, QStringLiteral("AnalyzeTextButton"));
    ASSERT_TRUE(waitUntil([&] { return sheet->page() != RefinementView::Page::loading; }));
    EXPECT_EQ(sheet->page(), RefinementView::Page::noSuggestions) << sheet->errorMessage().value_or(QString()).toStdString();
    // Exactly one request rules out splitting, and the check that it ends with the full text rules
    // out cutting it short.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(wire.userText(server.requests().last()).endsWith(text));
}

TEST_F(RefinementSheet, AnEmptyDocumentCannotBeAnalysedAndClosingStartsOver)
{
    document.text = AttributedString(QString());
    screen->reloadContent();
    RefinementView* sheet = open(0);
    auto* analyze = sheet->findChild<QPushButton*>(QStringLiteral("AnalyzeTextButton"));
    ASSERT_TRUE(analyze);
    expectShape(sheet, QStringLiteral("AnalyzeTextButton"), QMargins(20, 12, 20, 12), 12);
    EXPECT_FALSE(analyze->isEnabled());
    // Clicked directly, to show that a disabled button neither leaves the start page nor sends a
    // request.
    QTest::mouseClick(analyze, Qt::LeftButton);
    EXPECT_EQ(sheet->page(), RefinementView::Page::start);
    EXPECT_TRUE(server.requests().isEmpty());

    document.text = AttributedString(draft);
    screen->reloadContent();
    // Long enough that the sheet is closed while its request is still unanswered; the reopened
    // sheet must show the start page, not the loading page of the abandoned analysis.
    replyWith(suggestionsReply(), 1500);
    sheet = open(0);
    click(sheet, QStringLiteral("AnalyzeTextButton"));
    click(sheet, QStringLiteral("CloseButton"));
    sheet = open(0);
    EXPECT_EQ(sheet->page(), RefinementView::Page::start);
}

// Shots of every state of the sheet, light and dark, for looking at.
TEST_F(RefinementSheet, ShotsOfEveryState)
{
    // The shots go to MIREFELL_SHOTS_DIR for looking at; without it they are still taken (and the
    // states they show still checked) into a folder that goes with the test.
    QTemporaryDir scratch;
    QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (folder.isEmpty())
        folder = scratch.path();
    replyWith(suggestionsReply());
    // Applies as the editor would, on a text of its own.
    const auto applyNothing = [](const AIRefinementSuggestion& s, const QString& expected) {
        return RefinementSuggestionApplier::apply(s, expected, AttributedString(expected));
    };
    const auto settingsOf = [this] { return RefinementView::storedSettings(&container->mainContext()); };
    // Builds a new sheet for every shot and drives it to its state before handing it over. The
    // sheet is not shown at that point, so the drivers call its methods directly; click() would
    // wait for visible buttons in vain.
    const auto shoot = [&](const QString& name, const std::function<void(RefinementView&)>& drive) {
        const auto shots = shootInAppearances([&]() -> QWidget* {
            auto* sheet = new RefinementView(RefinementType::conciseness, draft, applyNothing, settingsOf, &manager);
            drive(*sheet);
            return sheet;
        }, QSize(600, 500));
        EXPECT_TRUE(saveShots(shots, folder, QStringLiteral("refinement-") + name));
    };
    shoot(QStringLiteral("start"), [](RefinementView&) {});
    // The reply must stay away until the shots are taken, as this state is never waited for.
    replyWith(suggestionsReply(), 5000);
    shoot(QStringLiteral("loading"), [](RefinementView& s) { s.runAnalysis(); });
    replyWith(suggestionsReply());
    shoot(QStringLiteral("suggestions"), [](RefinementView& s) {
        s.runAnalysis();
        waitUntil([&] { return s.page() == RefinementView::Page::suggestions; });
        // Three states in one shot: "warm sun" is applied, the first row is opened, and "very",
        // which occurs twice in the draft, is refused and brings up the notice.
        s.applySuggestion(1);
        QTest::mouseClick(s.findChildren<QToolButton*>(QStringLiteral("SuggestionChevron")).value(0), Qt::LeftButton);
        s.applySuggestion(2);
    });
    replyWith(QStringLiteral(R"({"suggestions":[]})"));
    shoot(QStringLiteral("no-suggestions"), [](RefinementView& s) {
        s.runAnalysis();
        waitUntil([&] { return s.page() == RefinementView::Page::noSuggestions; });
    });
    // Routed directly because the failure needs its own status code, while replyWith() wraps a
    // text as the provider's normal answer.
    server.route(wire.path(QStringLiteral("editor-model")), ScriptedResponse::json(R"({"error":{"message":"Server melted"}})", 500));
    shoot(QStringLiteral("error"), [](RefinementView& s) {
        s.runAnalysis();
        waitUntil([&] { return s.page() == RefinementView::Page::error; });
    });
}
