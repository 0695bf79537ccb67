#include "models/story/StoryStructurePlan.h"
#include "models/story/StoryStructurePlanService.h"
#include "models/story/StoryStructureTemplateCatalog.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QSet>
#include <QThread>

using namespace mirefell;

namespace {

const StoryStructureTemplate& builtIn(const char* id)
{
    for (const auto& t : StoryStructureTemplateCatalog::templates())
        if (t.id == QLatin1String(id))
            return t;
    throw std::logic_error("no such template");
}

StoryStructureTemplate fourFields()
{
    return {"four", "1", "Four", "", "", "", "", false,
            {{"a", "A", "", {{"f1", "", ""}, {"f2", "", ""}}}, {"b", "B", "", {{"f3", "", ""}, {"f4", "", ""}}}}};
}

QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

} // namespace

// The six built-in templates in picker order, with their shape, a strict JSON form and a
// case-sensitive lookup.
TEST(StoryStructureTemplates, CatalogAndJsonForm)
{
    const auto& list = StoryStructureTemplateCatalog::templates();
    const std::vector<std::tuple<const char*, std::size_t, std::size_t>> expected = {
        {"simple-story-v1", 2, 5}, {"three-act-v1", 3, 8},   {"index-cards-v1", 1, 0},
        {"snowflake-style-v1", 3, 5}, {"tentpole-v1", 1, 5}, {"story-spine-v1", 1, 6},
    };
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& [id, sections, fields] = expected[i];
        const auto& t = list[i];
        EXPECT_EQ(t.id, QLatin1String(id));
        EXPECT_EQ(t.version, QStringLiteral("1.0.0"));
        EXPECT_EQ(t.sections.size(), sections) << id;
        EXPECT_EQ(t.allFields().size(), fields) << id;
        EXPECT_EQ(t.supportsCards, t.id == QLatin1String("index-cards-v1"));
        EXPECT_TRUE(t.learningURL().has_value()) << id;
        QSet<QString> ids;
        for (const auto& f : t.allFields())
            ids.insert(f.id);
        EXPECT_EQ(std::size_t(ids.size()), fields) << id << ": field ids repeat";
        // Encoding and decoding gives the same template.
        const auto encoded = store::encoded(t);
        ASSERT_TRUE(encoded);
        const auto decoded = json::decode<StoryStructureTemplate>(*encoded);
        ASSERT_TRUE(decoded) << id;
        EXPECT_EQ(*decoded, t);
    }
    const auto cards = json::Json::parse(*store::encoded(builtIn("index-cards-v1")));
    EXPECT_EQ(cards["supportsCards"], true);
    EXPECT_TRUE(cards["sections"][0]["fields"].is_array());
    EXPECT_TRUE(cards["sections"][0]["fields"].empty());
    EXPECT_EQ(builtIn("three-act-v1").sections[1].fields[1].id, QStringLiteral("midpoint"));

    EXPECT_TRUE(StoryStructureTemplateCatalog::templateWithId(QStringLiteral("three-act-v1")));
    EXPECT_EQ(StoryStructureTemplateCatalog::templateWithId(QStringLiteral("Three-act-v1")), std::nullopt);
    EXPECT_EQ(StoryStructureTemplateCatalog::templateWithId(QStringLiteral("three-act")), std::nullopt);

    // Every key at every level is required with its type; unknown keys are ignored.
    json::Json good = json::Json::parse(*store::encoded(builtIn("simple-story-v1")));
    struct Damage {
        const char* name;
        std::function<void(json::Json&)> apply;
        bool decodes;
    } damages[] = {
        {"unchanged", [](json::Json&) {}, true},
        {"extra key", [](json::Json& j) { j["colour"] = "teal"; }, true},
        {"no resourceURL", [](json::Json& j) { j.erase("resourceURL"); }, false},
        {"supportsCards as text", [](json::Json& j) { j["supportsCards"] = "false"; }, false},
        {"null name", [](json::Json& j) { j["name"] = nullptr; }, false},
        {"section without guidance", [](json::Json& j) { j["sections"][0].erase("guidance"); }, false},
        {"field without placeholder", [](json::Json& j) { j["sections"][1]["fields"][2].erase("placeholder"); }, false},
    };
    for (const auto& d : damages) {
        json::Json copy = good;
        d.apply(copy);
        EXPECT_EQ(bool(json::decode<StoryStructureTemplate>(QByteArray::fromStdString(copy.dump()))), d.decodes)
            << d.name;
    }

    auto reordered = builtIn("three-act-v1");
    std::swap(reordered.sections[0], reordered.sections[1]);
    EXPECT_NE(reordered, builtIn("three-act-v1"));

    struct Link {
        const char* address;
        bool offered;
    } links[] = {
        {"https://example.org/structure", true},
        {"http://example.org/structure", false},
        {"HTTPS://example.org/structure", false},
        {"https:example", true}, // parses as an https address without a host
        {"not a url", false},
        {"", false},
    };
    for (const auto& l : links) {
        auto t = builtIn("tentpole-v1");
        t.resourceURL = QString::fromUtf8(l.address);
        EXPECT_EQ(t.learningURL().has_value(), l.offered) << l.address;
    }
}

