// The AI spelling and grammar checks as the application wires them into the editor panel, and
// the refinement sheet opened from the panel, against a local provider: the author switches a
// check on with the mouse, the panel re-analyses and shows the AI findings with their badge,
// fixes one through the correction session, shows a failing provider, and returns to the
// system checker when the switch goes off.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/story/EntityProfile.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/ai/checks/ContinuityCheckerService.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/proofreading/AIGrammarService.h"
#include "services/proofreading/AISpellingService.h"
#include "support/AppearanceShots.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "support/LibraryTestSupport.h"
#include "support/ProviderWire.h"
#include "viewmodels/EditorPanelModel.h"
#include "viewmodels/OnboardingManager.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "views/editor/ContinuityCheckerView.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/DocumentEditorStoryChecks.h"
#include "views/editor/DocumentEditorProofing.h"
#include "views/editor/EditorPanelBlocks.h"
#include "views/editor/EditorPanelView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RefinementView.h"
#include "views/editor/RichTextEditor.h"

#include <QTemporaryDir>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <QToolButton>

#include "RevealedFolders.h"
#include "ShownDrafts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_proofing_panel_tests {

const ProviderWire compatible{AIProviderType::openAICompatibleLocal};

class AIProofingPanel : public LibraryFolderTest {
protected:
    void SetUp() override
    {
        DocumentManager::Options options = libraryOptions();
        options.editorSyncSettle = []() -> QCoro::Task<void> { co_return; };
        options.persistenceOverride = [](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> { co_return d; };
        library = std::make_unique<DocumentManager>(std::move(options));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        auto* record = container->mainContext().create<AISettings>();
        record->setProvider(AIProviderType::openAICompatibleLocal);
        record->setModel(QStringLiteral("proof-model"), AIProviderType::openAICompatibleLocal);
        record->openAICompatibleLocalEndpoint = server.baseAddress();
        // The window's chat lists the provider's models as the window appears.
        server.route(QStringLiteral("/v1/models"), ScriptedResponse::json(R"({"data":[{"id":"proof-model"}]})"));
        forgetSwitches();
        OnboardingManager::shared().completeOnboarding();
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().resize(1600, 1000);
        shell->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell->window()));
    }
    void TearDown() override
    {
        shell.reset();
        forgetSwitches();
    }
    static void forgetSwitches()
    {
        Settings::standard().remove(QStringLiteral("AISettings.useAISpelling"));
        Settings::standard().remove(QStringLiteral("AISettings.useAIGrammar"));
    }

    DocumentEditorView* screen() { return shell->window().documentEditor()->screen(); }

    void openInMain(const QString& text)
    {
        test::createShownDraft(shell->window(), *library, QStringLiteral("Marsh"));
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        screen()->reloadContent();
        ASSERT_TRUE(pumpUntil([&] { return screen()->editor()->plainText() == text; }));
    }
    EditorPanelView* showPanel()
    {
        CommandCenter::shared().post(CommandNames::showProofingPanel, screen()->editorScopeID());
        EditorPanelView* panel = screen()->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"));
        EXPECT_TRUE(pumpUntil([&] { return settled(panel); }, 30000));
        return panel;
    }
    static bool settled(EditorPanelView* panel)
    {
        return panel->isVisible() && panel->model()->lastAnalysis() && !panel->model()->isAnalyzing()
            && !panel->isRebuildPending();
    }
    template <class T = QPushButton>
    static T* find(EditorPanelView* panel, const QString& name)
    {
        return panel->body()->findChild<T*>(name);
    }
    static QString rowTitle(QPushButton* row)
    {
        QStringList texts;
        for (QLabel* l : row->findChildren<QLabel*>())
            texts << l->text();
        return texts.join(u'|');
    }
    // The AI reply: the grammar issue of "barks", or the spelling issue of "heron" (read as a typo).
    static ScriptedResponse answer(const RecordedRequest& request)
    {
        const QString user = compatible.userText(request);
        if (user.startsWith(QStringLiteral("Analyze these numbered sentences")))
            return compatible.reply(QStringLiteral(
                R"({"issues":[{"sentence_id":1,"source":"barks","replacement":"bark","category":"agreement","description":"The verb agrees with dogs."}]})"));
        return compatible.reply(QStringLiteral(R"({"issues":[]})"));
    }

    // The requests the proofing sent (not the chat's listing of models).
    QList<RecordedRequest> checks() const { return server.requestsTo(compatible.path(QString())); }

    LocalHttpServer server;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
};

} // namespace ai_proofing_panel_tests

using namespace ai_proofing_panel_tests;

