#pragma once
// DocumentOutlineService finds the structural headings of a manuscript (chapters, acts, parts,
// prologues, epilogues, interludes) by matching each line of the plain text against two
// heading patterns; paragraph styles play no part. A generated submission title page at the
// start of the text is skipped. Stateless; safe on any thread.

#include "platform/RawEnum.h"
#include "platform/text/AttributedString.h"

#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

struct DocumentOutlineItem {
    enum class Kind { chapter, act, part, prologue, epilogue, interlude };

    QString id;            // "location-length-kind", e.g. "1520-9-chapter"
    QString title;         // the heading line, trimmed
    Kind kind = Kind::chapter;
    int order = 1;         // 1-based position in the outline
    int wordCountEstimate = 0;
    TextRange range;       // the trimmed heading text, in UTF-16 units of the document

    // "1 word", else the count with the locale's digit grouping and " words".
    QString subtitle() const;
    bool operator==(const DocumentOutlineItem&) const = default;

    static QString toRaw(Kind kind);
    // Exactly the six lower-case raw values.
    static std::optional<Kind> fromRaw(const QString& raw);
    static QString displayName(Kind kind);
    static QString systemImage(Kind kind);
};

struct DocumentOutlineSection {
    std::optional<QString> title;
    TextRange range;
    bool operator==(const DocumentOutlineSection&) const = default;
};

class DocumentOutlineService {
public:
    // Headings longer than this (UTF-16 units, trimmed) are never headings.
    static constexpr int maximumHeadingLength = 120;

    static std::vector<DocumentOutlineItem> outlineItems(const AttributedString& text);
    // The chapter-like section that holds `location`: from its heading line to the next heading
    // line of any kind. None before the first heading, inside an act or part section, or for a
    // location outside 0...length.
    static std::optional<TextRange> chapterRange(int location, const AttributedString& text);
    // The selection split at the chapter-like headings whose lines begin inside it, each piece
    // titled by the nearest chapter-like heading above it.
    static std::vector<DocumentOutlineSection> summarySections(const AttributedString& text, TextRange selection);

    // Where the body begins: after a generated submission title page, else 0.
    static int bodyStart(const AttributedString& text);
};

} // namespace mirefell
