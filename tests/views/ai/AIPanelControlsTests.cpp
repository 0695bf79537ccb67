// The chat panel's controls that hosts build from plain values: the draft-context card, the
// suggested-task rules and row, the quick actions bar, the text size menu and the setup card's
// condition. Each is driven with real clicks and checked for what it calls back with.

#include "services/ai/prompts/WriterPrompts.h"
#include "views/ai/AICapsuleButton.h"
#include "views/ai/AIChatTextSizeMenu.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/AITaskShortcutChip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

using ContextKind = DocumentContextStatus::Kind;
using TaskForm = AITaskShortcutRules::Form;

// The current kind is built by its factory; any other kind is filled in directly, with false as
// the second field.
DocumentContextStatus statusOf(ContextKind kind)
{
    return kind == ContextKind::current ? DocumentContextStatus::current(false) : DocumentContextStatus{kind, false};
}

// A table drives the first row through its three outcomes: a clickable chip, a plain header, or
// neither. A new card is built per case, so no state carries over.
TEST(AIContextUsageCard, FirstRowFollowsTheDraftAndTheOfferedToggle)
{
    struct Case {
        bool showsToggle;
        bool hasDraft;
        bool including;
        bool offersToggle;
        QString chip;   // empty: no chip
        QString header; // empty: no header
    };
    // Rows one and three differ only in offersToggle: with a callback the text lands in the chip,
    // without one in the header. With no draft, including being true changes nothing and the
    // header says chat only. The last row turns showsToggle off, which drops both.
    const std::vector<Case> cases{
        {true, true, true, true, "Draft included for next message", ""},
        {true, true, false, true, "Next message is chat only", ""},
        {true, true, true, false, "", "Next message uses this draft"},
        {true, true, false, false, "", "Next message uses chat only"},
        {true, false, true, true, "", "Chat only right now"},
        {false, true, true, true, "", ""},
    };
    for (const Case& c : cases) {
        // The card takes including before hasDraft, the reverse of their order in Case, and both
        // are bool, so a swap would still compile. A null callback is how a host says the toggle
        // can't be used; the explicit std::function gives both branches of the conditional one
        // type.
        AIContextUsageCard card({c.including, c.hasDraft, DocumentContextStatus::current(true), c.showsToggle,
                                 c.offersToggle ? std::function<void()>([] {}) : nullptr, nullptr, false});
        // A missing chip or header is read as a null QString, which compares equal to the empty
        // text in the table, so one comparison covers both presence and wording.
        EXPECT_EQ(card.toggleChip() ? card.toggleChip()->text() : QString(), c.chip) << c.chip.toStdString();
        EXPECT_EQ(card.headerLabel() ? card.headerLabel()->text() : QString(), c.header) << c.header.toStdString();
        EXPECT_FALSE(card.statusRow()); // a current draft context has no status row
    }
    // Without a first row and with a current context the card has nothing to show.
    AIContextUsageCard empty({true, true, DocumentContextStatus::current(false), false, [] {}, [] {}, true});
    EXPECT_FALSE(empty.hasRows());
}

// Two conditions are kept apart here: the kind and the draft decide whether the refresh button
// exists, while canRefresh decides whether it is enabled.
TEST(AIContextUsageCard, StatusRowOffersARefreshOnlyForAMissingOrChangedDraft)
{
    struct Case {
        ContextKind kind;
        bool hasDraft;
        bool canRefresh;
        QString label;
        bool refresh;
    };
    // The three stale rows show the split: with a draft and canRefresh the button works, with a
    // draft alone it is there but disabled, and without a draft it is absent. For forceResend
    // there is no button even though both flags are true.
    const std::vector<Case> cases{
        {ContextKind::unavailable, true, true, "No draft context", true},
        {ContextKind::stale, true, true, "Draft changed", true},
        {ContextKind::stale, true, false, "Draft changed", true},
        {ContextKind::stale, false, false, "Draft changed", false},
        {ContextKind::rebuilding, true, false, "Refreshing", false},
        {ContextKind::forceResend, true, true, "Always resend full draft", false},
    };
    for (const Case& c : cases) {
        int refreshes = 0;
        AIContextUsageCard card({true, c.hasDraft, statusOf(c.kind), true, [] {}, [&] { ++refreshes; }, c.canRefresh});
        card.resize(400, 120);
        card.show();
        // ASSERT rather than EXPECT, because the next line dereferences the pointer; a failure
        // leaves the whole test, including the cases still to come.
        ASSERT_TRUE(card.statusLabel());
        EXPECT_EQ(card.statusLabel()->text(), c.label);
        // This also guards the lines below, which use the button without a further null check once
        // c.refresh is true.
        ASSERT_EQ(card.refreshButton() != nullptr, c.refresh) << c.label.toStdString();
        if (!c.refresh)
            continue;
        EXPECT_EQ(card.refreshButton()->isEnabled(), c.canRefresh);
        EXPECT_TRUE(card.refreshButton()->toolTip().startsWith(c.canRefresh ? "Rebuild" : "Draft context refresh is unavailable"));
        // The click is sent to a disabled button too. For the stale draft with canRefresh false
        // the count must therefore stay at 0, which proves more than isEnabled alone.
        QTest::mouseClick(card.refreshButton(), Qt::LeftButton);
        EXPECT_EQ(refreshes, c.canRefresh ? 1 : 0);
    }
}

