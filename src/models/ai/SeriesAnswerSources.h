#pragma once

// The sources of a series-chat answer, kept as JSON on the assistant's reply: the question, the
// series and the passages the answer rests on. A citation names its passage by document,
// revision, saved-file fingerprint, place and a digest of its words, so it can be checked later.

#include "platform/KeyedJson.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

struct SeriesPassageCitation {
    qint64 id = 0;       // the number under which the passage was given to the model
    QString documentID;  // canonical upper-case UUID text
    QString title;
    std::optional<QString> chapter;
    QDateTime revision;  // the document's last-modified date when the passage was indexed
    QString fingerprint; // of the saved manuscript file the passage was indexed from
    qint64 location = 0; // UTF-16 code units
    qint64 length = 0;
    QString passageDigest; // SHA-256 of the passage's UTF-8 bytes, lower-case hexadecimal

    // "[3] The Long Night · Chapter Two", or "… · No chapter heading".
    QString label() const;

    // Every key but "chapter" is required; documentID must be a UUID (read in any letter case,
    // written upper case), which reading checks by hand. Writing follows the field list.
    MIREFELL_JSON_FIELD_LIST(SeriesPassageCitation, id, documentID, title, chapter, revision, fingerprint, location,
                             length, passageDigest)
    static SeriesPassageCitation fromJson(const json::Json& j);
    json::OrderedJson toJson() const { return json::encodeFields(*this); }
    friend bool operator==(const SeriesPassageCitation&, const SeriesPassageCitation&) = default;
};

struct SeriesAnswerSources {
    static constexpr qint64 currentVersion = 1;

    qint64 version = currentVersion;
    QString seriesID;
    QString question;
    std::vector<SeriesPassageCitation> citations;

    // All four keys are required.
    MIREFELL_JSON_FIELDS(SeriesAnswerSources, version, seriesID, question, citations)
};

} // namespace mirefell
