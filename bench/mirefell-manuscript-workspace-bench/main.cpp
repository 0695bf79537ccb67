// Times a book's workspace offscreen: a 200,000-word book with 60 chapter headings, 40 notes and
// 2,000 worldbuilding records of the book and its series in a store file. The editor is stood
// in for by an empty widget (the editor has its own benchmarks). Prints "name seconds" lines
// (medians, except the stall, which is the longest seen):
//   workspace-open   the workspace made, its Overview shown and painted with the summary applied
//   summary-build    the summary (counts, preview, landmarks) of the book's text
//   gui-stall-max    the longest the GUI thread was blocked while the workspace opened (after
//                    one warm-up opening)
//   story-bible-tab  the Story Bible tab shown and painted
//   note-save        a note's text edited and saved, the notes card shown again and painted
#include "models/ModelSchema.h"
#include "models/workspace/RtfNoteTextCodec.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/worldbuilding/Culture.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/editor/ManuscriptWorkspaceSummary.h"
#include "support/BenchFigures.h"
#include "support/ModelManuscript.h"
#include "viewmodels/ManuscriptWorkspaceState.h"
#include "views/main/ManuscriptWorkspaceView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace mirefell;

namespace {

double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(int runs, const std::function<double()>& run)
{
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(run());
    return bench::percentile(values, 0.5);
}

void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temporary;
    auto container = store::ModelContainer::open(
        modelSchema(), store::ModelConfiguration::file(temporary.filePath(QStringLiteral("store.sqlite"))));
    if (!container)
        return 1;
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);

    AttributedString text;
    const AttributedString chapter = test::manuscript(3334);
    for (int i = 0; i < 60; ++i)
        text.append(chapter);
    WritingDocument document(text, QStringLiteral("The Long Book"));
    const QString documentId = Uuid::canonical(document.id);
    auto* series = context.create<WritingSeries>(QStringLiteral("Saga"));
    auto* book = context.create<Manuscript>(document.title);
    book->documentId = documentId;
    book->series = series;
    book->seriesId = std::optional<QString>(series->id());
    for (int i = 0; i < 40; ++i) {
        auto made = WorkspaceNote::make(documentId, QStringLiteral("Note %1").arg(i),
                                        AttributedString(QStringLiteral("Research notes about the harbour, number %1.").arg(i)),
                                        double(i), RtfNoteTextCodec::shared());
        if (!made)
            return 1;
        context.insert(std::move(*made));
    }
    const QString description = QStringLiteral("A description long enough to be cut, running on past the hundred and "
                                               "twenty characters a summary keeps, with more words after it.");
    for (int i = 0; i < 2000; ++i) {
        auto* culture = context.create<Culture>(QStringLiteral("Culture %1").arg(i));
        culture->cultureDescription = std::optional<QString>(description);
        if (i % 2)
            culture->series = series;
        else
            culture->documentId = std::optional<QString>(documentId);
    }
    if (!context.save())
        return 1;

    bench::print("summary-build", median(5, [&] { return seconds([&] { (void)ManuscriptWorkspaceSummary::build(text); }); }));

    std::unique_ptr<ManuscriptWorkspaceView> view;
    double stall = 0;
    const auto openOnce = [&] {
        view.reset();
        settle();
        // A zero timer ticks whenever the GUI thread is free; the longest gap is the stall.
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, double(now - last) / 1e9);
            last = now;
        });
        ticker.start(0);
        const double elapsed = seconds([&] {
            view = std::make_unique<ManuscriptWorkspaceView>(&context, new QWidget, ManuscriptWorkspaceView::Callbacks{});
            view->setDocument(document);
            view->setSelectedTab(ManuscriptWorkspaceTab::overview);
            view->resize(1200, 900);
            view->show();
            while (!view->state()->documentSummary().isLoaded)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            settle();
            (void)view->grab();
        });
        const qint64 now = clock.nsecsElapsed();
        stall = std::max(stall, double(now - last) / 1e9);
        return elapsed;
    };
    // The first opening is a warm-up: in the application the window has drawn its fonts and
    // symbols long before a workspace opens, so their one-time loading is not counted.
    (void)openOnce();
    stall = 0;
    const double open = median(5, openOnce);
    bench::print("workspace-open", open);
    bench::print("gui-stall-max", stall);

    bench::print("story-bible-tab", median(9, [&] {
        view->setSelectedTab(ManuscriptWorkspaceTab::overview);
        settle();
        return seconds([&] {
            view->setSelectedTab(ManuscriptWorkspaceTab::storyBible);
            settle();
            (void)view->grab();
        });
    }));

    view->setSelectedTab(ManuscriptWorkspaceTab::notesAndAssets);
    settle();
    int round = 0;
    bench::print("note-save", median(9, [&] {
        return seconds([&] {
            WorkspaceNote* first = view->state()->workspaceNotes().front();
            (void)view->state()->saveNote(first, first->title(),
                                          AttributedString(QStringLiteral("Edited text, round %1.").arg(++round)));
            settle();
            (void)view->grab();
        });
    }));
    return 0;
}
