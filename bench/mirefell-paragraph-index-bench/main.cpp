// mirefell-paragraph-index-bench: five books of 100,000 words of the model manuscript (one rare
// word planted in the third) saved as a series in a temporary library, indexed into an empty
// paragraph index, then read back. Prints one "name value" line per figure:
//   index-series-cold     s   the five books through paragraphIndexSource into an empty file
//   update-one-paragraph  s   update of one book after one paragraph changed
//   source-read           s   read, hash and decode one book
//   index-file-mb         MB  the index file
//   search-p99            s   200 searches for common, rare and absent words
//   ranked-p99            s   rankedPassages with limit 24, 50 questions
//   gui-max-stall         s   longest GUI-thread gap during the cold index (a 5 ms timer)
//   quote-local           s   SeriesQuoteLookup::select on 24 passages, a model in process answering at once
#include "models/writing/DocumentCodec.h"
#include "platform/Settings.h"
#include "platform/ondevice/GenerationSchema.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "services/editor/SeriesPassageQuery.h"
#include "services/ai/series/SeriesQuoteLookup.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "services/library/DocumentManager.h"
#include "services/library/DocumentManagerOptions.h"
#include "services/library/SavedManuscriptSource.h"
#include "support/BenchFigures.h"
#include "support/ModelManuscript.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;

