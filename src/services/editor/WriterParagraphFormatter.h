#pragma once
// The paragraph styles of fiction manuscripts: body text with a first-line indent, a body
// paragraph without indent, a centred chapter heading, an indented block quote and an indented
// poetry paragraph, and the marker keys that tell a styled paragraph's kind later. Each builder
// starts from a copy of the given style (a default one when none) and never changes it.
// (Applying a kind to a selection and typing attributes come with the editor.)

#include "platform/text/AttributedString.h"

namespace mirefell {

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

    static const QString paragraphSpacingAfterDefaultsKey;        // "editorParagraphSpacingAfter"
    static const QString chapterHeadingSpacingAfterDefaultsKey;   // "editorChapterHeadingSpacingAfter"

    // The stored settings, read at every call: a number, 0 when absent; a floating-point
    // number, 8 when absent or of another type.
    static double manuscriptParagraphSpacingAfter();
    static double chapterHeadingSpacingAfter();

    static ParagraphStyle bodyParagraphStyle(const std::optional<ParagraphStyle>& from,
                                             double firstLineIndent = manuscriptFirstLineIndent,
                                             double lineSpacing = manuscriptLineSpacing);
    static ParagraphStyle noIndentParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                 double lineSpacing = manuscriptLineSpacing);
    static ParagraphStyle chapterHeadingParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                       double lineSpacing = manuscriptLineSpacing);
    static ParagraphStyle blockQuoteParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                   double inset = blockQuoteInset,
                                                   double lineSpacing = manuscriptLineSpacing);
    static ParagraphStyle poetryParagraphStyle(const std::optional<ParagraphStyle>& from, double inset = poetryInset,
                                               double lineSpacing = manuscriptLineSpacing);

    // The manuscript style of a paragraph marked as chapter heading, block quote, no-indent or
    // poetry (first mark found, in that order; presence counts), made from its existing style
    // with 12 pt line spacing; none for an unmarked paragraph.
    static std::optional<ParagraphStyle> preservedManuscriptStyle(const TextAttributes& attributes,
                                                                  const std::optional<ParagraphStyle>& existingStyle);
};

} // namespace mirefell
