// Timing of the continuous editor on a generated manuscript: opening, keystrokes in the middle
// of the text (insert, relayout, host binding, paint of the visible area), find, replace-all
// and an HTML paste; after opening, how long the layout of the rest takes while typing goes on
// and the longest a keystroke waits meanwhile. Prints "name seconds" lines; quote figures from the release build.
//   mirefell-editor-bench            (widgets on the offscreen platform)

#include "platform/text/AttributedString.h"
#include "platform/text/HtmlFormat.h"
#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextDocumentBridge.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "support/BenchFigures.h"
#include "support/BenchManuscript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;

namespace {

AttributedString manuscript(int words)
{
    static const char* vocabulary[] = {"the", "night", "was", "cold", "and", "Mara", "walked", "along",
                                       "harbour", "wall", "where", "lanterns", "swayed", "above", "water",
                                       "she", "remembered", "letter", "her", "brother", "had", "sent",
                                       "before", "storm", "café", "naïve", "—", "whispered", "quietly"};
    QRandomGenerator random(42);
    const TextAttributes bodyAttributes = bench::manuscriptBody();
    TextAttributes italic = bodyAttributes;
    italic.font->italic = true;
    TextAttributes heading = bodyAttributes;
    heading.font = TextFont{QStringLiteral("Times New Roman"), 16, true, false};
    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    heading.paragraphStyle = centred;
    heading.custom[attributeKeys::chapterHeadingParagraph] = true;

    AttributedString text;
    int written = 0, chapter = 0, inParagraph = 0, paragraphLength = 100;
    QString paragraph;
    while (written < words) {
        if (written % 4000 == 0) {
            text.append(QStringLiteral("Chapter %1\n").arg(++chapter), heading);
        }
        const char* word = vocabulary[random.bounded(int(std::size(vocabulary)))];
        const bool emphasis = random.bounded(40) == 0;
        if (emphasis) {
            text.append(paragraph, bodyAttributes);
            paragraph.clear();
            text.append(QString::fromUtf8(word), italic);
            paragraph += u' ';
        } else {
            paragraph += QString::fromUtf8(word) + u' ';
        }
        ++written;
        if (++inParagraph >= paragraphLength) {
            paragraph.chop(1);
            paragraph += u'\n';
            text.append(paragraph, bodyAttributes);
            paragraph.clear();
            inParagraph = 0;
            paragraphLength = 60 + random.bounded(80);
        }
    }
    text.append(paragraph, bodyAttributes);
    return text;
}

void print(const char* name, double seconds)
{
    std::printf("%s %.6f\n", name, seconds);
    std::fflush(stdout);
}

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Keystrokes in the middle of the text, each followed by a paint of the visible area. The
// handover of the edit to the host (converting the paragraphs it touched) runs inside each.
std::vector<double> keystrokes(RichTextEditor& editor, int count)
{
    QTextCursor c(editor.document());
    c.setPosition(editor.document()->characterCount() / 2);
    editor.textView()->setTextCursor(c);
    editor.textView()->ensureCursorVisible();
    QApplication::processEvents();
    std::vector<double> times;
    times.reserve(count);
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor.textView(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor.textView(), &release);
        editor.textView()->viewport()->repaint();
        times.push_back(seconds(t));
    }
    std::sort(times.begin(), times.end());
    return times;
}

double percentile(const std::vector<double>& sorted, double p)
{
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

} // namespace

int main(int argc, char* argv[])
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const AttributedString big = manuscript(bench::sized(200000, 10000));
    RichTextEditor editor;
    AttributedString host;
    QObject::connect(&editor, &RichTextEditor::attributedTextChanged, [&](const AttributedString& t) { host = t; });
    editor.resize(1000, 800);
    editor.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    editor.setAttributedText(big);
    editor.textView()->viewport()->repaint();
    print("open", seconds(t));

    // The rest of the text is laid out in steps from the event loop after the first screen is
    // shown. Typing at the top meanwhile, a keystroke every 100 ms: the longest step of the event
    // loop plus the keystroke after it is the longest a keystroke can wait.
    {
        double slowestStep = 0, slowestKey = 0;
        QElapsedTimer layout;
        layout.start();
        QTextDocument* document = editor.document();
        while (document->lastBlock().layout()->lineCount() == 0 && layout.elapsed() < 20000) {
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 100) {
                QElapsedTimer step;
                step.start();
                QApplication::processEvents(QEventLoop::AllEvents);
                slowestStep = std::max(slowestStep, seconds(step));
            }
            QElapsedTimer key;
            key.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(editor.textView(), &press);
            editor.textView()->viewport()->repaint();
            slowestKey = std::max(slowestKey, seconds(key));
        }
        print("layout-complete", seconds(layout));
        print("layout-step-max", slowestStep);
        print("keystroke-during-layout-max", slowestKey);
    }

    const auto strokes = keystrokes(editor, bench::sized(500, 20));
    print("keystroke-median", percentile(strokes, 0.5));
    print("keystroke-p99", percentile(strokes, 0.99));

    // Each keystroke handed its edit over as it ended: the host holds the whole text.
    if (editor.hasPendingSync() || !(host == textbridge::toAttributedString(*editor.document())))
        std::printf("# the text handed over differs from the whole conversion\n");

    editor.find().setFindQuery({QStringLiteral("the")});
    t.restart();
    editor.find().highlightMatches(false);
    print("find-all", seconds(t));

    editor.find().setFindQuery({QStringLiteral("harbour"), QStringLiteral("harbor")});
    t.restart();
    editor.find().replaceAllMatches();
    editor.textView()->viewport()->repaint();
    print("replace-all", seconds(t));
    editor.find().setFindQuery({});
    editor.find().clearHighlights();

    // A paste of HTML, one of about 1 MB and one of a whole 200,000-word manuscript: a paste goes
    // in at once, so the figure is how long the window waits for it.
    const auto paste = [&](int words, const char* name) {
        const AttributedString pasteText = manuscript(words);
        QMimeData html;
        html.setHtml(QString::fromUtf8(*HtmlFormat::serialize(pasteText)));
        std::printf("# %s: %lld bytes of HTML\n", name, static_cast<long long>(html.data(QStringLiteral("text/html")).size()));
        QElapsedTimer whole;
        whole.start();
        editor.textView()->pasteFrom(html);
        editor.textView()->viewport()->repaint();
        print(name, seconds(whole));
    };
    paste(bench::sized(10000, 1000), "paste-html");
    paste(bench::sized(60000, 2000), "paste-html-1mb");
    paste(bench::sized(200000, 4000), "paste-html-200k-words");

    RichTextEditor small;
    small.resize(1000, 800);
    small.show();
    small.setAttributedText(manuscript(bench::sized(20000, 2000)));
    QApplication::processEvents();
    const auto smallStrokes = keystrokes(small, bench::sized(500, 20));
    print("keystroke-median-20k", percentile(smallStrokes, 0.5));
    return 0;
}
