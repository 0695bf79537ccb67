/*
 * Walks the part token by token and fills the result fields as it goes, so entries collected
 * before a refusal stay there and the return value has to be checked first. Ids and validity carry
 * over between calls, so one object serves one part.
 */
#include "platform/docx/RelationshipParser.h"

#include "platform/docx/DocXXml.h"

#include <QXmlStreamReader>

namespace mirefell {

bool RelationshipParser::parse(const QByteArray& data)
{
    QXmlStreamReader reader(data);
    docxxml::prepare(reader);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (docxxml::declaresEntities(reader)) {
            valid = false;
            return false;
        }
        if (token != QXmlStreamReader::StartElement || reader.qualifiedName() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString id = attributes.value(QLatin1String("Id")).toString();
        if (!attributes.hasAttribute(QLatin1String("Id")) || id.isEmpty() || ids.contains(id)) {
            valid = false;
            return false;
        }
        ids.insert(id);
        const bool hasTarget = attributes.hasAttribute(QLatin1String("Target"));
        const QString target = attributes.value(QLatin1String("Target")).toString();
        const bool external = attributes.hasAttribute(QLatin1String("TargetMode"))
                           && attributes.value(QLatin1String("TargetMode")) == u"External";
        // Only the end of the type is compared, so a type ending in "/image" matches whatever
        // namespace precedes it.
        if (attributes.hasAttribute(QLatin1String("Type"))
            && attributes.value(QLatin1String("Type")).endsWith(u"/image")) {
            // A picture lives in the package: a linked one (never fetched) or one without a
            // target makes the whole part invalid.
            if (external || !hasTarget) {
                valid = false;
                return false;
            }
            images[id] = target;
        }
        if (hasTarget && external)
            relationships.insert(id, target);
    }
    // Malformed XML ends the loop through atEnd and gives false here, while valid itself stays
    // true.
    return !reader.hasError() && valid;
}

} // namespace mirefell
