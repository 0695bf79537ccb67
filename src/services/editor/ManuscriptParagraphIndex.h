#pragma once
// The paragraphs of a saved manuscript as series chat searches, ranks and cites them: the source
// handed to the index when a manuscript must be (re)indexed, the passages built from it (each
// labelled with the chapter heading it stands under), and the paragraph walk shared with the
// revision comparison.

#include "platform/text/AttributedString.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class WritingDocument;

// One paragraph of a document: its range in the document text (UTF-16 units, the terminator
// excluded) and its text, untrimmed.
struct ManuscriptParagraph {
    qsizetype location = 0;
    qsizetype length = 0;
    QString text;

    // Equal ranges, and texts equal under canonical equivalence.
    bool operator==(const ManuscriptParagraph& other) const;

    // Walks the paragraphs of `text` in order: each ends at a line feed, a carriage return, a
    // carriage return and line feed, or U+2029. A final terminator adds no empty paragraph; an
    // empty line between two terminators is an empty paragraph. `visit` gets the content's
    // location and length and returns false to stop.
    static void scan(QStringView text, const std::function<bool(qsizetype location, qsizetype length)>& visit);
};

class ManuscriptParagraphIndex {
public:
    using Cancelled = std::function<bool()>;

    // A manuscript's saved text, decoded from the saved file (never the editor's text).
    struct Source {
        QUuid id;
        QDateTime revision;
        QString title;
        AttributedString content;

        static Source fromDocument(const WritingDocument& document);
    };

    struct Passage {
        QUuid documentID;
        QDateTime revision;
        QString title;
        std::optional<QString> chapter;
        ManuscriptParagraph paragraph;
        // The content hash of the saved file the passage was indexed from.
        std::optional<QString> fingerprint;

        // "<UPPER-CASE UUID>-<seconds since 2001 as the shortest decimal>-<location>".
        QString id() const;

        // True when `document` is the passage's document at the passage's revision and still
        // holds the paragraph's text at the paragraph's range.
        bool matches(const WritingDocument& document) const;
        bool operator==(const Passage&) const = default;
    };

    Source source;
    std::vector<Passage> passages;

    // Every non-blank paragraph of the source, in text order, under the last outline heading
    // that begins before it ends. Texts of paragraphs unchanged since `previous` are taken over
    // from it. Stops early, with what it has, once `cancelled` answers true.
    static ManuscriptParagraphIndex build(Source source, const ManuscriptParagraphIndex* previous = nullptr,
                                          const Cancelled& cancelled = {});

    // The passages whose text holds `query`, compared case-insensitively and literally (accents
    // and composed forms count), in index order.
    std::vector<Passage> search(const QString& query, const Cancelled& cancelled = {}) const;
};

} // namespace mirefell
