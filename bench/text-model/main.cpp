// Timing of the text model on a generated manuscript: RTF write and read, and the bridge to
// and from QTextDocument, at 200,000 words and at twice that (to see that time grows linearly).
// Prints "name seconds" lines; quote figures from the release build.
//   text-model [--write-manuscript PATH]   also saves the 200,000-word manuscript as RTF

#include "platform/text/AttributedString.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextDocumentBridge.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextDocument>

#include <cstdio>

using namespace mirefell;

namespace {

// Chapters of about 4,000 words with a centred bold heading before a page break, paragraphs
// of 60 to 140 words with a first-line indent, some italic and bold words, a scene break per
// chapter and now and then a link.
AttributedString manuscript(int words)
{
    static const char* vocabulary[] = {"the", "night", "was", "cold", "and", "Mara", "walked", "along",
                                       "harbour", "wall", "where", "lanterns", "swayed", "above", "water",
                                       "she", "remembered", "letter", "her", "brother", "had", "sent",
                                       "before", "storm", "café", "naïve", "—", "whispered", "quietly"};
    QRandomGenerator random(42);
    ParagraphStyle body;
    body.firstLineHeadIndent = 36;
    body.lineHeightMultiple = 2;
    ParagraphStyle heading;
    heading.alignment = TextAlignment::center;
    heading.paragraphSpacingBefore = 72;
    heading.paragraphSpacing = 24;
    TextAttributes bodyAttributes;
    bodyAttributes.font = TextFont{"Times New Roman", 12, false, false};
    bodyAttributes.paragraphStyle = body;
    TextAttributes italic = bodyAttributes;
    italic.font->italic = true;
    TextAttributes bold = bodyAttributes;
    bold.font->bold = true;
    TextAttributes linked = bodyAttributes;
    linked.link = QStringLiteral("https://example.com/notes");
    TextAttributes headingAttributes = bodyAttributes;
    headingAttributes.font = TextFont{"Times New Roman", 16, true, false};
    headingAttributes.paragraphStyle = heading;
    headingAttributes.custom[attributeKeys::chapterHeadingParagraph] = true;
    TextAttributes pageBreak = bodyAttributes;
    pageBreak.custom[attributeKeys::manualPageBreak] = attributeKeys::manualPageBreakValue;
    TextAttributes scene = bodyAttributes;
    scene.paragraphStyle->alignment = TextAlignment::center;
    scene.custom[attributeKeys::sceneBreak] = true;

    AttributedString text;
    int written = 0;
    int chapter = 0;
    while (written < words) {
        if (chapter > 0)
            text.append(QStringLiteral("\f"), pageBreak);
        ++chapter;
        text.append(QStringLiteral("Chapter %1").arg(chapter), headingAttributes);
        text.append(QStringLiteral("\n"), headingAttributes);
        for (int inChapter = 0; inChapter < 4000 && written < words;) {
            if (inChapter > 2000 && inChapter < 2140) {
                text.append(QStringLiteral("***"), scene);
                text.append(QStringLiteral("\n"), bodyAttributes);
            }
            const int length = 60 + int(random.bounded(80));
            QString run;
            for (int w = 0; w < length; ++w) {
                const quint32 pick = random.bounded(1000);
                const QString word = QString::fromUtf8(vocabulary[random.bounded(int(std::size(vocabulary)))]);
                if (pick < 15 || pick == 999) {
                    text.append(run, bodyAttributes);
                    run.clear();
                    text.append(word, pick < 10 ? italic : pick < 15 ? bold : linked);
                    run = QStringLiteral(" ");
                } else {
                    run += word + (w + 1 < length ? QStringLiteral(" ") : QStringLiteral("."));
                }
            }
            run += u'\n';
            text.append(run, bodyAttributes);
            inChapter += length;
            written += length;
        }
    }
    return text;
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString save = args.size() == 3 && args[1] == QStringLiteral("--write-manuscript") ? args[2] : QString();
    measure("words200k", 200000, save);
    measure("words400k", 400000, QString());
    return 0;
}