// A new plan holds its template's snapshot and nothing else, and keeps it through the file.
TEST(StoryStructurePlans, NewPlanAndStoredForm)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("plans.store");
    const auto& threeAct = builtIn("three-act-v1");
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* plan = context.create<StoryStructurePlan>(QStringLiteral("DOC"), threeAct, true);
        EXPECT_TRUE(plan->answers().empty());
        EXPECT_TRUE(plan->cards().empty());
        EXPECT_DOUBLE_EQ(plan->completionFraction(threeAct), 0.0);
        EXPECT_EQ(plan->preview(threeAct), std::nullopt);
        EXPECT_EQ(plan->preview(std::nullopt), std::nullopt);
        EXPECT_EQ(plan->displayTitle(), QStringLiteral("Three Act"));
        plan->setAnswer(QStringLiteral("A farm"), QStringLiteral("status-quo"));
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto plans = test::fetchAll<StoryStructurePlan>(store->mainContext());
    ASSERT_EQ(plans.size(), 1u);
    const auto* plan = plans[0];
    EXPECT_EQ(plan->documentId(), QStringLiteral("DOC"));
    EXPECT_EQ(plan->templateID(), QStringLiteral("three-act-v1"));
    EXPECT_EQ(plan->templateVersion(), QStringLiteral("1.0.0"));
    EXPECT_TRUE(plan->isActive());
    EXPECT_EQ(plan->templateDefinition(), threeAct);
    EXPECT_EQ(json::Json::parse(plan->answersData()), json::Json::parse(R"({"status-quo":"A farm"})"));
}

// The snapshot wins whenever it decodes; otherwise the catalog by template id; otherwise none.
TEST(StoryStructurePlans, TemplateDefinitionFallsBackToTheCatalog)
{
    auto snapshot = builtIn("tentpole-v1");
    snapshot.id = QStringLiteral("mine");
    snapshot.name = QStringLiteral("Changed later");
    StoryStructurePlan plan(QStringLiteral("DOC"), snapshot);
    plan.templateID = QStringLiteral("story-spine-v1");
    EXPECT_EQ(plan.templateDefinition(), snapshot);

    plan.templateSnapshotData = bytes(R"({"id":"story-spine-v1"})");
    EXPECT_EQ(plan.templateDefinition(), builtIn("story-spine-v1"));

    plan.templateSnapshotData = QByteArray();
    plan.templateID = QStringLiteral("gone-v1");
    EXPECT_EQ(plan.templateDefinition(), std::nullopt);
    plan.setAnswer(QStringLiteral("Answer"), QStringLiteral("premise"));
    EXPECT_EQ(plan.preview(std::nullopt), std::nullopt);
    EXPECT_EQ(plan.preview(builtIn("simple-story-v1")), QStringLiteral("Answer"));
}

