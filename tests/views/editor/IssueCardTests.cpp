// The proofing panel as the author sees it. The issue card: the kind of issue, the text the
// editor marks when it no longer reads as the word, the suggestion chips, Fix All and actions
// in their colours, and the muted card with its spinner while a fix is being applied. The
// score section: its waiting line, the week's trend and the scan of a long draft.

#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/spelling/GrammarChecker.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/insights/ScoreTrackingService.h"
#include "services/proofreading/ProofingCorrection.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "support/Waiting.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/EditorPanelModel.h"
#include "views/components/ActivitySpinner.h"
#include "views/editor/EditorPanelBlocks.h"
#include "views/editor/EditorPanelView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QToolButton>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace mirefell;

namespace issue_card_tests {

using Type = WritingIssue::IssueType;

// Finds nothing, and holds the analysis' worker while it is closed.
struct GatedGrammarChecker final : GrammarChecker {
    mutable std::atomic<bool> open{true};
    GrammarFinding checkGrammar(const QString&, int, const QString& = {}) const override
    {
        while (!open)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return {};
    }
};

struct CardPanel {
    std::unique_ptr<Settings> settings = Settings::inMemory();
    SpellChecker spelling{{QStringLiteral("/usr/share/hunspell")}, settings.get()};
    GatedGrammarChecker grammar;
    WritingAnalysisService service{spelling, grammar, *settings};
    CommandCenter commands;
    std::unique_ptr<store::ModelContainer> container;
    EditorPanelModel* model = nullptr;
    std::unique_ptr<EditorPanelView> view;
    AttributedString document;
    std::function<void()> duringFix;

    explicit CardPanel(const QString& text)
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        container = std::move(*opened);
        model = new EditorPanelModel(service, *settings, commands, nullptr, &container->mainContext());
        document = AttributedString(text);
        model->setDocumentText(text);
        EditorPanelModel::Callbacks callbacks;
        callbacks.onApplyCorrections = [this](const std::vector<ProofingCorrection>& corrections) {
            if (duringFix)
                duringFix();
            auto result = ProofingCorrectionApplier::apply(corrections, document);
            if (result.applied) {
                document = *result.applied;
                model->setDocumentText(document.string());
            }
            return result;
        };
        model->setCallbacks(std::move(callbacks));
        view = std::make_unique<EditorPanelView>(QStringLiteral("card-scope"), nullptr, model, &commands);
        view->resize(320, 900);
        view->show();
    }
    ~CardPanel() { grammar.open = true; }
    bool settled() const { return !view->isRebuildPending(); }
    void select(std::vector<WritingIssue> spellingIssues, std::vector<WritingIssue> grammarIssues = {})
    {
        WritingAnalysisResult r;
        r.spellingIssues = spellingIssues;
        r.grammarIssues = grammarIssues;
        service.updateLastAnalysis(r);
        std::vector<WritingIssue> all = spellingIssues;
        all.insert(all.end(), grammarIssues.begin(), grammarIssues.end());
        model->startCorrectionSession(all);
        EXPECT_TRUE(test::pumpUntil([&] { return !view->isRebuildPending() && card(); }));
    }
    QWidget* card() const { return view->body()->findChild<QWidget*>(QStringLiteral("IssueNavigator")); }
    template <class T = QPushButton>
    T* find(const QString& name) const
    {
        return view->body()->findChild<T*>(name);
    }
    // The colour the card shows at a point of one of its widgets.
    QColor pixel(QWidget* widget, QPoint at) const
    {
        return card()->grab().toImage().pixelColor(widget->mapTo(card(), at));
    }
};

bool near(const QColor& a, const QColor& b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor over(const QColor& top, const QColor& base)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + base.redF() * (1 - a)), float(top.greenF() * a + base.greenF() * (1 - a)),
                            float(top.blueF() * a + base.blueF() * (1 - a)));
}