TEST_F(AIProofingPanel, TheAuthorSwitchesTheAIGrammarCheckOnAndOff)
{
    server.setFallback(&AIProofingPanel::answer);
    openInMain(QStringLiteral("The dogs barks at the heron."));
    EditorPanelView* panel = showPanel();

    // While the keys were never set both switches and both badges show on, while the analysis
    // checks without the provider.
    auto* grammarSwitch = find<QAbstractButton>(panel, QStringLiteral("AIGrammarSwitch"));
    auto* spellingSwitch = find<QAbstractButton>(panel, QStringLiteral("AISpellingSwitch"));
    ASSERT_TRUE(grammarSwitch && spellingSwitch);
    // Each a small switch after its label, the symbol then the caption; spelling comes first.
    for (QAbstractButton* toggle : {spellingSwitch, grammarSwitch}) {
        auto* caption = find<QLabel>(panel, toggle->objectName() + QStringLiteral("Label"));
        ASSERT_TRUE(caption);
        EXPECT_TRUE(dynamic_cast<SmallSwitch*>(toggle));
        EXPECT_EQ(toggle->size(), SmallSwitch::switchSize);
        EXPECT_GT(toggle->x(), caption->geometry().right()) << "the switch after its caption";
        EXPECT_EQ(toggle->accessibleName(), caption->text());
    }
    EXPECT_EQ(find<QLabel>(panel, QStringLiteral("AISpellingSwitchLabel"))->text(), QStringLiteral("AI-Powered Spelling"));
    EXPECT_EQ(find<QLabel>(panel, QStringLiteral("AIGrammarSwitchLabel"))->text(), QStringLiteral("AI-Powered Grammar"));
    EXPECT_LT(spellingSwitch->y(), grammarSwitch->y());
    EXPECT_TRUE(grammarSwitch->isChecked());
    EXPECT_TRUE(spellingSwitch->isChecked());
    EXPECT_EQ(panel->body()->findChildren<QLabel*>(QStringLiteral("AIBadge")).size(), 2);
    EXPECT_TRUE(checks().isEmpty());
    EXPECT_TRUE(panel->model()->lastAnalysis()->grammarIssues.empty());

    // Off, then on again: from then on the grammar goes through the provider.
    QTest::mouseClick(grammarSwitch, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return Settings::standard().object(QStringLiteral("AISettings.useAIGrammar")) == QVariant(false)
                                       && settled(panel) && !find<QAbstractButton>(panel, QStringLiteral("AIGrammarSwitch"))->isChecked(); }));
    EXPECT_TRUE(checks().isEmpty());
    grammarSwitch = find<QAbstractButton>(panel, QStringLiteral("AIGrammarSwitch"));
    QTest::mouseClick(grammarSwitch, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !checks().isEmpty() && settled(panel)
                                       && panel->model()->lastAnalysis()->grammarIssues.size() == 1; }, 20000));
    EXPECT_EQ(Settings::standard().object(QStringLiteral("AISettings.useAIGrammar")), QVariant(true));
    EXPECT_TRUE(find<QAbstractButton>(panel, QStringLiteral("AIGrammarSwitch"))->isChecked());
    EXPECT_EQ(compatible.userText(checks().last()),
              QStringLiteral("Analyze these numbered sentences:\n\n[1] The dogs barks at the heron."));
    // The badges of both rows (the spelling switch still reads on).
    ASSERT_EQ(panel->body()->findChildren<QLabel*>(QStringLiteral("AIBadge")).size(), 2);
    EXPECT_TRUE(rowTitle(find(panel, QStringLiteral("GrammarRow"))).contains(QStringLiteral("Grammar")));

    // The AI finding is fixed through the correction session.
    QTest::mouseClick(find(panel, QStringLiteral("GrammarRow")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && find(panel, QStringLiteral("SuggestionChip")); }));
    EXPECT_EQ(find(panel, QStringLiteral("SuggestionChip"))->text(), QStringLiteral("bark"));
    QTest::mouseClick(find(panel, QStringLiteral("SuggestionChip")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return screen()->editor()->plainText() == QStringLiteral("The dogs bark at the heron."); }));

    // A failing provider: the note with its text, the row titled unavailable in the warning colour.
    server.setFallback([](const RecordedRequest&) {
        return ScriptedResponse::json(R"({"error":{"message":"model is loading"}})", 503);
    });
    QTest::mouseClick(find<QAbstractButton>(panel, QStringLiteral("AIGrammarSwitch")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && !find<QAbstractButton>(panel, QStringLiteral("AIGrammarSwitch"))->isChecked(); }));
    QTest::mouseClick(find<QAbstractButton>(panel, QStringLiteral("AIGrammarSwitch")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && find<QLabel>(panel, QStringLiteral("AIGrammarUnavailable")); }, 20000));
    const QString note = find<QLabel>(panel, QStringLiteral("AIGrammarUnavailable"))->text();
    EXPECT_TRUE(note.startsWith(QStringLiteral("AI grammar unavailable: "))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("model is loading"))) << note.toStdString();
    EXPECT_TRUE(rowTitle(find(panel, QStringLiteral("GrammarRow"))).contains(QStringLiteral("Grammar unavailable")));
    EXPECT_FALSE(find<QLabel>(panel, QStringLiteral("AISpellingUnavailable")));

    // Off again: the system checker answers, and the note and the grammar row's badge go.
    const int sent = int(checks().size());
    QTest::mouseClick(find<QAbstractButton>(panel, QStringLiteral("AIGrammarSwitch")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && !find<QLabel>(panel, QStringLiteral("AIGrammarUnavailable")); }));
    EXPECT_EQ(panel->body()->findChildren<QLabel*>(QStringLiteral("AIBadge")).size(), 1);
    EXPECT_EQ(Settings::standard().object(QStringLiteral("AISettings.useAIGrammar")), QVariant(false));
    QTest::qWait(300); // nothing to wait for: the check is that no request goes out
    EXPECT_EQ(int(checks().size()), sent);
}

