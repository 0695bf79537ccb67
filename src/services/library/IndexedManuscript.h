#pragma once
// IndexedManuscript: a manuscript as the paragraph index knows it — its document id, the content
// hash of the saved file it was indexed from ("fingerprint"), the document's last-modified date
// at that time ("revision") and its title.

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace mirefell {

struct IndexedManuscript {
    QUuid id;
    QString fingerprint;
    QDateTime revision;
    QString title;

    bool operator==(const IndexedManuscript&) const = default;
};

} // namespace mirefell
