#pragma once
// Lays a draft out as a standard submission manuscript: every character in 12 pt Times New
// Roman, every paragraph in a manuscript style (36 pt first-line indent and 12 pt line spacing
// for body text; centred chapter headings and scene breaks), tabs as four spaces, an optional
// generated title page in front (contact block with the word count on top, title and author
// in the middle of the page) and an optional "THE END" at the close. Pure functions: the source
// is never changed.
//
// The generated title page carries `titlePageMarkerAttribute` = "generated-submission-title-page"
// on every character; formatting a formatted text again drops the old title page first (by
// that marker, or by the 27-line layout when the marker was lost), so a title page never
// counts itself or appears twice.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "platform/text/AttributedString.h"

#include <QStringList>

namespace mirefell {

class ManuscriptSubmissionFormatter {
public:
    static const QString titlePageMarkerAttribute;   // "LorvaneGeneratedSubmissionTitlePage"
    static const QString titlePageMarkerValue;       // "generated-submission-title-page"

    static AttributedString makeSubmissionAttributedString(const AttributedString& source,
                                                           const ManuscriptSubmissionOptions& options);

    // The author name the title page prints: the given name, else the last name when one was
    // given, else "[Your Name]".
    static QString titlePageAuthorName(const ManuscriptSubmissionOptions& options);
    static QStringList titlePageContactLines(const ManuscriptSubmissionOptions& options);
    static QString sanitizedTitlePageField(const QString& value, const QString& placeholder);
    static QString formattedWordCount(qint64 count, ManuscriptSubmissionWordCountMode mode);
    static QString titlePageWordCountLine(qint64 count, ManuscriptSubmissionWordCountMode mode);

    // The generated title page that opens `text`: the marked text from the first character
    // on, or, when the marker was lost, the 27-line layout; none when the text opens otherwise.
    static std::optional<TextRange> generatedTitlePage(const AttributedString& text);
    static AttributedString removingGeneratedTitlePage(const AttributedString& text);
    static std::optional<TextRange> generatedTitlePageRange(const QString& text);
    static AttributedString normalizeTabs(const AttributedString& text);
    static AttributedString applyBodyStyle(const AttributedString& text);
    static bool shouldPreserveChapterStyle(const std::optional<ParagraphStyle>& existingStyle,
                                           const QString& paragraphText);
    static ParagraphStyle chapterParagraphStyle(const std::optional<ParagraphStyle>& existingStyle);
    static AttributedString makeTitlePage(const ManuscriptSubmissionOptions& options, qint64 wordCount);
    static AttributedString makeTheEndMarker();

    static TextAttributes bodyAttributes(bool indent);
    static TextAttributes topLineAttributes();
    static TextAttributes centeredTitlePageAttributes();
};

} // namespace mirefell