// Whether the widget's most colourful pixel has the colour's hue: thin symbols are all edges.
bool paintsHueOf(QWidget* widget, const QColor& color)
{
    const QImage image = widget->grab().toImage();
    QColor strongest;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.hsvSaturation() > strongest.hsvSaturation())
                strongest = c;
    if (strongest.hsvSaturation() < 60)
        return false;
    const int apart = std::abs(strongest.hsvHue() - color.hsvHue());
    return std::min(apart, 360 - apart) <= 20;
}

// Whether any pixel of the widget, as the card shows it, is near the colour.
bool shows(const CardPanel& p, QWidget* widget, const QColor& color)
{
    const QImage image = p.card()->grab().toImage();
    const QRect box(widget->mapTo(p.card(), QPoint(0, 0)), widget->size());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (near(image.pixelColor(x, y), color, 24))
                return true;
    return false;
}

TEST(IssueCard, TheKindSymbolAndTheHighlightedTextLineFollowTheIssue)
{
    const QString text = QStringLiteral("Teh heron saw the marsh; its was cold.");
    struct Case {
        const char* name;
        WritingIssue issue;
        const char* symbol;
        std::optional<QString> highlighting;
    };
    const Case cases[] = {
        {"spelling, same word in another case", WritingIssue(Type::spelling, {0, 3}, QStringLiteral("teh"), {QStringLiteral("the")}),
         "textformat.abc", std::nullopt},
        {"spelling, the range now holds other text", WritingIssue(Type::spelling, {4, 5}, QStringLiteral("haron")),
         "textformat.abc", QStringLiteral("Highlighting: \"heron\"")},
        {"grammar", WritingIssue(Type::grammar, {25, 3}, QStringLiteral("its"), {QStringLiteral("it")}), "text.alignleft",
         std::nullopt},
        {"range past the end of the text", WritingIssue(Type::spelling, {36, 9}, QStringLiteral("coldness")),
         "textformat.abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardPanel p(text);
        if (c.issue.type == Type::grammar)
            p.select({}, {c.issue});
        else
            p.select({c.issue});
        ASSERT_TRUE(p.card());
        auto* symbol = p.find<QLabel>(QStringLiteral("IssueKindSymbol"));
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->property("symbol").toString(), QString::fromLatin1(c.symbol));
        EXPECT_LT(symbol->x(), p.find<QLabel>(QStringLiteral("IssueWord"))->x()) << "the symbol comes before the word";
        auto* line = p.find<QLabel>(QStringLiteral("IssueHighlighting"));
        EXPECT_EQ(line ? std::optional(line->text()) : std::nullopt, c.highlighting);
    }
}

