#pragma once
// Attributed text to HTML, paragraph by paragraph: each paragraph becomes one element whose tag,
// classes and inline style come from its attributes, and whose runs become inline HTML. The
// output is XHTML-compatible, so the same body serves the HTML page and every EPUB chapter.
//
// Only what a reader can safely follow is written: links keep http, https, mailto and
// in-document anchors; characters XML does not allow are dropped; a manual page break becomes a
// CSS page break before what follows it, cutting its paragraph in two when it stands inside one.

#include "platform/text/AttributedString.h"

#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class WritingDocument;

class RichTextHTMLConverter {
public:
    struct Paragraph {
        int index = 0;
        AttributedString content; // with its line terminator, when it has one
    };

    // `keepAnchors` false is the body of an EPUB chapter: links to in-document anchors ("#name")
    // are dropped (the chapter has no targets for them, and a reading system reports a link to
    // nowhere as broken), and so are form feeds, which XML does not allow. The HTML page keeps both.
    static QString attributedStringToHTML(const AttributedString& text, bool keepAnchors = true);
    static std::vector<Paragraph> attributedParagraphs(const AttributedString& text);
    static AttributedString trimmingTrailingNewlines(const AttributedString& text);
    // Whether a paragraph opens an EPUB chapter: it reads as a chapter, part, act, prologue,
    // epilogue or interlude heading, is nine-tenths bold or larger than 16 points (six-tenths
    // when centred), or has no lower-case letters. A front/back matter heading never is.
    static bool isHeadingParagraph(const AttributedString& paragraph);
    // The heading level (1 to 4) the DOCX and Markdown writers give the paragraph
    // (paragraphstructure::headingLevel), or none for body text.
    static std::optional<int> headingLevel(const AttributedString& paragraph);
    static QString htmlTag(const AttributedString& paragraph);
    static QStringList paragraphClassNames(const AttributedString& paragraph);
    static QString cssClassName(const QString& kind);
    static QString paragraphInlineStyle(const AttributedString& paragraph);
    static QString cssLength(double points);
    static QString inlineHTML(const AttributedString& paragraph, bool keepAnchors = true);
    static std::optional<QString> linkHref(const std::optional<QString>& link);
    static QVariant paragraphAttribute(const QString& key, const AttributedString& paragraph);
    static QString generateFullHTML(const WritingDocument& document);

    // "&" "<" ">" double quote and apostrophe as entities; characters XML forbids dropped.
    static QString escape(const QString& text, bool keepFormFeed = false);
    // Removes the control characters XML 1.0 forbids (all below U+0020 but tab, line feed and
    // carriage return) and unpaired surrogates.
    static QString xmlSafe(const QString& text, bool keepFormFeed = false);
    // User-perceived characters, as length limits on headings and scene lines count them.
    static int graphemeCount(const QString& text);
    // The chapter heading pattern the EPUB split and heading tags share.
    static const QString chapterPattern;
};

} // namespace mirefell
