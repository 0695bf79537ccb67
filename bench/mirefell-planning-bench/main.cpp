// Times story memory and structure planning offscreen over a store file with 2,000 story memory
// entries and 500 suggestions across 20 manuscripts, and a plan of 40 answered fields. Prints
// "name seconds" lines:
//   memory-section          one manuscript's section filtered, sorted, grouped and shown in a
//                           scrolling page of a window 900 by 900 (median)
//   memory-section-later-turn-max  the longest turn of the event loop while the rows below the
//                           fold are built after that first show
//   memory-accept           a suggestion accepted and the section shown again (median)
//   planner-keystroke-p99   one keystroke in an answer, its save included (99th percentile)
//   worksheet-pdf           the empty worksheet of "three-act-v1" written (median)
//   template-load           the worldbuilding template folder read and parsed (median)
#include "models/ModelSchema.h"
#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "models/story/StoryStructurePlan.h"
#include "models/story/StoryStructureTemplateCatalog.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/export/StoryStructureWorksheetPDFExporter.h"
#include "services/story/TemplateLoader.h"
#include "views/story/StoryMemorySection.h"
#include "views/story/StoryStructurePlannerView.h"
#include "support/BenchFigures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

using namespace mirefell;

namespace {

void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString documentId(int i)
{
    return QStringLiteral("DOC-%1").arg(i);
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(root.filePath(QStringLiteral("store.sqlite"))));
    if (!opened)
        return 1;
    auto container = std::move(opened.value());
    store::ModelContext& context = container->mainContext();
    context.setAutosaveInterval(0);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < bench::sized(2000, 100); ++i) {
        auto* e = context.create<StoryMemoryEntry>(StoryMemoryScope::manuscript, documentId(i % 20), std::nullopt,
                                                   StoryMemoryCategory(i % 5), QStringLiteral("Memory %1").arg(i),
                                                   QStringLiteral("The harbour keeps fact number %1 about the town.").arg(i),
                                                   StoryMemorySource::manual, i % 17 == 0);
        e->updatedAt = now.addSecs(-i);
    }
    for (int i = 0; i < bench::sized(500, 25); ++i)
        context.create<StoryMemorySuggestion>(StoryMemoryScope::manuscript, documentId(i % 20), std::nullopt,
                                              StoryMemoryCategory(i % 5), QStringLiteral("Suggestion %1").arg(i),
                                              QStringLiteral("Proposed fact %1.").arg(i), QStringLiteral("Seen in chapter %1").arg(i % 30));
    // A plan of 40 answered fields: the built-in template with its sections repeated.
    StoryStructureTemplate big = *StoryStructureTemplateCatalog::templateWithId(QStringLiteral("three-act-v1"));
    big.id = QStringLiteral("bench-forty-v1");
    std::vector<StoryStructureTemplateSection> sections;
    for (int s = 0; s < 5; ++s)
        for (const auto& section : big.sections) {
            if (sections.size() * 8 >= 40)
                break;
            StoryStructureTemplateSection copy = section;
            copy.id += QString::number(s);
            copy.fields.clear();
            for (int f = 0; f < 8; ++f)
                copy.fields.push_back({QStringLiteral("f%1-%2").arg(sections.size()).arg(f), QStringLiteral("Field %1").arg(f), QString()});
            sections.push_back(copy);
        }
    big.sections = sections;
    auto* plan = context.create<StoryStructurePlan>(documentId(0), big, true);
    for (const auto& field : big.allFields())
        plan->setAnswer(QStringLiteral("An answer of a few words for %1.").arg(field.id), field.id);
    if (!context.save())
        return 1;

    // The section as the Story Bible tab shows it: in a vertically scrolling page of a window
    // 900 by 900, of which what is in view is painted.
    const auto sectionPage = [&](int manuscript) {
        auto page = std::make_unique<QScrollArea>();
        page->setWidgetResizable(true);
        page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* section = new StoryMemorySection(context, StoryMemorySectionState::Configuration::manuscript(documentId(manuscript), std::nullopt));
        page->setWidget(section);
        page->resize(900, 900);
        page->show();
        return std::pair{std::move(page), section};
    };

    // memory-section
    std::vector<double> sectionTimes;
    double completeLongestTurn = 0;
    for (int run = 0; run < bench::sized(7, 1); ++run) {
        std::unique_ptr<QScrollArea> page;
        [[maybe_unused]] StoryMemorySection* section = nullptr;
        sectionTimes.push_back(seconds([&] {
            std::tie(page, section) = sectionPage(run % 20);
            page->grab();
        }));
        // The rows below the fold follow on the next turns of the event loop; each turn is a block
        // of the GUI thread of its own.
        for (int turn = 0; turn < 12; ++turn)
            completeLongestTurn = std::max(completeLongestTurn, seconds([&] { QApplication::processEvents(); }));
        page.reset();
        settle();
    }
    print("memory-section", percentile(sectionTimes, 0.5));
    print("memory-section-later-turn-max", completeLongestTurn);

    // memory-accept
    auto [acceptPage, section] = sectionPage(3);
    settle();
    for (int turn = 0; turn < 12; ++turn)
        settle();
    std::vector<double> acceptTimes;
    for (int run = 0; run < bench::sized(7, 1); ++run) {
        auto pending = section->state()->suggestions();
        if (pending.empty())
            break;
        acceptTimes.push_back(seconds([&] {
            section->state()->accept(*pending.front());
            acceptPage->grab();
        }));
        settle();
    }
    acceptPage.reset();
    print("memory-accept", percentile(acceptTimes, 0.5));

    // planner-keystroke-p99
    StoryStructurePlannerView planner(context, documentId(0));
    planner.resize(760, 620);
    planner.show();
    settle();
    QPlainTextEdit* editor = planner.answerEditor(big.sections.front().fields.front().id);
    std::vector<double> keystrokes;
    if (editor) {
        editor->setFocus();
        for (int i = 0; i < bench::sized(200, 10); ++i) {
            keystrokes.push_back(seconds([&] {
                const QString letter(QChar(u'a' + i % 26));
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, letter);
                QApplication::sendEvent(editor, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, letter);
                QApplication::sendEvent(editor, &release);
                planner.grab();
            }));
        }
    }
    print("planner-keystroke-p99", percentile(keystrokes, 0.99));

    // worksheet-pdf
    const auto threeAct = *StoryStructureTemplateCatalog::templateWithId(QStringLiteral("three-act-v1"));
    std::vector<double> pdfTimes;
    for (int run = 0; run < bench::sized(5, 1); ++run) {
        const QString target = root.filePath(QStringLiteral("worksheet-%1.pdf").arg(run));
        pdfTimes.push_back(seconds([&] { StoryStructureWorksheetPDFExporter::exportTo(threeAct, target); }));
    }
    print("worksheet-pdf", percentile(pdfTimes, 0.5));

    // template-load: the shipped documents (copied from the source tree) through their manifest.
    const QString shipped = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../data/WorldbuildingTemplates");
    TemplateLoader loader(QDir(shipped).exists() ? shipped : TemplateLoader::resourceFolder);
    std::vector<double> loadTimes;
    for (int run = 0; run < bench::sized(9, 1); ++run)
        loadTimes.push_back(seconds([&] { loader.loadAllTemplates(); }));
    print("template-load", percentile(loadTimes, 0.5));
    return 0;
}
