#pragma once
// Markdown files: reading with MarkdownReader (with front matter, a title from the front matter
// or a leading heading, and page-break comments turned into form feeds; a double-quoted title
// of the front matter is read with its YAML escapes, and a heading repeating that title as the
// body's first line is the exported title line, not text), and writing attribute
// runs as Markdown emphasis, underline, strikethrough and links. Each paragraph is written as a
// Markdown paragraph of its own (a blank line between two) and emphasis is closed before every
// paragraph end and page break, so what is written reads back as the same paragraphs, page
// breaks and emphasis, here and in other Markdown readers.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mirefell {

class MarkdownFormat {
public:
    struct ReadResult {
        AttributedString content;
        std::optional<QString> title;
    };
    struct FrontMatter {
        std::optional<QString> title;
        QString body;
    };

    // An empty paragraph as the structured writer writes it: a line break alone, which
    // MarkdownReader reads back as an empty paragraph and other readers show as an empty line.
    static const QString emptyParagraph;

    static Expected<ReadResult, FormatError> read(const QByteArray& data);
    static Expected<QByteArray, FormatError> serialize(const AttributedString& text);

    // The pieces, public for their own tests and for callers that need one step.
    static FrontMatter extractFrontMatter(const QString& text);
    static std::optional<QString> extractLeadingTitle(const QString& text);
    static std::optional<QString> extractATXHeadingTitle(const QString& line);
    static bool isSetextHeadingUnderline(const QString& line);
    // The text run by run, as a saved Markdown file holds it (before its page breaks become
    // comment lines): each run's characters with `escapeMarkup`, wrapped by its emphasis,
    // underline, strikethrough and link; paragraph ends as blank lines, nothing else of the
    // paragraphs' formatting.
    static QString runsToMarkdown(const AttributedString& text);
    // The eight characters Markdown reads as markup (\ ` * _ [ ] # !) with a backslash before.
    static QString escapeMarkup(const QString& text);
    // The structured writing of exports: headings, quotes, poems and scene breaks marked.
    static QString toMarkdown(const AttributedString& text);
    // The text as a Markdown file holds it: toMarkdown with every page break as the comment
    // line "<!-- mirefell: page-break -->" that the reader turns back into one.
    static QString toMarkdownFile(const AttributedString& text);
    // `text` with what Markdown would read as markup escaped; `following` is the text that comes
    // right after it on its line (an '&' there may start a character reference with it).
    static QString escape(const QString& text, QStringView following = {});
};

} // namespace mirefell