TEST(IssueCard, ChipsAndDictionaryAreAccentAndTurnMutedWithASpinnerWhileAFixRuns)
{
    CardPanel p(QStringLiteral("Teh heron saw teh marsh."));
    p.select({WritingIssue(Type::spelling, {0, 3}, QStringLiteral("Teh"), {QStringLiteral("The"), QStringLiteral("Tea")}),
              WritingIssue(Type::spelling, {14, 3}, QStringLiteral("teh"), {QStringLiteral("the")})});
    QWidget* card = p.card();
    ASSERT_TRUE(card);
    QPushButton* chip = p.find(QStringLiteral("SuggestionChip"));
    ASSERT_TRUE(chip);
    const QColor cardFill = AppTheme::Colors::backgroundSecondary.resolve(card);
    const QColor accent = AppTheme::Colors::accent.resolve(card);
    // Inside the chip's padding, clear of its text: the accent wash over the card.
    EXPECT_TRUE(near(p.pixel(chip, QPoint(3, chip->height() / 2)), over(AppTheme::Colors::accentBackground.resolve(card), cardFill)))
        << p.pixel(chip, QPoint(3, chip->height() / 2)).name().toStdString();
    EXPECT_TRUE(shows(p, chip, accent));
    EXPECT_TRUE(shows(p, p.find(QStringLiteral("AddToDictionary")), accent));
    EXPECT_FALSE(shows(p, p.find(QStringLiteral("IgnoreOnce")), accent));
    EXPECT_FALSE(p.find<ActivitySpinner>(QStringLiteral("CorrectionSpinner")));
    auto* fixAll = p.find<QToolButton>(QStringLiteral("FixAllMenu"));
    ASSERT_TRUE(fixAll);
    EXPECT_EQ(fixAll->text(), QStringLiteral("Fix All (2)"));
    EXPECT_EQ(fixAll->font().pointSizeF(), AppTheme::Typography::captionSmall().pointSizeF());
    EXPECT_TRUE(shows(p, fixAll, accent));

    // While the host applies the fix, the card shows it is busy.
    bool spinning = false, chipsOff = false, muted = false, fixAllMuted = false;
    p.duringFix = [&] {
        spinning = test::pumpUntil([&] {
            auto* spinner = p.find<ActivitySpinner>(QStringLiteral("CorrectionSpinner"));
            return !p.view->isRebuildPending() && spinner && spinner->isVisible();
        });
        QPushButton* busyChip = p.find(QStringLiteral("SuggestionChip"));
        chipsOff = busyChip && !busyChip->isEnabled() && !p.find(QStringLiteral("AddToDictionary"))->isEnabled();
        muted = busyChip && !shows(p, busyChip, accent)
            && near(p.pixel(busyChip, QPoint(3, busyChip->height() / 2)),
                    over(AppTheme::Colors::backgroundTertiary.resolve(p.card()), AppTheme::Colors::backgroundSecondary.resolve(p.card())));
        auto* busyFixAll = p.find<QToolButton>(QStringLiteral("FixAllMenu"));
        fixAllMuted = busyFixAll && !busyFixAll->isEnabled() && !shows(p, busyFixAll, accent);
    };
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(spinning);
    EXPECT_TRUE(chipsOff);
    EXPECT_TRUE(muted);
    EXPECT_TRUE(fixAllMuted);
    EXPECT_EQ(p.document.string(), QStringLiteral("The heron saw teh marsh."));
    ASSERT_TRUE(test::pumpUntil([&] { return !p.view->isRebuildPending() && p.card(); }));
    EXPECT_FALSE(p.find<ActivitySpinner>(QStringLiteral("CorrectionSpinner")));
}

// The card's figures: plain 10 pt chevrons with no help text, the Fix All symbol before its
// count, the three actions on one row; the header's tools in the accent colour, the panel's
// face and the width it asks for.
TEST(IssueCard, ChevronsFixAllActionsToolsAndFace)
{
    CardPanel p(QStringLiteral("Teh heron saw teh marsh."));
    p.select({WritingIssue(Type::spelling, {0, 3}, QStringLiteral("Teh"), {QStringLiteral("The")}),
              WritingIssue(Type::spelling, {14, 3}, QStringLiteral("teh"), {QStringLiteral("the")})});
    for (const char* name : {"PreviousIssueButton", "NextIssueButton"}) {
        auto* b = p.find<QToolButton>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(b->iconSize(), QSize(10, 10)) << name;
        EXPECT_TRUE(b->toolTip().isEmpty()) << name;
    }
    auto* fixAll = p.find<QToolButton>(QStringLiteral("FixAllMenu"));
    ASSERT_TRUE(fixAll);
    EXPECT_FALSE(fixAll->icon().isNull());
    EXPECT_GE(fixAll->sizeHint().width(), fixAll->fontMetrics().horizontalAdvance(fixAll->text()) + 10)
        << "room for the symbol beside the count";
    const int row = p.find(QStringLiteral("IgnoreOnce"))->y();
    EXPECT_EQ(p.find(QStringLiteral("IgnoreAll"))->y(), row);
    EXPECT_EQ(p.find(QStringLiteral("AddToDictionary"))->y(), row);

    auto* refresh = p.view->findChild<QToolButton*>(QStringLiteral("RefreshAnalysisButton"));
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->iconSize(), QSize(14, 14));
    EXPECT_TRUE(paintsHueOf(refresh, AppTheme::Colors::accent.resolve(refresh)));

    const QImage face = p.view->body()->grab().toImage();
    EXPECT_TRUE(near(face.pixelColor(1, face.height() - 2), AppTheme::Colors::backgroundSecondary.resolve(p.view->body())));
    EXPECT_EQ(p.view->sizeHint().width(), 300);
}