// A failed AI spelling request finds nothing: the panel says the AI spelling is unavailable, and the
// system checker does not stand in for it while the switch is on. A report, once the provider
// gives one, is what the panel counts again.
TEST_F(AIProofingPanel, AFailedAISpellingCheckSaysSoAndFindsNothing)
{
    bool reports = false;
    server.setFallback([&](const RecordedRequest& request) {
        if (!compatible.userText(request).startsWith(QStringLiteral("Please analyze this text and identify spelling")))
            return compatible.reply(QStringLiteral(R"({"issues":[]})"));
        if (!reports)
            return ScriptedResponse::json(R"({"error":{"message":"model ran out of memory while reading the chapter"}})", 500);
        return compatible.reply(
            QStringLiteral(R"({"issues":[{"text":"heronn","description":"Typo","suggestions":["heron"]}]})"));
    });
    openInMain(QStringLiteral("The heronn waitd by teh sluice."));
    EditorPanelView* panel = showPanel();
    const std::size_t local = panel->model()->lastAnalysis()->spellingIssues.size();
    ASSERT_EQ(local, 3u);

    // The switch reads on while never set: off and on again sends the spelling to the provider.
    for (int click = 0; click < 2; ++click) {
        ASSERT_TRUE(pumpUntil([&] { return settled(panel); }));
        auto* spellingSwitch = find<QAbstractButton>(panel, QStringLiteral("AISpellingSwitch"));
        ASSERT_TRUE(spellingSwitch);
        EXPECT_EQ(spellingSwitch->isChecked(), click == 0);
        QTest::mouseClick(spellingSwitch, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return Settings::standard().object(QStringLiteral("AISettings.useAISpelling")) == QVariant(click == 1); }));
    }
    ASSERT_TRUE(pumpUntil([&] { return !checks().isEmpty() && settled(panel)
                                       && find<QLabel>(panel, QStringLiteral("AISpellingUnavailable")); }, 20000));
    const QString note = find<QLabel>(panel, QStringLiteral("AISpellingUnavailable"))->text();
    EXPECT_TRUE(note.startsWith(QStringLiteral("AI spelling unavailable: "))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("out of memory"))) << note.toStdString();
    EXPECT_TRUE(panel->model()->lastAnalysis()->spellingIssues.empty());

    reports = true;
    panel->model()->analyzeDocument();
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && !find<QLabel>(panel, QStringLiteral("AISpellingUnavailable"))
                                       && panel->model()->lastAnalysis()->spellingIssues.size() == 1; }, 20000));
    EXPECT_EQ(panel->model()->lastAnalysis()->spellingIssues[0].word, QStringLiteral("heronn"));
}

// Each typing pause overtakes the analysis before it: its provider request is aborted, so
// pauses never stack requests.
TEST_F(AIProofingPanel, AnOvertakenAnalysisAbortsItsProviderRequest)
{
    Settings::standard().setValue(QStringLiteral("AISettings.useAISpelling"), true);
    server.setFallback([](const RecordedRequest&) { return ScriptedResponse::stalled(); });
    openInMain(QStringLiteral("A short draft."));
    CommandCenter::shared().post(CommandNames::showProofingPanel, screen()->editorScopeID());
    EditorPanelView* panel = screen()->findChild<EditorPanelView*>(QStringLiteral("EditorPanelView"));
    ASSERT_TRUE(pumpUntil([&] { return checks().size() == 1; }, 10000));
    panel->model()->analyzeDocument();
    ASSERT_TRUE(pumpUntil([&] { return checks().size() == 2; }, 10000));
    EXPECT_TRUE(pumpUntil([&] { return server.abortedConnections() == 1; }, 5000));
    EXPECT_FALSE(AISpellingService::shared().errorMessage());
}