TEST(AIContextUsageCard, TheChipCallsBackAndANarrowCardStacksTheRefreshButton)
{
    int toggles = 0;
    AIContextUsageCard card({true, true, DocumentContextStatus::stale(), true, [&] { ++toggles; }, [] {}, true});
    card.resize(420, 120);
    card.show();
    QTest::mouseClick(card.toggleChip(), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    // The click reported one toggle, yet the text stays as it was: the card doesn't flip its own
    // state.
    EXPECT_EQ(card.toggleChip()->text(), "Draft included for next message"); // the host passes new values
    EXPECT_FALSE(card.isStatusStacked());

    // In a narrow input bar the refresh button moves under the status label.
    QWidget bar;
    auto* layout = new QVBoxLayout(&bar);
    // With showsToggle false the card has just its status row. The layout gives the card to bar as
    // its parent, so it is freed with bar and needs no delete.
    auto* narrow = new AIContextUsageCard({true, true, DocumentContextStatus::stale(), false, [] {}, [] {}, true});
    layout->addWidget(narrow);
    bar.resize(420, 200);
    bar.show();
    // Lets pending layout work run before the check; the card gets its width from bar's layout,
    // not from a resize of its own.
    QApplication::processEvents();
    EXPECT_FALSE(narrow->isStatusStacked());
    bar.resize(130, 200);
    QApplication::processEvents();
    EXPECT_TRUE(narrow->isStatusStacked());
    // y() counts from a widget's direct parent, so the label's origin is first mapped into the
    // card's coordinates before the two heights are compared.
    EXPECT_GT(narrow->refreshButton()->y(), narrow->statusLabel()->mapTo(narrow, QPoint()).y());
}

// The rules are plain values, so the choice of form is tested without any widget. Variants are
// copies of a base that yields the full bar, changed in the fields under test.
TEST(AITaskShortcutRules, ChooseTheFormOfTheTaskArea)
{
    struct Case {
        const char* name;
        AITaskShortcutRules rules;
        TaskForm form;
    };
    const auto base = [] {
        AITaskShortcutRules rules;
        rules.includesDocumentContextBySetting = true;
        rules.hasDraftContext = true;
        rules.status = DocumentContextStatus::current(false);
        return rules;
    };
    auto streaming = base();
    streaming.isStreaming = true;
    // Both flags are set on purpose: selected text has to win over a request to show the tasks,
    // giving none instead of the bar.
    auto selected = base();
    selected.hasSelectedText = true;
    selected.showingOnDemand = true;
    auto grown = base();
    // Three messages are enough to leave the full bar. The copies below keep that count and vary
    // the status or the draft, which decides between the compact row and the toggle row.
    grown.sessionMessageCount = 3;
    auto grownStale = grown;
    grownStale.status = DocumentContextStatus::stale();
    auto grownRebuilding = grown;
    grownRebuilding.status = DocumentContextStatus::rebuilding();
    auto grownNoDraft = grown;
    grownNoDraft.hasDraftContext = false;
    auto compact = base();
    compact.isCompactLayout = true;
    // On demand brings the full bar back in a compact layout, where the same rules without it give
    // the compact row.
    auto compactOnDemand = compact;
    compactOnDemand.showingOnDemand = true;
    auto hiddenByPreference = base();
    hiddenByPreference.defaultVisible = false;
    hiddenByPreference.includesDocumentContextBySetting = false;
    const std::vector<Case> cases{
        {"fresh chat", base(), TaskForm::bar},
        {"streaming", streaming, TaskForm::none},
        {"selected text, even on demand", selected, TaskForm::none},
        {"grown chat, current draft", grown, TaskForm::compactContextAndTaskRow},
        {"grown chat, stale draft", grownStale, TaskForm::compactContextAndTaskRow},
        {"grown chat, rebuilding", grownRebuilding, TaskForm::toggleRow},
        {"grown chat, no draft", grownNoDraft, TaskForm::toggleRow},
        {"compact layout", compact, TaskForm::compactContextAndTaskRow},
        {"compact layout on demand", compactOnDemand, TaskForm::bar},
        {"preference off, no setting", hiddenByPreference, TaskForm::toggleRow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rules.form(), c.form) << c.name;
    // With true, one message counts as 1 + 2 = 3; with false the count passes through, so 2 stays
    // 2.
    EXPECT_EQ(AITaskShortcutRules::messageCountOf(1, true), 3);
    EXPECT_EQ(AITaskShortcutRules::messageCountOf(2, false), 2);
}

// The same area gets its values twice, first without and then with a draft, to show that setValues
// updates chips already on screen.
TEST(AITaskShortcutArea, ChipsFollowTheDraftAndFillTheMessage)
{
    AITaskShortcutArea area;
    QStringList filled;
    int extractions = 0;
    AITaskShortcutArea::Values values;
    values.form = TaskForm::bar;
    values.fillMessage = [&](const QString& text) { filled << text; };
    values.extract = [&] { ++extractions; };
    area.setValues(values);
    area.resize(700, 100);
    area.show();
    ASSERT_EQ(area.chips().size(), 3u); // no "Extract" without a draft
    EXPECT_EQ(area.chips()[0]->subtitle(), "Start a chat");
    EXPECT_EQ(area.chips()[2]->subtitle(), "Condense my idea");
    QTest::mouseClick(area.chips()[2], Qt::LeftButton);
    ASSERT_EQ(filled.size(), 1);
    EXPECT_EQ(filled[0], "Summarize the writing idea I am about to share and tell me what stands out.");

    // Changing the local values is followed by a second setValues, and chips() is read again
    // afterwards. The chip at index 2 stays the summarizing one, but its prompt now speaks of the
    // draft.
    values.hasDraftContext = true;
    area.setValues(values);
    ASSERT_EQ(area.chips().size(), 4u);
    EXPECT_EQ(area.chips()[0]->subtitle(), "Get help with this draft");
    EXPECT_EQ(area.chips()[3]->title(), "Extract");
    QTest::mouseClick(area.chips()[2], Qt::LeftButton);
    EXPECT_EQ(filled.back(), "Summarize the key beats, tensions, and open threads in this draft.");
    // Extract goes to its own callback and fills no message, so filled stays at the two texts from
    // the earlier clicks.
    QTest::mouseClick(area.chips()[3], Qt::LeftButton);
    EXPECT_EQ(extractions, 1);
    EXPECT_EQ(filled.size(), 2);
}

TEST(AITaskShortcutArea, CompactRowTitlesAndTheirActions)
{
    struct Case {
        bool included;
        bool compact;
        QString title;
        QString symbol;
    };
    // The symbol depends on included alone, while the title depends on both flags: the compact
    // layout shortens the wording.
    const std::vector<Case> cases{{true, true, "Draft included", "doc.text"},
                                  {false, true, "Chat only", "doc.slash"},
                                  {true, false, "Draft included for next message", "doc.text"},
                                  {false, false, "Next message is chat only", "doc.slash"}};
    for (const Case& c : cases) {
        AITaskShortcutArea area;
        int toggles = 0;
        int opens = 0;
        AITaskShortcutArea::Values values;
        values.form = TaskForm::compactContextAndTaskRow;
        values.hasDraftContext = true;
        values.includesDraft = c.included;
        values.isCompactLayout = c.compact;
        values.toggleContext = [&] { ++toggles; };
        values.showOnDemand = [&] { ++opens; };
        area.setValues(values);
        area.show();
        ASSERT_TRUE(area.contextChip());
        EXPECT_EQ(area.contextChip()->text(), c.title);
        EXPECT_EQ(area.contextChip()->symbol(), c.symbol);
        EXPECT_EQ(area.tasksButton()->text(), c.compact ? "Tasks" : "Suggested Tasks");
        // One click on either control must raise its own counter by exactly one; crossed callbacks
        // would still give 1 and 1, since both are clicked before the check.
        QTest::mouseClick(area.contextChip(), Qt::LeftButton);
        QTest::mouseClick(area.tasksButton(), Qt::LeftButton);
        EXPECT_EQ(toggles, 1);
        EXPECT_EQ(opens, 1);
    }
}

TEST(AIQuickActionsBar, PreviewsTheSelectionAndSendsTheWholeOfIt)
{
    // The limit is 24 characters as a reader sees them, not UTF-16 units. 23 letters plus the
    // emoji are 25 units but 24 characters, so nothing is cut. The accented letter plus 24 more
    // makes 25, so it keeps 23 of them and gains the dots. Blanks are not trimmed.
    const std::vector<std::pair<QString, QString>> previews{
        {QString(24, u'a'), QString(24, u'a')},
        {QString(25, u'a'), QString(24, u'a') + "..."},
        // An emoji and an accented letter made of two code points count once each.
        {QString(23, u'b') + QString::fromUtf8("\U0001F600"), QString(23, u'b') + QString::fromUtf8("\U0001F600")},
        {QStringLiteral("e\u0301") + QString(24, u'c'), QStringLiteral("e\u0301") + QString(23, u'c') + "..."},
        {QStringLiteral("   "), QStringLiteral("   ")},
    };
    for (const auto& [text, preview] : previews)
        EXPECT_EQ(AIQuickActionsBar::selectionPreview(text), preview) << text.toStdString();

    // Far longer than the preview, so a bar that sent its shortened text would fail the comparison
    // with the whole selection below.
    const QString selection = QString(2000, u'x');
    std::vector<std::pair<ai::WritingTaskPrompt, QString>> sent;
    AIQuickActionsBar bar(selection, [&](ai::WritingTaskPrompt task, const QString& text) { sent.emplace_back(task, text); });
    bar.resize(900, 80);
    bar.show();
    EXPECT_EQ(bar.previewLabel()->text(), QString(24, u'x') + "...");
    QStringList names;
    for (QAbstractButton* button : bar.actionButtons())
        names << button->text();
    EXPECT_EQ(names, (QStringList{"Rewrite Dialogue", "Add Detail", "Rephrase", "Check Continuity", "Review Pacing",
                                  "Summarize"}));
    // The indexes follow the order of names just checked: 5 is Summarize and 3 is Check
    // Continuity, whose task value is named checkConsistency.
    QTest::mouseClick(bar.actionButtons()[5], Qt::LeftButton);
    QTest::mouseClick(bar.actionButtons()[3], Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, ai::WritingTaskPrompt::summarize);
    EXPECT_EQ(sent[0].second, selection);
    EXPECT_EQ(sent[1].first, ai::WritingTaskPrompt::checkConsistency);
}

TEST(AIChatTextSizeMenu, ChecksTheStoredSizeAndWritesRawValues)
{
    QString stored = QStringLiteral("large");
    QStringList written;
    // The menu reads and writes through callbacks. The writer here merely records, so stored
    // changes only when the test assigns it.
    AIChatTextSizeMenu menu([&] { return stored; }, [&](const QString& raw) { written << raw; });
    EXPECT_EQ(menu.title(), "Text Size");
    const auto symbols = [&] {
        QStringList list;
        for (QAction* action : menu.actions())
            list << action->text() + ":" + action->property("symbol").toString();
        return list;
    };
    EXPECT_EQ(symbols(), (QStringList{"Small:textformat.size", "Default:textformat.size", "Large:checkmark",
                                      "Extra Large:textformat.size"}));
    stored = QStringLiteral("huge"); // unknown: counts as the default
    // Emitting the signal by hand makes the menu read the stored size again without opening a
    // popup.
    emit menu.aboutToShow();
    EXPECT_EQ(symbols()[1], "Default:checkmark");
    menu.actions()[3]->trigger();
    menu.actions()[1]->trigger(); // the current one is written again
    // What is written are raw values, not labels: Extra Large gives extraLarge and Default gives
    // standard, even though the unknown huge was stored.
    EXPECT_EQ(written, (QStringList{"extraLarge", "standard"}));
}

// From the one combination that shows the card, the checks flip one argument at a time, so each is
// seen to hide it by itself.
TEST(AIProviderSetupCard, ShowsOnlyWhileMissingKeysAloneBlockAI)
{
    // on-device ready, provider available, all unavailable for missing keys -> shown
    EXPECT_TRUE(AIProviderSetupCard::shouldShow(false, false, true));
    EXPECT_FALSE(AIProviderSetupCard::shouldShow(true, false, true));
    EXPECT_FALSE(AIProviderSetupCard::shouldShow(false, true, true));
    EXPECT_FALSE(AIProviderSetupCard::shouldShow(false, false, false)); // nothing known yet, or another cause

    int opened = 0;
    AIProviderSetupCard card([&] { ++opened; });
    card.show();
    EXPECT_EQ(card.providerNames(), (QStringList{"OpenAI", "Anthropic", "Google Gemini", "Ollama"}));
    QTest::mouseClick(card.openSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // A null callback is allowed; getting past the click is the whole check.
    AIProviderSetupCard without(nullptr);
    QTest::mouseClick(without.openSettingsButton(), Qt::LeftButton); // does nothing, and does not crash
}

} // namespace
