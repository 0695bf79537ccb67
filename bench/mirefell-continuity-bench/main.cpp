// Continuity check speed on a whole novel: the model manuscript of 200,000 words in which the
// names of 60 character profiles, colour words and the looks the profiles track ("eyes", "hair",
// "cloak", "scarf") recur, checked against those profiles (eye and hair colours and two
// colour-valued tracked attributes each). Prints
//   local-checks       seconds of the local pass alone, as quickCheck runs it on its caller's thread
//   check-start-gui    seconds the GUI thread spends starting a full check (until it waits)
//   check-gui-stall    the longest the GUI thread's event loop went without turning while the
//                      full check ran
//   check-total        seconds until the full check's outcome is in
// (the median of several runs each). The store's AI settings name no model, so the full check
// ends right after its local pass with the provider layer's "no model" failure: no network.

#include "services/ai/checks/ContinuityCheckerService.h"

#include "support/BenchFigures.h"
#include "support/ModelManuscript.h"

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "models/story/EntityProfile.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace mirefell;
using namespace mirefell::story;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Replaces every `every`-th whole-word occurrence of `word` with the next of `replacements`.
QString spread(const QString& text, const QString& word, const QStringList& replacements, int every)
{
    const QRegularExpression pattern(QStringLiteral("\\b") + word + QStringLiteral("\\b"));
    QString out;
    out.reserve(text.size() + text.size() / 10);
    qsizetype last = 0;
    int seen = 0;
    int next = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        if (seen++ % every != 0)
            continue;
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += replacements[next++ % replacements.size()];
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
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

    static const char* firstNames[] = {"Ada", "Bram", "Cora", "Dane", "Edda", "Finn", "Gwen", "Hale", "Ione", "Jory",
                                       "Kara", "Lorn", "Mira", "Nell", "Oren", "Pia", "Quill", "Rhea", "Soren", "Tamsin"};
    static const char* families[] = {"Ashdown", "Blackmere", "Corvell"};
    const QStringList colors = ContinuityCheckerService::colorWords();
    QStringList names;
    std::vector<EntityProfile*> profiles;
    for (int i = 0; i < 60; ++i) {
        const QString name = QString::fromUtf8(firstNames[i % 20]) + QLatin1Char(' ') + QString::fromUtf8(families[i / 20]);
        names << name;
        auto* p = context.create<EntityProfile>(EntityType::character, name);
        p->setAliases({QString::fromUtf8(firstNames[i % 20]), QStringLiteral("the %1 heir").arg(families[i / 20])});
        CharacterPhysical physical;
        physical.eyeColor = colors[i % colors.size()];
        physical.hairColor = colors[(i + 7) % colors.size()];
        p->setPhysical(physical);
        TrackedAttribute cloak;
        cloak.key = QStringLiteral("cloak");
        cloak.displayName = QStringLiteral("Cloak");
        cloak.value = QStringLiteral("dark ") + colors[(i + 3) % colors.size()];
        TrackedAttribute scarf;
        scarf.key = QStringLiteral("scarf");
        scarf.displayName = QStringLiteral("Scarf");
        scarf.value = colors[(i + 11) % colors.size()];
        TrackedAttribute home;
        home.key = QStringLiteral("home");
        home.displayName = QStringLiteral("Home");
        home.value = QStringLiteral("the harbour town");
        p->setAttributes({cloak, scarf, home});
        profiles.push_back(p);
    }

    // The model manuscript with the cast in place of its one name, a colour now and then in place
    // of "cold" and the looks in place of "harbour".
    QString text = test::manuscript(200000).string();
    text = spread(text, QStringLiteral("Mara"), names, 1);
    text = spread(text, QStringLiteral("cold"), colors, 4);
    text = spread(text, QStringLiteral("harbour"), {"eyes", "hair", "cloak", "scarf"}, 3);

    AISettings settings; // no model: the check stops after its local pass
    ContinuityCheckerService checker(settings);
    checker.loadProfiles(profiles);

    std::size_t found = 0;
    std::vector<double> local;
    for (int run = 0; run < bench::sized(5, 1); ++run) {
        QElapsedTimer timer;
        timer.start();
        found = checker.quickCheck(text, QStringLiteral("book"), QStringLiteral("Book One")).size();
        local.push_back(double(timer.nsecsElapsed()) / 1e9);
    }

    std::vector<double> starts, stalls, totals;
    for (int run = 0; run < bench::sized(5, 1); ++run) {
        // A 1 ms heartbeat on the GUI thread: the widest gap between its beats is the longest
        // the event loop stood still.
        QElapsedTimer beat;
        qint64 widest = 0;
        QTimer heartbeat;
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            widest = std::max(widest, beat.nsecsElapsed());
            beat.restart();
        });
        bool done = false;
        QElapsedTimer total;
        QElapsedTimer start;
        const auto runCheck = [&]() -> QCoro::Task<void> {
            start.start();
            auto task = checker.checkContent(text, QStringLiteral("book"), QStringLiteral("Book One"), 1);
            starts.push_back(double(start.nsecsElapsed()) / 1e9);
            try {
                co_await std::move(task);
            } catch (...) {
                // the "no model" failure that ends the check after its local pass
            }
            done = true;
        };
        heartbeat.start();
        beat.start();
        total.start();
        auto check = runCheck();
        widest = std::max(widest, beat.nsecsElapsed()); // the start itself, before the loop turns
        beat.restart();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        totals.push_back(double(total.nsecsElapsed()) / 1e9);
        stalls.push_back(double(widest) / 1e9);
        heartbeat.stop();
    }

    std::fprintf(stderr, "%lld characters, %zu local issues\n", qint64(text.size()), found);
    bench::print("local-checks", median(local));
    bench::print("check-start-gui", median(starts));
    bench::print("check-gui-stall", median(stalls));
    bench::print("check-total", median(totals));
    return 0;
}