TEST_F(AIProofingPanel, EachRefinementsRowOpensItsSheet)
{
    openInMain(QStringLiteral("The very old dog slept."));
    EditorPanelView* panel = showPanel();
    QTest::mouseClick(find<QToolButton>(panel, QStringLiteral("SectionHeader-Refinements")), Qt::LeftButton);
    const char* rows[] = {"Conciseness", "Clarity", "Formality"};
    for (const char* name : rows) {
        ASSERT_TRUE(pumpUntil([&] { return settled(panel) && find(panel, QStringLiteral("RefinementRow-") + name); })) << name;
        QTest::mouseClick(find(panel, QStringLiteral("RefinementRow-") + name), Qt::LeftButton);
        RefinementView* sheet = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (sheet = screen()->proofing()->refinementSheet()) && sheet->isVisible(); })) << name;
        EXPECT_EQ(sheet->windowTitle(), QString::fromLatin1(name));
        EXPECT_EQ(sheet->page(), RefinementView::Page::start);
        sheet->close();
    }
}

// After a suggestion has gone into the document, Reanalyze (the way out the stale notice
// offers) analyses the document as it is now, not the text the sheet was opened with.
TEST_F(AIProofingPanel, ReanalyzeAnalysesTheDocumentAsItIsNow)
{
    const QString asked = QStringLiteral("Please analyze this text and provide suggestions:\n\n");
    server.setFallback([](const RecordedRequest& request) {
        if (compatible.userText(request).startsWith(QStringLiteral("Please analyze this text")))
            return compatible.reply(QStringLiteral(
                R"({"suggestions":[{"original":"very old dog","replacement":"ancient hound","explanation":"Stronger"}],"summary":"One."})"));
        return compatible.reply(QStringLiteral(R"({"issues":[]})"));
    });
    const auto analysed = [&] {
        QStringList texts;
        for (const RecordedRequest& request : checks())
            if (const QString user = compatible.userText(request); user.startsWith(asked))
                texts << user.mid(asked.size());
        return texts;
    };
    // As the application starts: the sheet reads the provider from the library's store.
    ASSERT_TRUE(container->mainContext().save());
    library->configure(&container->mainContext());
    openInMain(QStringLiteral("The very old dog slept."));
    EditorPanelView* panel = showPanel();
    QTest::mouseClick(find<QToolButton>(panel, QStringLiteral("SectionHeader-Refinements")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && find(panel, QStringLiteral("RefinementRow-Conciseness")); }));
    QTest::mouseClick(find(panel, QStringLiteral("RefinementRow-Conciseness")), Qt::LeftButton);
    RefinementView* sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (sheet = screen()->proofing()->refinementSheet()) && sheet->isVisible(); }));
    const auto click = [&](const QString& name) {
        QAbstractButton* shown = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            shown = nullptr;
            for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>(name))
                if (button->isVisible() && button->isEnabled())
                    shown = button;
            return shown != nullptr;
        })) << name.toStdString();
        if (shown)
            QTest::mouseClick(shown, Qt::LeftButton);
    };
    click(QStringLiteral("AnalyzeTextButton"));
    ASSERT_TRUE(pumpUntil([&] { return sheet->page() == RefinementView::Page::suggestions; }, 10000))
        << sheet->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(analysed(), QStringList{QStringLiteral("The very old dog slept.")});
    click(QStringLiteral("SuggestionChevron"));
    // The row eases open before its button can be reached.
    ASSERT_TRUE(pumpUntil([&] { return !sheet->findChild<QVariantAnimation*>(QStringLiteral("SuggestionRowResize")); }));
    click(QStringLiteral("ApplySuggestionButton"));
    ASSERT_TRUE(pumpUntil([&] { return screen()->editor()->plainText() == QStringLiteral("The ancient hound slept."); }));

    click(QStringLiteral("ReanalyzeButton"));
    ASSERT_TRUE(pumpUntil([&] { return analysed().size() == 2 && !sheet->isAnalyzing(); }, 10000));
    EXPECT_EQ(analysed().back(), QStringLiteral("The ancient hound slept."));
    sheet->close();
}

// The colour a symbol label is drawn in: the most frequent colour among its most opaque pixels
// (the edges are blended).
static QColor symbolColour(const QLabel* label)
{
    const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int top = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            top = std::max(top, qAlpha(image.pixel(x, y)));
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb p = image.pixel(x, y); top > 0 && qAlpha(p) == top)
                ++counts[p];
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), best = it.key();
    return QColor::fromRgba(best);
}

