// Screenshots of the insights screen (its three sections over a month of sample history),
// the Read Aloud settings page, the testimonial sheet, the what's-new sheet and a feature tip,
// each in the light and the dark appearance:
//   mirefell-insights-gallery [FOLDER]
#include "models/ModelSchema.h"
#include "models/editor/DailyWritingHistory.h"
#include "models/editor/EditorScoreHistory.h"
#include "models/story/ContinuityIssue.h"
#include "models/writing/Manuscript.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/AppearanceShots.h"
#include "viewmodels/OnboardingManager.h"
#include "viewmodels/TestimonialPromptManager.h"
#include "views/insights/InsightsView.h"
#include "views/onboarding/FeatureTooltip.h"
#include "views/onboarding/TestimonialPromptView.h"
#include "views/onboarding/WhatsNewView.h"
#include "views/settings/ReadAloudSettingsView.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace mirefell;

namespace {

// Fills the store with everything the insights screen is photographed over. The values come from
// fixed arithmetic on loop counters, so two runs on the same day show the same figures, while the
// dates move with the current day.
void fill(store::ModelContext& context)
{
    const QDate today = QDate::currentDate();
    qint64 words = 41000;
    // Steps back one day at a time, but two after a day where back % 4 is 1, which leaves gaps in
    // the history: 27, 26, 25, 23, 22, 21, 19 and so on. Every multiple of four is skipped,
    // including 0, so 21 days get a record and today gets none.
    for (int back = 27; back >= 0; back -= (back % 4 == 1 ? 2 : 1)) {
        const QDateTime day = today.addDays(-back).startOfDay();
        // The count is a running total, so it must carry over between days. The first step adds
        // 999 % 900 + 120 = 219, giving 41219, and the added 120 makes every recorded day a gain.
        words += (back * 37) % 900 + 120;
        context.insert(std::make_unique<DailyWritingHistory>(day, dayKey(day), day.addSecs(3600 * 18), words, words * 6, 12,
                                                             (back % 3) + 1, (back % 5) + 2, QStringList{}));
    }
    // The context hands back a plain pointer that is only borrowed here. The issues below link to
    // this book, so it is created before them.
    auto* book = context.create<Manuscript>(QStringLiteral("The Salt Road"));
    // Two errors, two warnings and one info, with the timeline type used twice, so a type appears
    // both alone and repeated, and under different severities.
    const std::pair<ContinuityIssueType, IssueSeverity> issues[] = {
        {ContinuityIssueType::timelineConflict, IssueSeverity::error},
        {ContinuityIssueType::timelineConflict, IssueSeverity::warning},
        {ContinuityIssueType::nameInconsistency, IssueSeverity::warning},
        {ContinuityIssueType::attributeConflict, IssueSeverity::info},
        {ContinuityIssueType::locationConflict, IssueSeverity::error},
    };
    int n = 0;
    for (const auto& [type, severity] : issues) {
        auto* issue = context.create<ContinuityIssue>(type, severity);
        // The increment happens before 3 is added, so the five issues name chapters 4 to 8 and
        // their descriptions differ.
        issue->issueDescription = QStringLiteral("Mirela's ship leaves port in chapter %1 but is moored again a day later.").arg(++n + 3);
        issue->manuscript = book;
    }
    // Nine scores, one a day from nine days ago to yesterday. The score climbs by 7 and wraps at
    // 30: 62, 69, 76, 83, 90, then 67, 74, 81, 88.
    for (int i = 0; i < 9; ++i)
        context.insert(std::make_unique<EditorScoreHistory>(QStringLiteral("S%1").arg(i), std::nullopt,
                                                            QStringLiteral("Chapter %1").arg(i + 1),
                                                            QDateTime::currentDateTime().addDays(i - 9), 62 + (i * 7) % 30));
    (void)context.save();
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Widgets need the application object first. It also takes Qt's own options out of argv, so
    // argv[1] is read as the folder only after this.
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("insights-gallery");
    // Declared before the container, so it is destroyed after it and the folder is still there
    // while the store closes.
    QTemporaryDir temporary;
    auto container = store::ModelContainer::open(modelSchema(),
                                                 store::ModelConfiguration::file(temporary.filePath("gallery.store")));
    if (!container)
        return 1;
    // A reference into the container, which has to stay alive as long as the views that are given
    // this context.
    auto& context = (*container)->mainContext();
    fill(context);
    // Carries the first failure through to the exit status. Each later step tests it before the
    // &&, so after one failure no further shots are taken or saved.
    bool ok = true;
    for (InsightsSection section : allInsightsSections()) {
        // Passes a function that makes the view, not a finished view, and captures section by
        // value. The file name is the section's raw value without spaces and in lower case, so a
        // value like "Two Words" would end in "insights-twowords".
        ok = ok && test::saveShots(test::shootInAppearances(
                                       [&context, section] {
                                           auto* view = new InsightsView(nullptr, &context, {});
                                           view->setSelectedSection(section);
                                           return view;
                                       },
                                       QSize(1100, 1400)),
                                   folder, QStringLiteral("insights-") + toRaw(section).remove(u' ').toLower());
    }
    // One settings object serves the settings page and both managers below, which take it by
    // reference, so it must outlive them.
    auto settings = Settings::inMemory();
    ok = ok && test::saveShots(test::shootInAppearances(
                                   [&settings] {
                                       return new ReadAloudSettingsView(
                                           *settings,
                                           [] {
                                               // A fixed voice list keeps the picture independent
                                               // of the voices installed on the machine. Two
                                               // entries share the en-US tag and differ only in
                                               // identifier and name.
                                               return QList<SpeechVoice>{{"gmw/en-US", "English (America)", "en-US"},
                                                                         {"gmw/en-US-nyc", "English (New York)", "en-US"},
                                                                         {"roa/fr", "French", "fr-FR"}};
                                           },
                                           {});
                                   },
                                   QSize(620, 420)),
                               folder, QStringLiteral("read-aloud"));
    TestimonialPromptManager manager(*settings);
    // No size is given here, unlike the other shots, so the helper's default applies.
    ok = ok && test::saveShots(test::shootInAppearances([&manager] { return new TestimonialPromptView(manager); }),
                               folder, QStringLiteral("testimonial"));
    ok = ok && test::saveShots(test::shootInAppearances(
                                   [] {
                                       return new WhatsNewView(QStringLiteral("2.1"),
                                                               {{"sparkles", QColor(0x5e, 0x5c, 0xe6), "Insights",
                                                                 "Momentum, story health and draft health at a glance."},
                                                                {"waveform", QColor(0x30, 0xb0, 0x50), "Read Aloud voices",
                                                                 "Choose the voice and speed your drafts are read with."}},
                                                               {});
                                   },
                                   QSize(560, 520)),
                               folder, QStringLiteral("whats-new"));
    OnboardingManager onboarding(*settings);
    ok = ok && test::saveShots(test::shootInAppearances(
                                   [&onboarding] {
                                       // The tip is a child widget, so it gets a plain host to sit
                                       // on. The host owns it through Qt's parent link, and
                                       // deleting the host deletes the tip.
                                       auto* host = new QWidget;
                                       host->setAutoFillBackground(true);
                                       auto* tip = new FeatureTooltip(QStringLiteral("Insights"),
                                                                      QStringLiteral("Your writing momentum, open continuity "
                                                                                     "issues and editor scores live here."),
                                                                      QStringLiteral("sparkles"), [] {}, host);
                                       tip->move(20, 20);
                                       // The width is fixed and the height follows the tip's own
                                       // hint. With the offset of 20 the tip ends at x = 300,
                                       // inside the 340-wide shot.
                                       tip->resize(280, tip->sizeHint().height());
                                       return host;
                                   },
                                   QSize(340, 220)),
                               folder, QStringLiteral("feature-tip"));
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << folder << "\n";
    // The clock started right after the application object was made, so this figure includes
    // opening and filling the store. It is printed after a failed shot too, when it covers less
    // work.
    mirefell::bench::print("shots-seconds", double(clock.nsecsElapsed()) / 1e9);
    return ok ? 0 : 1;
}