namespace {

template <class T>
T wait(QCoro::Task<T>&& task)
{
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// A model that answers every request at once: a match for plain questions, and for a declared
// structure a value of each property's kind, so every passage goes through every check.
class ImmediateModel final : public OnDeviceModel {
public:
    ImmediateModel() { setAvailability(OnDeviceAvailability::available); }
    QCoro::Task<OnDeviceAvailability> probeAvailability() override { co_return OnDeviceAvailability::available; }
    QString choiceKey() const override { return QStringLiteral("immediate"); }
    QCoro::Task<QString> respond(QString, QString, OnDeviceGenerationOptions, CancelToken) override
    {
        co_return QStringLiteral("MATCH");
    }
    QCoro::Task<json::Json> respond(QString, QString prompt, GenerationSchema schema, OnDeviceGenerationOptions,
                                    CancelToken) override
    {
        json::Json value = json::Json::object();
        for (const auto& property : schema.properties()) {
            const std::string name = property.name.toStdString();
            switch (property.type->kind()) {
            case GenerationSchema::Kind::boolean:
                value[name] = true;
                break;
            case GenerationSchema::Kind::array:
                value[name] = json::Json::array({1});
                break;
            case GenerationSchema::Kind::integer:
            case GenerationSchema::Kind::number:
                value[name] = 1;
                break;
            default:
                value[name] = prompt.right(12).toStdString();
            }
        }
        co_return value;
    }
};

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.json")));
    DocumentManager::Options options;
    options.userDefaults = &settings;
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = dir.filePath(QStringLiteral("documents"));
    DocumentManager library(std::move(options));
    library.setAutoSaveEnabled(false);

    const AttributedString model = test::manuscript(100'000);
    std::vector<WritingDocument> books;
    for (int i = 0; i < 5; ++i) {
        library.createDocument(QStringLiteral("Book %1").arg(i + 1), true);
        AttributedString text = model;
        if (i == 2)
            text.append(QStringLiteral("The quillwort grew by the harbour wall.\n"), {});
        library.editCurrentDocument([&](WritingDocument& d) { d.content = text; });
        library.markDocumentModified();
        if (!QCoro::waitFor(library.saveCurrentDocument(false))) {
            std::fprintf(stderr, "could not save a book\n");
            return 1;
        }
        books.push_back(*library.currentDocument());
    }
    library.createDocument(QStringLiteral("Elsewhere"), true); // no book of the series is open

    SqliteParagraphIndex index(dir.filePath(QStringLiteral("cache/ParagraphSearch.sqlite")));
    // What the saves left for the event loop (catalog writes, statistics) runs before timing.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < bench::sized(2000, 100))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The cold index, with a 5 ms timer on the GUI thread measuring its longest gap.
    QElapsedTimer gap;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, gap.nsecsElapsed());
        gap.restart();
    });
    std::vector<IndexedManuscript> sources;
    QElapsedTimer timer;
    timer.start();
    gap.start();
    ticker.start();
    for (const WritingDocument& book : books) {
        auto source = wait(library.savedManuscripts().paragraphIndexSource(book.id, index));
        if (!source || !*source) {
            std::fprintf(stderr, "could not index a book\n");
            return 1;
        }
        sources.push_back(**source);
    }
    const double cold = seconds(timer);
    ticker.stop();
    bench::print("index-series-cold", cold);

    // One paragraph of the first book changed: the update alone.
    {
        AttributedString changed = model;
        const int at = int(changed.string().indexOf(QStringLiteral("\n"), 5000)) + 1;
        changed.replaceCharacters({at, 3}, QStringLiteral("An "));
        ManuscriptParagraphIndex::Source source{books[0].id, books[0].lastModified, books[0].title, changed};
        IndexedManuscript manuscript = sources[0];
        manuscript.fingerprint = QStringLiteral("changed");
        timer.restart();
        auto updated = wait(index.update(manuscript, source));
        bench::print("update-one-paragraph", seconds(timer));
        if (!updated || !*updated)
            std::fprintf(stderr, "update failed\n");
        // Back to the saved state for the reads below.
        wait(index.update(sources[0], ManuscriptParagraphIndex::Source{books[0].id, books[0].lastModified, books[0].title, model}));
    }

    {
        timer.restart();
        auto bytes = wait(library.savedManuscripts().savedManuscriptBytes(books[1]));
        if (bytes && *bytes)
            (void)documentcodec::readText((*bytes)->data, books[1].originalFormat);
        bench::print("source-read", seconds(timer));
    }

    bench::print("index-file-mb", double(QFileInfo(index.path()).size()) / (1024.0 * 1024.0));

    const QStringList words = {QStringLiteral("harbour"), QStringLiteral("quillwort"), QStringLiteral("zzyzxq"),
                               QStringLiteral("lanterns swayed"), QStringLiteral("brother")};
    std::vector<double> searches;
    for (int i = 0; i < bench::sized(200, 10); ++i) {
        timer.restart();
        auto found = wait(index.search(words[i % words.size()], sources));
        searches.push_back(seconds(timer));
        if (!found)
            std::fprintf(stderr, "search failed\n");
    }
    bench::print("search-p99", bench::percentile(searches, 0.99));

    const QStringList questions = {QStringLiteral("Where did Mara walk along the harbour wall?"),
                                   QStringLiteral("What did her brother write in the letter before the storm?"),
                                   QStringLiteral("Where does the quillwort grow?"),
                                   QStringLiteral("Who whispered quietly at night?"),
                                   QStringLiteral("When were the lanterns swaying above the water?")};
    std::vector<double> ranked;
    for (int i = 0; i < 50; ++i) {
        timer.restart();
        auto passages = wait(index.rankedPassages(SeriesPassageQuery(questions[i % questions.size()]), sources, 24));
        ranked.push_back(seconds(timer));
        if (!passages)
            std::fprintf(stderr, "ranking failed\n");
    }
    bench::print("ranked-p99", bench::percentile(ranked, 0.99));

    auto quoted = wait(index.rankedPassages(SeriesPassageQuery(questions[3]), sources, 24));
    SeriesChatEvidence::Prompt evidence;
    evidence.messages = {{MessageRole::system, QStringLiteral("Answer.")}, {MessageRole::user, questions[3]}};
    if (quoted) {
        for (const auto& passage : *quoted) {
            if (evidence.citations.size() == 24)
                break; // neighbours of the best passages come with them; the lookup gets 24
            SeriesPassageCitation citation;
            citation.id = qint64(evidence.citations.size()) + 1;
            citation.title = passage.title;
            citation.chapter = passage.chapter;
            evidence.excerpts[citation.id] = passage.paragraph.text;
            evidence.citations.push_back(std::move(citation));
        }
    }
    if (evidence.citations.size() != 24)
        std::fprintf(stderr, "quote lookup has %zu passages\n", evidence.citations.size());
    OnDeviceModel::setShared(std::make_shared<ImmediateModel>());
    timer.restart();
    wait(SeriesQuoteLookup::select(evidence, QStringLiteral("What did Mara do during the storm?"), std::nullopt));
    bench::print("quote-local", seconds(timer));
    OnDeviceModel::setShared(nullptr);
    bench::print("gui-max-stall", double(longestGap) / 1e9);
    return 0;
}
