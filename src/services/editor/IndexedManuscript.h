#pragma once
// What the paragraph index knows of one manuscript: which document, which saved file its
// passages were taken from (the content hash of that file) and the document's date and title
// at that save.

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace mirefell {

struct IndexedManuscript {
    QUuid id;
    // The SHA-256 of the saved file's bytes, 64 lower-case hexadecimal digits.
    QString fingerprint;
    // The document's last-modified date at that save.
    QDateTime revision;
    QString title;

    bool operator==(const IndexedManuscript&) const = default;
};

} // namespace mirefell