// A section's header opens its body growing from nothing and folds it away before closing it.
TEST(EditorPanelSections, AHeaderOpensAndClosesItsSectionGradually)
{
    CardPanel p(QStringLiteral("The heron saw the marsh."));
    ASSERT_TRUE(test::pumpUntil([&] { return p.settled(); }));
    const auto refinements = EditorPanelModel::EditorSection::refinements;
    QTest::mouseClick(p.find<QToolButton>(QStringLiteral("SectionHeader-Refinements")), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return p.settled() && p.find<QWidget>(QStringLiteral("SectionBody-Refinements")); }));
    QPointer<QWidget> content = p.find<QWidget>(QStringLiteral("SectionBody-Refinements"));
    EXPECT_TRUE(p.model->isExpanded(refinements));
    EXPECT_LT(content->maximumHeight(), content->sizeHint().height()) << "it opens from nothing";
    ASSERT_TRUE(test::pumpUntil([&] { return content && content->maximumHeight() == QWIDGETSIZE_MAX; }));
    EXPECT_GT(content->height(), 0);

    QTest::mouseClick(p.find<QToolButton>(QStringLiteral("SectionHeader-Refinements")), Qt::LeftButton);
    EXPECT_TRUE(p.model->isExpanded(refinements)) << "it folds before it closes";
    ASSERT_TRUE(test::pumpUntil([&] { return !p.model->isExpanded(refinements) && p.settled(); }));
    EXPECT_FALSE(p.find<QWidget>(QStringLiteral("SectionBody-Refinements")));
    EXPECT_TRUE(p.find<QWidget>(QStringLiteral("SectionBody-Editor Score")));
}

// Before the first result the section says what it waits for: a spinner beside "Analyzing..."
// while the first analysis runs, otherwise the hint in the tertiary colour.
TEST(EditorScore, BeforeTheFirstResultItShowsTheRefreshHintOrASpinner)
{
    CardPanel p(QStringLiteral("The heron saw the marsh."));
    ASSERT_TRUE(test::pumpUntil([&] { return p.settled() && p.find<ThemeLabel>(QStringLiteral("ScoreWaiting")); }));
    auto* hint = p.find<ThemeLabel>(QStringLiteral("ScoreWaiting"));
    EXPECT_EQ(hint->text(), QStringLiteral("Click refresh to analyze"));
    EXPECT_EQ(hint->color(), AppTheme::Colors::textTertiary);
    EXPECT_FALSE(p.find<ActivitySpinner>(QStringLiteral("ScoreSpinner")));

    p.grammar.open = false;
    p.model->analyzeDocument();
    ASSERT_TRUE(test::pumpUntil([&] {
        auto* spinner = p.find<ActivitySpinner>(QStringLiteral("ScoreSpinner"));
        return p.settled() && spinner && spinner->isVisible();
    }));
    auto* spinner = p.find<ActivitySpinner>(QStringLiteral("ScoreSpinner"));
    EXPECT_EQ(spinner->sizeHint(), QSize(19, 19)) << "the regular spinner at 0.8";
    auto* analyzing = p.find<ThemeLabel>(QStringLiteral("ScoreWaiting"));
    ASSERT_TRUE(analyzing);
    EXPECT_EQ(analyzing->text(), QStringLiteral("Analyzing..."));
    EXPECT_EQ(analyzing->color(), AppTheme::Colors::textSecondary);
    EXPECT_EQ(spinner->y() + spinner->height() / 2, analyzing->y() + analyzing->height() / 2) << "side by side";
    p.grammar.open = true;
    EXPECT_TRUE(test::pumpUntil([&] { return p.settled() && p.model->lastAnalysis() && !p.find<ThemeLabel>(QStringLiteral("ScoreWaiting")); }));
}