static bool sameHue(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

TEST_F(AIProofingPanel, ThePanelsRowsAndFiguresTakeTheirThemeColours)
{
    // The system checks alone: an AI failure left by an earlier check would retitle the rows.
    Settings::standard().setValue(QStringLiteral("AISettings.useAISpelling"), false);
    Settings::standard().setValue(QStringLiteral("AISettings.useAIGrammar"), false);
    openInMain(QStringLiteral("The very old dog slept by teh fire."));
    EditorPanelView* panel = showPanel();
    for (const char* section : {"SectionHeader-Refinements", "SectionHeader-Insights"})
        QTest::mouseClick(find<QToolButton>(panel, QString::fromLatin1(section)), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && find(panel, QStringLiteral("RefinementRow-Clarity")); }));

    const auto label = [](QWidget* in, const char* role) {
        QLabel* l = in ? in->findChild<QLabel*>(QString::fromLatin1(role)) : nullptr;
        EXPECT_TRUE(l) << role;
        return l;
    };
    const auto textColour = [&](QWidget* in, const char* role) {
        auto* l = qobject_cast<ThemeLabel*>(label(in, role));
        return l ? l->color() : ThemeColor();
    };
    const auto drawnIn = [&](QWidget* in, const char* role, ThemeColor colour) {
        QLabel* l = label(in, role);
        return l && sameHue(symbolColour(l), colour.resolve(l));
    };

    // A refinement row: accent symbol, primary title, tertiary subtitle and chevron.
    QPushButton* clarity = find(panel, QStringLiteral("RefinementRow-Clarity"));
    EXPECT_TRUE(drawnIn(clarity, "RowIcon", AppTheme::Colors::accent));
    EXPECT_EQ(textColour(clarity, "RowTitle"), AppTheme::Colors::textPrimary);
    EXPECT_EQ(textColour(clarity, "RowSubtitle"), AppTheme::Colors::textTertiary);
    EXPECT_TRUE(drawnIn(clarity, "RowChevron", AppTheme::Colors::textTertiary));
    EXPECT_FALSE(clarity->findChild<QLabel*>(QStringLiteral("SoonBadge")));

    // A correction row with findings takes its kind's colour; one without shows the success mark.
    QPushButton* spelling = find(panel, QStringLiteral("SpellingRow"));
    EXPECT_TRUE(drawnIn(spelling, "RowIcon", AppTheme::Colors::error));
    EXPECT_EQ(textColour(spelling, "RowTitle"), AppTheme::Colors::textPrimary);
    EXPECT_TRUE(drawnIn(find(panel, QStringLiteral("GrammarRow")), "RowDone", AppTheme::Colors::success));

    // The filter chips: the chosen one on the primary action colour, each count semibold.
    QPushButton* all = find(panel, QStringLiteral("FilterChip-All"));
    EXPECT_EQ(textColour(all, "ChipTitle"), AppTheme::Colors::primaryActionForeground);
    QLabel* count = label(all, "ChipCount");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    EXPECT_EQ(count->font().weight(), QFont::DemiBold);
    EXPECT_EQ(textColour(find(panel, QStringLiteral("FilterChip-Grammar")), "ChipTitle"), AppTheme::Colors::textSecondary);

    // The insights: primary figures over tertiary captions.
    QWidget* card = panel->body()->findChild<QWidget*>(QStringLiteral("EditorStatCard"));
    EXPECT_EQ(textColour(card, "StatValue"), AppTheme::Colors::textPrimary);
    EXPECT_EQ(textColour(card, "StatTitle"), AppTheme::Colors::textTertiary);
    QLabel* reading = panel->body()->findChild<QLabel*>(QStringLiteral("InsightIcon"));
    ASSERT_TRUE(reading);
    EXPECT_TRUE(drawnIn(reading->parentWidget(), "InsightIcon", AppTheme::Colors::textTertiary));
    EXPECT_EQ(textColour(reading->parentWidget(), "InsightTitle"), AppTheme::Colors::textTertiary);
}

TEST_F(AIProofingPanel, TheContinuityRowOpensTheCheckerOnItsStartPage)
{
    openInMain(QStringLiteral("Mara walked to the harbour at dawn."));
    EditorPanelView* panel = showPanel();
    QTest::mouseClick(find<QToolButton>(panel, QStringLiteral("SectionHeader-Continuity")), Qt::LeftButton);
    QPushButton* row = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && (row = find(panel, QStringLiteral("CheckContinuityRow"))); }));
    const qsizetype asked = checks().size();
    QTest::mouseClick(row, Qt::LeftButton);
    ContinuityCheckerView* sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (sheet = screen()->storyChecks()->continuitySheet()) && sheet->isVisible(); }));
    EXPECT_EQ(sheet->page(), ContinuityCheckerView::Page::start);
    EXPECT_FALSE(screen()->storyChecks()->isCheckingContinuity());
    EXPECT_TRUE(sheet->runButton()->isEnabled());
    EXPECT_EQ(checks().size(), asked);
    sheet->close();
}

