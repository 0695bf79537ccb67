#pragma once
// The paragraph styles of fiction manuscripts: body text with a first-line indent, a body
// paragraph without indent, a centred chapter heading, an indented block quote and an indented
// poetry paragraph, and the marker keys that tell a styled paragraph's kind later. Each builder
// starts from a copy of the given style (a default one when none) and never changes it.
// (Applying a kind to a selection and typing attributes come with the editor.)

#include "platform/text/AttributedString.h"

namespace mirefell {

// The paragraph kinds of a manuscript. Never stored.
enum class WriterParagraphStyleKind { body, chapterHeading, noIndent, blockQuote, poetry };

// The whole paragraphs `range` touches in `text`, terminators included ("\n", "\r", "\r\n",
// U+2029, U+0085, as AttributedString counts them); the range is clamped to the text first.
TextRange paragraphRangeOfString(const QString& text, TextRange range);

class WriterParagraphFormatter {
public:
    static const QString chapterHeadingAttributeKey;  // "MirefellChapterHeadingParagraph"
    static const QString noIndentAttributeKey;        // "MirefellNoIndentParagraph"
    static const QString blockQuoteAttributeKey;      // "MirefellBlockQuoteParagraph"
    static const QString poetryAttributeKey;          // "MirefellPoetryParagraph"

    static constexpr double manuscriptFirstLineIndent = 36;
    static constexpr double blockQuoteInset = 36;
    static constexpr double poetryInset = 18;
    static constexpr double manuscriptLineSpacing = 12;

    // The stored settings, read at every call: a number, 0 when absent; a floating-point
    // number, 8 when absent or of another type.
    static double manuscriptParagraphSpacingAfter();
    static double chapterHeadingSpacingAfter();

    static ParagraphStyle bodyParagraphStyle(const std::optional<ParagraphStyle>& from,
                                             double firstLineIndent = manuscriptFirstLineIndent,
                                             double lineSpacing = manuscriptLineSpacing);
    static ParagraphStyle chapterHeadingParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                       double lineSpacing = manuscriptLineSpacing);
    static ParagraphStyle blockQuoteParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                   double inset = blockQuoteInset,
                                                   double lineSpacing = manuscriptLineSpacing);
    static ParagraphStyle poetryParagraphStyle(const std::optional<ParagraphStyle>& from, double inset = poetryInset,
                                               double lineSpacing = manuscriptLineSpacing);

    static ParagraphStyle paragraphStyle(WriterParagraphStyleKind kind, const std::optional<ParagraphStyle>& existingStyle);
    // The marker key of a kind; empty for body.
    static QString markerKey(WriterParagraphStyleKind kind);

    // The whole paragraphs under the selection, (0, 0) for an empty string.
    static TextRange paragraphRange(const QString& text, TextRange selectedRange);
    // Restyles the paragraphs under the selection run by run and re-marks them.
    static void apply(WriterParagraphStyleKind kind, AttributedString& text, TextRange selectedRange);
    // Typing attributes that continue `kind`; fonts and other attributes pass through.
    static TextAttributes typingAttributes(WriterParagraphStyleKind kind, const TextAttributes& basedOn);
    static bool containsPoetryParagraph(const AttributedString& text, TextRange selectedRange);

    // The manuscript style of a paragraph marked as chapter heading, block quote, no-indent or
    // poetry (first mark found, in that order; presence counts), made from its existing style
    // with 12 pt line spacing; none for an unmarked paragraph.
    static std::optional<ParagraphStyle> preservedManuscriptStyle(const TextAttributes& attributes,
                                                                  const std::optional<ParagraphStyle>& existingStyle);
};

} // namespace mirefell
