#include "models/ModelSchema.h"
#include "support/Waiting.h"
#include "models/editor/EditorScoreHistory.h"
#include "platform/Settings.h"
#include "platform/spelling/GrammarChecker.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "viewmodels/EditorPanelModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

using Type = WritingIssue::IssueType;

bool pump(const std::function<bool()>& done, int ms = 8000)
{
    return test::pumpUntil(done, ms);
}

WritingIssue issue(Type type, qint64 location, const QString& word, QStringList suggestions = {})
{
    return WritingIssue(type, {location, word.size()}, word, std::move(suggestions));
}

// A panel over a real checker and an in-memory store, with the host's document held here.
struct Panel {
    std::unique_ptr<Settings> settings = Settings::inMemory();
    SpellChecker spelling{{QStringLiteral("/usr/share/hunspell")}, settings.get()};
    QuietGrammarChecker grammar;
    WritingAnalysisService service{spelling, grammar, *settings};
    CommandCenter commands;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<EditorPanelModel> model;
    AttributedString document;
    std::vector<TextRange> navigations;

    explicit Panel(const QString& text, const QString& scope = QStringLiteral("main-document-editor-A"))
    {
        spelling.setLanguage(QStringLiteral("en_US"));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        container = std::move(*opened);
        container->mainContext().setAutosaveInterval(0);
        model = std::make_unique<EditorPanelModel>(service, *settings, commands, nullptr, &container->mainContext());
        model->setScopeID(scope);
        document = AttributedString(text);
        model->setDocumentText(text);
        EditorPanelModel::Callbacks callbacks;
        callbacks.onNavigateToIssue = [this](TextRange r) { navigations.push_back(r); };
        callbacks.onApplyCorrections = [this](const std::vector<ProofingCorrection>& corrections) {
            auto result = ProofingCorrectionApplier::apply(corrections, document);
            if (result.applied) {
                document = *result.applied;
                model->setDocumentText(document.string()); // the host's change reaches the panel at once
            }
            return result;
        };
        model->setCallbacks(std::move(callbacks));
    }
    void analysis(std::vector<WritingIssue> spellingIssues, std::vector<WritingIssue> grammarIssues = {}, bool partial = false)
    {
        WritingAnalysisResult r;
        r.spellingIssues = std::move(spellingIssues);
        r.grammarIssues = std::move(grammarIssues);
        r.isPartialAnalysis = partial;
        service.updateLastAnalysis(r);
    }
    QStringList sessionWords() const
    {
        QStringList out;
        for (const auto& i : model->activeCorrectionSession())
            out << QStringLiteral("%1@%2").arg(i.word).arg(i.range.location);
        return out;
    }
};

} // namespace

TEST(EditorPanelModel, SessionDropsIgnoredAndDuplicateIssuesSortsAndNavigatesTwice)
{
    Panel p(QStringLiteral("Teh cat and teh dog saw Teh end."));
    const auto first = issue(Type::spelling, 12, QStringLiteral("teh"));
    p.model->startCorrectionSession({first, issue(Type::spelling, 0, QStringLiteral("Teh")),
                                     issue(Type::grammar, 12, QStringLiteral("teh")), // same word and place
                                     issue(Type::spelling, 24, QStringLiteral("Teh"))});
    EXPECT_EQ(p.sessionWords(), (QStringList{QStringLiteral("Teh@0"), QStringLiteral("teh@12"), QStringLiteral("Teh@24")}));
    ASSERT_TRUE(p.model->selectedIssue());
    EXPECT_EQ(p.model->selectedIssue()->range.location, 0);
    EXPECT_EQ(p.navigations.size(), 1u);
    ASSERT_TRUE(pump([&] { return p.navigations.size() == 2; }, 1000));
    EXPECT_EQ(p.navigations[1], (TextRange{0, 3}));

    p.model->ignoreAllOccurrences(p.model->activeCorrectionSession().front());
    EXPECT_TRUE(p.model->activeCorrectionSession().empty()); // every case of the word
    EXPECT_FALSE(p.model->selectedIssue());
    p.model->startCorrectionSession({first});
    EXPECT_TRUE(p.model->activeCorrectionSession().empty());
}