// The checker's verdict rests on the model's report: a model that answers in prose, or with JSON
// that holds no "issues" list (an error object), has checked nothing the checker can show, so the
// run fails with Try Again instead of reading as consistent, while a readable report that lists
// nothing is the all-clear.
TEST_F(AIProofingPanel, AContinuityReplyThatIsNoReportFailsTheCheckWithTryAgain)
{
    std::vector<QString> replies{
        QStringLiteral("I read the passage closely and everything about Mara seems consistent to me."),
        QStringLiteral(R"({"error": "model ran out of memory while reading the chapter"})"),
        QStringLiteral(R"({"issues":[]})")};
    std::size_t asked = 0;
    server.setFallback([&](const RecordedRequest& request) {
        const auto body = json::Json::parse(request.body.toStdString(), nullptr, false);
        const bool continuity = body.is_object() && body.contains("messages") && body["messages"].is_array()
            && body["messages"][0].value("content", "") == story::ContinuityCheckerService::systemPrompt().toStdString();
        if (!continuity)
            return compatible.reply(QStringLiteral(R"({"issues":[]})"));
        return compatible.reply(replies[std::min(asked++, replies.size() - 1)]);
    });
    library->configure(&container->mainContext()); // as main.cpp does: the checker reads the library's store
    container->mainContext().create<EntityProfile>(EntityType::character, QStringLiteral("Mara"));
    openInMain(QStringLiteral("Mara walked to the harbour at dawn, where the fishing boats lay drawn up on the shingle "
                              "and the gulls cried over the nets."));
    EditorPanelView* panel = showPanel();
    QTest::mouseClick(find<QToolButton>(panel, QStringLiteral("SectionHeader-Continuity")), Qt::LeftButton);
    QPushButton* row = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && (row = find(panel, QStringLiteral("CheckContinuityRow"))); }));
    QTest::mouseClick(row, Qt::LeftButton);
    ContinuityCheckerView* sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (sheet = screen()->storyChecks()->continuitySheet()) && sheet->isVisible(); }));
    QTest::mouseClick(sheet->runButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return sheet->page() != ContinuityCheckerView::Page::loading
                                       && sheet->page() != ContinuityCheckerView::Page::start; }, 20000));
    EXPECT_EQ(asked, 1u);
    for (std::size_t failed = 1; failed <= 2; ++failed) {
        SCOPED_TRACE(replies[failed - 1].toStdString());
        ASSERT_EQ(sheet->page(), ContinuityCheckerView::Page::error);
        EXPECT_EQ(sheet->errorLabel()->text(), ContinuityCheckerView::unreadableReplyMessage());
        ASSERT_TRUE(sheet->tryAgainButton()->isVisible());
        QTest::mouseClick(sheet->tryAgainButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return asked == failed + 1 && sheet->page() != ContinuityCheckerView::Page::loading; }, 20000));
    }
    EXPECT_EQ(sheet->page(), ContinuityCheckerView::Page::noIssues);
    sheet->close();
}

TEST_F(AIProofingPanel, TheReportsSavePanelStartsInTheDocumentsFolder)
{
    Settings::standard().remove(QStringLiteral("lastExportFolder"));
    openInMain(QStringLiteral("The very old dog slept."));
    EditorPanelView* panel = showPanel();
    QToolButton* exportButton = find<QToolButton>(panel, QStringLiteral("ExportReportButton"));
    ASSERT_TRUE(exportButton && exportButton->menu());
    // The save panel is modal: look at it from inside its own event loop, then close it.
    QString started, proposed;
    bool menuShown = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QMenu* menu = exportButton->menu(); menu->isVisible()) {
            menuShown = true;
            menu->hide();
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            watcher.stop();
            started = QDir(dialog->directory()).absolutePath();
            if (const QStringList chosen = dialog->selectedFiles(); !chosen.isEmpty())
                proposed = QFileInfo(chosen.first()).fileName();
            dialog->reject();
        }
    });
    watcher.start();
    // The button itself, away from its arrow, asks for a PDF report at once.
    QTest::mouseClick(exportButton, Qt::LeftButton, {}, QPoint(3, exportButton->height() / 2));
    ASSERT_TRUE(pumpUntil([&] { return !started.isEmpty(); }));
    EXPECT_FALSE(menuShown);
    EXPECT_EQ(started.toStdString(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath().toStdString());
    EXPECT_NE(started.toStdString(), QDir::current().absolutePath().toStdString());
    EXPECT_EQ(proposed, QStringLiteral("WritingAnalysisReport.pdf"));

    // Its arrow opens the menu of the three formats.
    QStringList formats;
    QTimer menuWatcher;
    menuWatcher.setInterval(20);
    QObject::connect(&menuWatcher, &QTimer::timeout, [&] {
        if (QMenu* menu = exportButton->menu(); menu->isVisible()) {
            menuWatcher.stop();
            for (QAction* a : menu->actions())
                formats << a->text();
            menu->hide();
        }
    });
    menuWatcher.start();
    QTest::mouseClick(exportButton, Qt::LeftButton, {}, QPoint(exportButton->width() - 3, exportButton->height() / 2));
    ASSERT_TRUE(pumpUntil([&] { return !formats.isEmpty(); }));
    EXPECT_EQ(formats, (QStringList{QStringLiteral("Export as PDF"), QStringLiteral("Export as Markdown"),
                                    QStringLiteral("Export as Text")}));
}

