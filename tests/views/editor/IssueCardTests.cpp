// The issue card of the proofing panel as the author sees it: the kind of issue, the text the
// editor marks when it no longer reads as the word, the suggestion chips and actions in their
// colours, and the muted card with its spinner while a fix is being applied.

#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/spelling/GrammarChecker.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/proofreading/ProofingCorrection.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "support/Waiting.h"
#include "theme/AppTheme.h"
#include "viewmodels/EditorPanelModel.h"
#include "views/components/ActivitySpinner.h"
#include "views/editor/EditorPanelView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace issue_card_tests {

using Type = WritingIssue::IssueType;

struct CardPanel {
    std::unique_ptr<Settings> settings = Settings::inMemory();
    SpellChecker spelling{{QStringLiteral("/usr/share/hunspell")}, settings.get()};
    QuietGrammarChecker grammar;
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
        model->setDocument(QStringLiteral("DOC-A"), QStringLiteral("The Salt Road"));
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
    void select(std::vector<WritingIssue> spellingIssues, std::vector<WritingIssue> grammarIssues = {})
    {
        WritingAnalysisResult r;
        r.spellingIssues = spellingIssues;
        r.grammarIssues = grammarIssues;
        service.updateLastAnalysis(r);
        std::vector<WritingIssue> all = spellingIssues;
        all.insert(all.end(), grammarIssues.begin(), grammarIssues.end());
        model->startCorrectionSession(all);
        test::pumpUntil([&] { return !view->isRebuildPending() && card(); });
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

    // While the host applies the fix, the card shows it is busy.
    bool spinning = false, chipsOff = false, muted = false;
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
    };
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(spinning);
    EXPECT_TRUE(chipsOff);
    EXPECT_TRUE(muted);
    EXPECT_EQ(p.document.string(), QStringLiteral("The heron saw teh marsh."));
    ASSERT_TRUE(test::pumpUntil([&] { return !p.view->isRebuildPending() && p.card(); }));
    EXPECT_FALSE(p.find<ActivitySpinner>(QStringLiteral("CorrectionSpinner")));
}

} // namespace issue_card_tests
