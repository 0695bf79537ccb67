#pragma once
// The Markdown page of one library document, as the whole-library Markdown export and backup
// write it: optional front matter and title heading, then the text paragraph by paragraph.
// Each paragraph keeps its own line ending, so a single line feed stays a single line feed and
// blank lines are exactly the document's empty paragraphs. Four inline features (bold/italic,
// underline, strikethrough, links) and three paragraph markers (matter heading, block quote,
// poetry) plus scene breaks; nothing else of the formatting is written. Pure text: no state.

#include "models/writing/WritingDocument.h"
#include "platform/text/AttributedString.h"
#include "services/portability/DataPortabilityTypes.h"

#include <QString>

namespace mirefell::portability {

// The whole page of `document`.
QString richTextDocumentToMarkdown(const WritingDocument& document, const DataExportOptions& options);
// Every paragraph of `text`, concatenated with no separator.
QString attributedStringToMarkdown(const AttributedString& text);
// One paragraph, its terminator included.
QString paragraphToMarkdown(const AttributedString& paragraph);
// The runs of one paragraph body: emphasis, underline, strikethrough, links, escaping.
QString attributedInlineStringToMarkdown(const AttributedString& body);
// Whether some run of `body` holds a value for `key`; false for an empty body.
bool paragraphHasAttribute(const QString& key, const AttributedString& body);
// Location 0 and the length of the paragraph without its trailing CR/LF characters.
TextRange markdownBodyRange(const AttributedString& paragraph);
// A backslash before each character (grapheme cluster) that is exactly one of \ ` * _ [ ] # !.
QString escapeMarkdownText(const QString& text);

} // namespace mirefell::portability