// The report is what stood when the export began: titled with the first 50 characters of the
// text, with the analysis of that moment, however the text and its analysis moved while the save
// panel was open. The written file is then opened.
TEST_F(AIProofingPanel, TheReportIsTheAnalysisAndTextOfTheMomentTheExportBegan)
{
    const QString text = QStringLiteral("Teh heron waited in the reeds while the tide came in over the mud.");
    openInMain(text);
    EditorPanelView* panel = showPanel();
    QToolButton* exportButton = find<QToolButton>(panel, QStringLiteral("ExportReportButton"));
    ASSERT_TRUE(exportButton && exportButton->menu());
    const int wordsBefore = panel->model()->lastAnalysis()->documentStats.wordCount;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("WritingAnalysisReport.md"));
    test::RevealedFolders opened;
    bool typed = false, accepted = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!typed) {
            // New words and a finished analysis of them while the panel is open.
            typed = true;
            panel->model()->setDocumentText(QStringLiteral("Short."));
            panel->model()->analyzeDocument();
            return;
        }
        if (panel->model()->isAnalyzing() || panel->model()->lastAnalysis()->documentStats.wordCount == wordsBefore)
            return;
        watcher.stop();
        accepted = true;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept(); // as its Save button
    });
    watcher.start();
    exportButton->menu()->actions().at(1)->trigger(); // "Export as Markdown"
    ASSERT_TRUE(accepted);
    QFile report(path);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("**Document:** ") + text.left(50) + u'\n')) << written.toStdString();
    EXPECT_TRUE(written.contains(QString::number(wordsBefore))) << written.toStdString();
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(path)});

    EXPECT_EQ(EditorPanelView::reportTitle(QStringLiteral("Brief")), QStringLiteral("Brief"));
    EXPECT_EQ(EditorPanelView::reportTitle(QString()), QString());
    const QString accents = QString(49, u'a') + QStringLiteral("e\u0301tc");
    EXPECT_EQ(EditorPanelView::reportTitle(accents), QString(49, u'a') + QStringLiteral("e\u0301"));
}

// A bare name typed for each report format gets that format's extension: the text report is a
// .txt file, the Markdown one .md.
TEST_F(AIProofingPanel, EachReportFormatGivesABareNameItsOwnExtension)
{
    openInMain(QStringLiteral("Teh heron waited in the reeds."));
    EditorPanelView* panel = showPanel();
    QToolButton* exportButton = find<QToolButton>(panel, QStringLiteral("ExportReportButton"));
    ASSERT_TRUE(exportButton && exportButton->menu());
    QTemporaryDir folder;
    test::RevealedFolders opened;
    const struct {
        int action;
        const char* typed;
        const char* written;
    } cases[] = {{2, "Heron", "Heron.txt"}, {1, "Reeds", "Reeds.md"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_LT(c.action, exportButton->menu()->actions().size());
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            watcher.stop();
            // Typed into the name field, which keeps the focus as it does for the author.
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(field);
            field->setFocus();
            field->setText(folder.filePath(QString::fromLatin1(c.typed)));
            static_cast<QDialog*>(dialog)->accept(); // as its Save button
        });
        watcher.start();
        exportButton->menu()->actions().at(c.action)->trigger();
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QString::fromLatin1(c.written))))
            << QDir(folder.path()).entryList(QDir::Files).join(u' ').toStdString();
    }
}

// A report that cannot be written says why in an "Export Failed" alert, in the file system's
// words; its OK clears the message, and nothing is opened.
TEST_F(AIProofingPanel, AReportThatCannotBeWrittenSaysWhyInAnAlert)
{
    openInMain(QStringLiteral("Teh heron waited in the reeds."));
    EditorPanelView* panel = showPanel();
    QToolButton* exportButton = find<QToolButton>(panel, QStringLiteral("ExportReportButton"));
    ASSERT_TRUE(exportButton && exportButton->menu());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing/Report.md"));
    test::RevealedFolders opened;
    bool chosen = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || chosen)
            return;
        chosen = true;
        watcher.stop();
        dialog->selectFile(path);
        // The folder goes once it was chosen: writing the report then fails.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        static_cast<QDialog*>(dialog)->accept();
    });
    watcher.start();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    exportButton->menu()->actions().at(1)->trigger();
    ASSERT_TRUE(chosen);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return alert && alert->isVisible();
    })) << "no alert shown";
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Export Failed"));
    EXPECT_EQ(alert->text(), QStringLiteral("Export Failed"));
    EXPECT_FALSE(alert->informativeText().isEmpty());
    EXPECT_EQ(alert->informativeText(), panel->exportErrorMessage());
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("ReportExportError")), nullptr);
    QPointer<QMessageBox> shown(alert);
    QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !shown || !shown->isVisible(); }));
    EXPECT_TRUE(panel->exportErrorMessage().isEmpty());
    // A rebuild of the panel brings nothing back.
    panel->model()->analyzeDocument();
    ASSERT_TRUE(pumpUntil([&] { return settled(panel); }, 30000));
    EXPECT_EQ(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
    EXPECT_TRUE(opened.urls.isEmpty());
}

