// mirefell-narration-bench [WORDS] [OUT.m4b]
// Narrates a chaptered text of WORDS words (10,000 by default; twenty chapters) to an .m4b
// audiobook through the narration export and prints one "name value" line per figure:
// synthesis, encoding, chapters and total in seconds (synthesis and encoding overlap),
// audio-seconds, realtime-factor (audio seconds per wall second) and peak-rss-mb.

#include "services/audio/AudioNarrationExportService.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace mirefell;

namespace {

// Runs a task to its end on the event loop (its result type has no default value).
template <class T>
T waitForResult(QCoro::Task<T> task)
{
    // Starts empty and is filled from inside the coroutine, so T needs only to be movable.
    std::optional<T> result;
    // The lambda captures by reference and its closure is a temporary. That holds because waitFor
    // blocks within the same full expression; keeping the inner task for later would leave it with
    // a dead closure.
    QCoro::waitFor([&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

// Builds the same text for the same word count, because the seed is fixed, so runs can be
// compared. Zero or a negative count gives an empty string.
QString sampleText(int words)
{
    static const char* vocabulary[] = {
        "the", "river", "lantern", "quietly", "marsh", "whispered", "under", "a", "silver", "moon", "and", "Mira",
        "walked", "beside", "old", "stones", "where", "reeds", "bent", "toward", "the", "water", "her", "breath",
        "clouded", "in", "cold", "air", "while", "distant", "bells", "rang", "over", "fields", "of", "frost"};
    const int vocabularySize = int(sizeof vocabulary / sizeof *vocabulary);
    const int chapters = 20;
    // 10,000 words give 500 per chapter. The division drops the remainder, so 10,019 also yields
    // 10,000 words. Below 20 the minimum of 1 applies: 7 words make seven chapters of one word.
    // Heading words are not counted.
    const int perChapter = std::max(1, words / chapters);
    QString text;
    quint32 seed = 12345;
    int written = 0;
    for (int c = 1; c <= chapters && written < words; ++c) {
        text += QStringLiteral("Chapter %1\n").arg(c);
        int inChapter = 0;
        while (inChapter < perChapter && written < words) {
            // Between 8 and 19 words, fixed before the inner loop moves the seed on. The first
            // sentence gets 8 + 12345 % 12 = 17, but the chapter or word limit can cut a sentence
            // short.
            const int sentenceLength = 8 + int(seed % 12);
            QString sentence;
            for (int w = 0; w < sentenceLength && inChapter < perChapter && written < words; ++w) {
                // Unsigned 32-bit arithmetic wraps by definition, which this generator relies on.
                seed = seed * 1664525u + 1013904223u;
                // Shifts out the low eight bits, which repeat with short periods in a generator of
                // this kind.
                QString word = QString::fromLatin1(vocabulary[(seed >> 8) % vocabularySize]);
                if (w == 0)
                    word[0] = word[0].toUpper();
                sentence += (w ? QStringLiteral(" ") : QString()) + word;
                ++inChapter;
                ++written;
            }
            text += sentence + QStringLiteral(". ");
            // Uses the seed left by the sentence's last word, so roughly one sentence in five ends
            // a paragraph.
            if (seed % 5 == 0)
                text += u'\n';
        }
        text += u'\n';
    }
    return text;
}

// Reads the kernel's high-water mark for resident memory, given in kB: "VmHWM: 51200 kB" becomes
// 50.0. Where the file or the line is absent, as on systems other than Linux, the result is 0.
double peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is not a number converts to 0, which makes the narrated content empty.
    const int words = args.size() > 1 ? args[1].toInt() : mirefell::bench::sized(10000, 300);
    const QString out = args.size() > 2 ? args[2] : QString();

    const AttributedString content(sampleText(words));
    auto& service = AudioNarrationExportService::shared();
    // Started after the sample text is built, so only the export is timed.
    QElapsedTimer wall;
    wall.start();
    const auto result = waitForResult(service.exportContent(content, QStringLiteral("Bench"),
                                                             TextToSpeechService::Configuration(),
                                                             AudioNarrationFileFormat::audiobook,
                                                             AudiobookExportOptions{QStringLiteral("Bench"),
                                                                                    QStringLiteral("Mirefell"), std::nullopt}));
    const double seconds = wall.nsecsElapsed() / 1e9;
    if (!result) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error().description()));
        return 1;
    }
    // The timings sit on the shared service, so they are read after the export has finished and
    // before another could begin.
    const auto& t = service.lastTimings();
    std::printf("synthesis %.3f\n", t.synthesis);
    std::printf("encoding %.3f\n", t.encoding);
    std::printf("chapters %.3f\n", t.chapters);
    std::printf("total %.3f\n", seconds);
    std::printf("audio-seconds %.1f\n", t.audioSeconds);
    // An hour of audio made in 120 seconds gives 30.0. The test avoids dividing by zero.
    std::printf("realtime-factor %.1f\n", seconds > 0 ? t.audioSeconds / seconds : 0.0);
    std::printf("peak-rss-mb %.1f\n", peakRssMb());
    if (!out.isEmpty()) {
        // QFile::copy refuses to overwrite, so an earlier output has to go first.
        QFile::remove(out);
        QFile::copy(result->filePath, out);
    }
    // Deletes the whole folder holding the exported file, so the copy must come before it.
    QDir(QFileInfo(result->filePath).path()).removeRecursively();
    return 0;
}
