/*
 * Builds a styled manuscript of a requested length from a small vocabulary and a fixed-seed
 * generator. Attribute sets are prepared first, each copied from the body style and then changed;
 * the loops then append chapters, paragraphs and words with them. Plain words collect in a run
 * that is appended when a styled word interrupts it or the paragraph ends, so the text has far
 * fewer runs than words.
 */
#pragma once
// The model manuscript the benchmarks measure with: the same text in every program, so their
// figures compare.

#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributeKeys.h"
#include "support/BenchFigures.h"

#include <QRandomGenerator>

#include <iterator>

namespace mirefell::test {

// Chapters of about 4,000 words with a centred bold heading before a page break, paragraphs
// of 60 to 140 words with a first-line indent, some italic and bold words, a scene break per
// chapter and now and then a link.
// A benchmark's smoke run gets at most 10,000 words.
inline AttributedString manuscript(int words)
{
    if (bench::smoke())
        words = std::min(words, 10000);
    static const char* vocabulary[] = {"the", "night", "was", "cold", "and", "Mara", "walked", "along",
                                       "harbour", "wall", "where", "lanterns", "swayed", "above", "water",
                                       "she", "remembered", "letter", "her", "brother", "had", "sent",
                                       "before", "storm", "café", "naïve", "—", "whispered", "quietly"};
    // The fixed seed makes equal word counts give equal text. The order of draws matters as well:
    // one more or one fewer call to `random` changes everything after it and makes old figures
    // incomparable.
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
    // The copies below rely on the body's font and paragraph style being set already, as they
    // change fields inside them.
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
    // Length is checked between paragraphs, so the last one is finished and the total can pass
    // `words` by up to 138. Headings and scene breaks are not counted.
    while (written < words) {
        if (chapter > 0)
            text.append(QStringLiteral("\f"), pageBreak);
        ++chapter;
        text.append(QStringLiteral("Chapter %1").arg(chapter), headingAttributes);
        text.append(QStringLiteral("\n"), headingAttributes);
        for (int inChapter = 0; inChapter < 4000 && written < words;) {
            // A paragraph adds 60 to 139 words, so a full chapter can't step over this window:
            // from 2000 the longest step lands on 2139, still inside.
            if (inChapter > 2000 && inChapter < 2140) {
                text.append(QStringLiteral("***"), scene);
                text.append(QStringLiteral("\n"), bodyAttributes);
            }
            const int length = 60 + int(random.bounded(80));
            QString run;
            for (int w = 0; w < length; ++w) {
                // Out of 1000, picks 0 to 9 give italic, 10 to 14 bold and 999 a link, so about 16
                // words in 1000 are styled.
                const quint32 pick = random.bounded(1000);
                // The vocabulary holds accented letters and a dash, hence the UTF-8 decoding.
                const QString word = QString::fromUtf8(vocabulary[random.bounded(int(std::size(vocabulary)))]);
                if (pick < 15 || pick == 999) {
                    // The plain words gathered so far must go in before the styled word to keep
                    // the order. The new run starts with the space that follows that word, which
                    // keeps the space in body style.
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

} // namespace mirefell::test