// The delayed repeat reaches the editor even when the author has gone to another issue in the
// meantime: each navigation with a repeat is sent twice, the second 0.1 s after the first.
TEST(EditorPanelModel, TheDelayedRepeatReachesTheEditorAfterAnotherNavigation)
{
    Panel p(QStringLiteral("Teh cat and teh dog."));
    p.analysis({issue(Type::spelling, 0, QStringLiteral("Teh")), issue(Type::spelling, 12, QStringLiteral("teh"))});
    QElapsedTimer clock;
    clock.start();
    p.model->startCorrectionSession(p.service.lastAnalysis()->spellingIssues); // shows "Teh", repeat pending
    p.model->stepAnalysisIssue(true);                                           // the chevron goes on to "teh"
    ASSERT_EQ(p.navigations, (std::vector<TextRange>{{0, 3}, {12, 3}}));
    ASSERT_TRUE(pump([&] { return p.navigations.size() == 3; }, 2000)) << "the repeat never came";
    EXPECT_GE(clock.elapsed(), EditorPanelModel::navigationRepeatMilliseconds);
    EXPECT_EQ(p.navigations[2], (TextRange{0, 3}));
}

TEST(EditorPanelModel, RangesAreRepairedNearTheirOldPlaceOnly)
{
    Panel p(QStringLiteral("Once upon a time the Teh was here."));
    // Case differs: accepted as it stands.
    const auto exact = issue(Type::spelling, 21, QStringLiteral("teh"));
    EXPECT_EQ(p.model->validateAndFixRange(exact).id, exact.id);
    // Six units off: found in the window, a new issue.
    const auto moved = p.model->validateAndFixRange(issue(Type::spelling, 15, QStringLiteral("Teh")));
    EXPECT_EQ(moved.range.location, 21);
    // Too far: left as it was.
    const auto far = issue(Type::spelling, 2, QStringLiteral("Teh"));
    EXPECT_EQ(p.model->validateAndFixRange(far).id, far.id);
}

TEST(EditorPanelModel, AFixMovesLaterIssuesAndItsOwnTextChangeIsNotReanalysed)
{
    Panel p(QStringLiteral("Teh cat recieve the mesage."));
    p.analysis({issue(Type::spelling, 0, QStringLiteral("Teh"), {QStringLiteral("The")}),
                issue(Type::spelling, 8, QStringLiteral("recieve"), {QStringLiteral("receive")}),
                issue(Type::spelling, 20, QStringLiteral("mesage"), {QStringLiteral("message")})});
    p.model->startCorrectionSession(p.service.lastAnalysis()->spellingIssues);
    const QString thirdID = p.model->activeCorrectionSession()[2].id;
    // A same-length fix moves nothing.
    p.model->handleApplyFirstSuggestion();
    EXPECT_EQ(p.document.string(), QStringLiteral("The cat recieve the mesage."));
    EXPECT_EQ(p.model->activeCorrectionSession()[1].id, thirdID);
    EXPECT_FALSE(p.model->isReanalysisPending());
    EXPECT_FALSE(p.model->pendingProgrammaticText());
    // A longer one moves the issue after it, under a new id.
    p.model->applySuggestion(p.model->activeCorrectionSession().front(), QStringLiteral("receives"));
    EXPECT_EQ(p.document.string(), QStringLiteral("The cat receives the mesage."));
    ASSERT_EQ(p.model->activeCorrectionSession().size(), 1u);
    EXPECT_EQ(p.model->activeCorrectionSession()[0].range.location, 21);
    EXPECT_NE(p.model->activeCorrectionSession()[0].id, thirdID);
    EXPECT_EQ(p.model->selectedIssue()->word, QStringLiteral("mesage"));
    EXPECT_FALSE(p.model->correctionNotice());
    EXPECT_FALSE(p.model->isReanalysisPending());

    // The author changed the word before the panel heard of it: nothing is applied, the notice shows.
    p.document = AttributedString(QStringLiteral("The cat receives the note."));
    p.model->applySuggestion(p.model->activeCorrectionSession()[0], QStringLiteral("message"));
    EXPECT_EQ(p.document.string(), QStringLiteral("The cat receives the note."));
    EXPECT_EQ(p.model->correctionNotice(), EditorPanelModel::staleNotice);
    EXPECT_TRUE(p.model->activeCorrectionSession().empty());
}

