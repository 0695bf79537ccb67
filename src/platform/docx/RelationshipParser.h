#pragma once
// Reads a DOCX package's document relationships ("word/_rels/document.xml.rels"): targets of
// external relationships (hyperlinks) and of image relationships, refusing the whole part when
// an id is missing, empty or repeated, or an image is linked from outside the package.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <map>

namespace mirefell {

class RelationshipParser {
public:
    // Relationship id -> target, for relationships whose target mode is "External".
    QHash<QString, QString> relationships;
    // Relationship id -> target path, for image relationships (ordered by id).
    std::map<QString, QString> images;
    bool valid = true;
    QSet<QString> ids;

    // Runs the parse; false when the XML is malformed or the part was refused.
    bool parse(const QByteArray& data);
};

} // namespace mirefell
