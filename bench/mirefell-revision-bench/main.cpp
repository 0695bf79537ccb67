// Revision snapshot timings for a large manuscript (about 200,000 words):
//   mirefell-revision-bench [DIR]
// prints "name seconds" lines: encode-large, decode-large, record-large (encode + compare with
// the newest + atomic write + retention), read-latest-large, entries-ten.
#include "platform/Uuid.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirefell;
using Store = RevisionSnapshotStore;

namespace {

// The text is the same on every run for a given word count, so timings are taken over identical
// input.
QString manuscript(int words)
{
    static const QStringList vocabulary{"the", "night", "river", "café", "whispered", "lantern", "Mirela",
                                        "over", "stone", "and", "quietly", "“yes,”", "she", "said."};
    QString text;
    text.reserve(words * 7);
    for (int i = 0; i < words; ++i) {
        // With 14 words in the list, i * 7 alone would alternate between indexes 0 and 7; i / 13
        // moves the pair on by one every 13 words. Word 1 gives 7 ("over"), word 13 gives 92 % 14
        // = 8 ("stone").
        text += vocabulary[(i * 7 + i / 13) % vocabulary.size()];
        text += (i % 120 == 119) ? QStringLiteral("\n") : QStringLiteral(" ");
    }
    return text;
}

// Wall-clock time of a single call, so work on other threads counts only if fn waits for it.
template <class Fn>
double seconds(Fn fn)
{
    QElapsedTimer timer;
    timer.start();
    fn();
    return double(timer.nsecsElapsed()) / 1e9;
}

void print(const char* name, double value) { std::printf("%s %.4f\n", name, value); }

} // namespace

int main(int argc, char** argv)
{
    // Comes before argv[1] is read as the folder.
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    // A folder given as DIR keeps its contents after the run; the temporary one is deleted on
    // exit.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();

    const QString text = manuscript(bench::sized(200000, 10000));
    Store::Snapshot snapshot;
    snapshot.id = Uuid::make();
    snapshot.documentID = Uuid::make();
    snapshot.modifiedAt = QDateTime::currentDateTimeUtc();
    snapshot.format = QStringLiteral("rtf");
    snapshot.content = ("{\\rtf1 " + text + "}").toUtf8();
    snapshot.text = text;
    snapshot.editorPayload = Store::EditorPayload{snapshot.content, std::nullopt};

    QByteArray encoded;
    // Kept outside the lambda because the decode timing reads these bytes.
    print("encode-large", seconds([&] { encoded = *snapshot.encode(); }));
    print("decode-large", seconds([&] { (void)Store::Snapshot::decode(encoded); }));

    Store store(root, 10, Store::defaultMaximumBytes * 4, false);
    const QString document = snapshot.documentID;
    // Nine records with differing texts and times; the timed one below makes ten.
    for (int i = 0; i < 9; ++i)
        store.record(document, snapshot.modifiedAt.addSecs(i), "rtf", snapshot.content, text + QString::number(i),
                     snapshot.editorPayload);
    // Lets the nine finish first, so that their work stays out of record-large.
    store.drain().waitForFinished();
    print("record-large", seconds([&] {
              store.record(document, snapshot.modifiedAt.addSecs(100), "rtf", snapshot.content, text + "!",
                           snapshot.editorPayload);
              // Inside the timing, so the figure includes work still pending when record returns.
              store.drain().waitForFinished();
          }));
    print("read-latest-large", seconds([&] { store.latestSnapshot(document).waitForFinished(); }));
    print("entries-ten", seconds([&] { store.entries(document).waitForFinished(); }));
    return 0;
}