// The week's trend: rising shows the up arrow in the success colour; flat or falling the down
// arrow in the error colour; fewer than two entries no arrow.
TEST(EditorScore, TheTrendArrowIsGreenOnlyWhenTheScoreRose)
{
    struct Case {
        const char* name;
        std::vector<int> scores; // oldest first
        const char* symbol;      // none when no arrow
        ThemeColor tone;
    };
    const Case cases[] = {
        {"one entry", {70}, nullptr, {}},
        {"rising", {60, 80}, "arrow.up.right", AppTheme::Colors::success},
        {"flat", {80, 80}, "arrow.down.right", AppTheme::Colors::error},
        {"falling", {80, 60}, "arrow.down.right", AppTheme::Colors::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardPanel p(QStringLiteral("The heron saw the marsh."));
        ScoreTrackingService history(p.container->mainContext());
        for (int score : c.scores) {
            WritingAnalysisResult r;
            r.editorScore = score;
            history.recordScore(r, QStringLiteral("DOC-A"), QStringLiteral("The Salt Road"));
        }
        WritingAnalysisResult shown;
        shown.editorScore = 85;
        p.service.updateLastAnalysis(shown);
        ASSERT_TRUE(test::pumpUntil([&] { return p.settled() && !p.find<ThemeLabel>(QStringLiteral("ScoreWaiting")); }));
        auto* arrow = p.find<QLabel>(QStringLiteral("ScoreTrend"));
        if (!c.symbol) {
            EXPECT_FALSE(arrow);
            continue;
        }
        ASSERT_TRUE(arrow);
        EXPECT_EQ(arrow->accessibleName(), QString::fromLatin1(c.symbol));
        EXPECT_TRUE(paintsHueOf(arrow, c.tone.resolve(arrow)));
    }
}

// While the rest of a long draft is scanned: a small spinner, the text, the percentage in the
// accent colour and a 120-point bar in the accent colour.
TEST(EditorScore, TheScanOfALongDraftShowsItsPercentageAndBarInTheAccentColour)
{
    QString text = QStringLiteral("Teh ");
    for (int i = 0; i < 21000; ++i)
        text += QStringLiteral("word ");
    CardPanel p(text);
    p.service.setContinuationPauses(60000, 0);
    p.model->analyzeDocument();
    ASSERT_TRUE(test::pumpUntil([&] { return p.settled() && p.find<ThemeLabel>(QStringLiteral("ScanPercent")); }, 20000));
    ASSERT_TRUE(p.service.isContinuingAnalysis());
    auto* percent = p.find<ThemeLabel>(QStringLiteral("ScanPercent"));
    EXPECT_EQ(percent->text(), QStringLiteral("%1%").arg(int(p.service.analysisProgress() * 100)));
    EXPECT_EQ(percent->color(), AppTheme::Colors::accent);
    auto* spinner = p.find<ActivitySpinner>(QStringLiteral("ScanSpinner"));
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->size(), QSize(12, 12));
    EXPECT_EQ(spinner->ink(), AppTheme::Colors::textTertiary);
    QWidget* bar = p.find<QWidget>(QStringLiteral("ScanProgress"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->width(), 120);
    EXPECT_TRUE(paintsHueOf(bar, AppTheme::Colors::accent.resolve(bar)));
}

} // namespace issue_card_tests