// Answers: stored as typed, blank counts as unanswered, preview is the first non-blank answer in
// field order, trimmed; unreadable answers read as none until the next write replaces them.
TEST(StoryStructurePlans, AnswersPreviewAndCompletion)
{
    const auto t = fourFields();
    StoryStructurePlan plan(QStringLiteral("DOC"), t);
    plan.setAnswer(QString(), QStringLiteral("f1"));
    plan.setAnswer(QStringLiteral("  \n Lines one\nand two\n"), QStringLiteral("f3"));
    plan.setAnswer(QStringLiteral("Later"), QStringLiteral("f4"));
    plan.setAnswer(QStringLiteral("   "), QStringLiteral("f2"));
    plan.setAnswer(QStringLiteral("stray"), QStringLiteral("not-in-template"));
    EXPECT_EQ(plan.answers().size(), 5u);
    EXPECT_EQ(plan.answer(QStringLiteral("f1")), QString());
    EXPECT_EQ(plan.answer(QStringLiteral("f2")), QStringLiteral("   "));
    EXPECT_EQ(plan.answer(QStringLiteral("none")), QString());
    plan.setAnswer(QStringLiteral("Sea"), QString::fromUtf8("caf\u00e9")); // ids are texts
    EXPECT_EQ(plan.answer(QString::fromUtf8("cafe\u0301")), QStringLiteral("Sea"));
    plan.answersData = *store::encoded(std::map<QString, QString>{}); // back to the answers above
    plan.setAnswer(QString(), QStringLiteral("f1"));
    plan.setAnswer(QStringLiteral("  \n Lines one\nand two\n"), QStringLiteral("f3"));
    plan.setAnswer(QStringLiteral("Later"), QStringLiteral("f4"));
    plan.setAnswer(QStringLiteral("   "), QStringLiteral("f2"));
    EXPECT_EQ(plan.preview(t), QStringLiteral("Lines one\nand two"));
    EXPECT_DOUBLE_EQ(plan.completionFraction(t), 0.5);

    plan.setAnswer(QStringLiteral(" "), QStringLiteral("f4"));
    EXPECT_DOUBLE_EQ(plan.completionFraction(t), 0.25);

    for (const char* broken : {"", "[]", R"({"f1":3})", "{not json"}) {
        plan.answersData = bytes(broken);
        EXPECT_TRUE(plan.answers().empty()) << broken;
        EXPECT_EQ(plan.answersData(), bytes(broken));
    }
    const QDateTime before = plan.updatedAt();
    QThread::msleep(2); // stamps count milliseconds: a later stamp needs a later time
    plan.setAnswer(QStringLiteral("New"), QStringLiteral("f2"));
    EXPECT_EQ(plan.answers(), (std::map<QString, QString>{{QStringLiteral("f2"), QStringLiteral("New")}}));
    EXPECT_GT(plan.updatedAt(), before);
}

// Cards: replaced in the given order and renumbered; read back by sort order with ties in stored
// order; one damaged card makes the whole list unreadable; card templates preview and complete
// from cards.
TEST(StoryStructurePlans, CardsOrderPreviewAndCompletion)
{
    const auto& board = builtIn("index-cards-v1");
    StoryStructurePlan plan(QStringLiteral("DOC"), board);
    plan.setAnswer(QStringLiteral("ignored"), QStringLiteral("premise"));
    EXPECT_EQ(plan.preview(board), std::nullopt);
    EXPECT_DOUBLE_EQ(plan.completionFraction(board), 0.0);

    StoryStructureCard a{QStringLiteral("A"), QStringLiteral("  First \n"), QStringLiteral("d"), 7};
    StoryStructureCard b{QStringLiteral("B"), QStringLiteral("Second"), QString(), 3};
    StoryStructureCard c{QStringLiteral("C"), QStringLiteral("Third"), QString(), 9};
    plan.replaceCards({a, b, c});
    const auto stored = json::Json::parse(plan.cardsData());
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], json::Json::parse(R"({"id":"A","title":"  First \n","detail":"d","sortOrder":0})"));
    EXPECT_EQ(stored[2]["sortOrder"], 2);
    EXPECT_EQ(plan.preview(board), QStringLiteral("First"));
    EXPECT_DOUBLE_EQ(plan.completionFraction(board), 1.0);

    plan.cardsData = bytes(R"([{"id":"X","title":"x","detail":"","sortOrder":1},)"
                           R"({"id":"Y","title":" ","detail":"  Why \n","sortOrder":0},)"
                           R"({"id":"Z","title":"z","detail":"","sortOrder":1}])");
    const auto cards = plan.cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].id, QStringLiteral("Y"));
    EXPECT_EQ(cards[1].id, QStringLiteral("X"));
    EXPECT_EQ(cards[2].id, QStringLiteral("Z"));
    EXPECT_EQ(plan.preview(board), QStringLiteral("Why"));

    plan.cardsData = bytes(R"([{"id":"Y","title":" ","detail":" ","sortOrder":0}])");
    ASSERT_TRUE(plan.preview(board).has_value());
    EXPECT_EQ(*plan.preview(board), QString());

    plan.cardsData = bytes(R"([{"id":"X","title":"x","detail":"","sortOrder":1},{"id":"Y","title":"y","sortOrder":0}])");
    EXPECT_TRUE(plan.cards().empty());
    EXPECT_DOUBLE_EQ(plan.completionFraction(board), 0.0);

    const StoryStructureCard fresh;
    EXPECT_EQ(fresh.title, QStringLiteral("Untitled Card"));
    EXPECT_TRUE(Uuid::isCanonical(fresh.id));
    EXPECT_EQ(fresh.sortOrder, 0);
}