// Every fix and ignore goes on at the first issue the session has left, wherever the handled
// one stood, and leaves the navigator's position ("3/4") where the chevrons put it. Ignoring a
// spelling word through the panel's command selects the first issue of the new analysis.
TEST(EditorPanelModel, FixesAndIgnoresGoOnAtTheFirstIssueLeft)
{
    const QString text = QStringLiteral("Teh cat recieve the mesage and wrold.");
    Panel p(text);
    p.analysis({issue(Type::spelling, 0, QStringLiteral("Teh"), {QStringLiteral("The")}),
                issue(Type::spelling, 8, QStringLiteral("recieve"), {QStringLiteral("receive")}),
                issue(Type::spelling, 20, QStringLiteral("mesage"), {QStringLiteral("message")}),
                issue(Type::spelling, 31, QStringLiteral("wrold"), {QStringLiteral("world")})});
    p.model->startCorrectionSession(p.service.lastAnalysis()->spellingIssues);
    p.model->stepAnalysisIssue(true);
    p.model->stepAnalysisIssue(true);
    ASSERT_EQ(p.model->selectedIssue()->word, QStringLiteral("mesage"));
    ASSERT_EQ(p.service.currentIssueIndex(), 2);

    p.model->ignoreOnce(*p.model->selectedIssue());
    EXPECT_EQ(p.model->selectedIssue()->word, QStringLiteral("Teh"));
    EXPECT_EQ(p.service.currentIssueIndex(), 2) << "only the chevrons move the position";
    p.model->applySuggestion(p.model->activeCorrectionSession()[1], QStringLiteral("receive")); // "recieve"
    EXPECT_EQ(p.model->selectedIssue()->word, QStringLiteral("Teh"));
    p.model->addToDictionaryAndContinue(p.model->activeCorrectionSession()[1]); // "wrold"
    EXPECT_EQ(p.model->selectedIssue()->word, QStringLiteral("Teh"));
    EXPECT_EQ(p.service.currentIssueIndex(), 2);

    // A fresh panel: ignoring "recieve" through the command re-analyses and selects the
    // document's first issue, not the next one after the ignored word.
    Panel q(text);
    q.model->analyzeDocument();
    ASSERT_TRUE(pump([&] { return q.service.lastAnalysis() && !q.model->isAnalyzing(); }));
    const auto all = q.service.lastAnalysis()->allIssues();
    ASSERT_GE(all.size(), 3u);
    ASSERT_EQ(all[1].word, QStringLiteral("recieve"));
    q.model->stepAnalysisIssue(true);
    ASSERT_EQ(q.model->selectedIssue()->word, QStringLiteral("recieve"));
    const size_t navigatedBefore = q.navigations.size();
    q.model->handleIgnoreIssue();
    // The fresh analysis ends by sending its selection to the editor. The selection may pass over
    // another issue on the way (the ignored word leaves the analysis at once), and the analysis
    // time can fall in the same millisecond as the last one's: the wait is for that navigation.
    ASSERT_TRUE(pump([&] {
        return std::any_of(q.navigations.begin() + std::ptrdiff_t(navigatedBefore), q.navigations.end(),
                           [](TextRange r) { return r.location == 0; });
    })) << "the document's first issue was never shown";
    ASSERT_TRUE(q.model->selectedIssue());
    EXPECT_EQ(q.model->selectedIssue()->range.location, 0);
}

