// Story-bible service speed on a large series bible: 2,000 profiles, 5,000 relationships,
// 1,000 timeline events and 500 worldbuilding records in one in-memory store. Prints
//   grounding       seconds to build the grounding block of one chat turn (facts included)
//   profile-match   seconds to index the 2,000 profiles and classify 100 proposals against them
//   duplicate-series   seconds to duplicate the whole series (every record copied, references
//                      rewritten, one save)
//   graph-layout-step  seconds for one layout step of the 2,000 profile cards and their links
//   graph-pile-300     seconds for one layout step of 300 cards dropped on one spot (every
//                      overlap pass runs)
//   graph-steps-300    seconds for the slowest of 600 steps (ten seconds of the screen's timer)
//                      of 300 cards arranged on the grid with 450 links, in a 1200 x 800 view
// (the median of several runs each).

#include "services/story/AIChatGroundingContextBuilder.h"
#include "services/story/AIProfileMatcher.h"
#include "services/story/RelationshipGraphLayout.h"
#include "services/story/SeriesDuplicationService.h"

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/WorldLore.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace mirefell;
using namespace mirefell::ai;
using namespace mirefell::story;

namespace {

// Times each run of the work separately, sorts the times and returns the middle one: index 4 of
// nine runs, index 2 of five, and the upper of the two middle ones for an even count. A smoke run
// does the work once. At least one run is needed, since an empty list has no middle. Whatever the
// work changes through its captures carries over to the next run.
double medianSeconds(int runs, const std::function<void()>& work)
{
    if (mirefell::bench::smoke())
        runs = 1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().description()));
        return 1;
    }
    auto container = std::move(*opened);
    auto& context = container->mainContext();
    context.setAutosaveInterval(0);
    // A fixed seed gives the same series on each run, so figures from different builds can be
    // compared.
    QRandomGenerator random(7);

    auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
    std::vector<EntityProfile*> profiles;
    const int profileCount = bench::sized(2000, 100);
    for (int i = 0; i < profileCount; ++i) {
        // Every fourth profile is a location: 500 of the 2,000.
        const auto type = i % 4 == 0 ? EntityType::location : EntityType::character;
        auto* p = context.create<EntityProfile>(type, QStringLiteral("Person %1 of the Vale").arg(i));
        p->series = series;
        p->setAliases({QStringLiteral("P%1").arg(i)});
        p->manualDescription = std::optional<QString>(QStringLiteral("A long description of someone who matters. ").repeated(4));
        p->completenessScore = random.bounded(100);
        profiles.push_back(p);
    }
    for (int i = 0; i < bench::sized(5000, 250); ++i) {
        // Both ends are drawn independently, so a profile can be linked to itself and a pair can
        // be linked more than once. On average a profile has 2.5 outgoing links.
        auto* source = profiles[random.bounded(profileCount)];
        auto* target = profiles[random.bounded(profileCount)];
        auto* r = context.create<EntityRelationship>(source, target, RelationshipType::friend_);
        r->series = series;
    }
    std::vector<TimelineEvent*> events;
    for (int i = 0; i < bench::sized(1000, 50); ++i) {
        auto* e = context.create<TimelineEvent>(QStringLiteral("Event %1").arg(i), StoryEventType::battle);
        // Positions are random between 0 and 1,000, so the events are not handed over in timeline
        // order.
        e->timelinePosition = random.bounded(1000.0);
        e->eventDescription = std::optional<QString>(QStringLiteral("Something happened here."));
        e->series = series;
        events.push_back(e);
    }
    std::vector<WorldLore*> lore;
    for (int i = 0; i < bench::sized(500, 25); ++i) {
        auto* l = context.create<WorldLore>(QStringLiteral("Lore %1").arg(i));
        l->summary = std::optional<QString>(QStringLiteral("An old tale of the valley."));
        l->series = series;
        lore.push_back(l);
    }

    // Collecting the facts from the lore records is inside the timed work, because a chat turn has
    // to do it too. An empty result aborts, as its time would not be that of building a block.
    const double grounding = medianSeconds(9, [&] {
        std::vector<AITrackedWorldbuildingFact> facts;
        facts.reserve(lore.size());
        for (const WorldLore* l : lore)
            facts.push_back({QStringLiteral("Lore"), l->title(), l->summary()});
        const auto text = AIChatGroundingContextBuilder::buildContext(profiles, events, facts);
        if (!text)
            std::abort();
    });
    std::printf("grounding %.6f\n", grounding);

    std::vector<ProfileProposal> proposals;
    for (int i = 0; i < 100; ++i) {
        ProfileProposal proposal;
        // Odd proposals name an existing profile in other letter case: i = 1 gives "person 17 OF
        // the vale" for "Person 17 of the Vale". The largest number is 99 * 17 = 1683, still below
        // 2,000, so all 50 have a counterpart in a full run. Even ones name a stranger that no
        // profile is called.
        proposal.name = i % 2 ? QStringLiteral("person %1 OF the vale").arg(i * 17) : QStringLiteral("Stranger %1").arg(i);
        proposal.description = QStringLiteral("Someone new");
        proposals.push_back(proposal);
    }
    // The story bible is indexed once per review, then every proposal is matched against it.
    const double match = medianSeconds(5, [&] {
        const AIProfileIndex index(profiles);
        for (const auto& proposal : proposals)
            (void)AIProfileMatcher::classify(proposal, index);
    });
    std::printf("profile-match %.6f\n", match);

    using namespace mirefell::story;
    // The series is saved before the duplication is timed, so the save inside that work does not
    // also write the original records.
    if (!context.save()) {
        std::fprintf(stderr, "the series could not be saved\n");
        return 1;
    }
    const double duplication = medianSeconds(3, [&] {
        // Each run copies the same source series into the same store, so later runs work beside
        // the copies of the earlier ones.
        SeriesDuplicationService service(context);
        if (!service.duplicate(*series))
            std::abort();
    });
    std::printf("duplicate-series %.6f\n", duplication);

    std::vector<GraphNode> nodes;
    for (const EntityProfile* p : profiles)
        nodes.push_back(GraphNode{p->id(), p->name(), p->type(), QString(), std::nullopt, true, {}, {}, false});
    std::vector<GraphEdge> edges;
    // Going through outgoing links alone yields each relationship once, at its source; adding the
    // incoming ones would give every edge twice.
    for (const EntityProfile* p : profiles)
        for (const EntityRelationship* r : p->outgoingRelationships())
            edges.push_back(GraphEdge{r->id(), p->id(), r->targetProfile()->id(), r->relationshipType(), QString(), false});
    const QSizeF area(4000, 3000);
    RelationshipGraphLayout::arrange(nodes, area);
    RelationshipGraphLayout::step(nodes, edges, area); // the first step settles the grid
    // The nodes are captured by reference, so each run continues from the positions the last one
    // left.
    const double layout = medianSeconds(5, [&] { RelationshipGraphLayout::step(nodes, edges, area); });
    std::printf("graph-layout-step %.6f\n", layout);

    // The cards carry only an id, which is all the links below need to refer to them.
    std::vector<GraphNode> cards(300);
    for (std::size_t i = 0; i < cards.size(); ++i)
        cards[i].id = QStringLiteral("card%1").arg(i);
    const QSizeF view(1200, 800);
    // The step moves the cards, so every run starts from a new copy; otherwise the second run
    // would find the pile already spread. The i % 7 and i % 5 offsets give 35 different points
    // within 6 by 4 units, so each point holds eight or nine of the 300 cards.
    const double pile = medianSeconds(3, [&] {
        std::vector<GraphNode> dropped = cards;
        for (std::size_t i = 0; i < dropped.size(); ++i)
            dropped[i].position = QPointF(500 + double(i % 7), 400 + double(i % 5));
        RelationshipGraphLayout::step(dropped, {}, view);
    });
    std::printf("graph-pile-300 %.6f\n", pile);
    std::vector<GraphEdge> links;
    QRandomGenerator linking(7);
    // A braced list is evaluated from left to right, so with the fixed seed the source is drawn
    // first, then the target, whatever the compiler. The bound of 300 must match the number of
    // cards.
    for (int i = 0; i < 450; ++i)
        links.push_back(GraphEdge{QString(), cards[linking.bounded(300u)].id, cards[linking.bounded(300u)].id,
                                  RelationshipType::knows, QString(), false});
    std::vector<GraphNode> running = cards;
    RelationshipGraphLayout::arrange(running, view);
    double slowest = 0;
    // The layout carries on from step to step, as on screen. The slowest step is kept and not the
    // median, because a single late step is what shows as a stutter.
    for (int s = 0; s < bench::sized(600, 20); ++s) {
        QElapsedTimer timer;
        timer.start();
        RelationshipGraphLayout::step(running, links, view);
        slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e9);
    }
    std::printf("graph-steps-300 %.6f\n", slowest);
    return 0;
}
