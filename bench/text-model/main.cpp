// Timing of the text model on a generated manuscript: RTF write and read, and the bridge to
// and from QTextDocument, at 200,000 words and at twice that (to see that time grows linearly).
// Prints "name seconds" lines; quote figures from the release build.
//   text-model [--write-manuscript PATH]   also saves the 200,000-word manuscript as RTF

#include "platform/text/AttributedString.h"
#include "support/ModelManuscript.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextDocumentBridge.h"
#include "support/BenchFigures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextDocument>

#include <cstdio>

using namespace mirefell;
using test::manuscript;

namespace {

template <class F>
double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

void measure(const char* label, int words, const QString& savePath)
{
    const AttributedString text = manuscript(words);
    QByteArray rtf;
    AttributedString read;
    QTextDocument document;
    AttributedString back;
    const double write = timed([&] { rtf = RtfWriter::write(text); });
    const double parse = timed([&] { read = *RtfReader::read(rtf); });
    const double toDocument = timed([&] { textbridge::fill(document, text); });
    const double fromDocument = timed([&] { back = textbridge::toAttributedString(document); });
    std::printf("%s.units %d\n%s.runs %zu\n", label, text.length(), label, text.runs().size());
    std::printf("%s.rtf-write %.3f\n%s.rtf-read %.3f\n%s.bridge-to-document %.3f\n%s.bridge-from-document %.3f\n",
                label, write, label, parse, label, toDocument, label, fromDocument);
    // Paragraph styles are per paragraph in both RTF and the editor, so compare the text.
    if (read.string() != text.string() || back.string() != text.string())
        std::printf("%s.round-trip MISMATCH\n", label);
    if (!savePath.isEmpty()) {
        QFile file(savePath);
        if (file.open(QIODevice::WriteOnly))
            file.write(rtf);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString save = args.size() == 3 && args[1] == QStringLiteral("--write-manuscript") ? args[2] : QString();
    measure("words200k", mirefell::bench::sized(200000, 5000), save);
    measure("words400k", mirefell::bench::sized(400000, 10000), QString());
    return 0;
}