// The navigator's position is the analysis' cursor: a session that starts further down, or the
// Next Issue command, shows another card but leaves the position where the chevrons left it,
// and the chevrons go on from that position, not from the card.
TEST(EditorPanelModel, OnlyTheChevronsMoveTheNavigatorsPosition)
{
    Panel p(QStringLiteral("Teh cat recieve the mesage and wrold."));
    p.analysis({issue(Type::spelling, 0, QStringLiteral("Teh")), issue(Type::spelling, 8, QStringLiteral("recieve")),
                issue(Type::spelling, 20, QStringLiteral("mesage")), issue(Type::spelling, 31, QStringLiteral("wrold"))});
    const auto all = p.service.lastAnalysis()->allIssues();
    p.model->startCorrectionSession({all[2], all[3]});
    ASSERT_EQ(p.model->selectedIssue()->word, QStringLiteral("mesage"));
    EXPECT_EQ(p.service.currentIssueIndex(), 0);
    p.model->handleNextIssue();
    ASSERT_EQ(p.model->selectedIssue()->word, QStringLiteral("wrold"));
    EXPECT_EQ(p.service.currentIssueIndex(), 0);

    p.model->stepAnalysisIssue(true);
    EXPECT_EQ(p.model->selectedIssue()->word, QStringLiteral("recieve"));
    EXPECT_EQ(p.service.currentIssueIndex(), 1);
    p.model->stepAnalysisIssue(false);
    p.model->stepAnalysisIssue(false);
    EXPECT_EQ(p.model->selectedIssue()->word, QStringLiteral("wrold")) << "backwards from the first wraps to the last";
    EXPECT_EQ(p.service.currentIssueIndex(), 3);
}

TEST(EditorPanelModel, FixAllReplacesEveryCaseOfTheWordInOneStep)
{
    Panel p(QStringLiteral("teh one, Teh two, TEH three"));
    p.analysis({issue(Type::spelling, 0, QStringLiteral("teh"), {QStringLiteral("the")}),
                issue(Type::spelling, 9, QStringLiteral("Teh"), {QStringLiteral("the")}),
                issue(Type::spelling, 18, QStringLiteral("TEH"), {QStringLiteral("the")})});
    p.model->startCorrectionSession(p.service.lastAnalysis()->spellingIssues);
    EXPECT_EQ(p.model->occurrenceCount(p.model->activeCorrectionSession()[0]), 3);
    p.model->fixAllOccurrences(p.model->activeCorrectionSession()[1], QStringLiteral("the"));
    EXPECT_EQ(p.document.string(), QStringLiteral("the one, the two, the three"));
    EXPECT_TRUE(p.model->activeCorrectionSession().empty());
    EXPECT_FALSE(p.model->selectedIssue());
}

TEST(EditorPanelModel, EditsMoveTheSessionAndTheReanalysisWaitsForAPause)
{
    Panel p(QStringLiteral("Teh cat and teh dog."));
    p.analysis({issue(Type::spelling, 0, QStringLiteral("Teh")), issue(Type::spelling, 12, QStringLiteral("teh"))});
    p.model->startCorrectionSession(p.service.lastAnalysis()->spellingIssues);
    p.model->handleNextIssue(); // the second issue
    const QString selected = p.model->selectedIssue()->id;
    p.model->setDocumentText(QStringLiteral("Teh cat and teh dog!")); // after it: stays selected
    EXPECT_EQ(p.model->selectedIssue()->id, selected);
    EXPECT_TRUE(p.model->isReanalysisPending());
    p.model->setDocumentText(QStringLiteral("A Teh cat and teh dog!")); // before it: moved, first selected
    EXPECT_EQ(p.sessionWords(), (QStringList{QStringLiteral("Teh@2"), QStringLiteral("teh@14")}));
    EXPECT_EQ(p.model->selectedIssue()->range.location, 2);
    // Two seconds after the last edit one analysis runs and rebuilds the session.
    ASSERT_TRUE(pump([&] { return !p.model->isReanalysisPending() && !p.model->isAnalyzing(); }, 6000));
    ASSERT_TRUE(p.service.lastAnalysis());
    EXPECT_EQ(p.sessionWords(), (QStringList{QStringLiteral("Teh@2"), QStringLiteral("teh@14")}));
}