// Shots of the panel with AI findings and with a failing provider, light and dark.
TEST_F(AIProofingPanel, ShotsOfThePanel)
{
    // The shots go to MIREFELL_SHOTS_DIR for looking at; without it they are still taken (and the
    // states they show still checked) into a folder that goes with the test.
    QTemporaryDir scratch;
    QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (folder.isEmpty())
        folder = scratch.path();
    useStandardLook();
    server.setFallback(&AIProofingPanel::answer);
    Settings::standard().setValue(QStringLiteral("AISettings.useAIGrammar"), true);
    Settings::standard().setValue(QStringLiteral("AISettings.useAISpelling"), true);
    openInMain(QStringLiteral("The dogs barks at the heron. Teh heron waits."));
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        EditorPanelView* panel = showPanel();
        panel->model()->analyzeDocument();
        ASSERT_TRUE(pumpUntil([&] { return settled(panel) && panel->model()->lastAnalysis()->grammarIssues.size() == 1; }, 20000));
        const QString suffix = scheme == ColorScheme::light ? QStringLiteral("-light.png") : QStringLiteral("-dark.png");
        EXPECT_TRUE(panel->grab().save(folder + QStringLiteral("/panel-ai") + suffix));
        server.setFallback([](const RecordedRequest&) {
            return ScriptedResponse::json(R"({"error":{"message":"model is loading"}})", 503);
        });
        panel->model()->analyzeDocument();
        ASSERT_TRUE(pumpUntil([&] { return settled(panel) && find<QLabel>(panel, QStringLiteral("AIGrammarUnavailable")); }, 20000));
        QTest::qWait(100);
        EXPECT_TRUE(panel->grab().save(folder + QStringLiteral("/panel-ai-error") + suffix));
        server.setFallback(&AIProofingPanel::answer);
    }
}

// A grammar finding is counted in the warning colour, and the box of AI switches takes the dark
// background when the appearance switches to dark while the panel is shown.
TEST_F(AIProofingPanel, TheGrammarCountIsAWarningAndTheSwitchBoxFollowsALiveSwitchToDark)
{
    const QString appearanceKey = QStringLiteral("appearanceMode");
    Settings::standard().setValue(appearanceKey, QStringLiteral("light"));
    Appearance::shared().apply();
    server.setFallback(&AIProofingPanel::answer);
    Settings::standard().setValue(QStringLiteral("AISettings.useAIGrammar"), true);
    openInMain(QStringLiteral("The dogs barks at the heron."));
    EditorPanelView* panel = showPanel();
    panel->model()->analyzeDocument();
    ASSERT_TRUE(pumpUntil([&] { return settled(panel) && panel->model()->lastAnalysis()->grammarIssues.size() == 1; }, 20000));
    QPushButton* grammarRow = find(panel, QStringLiteral("GrammarRow"));
    ASSERT_TRUE(grammarRow);
    QLabel* count = nullptr;
    for (QLabel* label : grammarRow->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("1"))
            count = label;
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->styleSheet().contains(AppTheme::Colors::warning.resolve(panel).name())) << count->styleSheet().toStdString();

    // A pixel of the box's left margin, away from its rounded corners.
    const auto boxBackground = [&] {
        auto* box = find<QFrame>(panel, QStringLiteral("AISwitches"));
        return box ? box->grab().toImage().pixelColor(3, box->height() / 2) : QColor();
    };
    const QColor light = boxBackground();
    Settings::standard().setValue(appearanceKey, QStringLiteral("dark"));
    QApplication::processEvents();
    ASSERT_TRUE(pumpUntil([&] { return settled(panel); }, 5000));
    const QColor dark = boxBackground();
    // The rows' titles, and the panel's face behind them, take the dark appearance's colours.
    QPushButton* darkRow = find(panel, QStringLiteral("GrammarRow"));
    auto* title = darkRow ? darkRow->findChild<ThemeLabel*>(QStringLiteral("RowTitle")) : nullptr;
    const QColor titleInk = title ? title->color().resolve(title) : QColor();
    const QColor face = panel->body()->grab().toImage().pixelColor(1, panel->body()->height() - 2);
    Settings::standard().setValue(appearanceKey, QStringLiteral("system"));
    EXPECT_GT(titleInk.lightness(), 128) << titleInk.name().toStdString();
    EXPECT_LT(face.lightness(), 128) << face.name().toStdString();
    EXPECT_NE(light, dark);
    EXPECT_LT(dark.lightness(), 128) << dark.name().toStdString();
}