// Renaming trims, and a blank title or the template's own name clears the custom title; the
// plan is stamped every time.
TEST(StoryStructurePlans, RenameAndDisplayTitle)
{
    StoryStructurePlan plan(QStringLiteral("DOC"), builtIn("simple-story-v1"));
    struct Case {
        const char* input;
        std::optional<const char*> stored;
        const char* shown;
    } cases[] = {
        {"  My plan \n", "My plan", "My plan"},
        {" \n ", std::nullopt, "Simple Story"},
        {"  Simple Story ", std::nullopt, "Simple Story"},
        {"simple story", "simple story", "simple story"},
    };
    for (const auto& c : cases) {
        plan.customTitle = QStringLiteral("previous");
        const QDateTime before = plan.updatedAt();
        QThread::msleep(2); // stamps count milliseconds: a later stamp needs a later time
        plan.renameTo(QString::fromUtf8(c.input));
        EXPECT_EQ(plan.customTitle(), c.stored ? std::optional<QString>(QString::fromUtf8(*c.stored)) : std::nullopt)
            << c.input;
        EXPECT_EQ(plan.displayTitle(), QString::fromUtf8(c.shown)) << c.input;
        EXPECT_GT(plan.updatedAt(), before) << c.input;
    }
    plan.customTitle = QStringLiteral("   ");
    EXPECT_EQ(plan.displayTitle(), QStringLiteral("Simple Story"));
    plan.customTitle = QStringLiteral(" Draft two ");
    EXPECT_EQ(plan.displayTitle(), QStringLiteral("Draft two"));
    plan.templateName = QStringLiteral(" Spaced ");
    plan.customTitle = std::nullopt;
    EXPECT_EQ(plan.displayTitle(), QStringLiteral(" Spaced "));
}

// Activation touches only the listed plans of the plan's own document, matched by id, and stamps
// each of them, also one whose flag does not change.
TEST(StoryStructurePlans, ActivationStaysWithinTheDocument)
{
    const auto& t = builtIn("three-act-v1");
    StoryStructurePlan a1(QStringLiteral("A"), t, true), a2(QStringLiteral("A"), t), b1(QStringLiteral("B"), t, true);
    StoryStructurePlan target(QStringLiteral("A"), t);
    const QDateTime bStamp = b1.updatedAt();
    const QDateTime a1Stamp = a1.updatedAt();
    const QDateTime a2Stamp = a2.updatedAt();
    QThread::msleep(2); // stamps count milliseconds: a later stamp needs a later time

    // The target is not in the list: every listed plan of A goes inactive, the target keeps its flag.
    StoryStructurePlanService::activate(target, {&a1, &a2, &b1});
    EXPECT_FALSE(a1.isActive());
    EXPECT_FALSE(a2.isActive());
    EXPECT_FALSE(target.isActive());
    EXPECT_GT(a1.updatedAt(), a1Stamp);
    EXPECT_GT(a2.updatedAt(), a2Stamp); // already inactive, stamped all the same
    EXPECT_TRUE(b1.isActive());
    EXPECT_EQ(b1.updatedAt(), bStamp);

    // A different object with the same id counts as the plan.
    StoryStructurePlan sameId(QStringLiteral("A"), t);
    sameId.id = a2.id();
    StoryStructurePlanService::activate(sameId, {&a1, &a2, &b1});
    EXPECT_TRUE(a2.isActive());
    EXPECT_FALSE(a1.isActive());
    EXPECT_FALSE(sameId.isActive());

    // Document ids are texts: one spelt with other code points for the same letters is the same.
    StoryStructurePlan composed(QString::fromUtf8("caf\u00e9"), t), decomposed(QString::fromUtf8("cafe\u0301"), t, true);
    StoryStructurePlanService::activate(composed, {&composed, &decomposed});
    EXPECT_TRUE(composed.isActive());
    EXPECT_FALSE(decomposed.isActive());
}