namespace issue_card_tests {

bool showsSymbol(QLabel* label, const char* symbol, int size, ThemeColor tint)
{
    if (!label)
        return false;
    const QImage expected =
        SymbolIcon::pixmap(QString::fromLatin1(symbol), size, tint.resolve(label), label->devicePixelRatioF()).toImage();
    return label->pixmap().toImage().convertToFormat(expected.format()) == expected;
}

// The widget as it paints itself over nothing: what its own shape covers.
QImage alone(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The panel's figures: the row and note symbols, the zero row's success mark (not greyed by its
// disabled row), the count badge's insets, the ring's 70 pt frame, the knob without an
// outline, the stat card's rounded face and insets, the stale-correction notice and the continuity card.
TEST(EditorPanelFigures, SymbolsInsetsAndShapesOfThePanelsPieces)
{
    CardPanel p(QStringLiteral("Teh cat sat."));
    for (auto section : {EditorPanelModel::EditorSection::continuity, EditorPanelModel::EditorSection::insights})
        p.model->toggleSection(section);
    WritingAnalysisResult r;
    r.spellingIssues = {WritingIssue(Type::spelling, {0, 3}, QStringLiteral("Teh"), {QStringLiteral("The")})};
    r.isPartialAnalysis = true;
    r.editorScore = 100;
    r.documentStats.wordCount = 3;
    r.documentStats.fleschReadingEase = 50;
    p.service.updateLastAnalysis(r);
    ASSERT_TRUE(test::pumpUntil([&] { return p.settled() && p.find(QStringLiteral("GrammarRow")); }));

    QPushButton* grammar = p.find(QStringLiteral("GrammarRow"));
    const struct {
        QLabel* label;
        const char* symbol;
        int size;
        ThemeColor tint;
    } symbols[] = {
        {grammar->findChild<QLabel*>(QStringLiteral("RowIcon")), "text.alignleft", 14, AppTheme::Colors::success},
        {p.find<QLabel>(QStringLiteral("PartialAnalysisSymbol")), "info.circle", 11, AppTheme::Colors::textTertiary},
    };
    for (const auto& s : symbols)
        EXPECT_TRUE(showsSymbol(s.label, s.symbol, s.size, s.tint)) << s.symbol;

    EXPECT_FALSE(grammar->isEnabled());
    QLabel* done = grammar->findChild<QLabel*>(QStringLiteral("RowDone"));
    ASSERT_TRUE(done);
    EXPECT_TRUE(paintsHueOf(done, AppTheme::Colors::success.resolve(done))) << "the disabled row leaves the mark green";
    QLabel* badge = p.find(QStringLiteral("SpellingRow"))->findChild<QLabel*>(QStringLiteral("RowCount"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->contentsMargins(), QMargins(8, 4, 8, 4));
    // The row leaves the badge its full height: the count's line with 4 pt above and below.
    EXPECT_GE(badge->contentsRect().height(), badge->fontMetrics().height());
    EXPECT_EQ(badge->height(), badge->fontMetrics().height() + 8);

    // The ring takes a 70 pt frame in its row; the outer half of its 8 pt stroke overflows it.
    auto* ring = p.find<EditorScoreRing>(QStringLiteral("EditorScoreRing"));
    ASSERT_TRUE(ring);
    QLayout* scoreRow = nullptr;
    for (QLayout* l : p.view->body()->findChildren<QLayout*>())
        if (l->indexOf(ring) >= 0)
            scoreRow = l;
    ASSERT_TRUE(scoreRow);
    QLayoutItem* frame = scoreRow->itemAt(scoreRow->indexOf(ring));
    EXPECT_EQ(frame->sizeHint(), QSize(70, 70));
    EXPECT_EQ(frame->geometry().size(), QSize(70, 70));
    EXPECT_EQ(ring->geometry(), frame->geometry().adjusted(-4, -4, 4, 4));
    EXPECT_TRUE(ring->parentWidget()->rect().contains(ring->geometry())) << "the stroke is drawn whole, not cut off";
    const QImage ringImage = alone(ring);
    EXPECT_TRUE(near(ringImage.pixelColor(39, 1), AppTheme::Colors::success.resolve(ring), 40)) << "the stroke's outer edge";

    // The knob is white to its edge (a shadow, no outline drawn over it).
    auto* bar = p.find<ReadabilityBar>(QStringLiteral("ReadabilityBar"));
    ASSERT_TRUE(bar);
    const QImage barImage = alone(bar);
    const int knobCentre = int(ReadabilityBar::knobOffset(50, bar->width())) + 6;
    EXPECT_GE(barImage.pixelColor(knobCentre, 11).lightness(), 250);

    // The stat card's corner lies outside its rounded face.
    QWidget* card = p.view->body()->findChild<QWidget*>(QStringLiteral("EditorStatCard"));
    ASSERT_TRUE(card);
    const QImage cardImage = alone(card);
    const QColor face = AppTheme::Colors::backgroundSecondary.resolve(card);
    EXPECT_TRUE(near(cardImage.pixelColor(card->width() / 2, 1), face));
    EXPECT_EQ(cardImage.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(card->layout()->contentsMargins(), QMargins(0, 8, 0, 8)) << "space above and below only";

    // "Check Continuity" sits on a rounded card of the same face.
    QWidget* continuity = p.find<QWidget>(QStringLiteral("CheckContinuityCard"));
    ASSERT_TRUE(continuity);
    EXPECT_TRUE(continuity->findChild<QPushButton*>(QStringLiteral("CheckContinuityRow")));
    const QImage continuityImage = alone(continuity);
    EXPECT_TRUE(near(continuityImage.pixelColor(continuity->width() / 2, 1), face));
    EXPECT_EQ(continuityImage.pixelColor(0, 0).alpha(), 0);

    // A stale fix: the notice with its symbol, both in the warning colour.
    p.document = AttributedString(QStringLiteral("The cat sat."));
    p.model->applySuggestion(r.spellingIssues[0], QStringLiteral("The"));
    ASSERT_TRUE(test::pumpUntil([&] { return p.settled() && p.find<QLabel>(QStringLiteral("CorrectionNoticeSymbol")); }));
    EXPECT_TRUE(showsSymbol(p.find<QLabel>(QStringLiteral("CorrectionNoticeSymbol")), "arrow.clockwise.circle", 12,
                            AppTheme::Colors::warning));
    EXPECT_EQ(p.find<ThemeLabel>(QStringLiteral("CorrectionNotice"))->text(), EditorPanelModel::staleNotice);
}

// The suggestion layout: rows fill left to right and wrap only past the width; its size for an
// open width stands every item in one column; the width it reports holds the trailing spacing.
TEST(SuggestionFlow, RowsWrapPastTheWidthAndAnOpenWidthGivesOneColumn)
{
    QWidget host;
    auto* flow = new SuggestionFlowLayout(&host);
    std::vector<QWidget*> items;
    const auto add = [&](QSize size) {
        auto* w = new QWidget(&host);
        w->setFixedSize(size);
        flow->addWidget(w);
        items.push_back(w);
    };
    EXPECT_EQ(flow->sizeHint(), QSize(0, 0)) << "no items";
    for (int i = 0; i < 3; ++i)
        add(QSize(40, 20));

    flow->setGeometry(QRect(10, 5, 100, 48));
    EXPECT_EQ(items[0]->pos(), QPoint(10, 5));
    EXPECT_EQ(items[1]->pos(), QPoint(58, 5));
    EXPECT_EQ(items[2]->pos(), QPoint(10, 33));
    EXPECT_EQ(flow->heightForWidth(100), 48);
    EXPECT_EQ(SuggestionFlowLayout::flow({{40, 20}, {40, 20}, {40, 20}}, 100, 8).size, QSize(96, 48));
    EXPECT_EQ(flow->heightForWidth(136), 20) << "an edge landing on the width stays on its row";
    EXPECT_EQ(flow->sizeHint(), QSize(48, 76)) << "open width: one column";
    EXPECT_EQ(SuggestionFlowLayout::flow({{150, 20}}, 100, 8).size, QSize(158, 20)) << "a wide item stays first";
}

} // namespace issue_card_tests