// The proofing commands reach every panel on screen, whichever editor they name, or none; a
// panel off screen does not act on them.
TEST(EditorPanelModel, CommandsReachEveryPanelOnScreenWhateverTheirObject)
{
    Panel a(QStringLiteral("Teh cat and teh dog."), QStringLiteral("main-document-editor-A"));
    EditorPanelModel b(a.service, *a.settings, a.commands, nullptr, nullptr);
    b.setScopeID(QStringLiteral("document-window-editor-B"));
    b.setDocumentText(a.document.string());
    EditorPanelModel hidden(a.service, *a.settings, a.commands, nullptr, nullptr);
    hidden.setDocumentText(a.document.string());
    a.model->setActive(true);
    b.setActive(true);
    a.analysis({issue(Type::spelling, 0, QStringLiteral("Teh"))}, {issue(Type::grammar, 12, QStringLiteral("teh"))});
    a.commands.post(CommandNames::proofingNextIssue, QStringLiteral("main-document-editor-A"));
    ASSERT_TRUE(a.model->selectedIssue());
    ASSERT_TRUE(b.selectedIssue());
    EXPECT_EQ(a.model->selectedIssue()->range.location, 0);
    EXPECT_EQ(b.selectedIssue()->range.location, 0);
    a.commands.post(CommandNames::proofingNextIssue); // no editor named
    EXPECT_EQ(a.model->selectedIssue()->range.location, 12);
    EXPECT_EQ(b.selectedIssue()->range.location, 12);
    a.commands.post(CommandNames::proofingPreviousIssue, QStringLiteral("document-window-editor-B"));
    EXPECT_EQ(a.model->selectedIssue()->range.location, 0);
    EXPECT_EQ(b.selectedIssue()->range.location, 0);
    EXPECT_FALSE(hidden.selectedIssue());
    // Wrapping: previous from the first is the last.
    b.handlePreviousIssue();
    EXPECT_EQ(b.selectedIssue()->range.location, 12);
    // The filter narrows the walk; ignored words are skipped in any case.
    a.model->setFilterType(EditorPanelModel::IssueFilterType::grammar);
    a.model->handleNextIssue();
    EXPECT_EQ(a.model->selectedIssue()->type, Type::grammar);
    a.model->setFilterType(EditorPanelModel::IssueFilterType::spelling);
    a.model->ignoreAllOccurrences(issue(Type::spelling, 0, QStringLiteral("TEH")));
    EXPECT_TRUE(a.model->filteredIssues().empty());
    EXPECT_EQ(a.model->countForFilterType(EditorPanelModel::IssueFilterType::all), 2); // counts stay whole
}

// A fix changes the text and the session, not the analysis: no new analysis runs, no score is
// recorded, the counts and the navigator's position stay until the author's next pause.
TEST(EditorPanelModel, AFixStartsNoAnalysis)
{
    Panel p(QStringLiteral("Teh cat recieve the mesage."));
    p.model->setActive(true); // as on screen
    p.model->analyzeDocument();
    ASSERT_TRUE(pump([&] { return p.service.lastAnalysis() && !p.model->isAnalyzing(); }));
    const auto entries = [&] { return p.container->mainContext().fetch<EditorScoreHistory>()->size(); };
    ASSERT_EQ(entries(), 1u);
    const QDateTime analysedAt = p.service.lastAnalysis()->analyzedAt;
    p.model->startCorrectionSession(p.service.lastAnalysis()->spellingIssues);
    p.model->stepAnalysisIssue(true);
    ASSERT_EQ(p.service.currentIssueIndex(), 1);
    const WritingIssue first = p.model->activeCorrectionSession().front();
    p.model->applySuggestion(first, QStringLiteral("The"));
    ASSERT_EQ(p.document.string(), QStringLiteral("The cat recieve the mesage."));
    EXPECT_FALSE(p.model->isAnalyzing());
    QTest::qWait(300); // nothing to wait for: the check is that no analysis starts
    EXPECT_FALSE(p.service.isAnalyzing());
    EXPECT_EQ(p.service.lastAnalysis()->analyzedAt, analysedAt);
    EXPECT_EQ(p.model->countForFilterType(EditorPanelModel::IssueFilterType::spelling), 3);
    EXPECT_EQ(p.service.currentIssueIndex(), 1);
    EXPECT_EQ(entries(), 1u);
    EXPECT_FALSE(p.model->isReanalysisPending());
}

