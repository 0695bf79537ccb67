#pragma once
// The values exchanged between the document library and the paragraph index of saved
// manuscripts: the source handed to the index when a manuscript must be (re)indexed, and one
// passage the index finds, which a caller checks against the document on screen before it
// opens a citation.

#include "platform/text/AttributedString.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace mirefell {

class WritingDocument;

// One paragraph of a document: its range in the document text (UTF-16 units) and its text.
struct ManuscriptParagraph {
    qsizetype location = 0;
    qsizetype length = 0;
    QString text;

    bool operator==(const ManuscriptParagraph&) const = default;
};

class ManuscriptParagraphIndex {
public:
    // A manuscript's saved text, decoded from the saved file (never the editor's text).
    struct Source {
        QUuid id;
        QDateTime revision;
        QString title;
        AttributedString content;
    };

    struct Passage {
        QUuid documentID;
        QDateTime revision;
        QString title;
        std::optional<QString> chapter;
        ManuscriptParagraph paragraph;
        // The content hash of the saved file the passage was indexed from.
        std::optional<QString> fingerprint;

        // True when `document` is the passage's document at the passage's revision and still
        // holds the paragraph's text at the paragraph's range.
        bool matches(const WritingDocument& document) const;
    };
};

} // namespace mirefell