// Ignore All and Add to Dictionary take the word out of the session and leave the analysis
// alone: the counts keep the word until the next analysis, none starts, and with no session
// the selection is cleared.
TEST(EditorPanelModel, IgnoreAllAndAddToDictionaryLeaveTheAnalysisAsItIs)
{
    for (const bool learn : {false, true}) {
        SCOPED_TRACE(learn ? "Add to Dictionary" : "Ignore All");
        const QString word = learn ? QStringLiteral("Quorblex") : QStringLiteral("Zindlewort");
        Panel p(word + QStringLiteral(" saw teh dog."));
        p.model->setActive(true);
        p.model->analyzeDocument();
        ASSERT_TRUE(pump([&] { return p.service.lastAnalysis() && !p.model->isAnalyzing(); }));
        ASSERT_EQ(p.model->countForFilterType(EditorPanelModel::IssueFilterType::spelling), 2);
        const QDateTime analysedAt = p.service.lastAnalysis()->analyzedAt;
        p.model->stepAnalysisIssue(false);
        p.model->stepAnalysisIssue(true); // the word, reached with the chevrons: no session
        ASSERT_EQ(p.model->selectedIssue()->word, word);
        ASSERT_TRUE(p.model->activeCorrectionSession().empty());
        learn ? p.model->addToDictionaryAndContinue(*p.model->selectedIssue())
              : p.model->ignoreAllOccurrences(*p.model->selectedIssue());
        EXPECT_FALSE(p.model->selectedIssue());
        QTest::qWait(500); // nothing to wait for: the check is that no analysis starts
        EXPECT_FALSE(p.service.isAnalyzing());
        EXPECT_EQ(p.service.lastAnalysis()->analyzedAt, analysedAt);
        EXPECT_EQ(p.model->countForFilterType(EditorPanelModel::IssueFilterType::spelling), 2);
        if (learn)
            p.spelling.unlearnWord(word);
    }
}

// Ignoring a spelling word by its command leaves the session and the words ignored for it as
// they are; the new analysis selects the document's first issue.
TEST(EditorPanelModel, TheIgnoreCommandLeavesTheSessionAsItIs)
{
    Panel p(QStringLiteral("Teh cat recieve the mesage."));
    p.model->analyzeDocument();
    ASSERT_TRUE(pump([&] { return p.service.lastAnalysis() && !p.model->isAnalyzing(); }));
    p.model->startCorrectionSession(p.service.lastAnalysis()->spellingIssues);
    p.model->handleNextIssue();
    ASSERT_EQ(p.model->selectedIssue()->word, QStringLiteral("recieve"));
    const QStringList before = p.sessionWords();
    ASSERT_EQ(before.size(), 3);
    // A short text is analysed again within the same millisecond: the fresh result is told by
    // its publication, not by its time.
    int published = 0;
    QObject::connect(&p.service, &WritingAnalysisService::lastAnalysisChanged, [&] { ++published; });
    p.model->handleIgnoreIssue();
    EXPECT_EQ(p.sessionWords(), before);
    ASSERT_TRUE(pump([&] { return published > 0 && !p.service.isAnalyzing(); }));
    EXPECT_EQ(p.sessionWords(), before);
    EXPECT_TRUE(p.model->sessionIgnoredWords().empty());
    ASSERT_TRUE(p.model->selectedIssue());
    EXPECT_EQ(p.model->selectedIssue()->range.location, 0);
}

// Two runs that overlap: each clears the flag when its own result arrives, so the first one's
// end clears it while the second still runs.
TEST(EditorPanelModel, EachRunClearsTheAnalyzingFlagWhenItsResultArrives)
{
    Panel p(QStringLiteral("A short note."));
    p.model->analyzeDocument();
    QString draft;
    for (int i = 0; i < 21000; ++i)
        draft += QStringLiteral("word ");
    p.model->setDocumentText(draft);
    p.model->cancelPendingReanalysis();
    p.model->analyzeDocument();
    ASSERT_TRUE(p.model->isAnalyzing());
    ASSERT_TRUE(pump([&] { return !p.model->isAnalyzing(); }, 20000));
    EXPECT_TRUE(p.service.isAnalyzing()) << "the second run was still going";
    ASSERT_TRUE(pump([&] { return !p.service.isAnalyzing(); }, 20000));
}

// An entry names no document: its title is the text's first 50 characters as the author sees
// them, so a letter with its accent mark is never cut in two.
TEST(EditorPanelModel, CompleteAnalysesAreRecordedUnderTheOpeningOfTheText)
{
    // 50 characters, the last a "c" with a combining acute accent: 51 UTF-16 units.
    const QString opening = QStringLiteral("Teh opening line of a private manuscript, with a c") + QChar(0x0301);
    Panel p(opening + QStringLiteral("afe and more after it."));
    p.model->analyzeDocument();
    ASSERT_TRUE(pump([&] { return !p.model->isAnalyzing(); }));
    auto entries = p.container->mainContext().fetch<EditorScoreHistory>();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_FALSE((*entries)[0]->documentId());
    EXPECT_EQ((*entries)[0]->documentTitle(), opening);
    EXPECT_GE((*entries)[0]->spellingCount(), 1);
}

// Next and Previous find the selection in the list by its id only: once a newer analysis has
// replaced the list, with the selected word still at its place or gone, both start at the first.
TEST(EditorPanelModel, CommandsStartAtTheFirstIssueWhenTheSelectionHasLeftTheList)
{
    const auto findings = [](bool withMesage) {
        std::vector<WritingIssue> out{issue(Type::spelling, 0, QStringLiteral("Teh")),
                                      issue(Type::spelling, 8, QStringLiteral("recieve"))};
        if (withMesage)
            out.push_back(issue(Type::spelling, 20, QStringLiteral("mesage")));
        out.push_back(issue(Type::spelling, 31, QStringLiteral("didnt")));
        return out;
    };
    for (const bool next : {true, false}) {
        for (const bool stillFound : {true, false}) {
            SCOPED_TRACE(std::string(next ? "next" : "previous") + (stillFound ? ", found again" : ", gone"));
            Panel p(QStringLiteral("Teh cat recieve the mesage and didnt."));
            p.analysis(findings(true));
            for (int i = 0; i < 3; ++i)
                p.model->handleNextIssue();
            ASSERT_EQ(p.model->selectedIssue()->word, QStringLiteral("mesage"));
            p.analysis(findings(stillFound));
            next ? p.model->handleNextIssue() : p.model->handlePreviousIssue();
            EXPECT_EQ(p.model->selectedIssue()->word, QStringLiteral("Teh"));
            EXPECT_EQ(p.navigations.back(), (TextRange{0, 3}));
        }
    }
}

// The rebuild after a typing pause selects the first occurrence of the author's word, not the
// one at or after the old place.
TEST(EditorPanelModel, TheReanalysisSelectsTheFirstOccurrenceOfTheSelectedWord)
{
    const QString text = QStringLiteral("Quorblex saw Quorblex go.");
    Panel p(text);
    p.model->analyzeDocument();
    ASSERT_TRUE(pump([&] { return p.service.lastAnalysis() && !p.model->isAnalyzing(); }));
    p.model->startCorrectionSession(p.service.lastAnalysis()->spellingIssues);
    ASSERT_EQ(p.sessionWords(), (QStringList{QStringLiteral("Quorblex@0"), QStringLiteral("Quorblex@13")}));
    p.model->handleNextIssue();
    ASSERT_EQ(p.model->selectedIssue()->range.location, 13);
    p.navigations.clear();
    p.model->setDocumentText(text + QStringLiteral(" Then rain."));
    ASSERT_TRUE(pump([&] { return !p.model->isReanalysisPending() && !p.model->isAnalyzing() && !p.navigations.empty(); }, 8000));
    EXPECT_EQ(p.model->selectedIssue()->range.location, 0);
    EXPECT_EQ(p.navigations.back(), (TextRange{0, 8}));
}

TEST(EditorPanelModel, ShowAppliedIssuesIsAStoredPreferenceThatStartsOn)
{
    Panel p(QStringLiteral("Text."));
    EXPECT_TRUE(p.model->showAppliedIssues());
    p.settings->setValue(QStringLiteral("proofingShowApplied"), false);
    EXPECT_FALSE(p.model->showAppliedIssues());
}

TEST(EditorPanelModel, ScoreBands)
{
    const std::pair<qint64, const char*> cases[] = {{100, "Excellent"}, {90, "Excellent"}, {89, "Good"}, {79, "Fair"},
                                                    {69, "Needs Work"}, {59, "Needs Attention"}, {0, "Needs Attention"},
                                                    {101, "Needs Attention"}};
    for (const auto& [score, band] : cases)
        EXPECT_EQ(EditorPanelModel::scoreBand(score), QString::fromLatin1(band)) << score;
}
