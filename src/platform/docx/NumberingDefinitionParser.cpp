/*
 * Reads numbering XML in one forward pass and works out the number format of each list level. The
 * pass gathers formats by abstract definition and level, and separately the abstract definition
 * each w:num points to. Members hold the element being read, so a nested element knows its owner.
 * A final join turns both tables into formats by w:num id.
 */
#include "platform/docx/NumberingDefinitionParser.h"

#include "platform/docx/DocXXml.h"

#include <QXmlStreamReader>

namespace mirefell {

void NumberingDefinitionParser::parse(const QByteArray& data)
{
    QXmlStreamReader reader(data);
    docxxml::prepare(reader);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        // Breaking here still runs the join below, over whatever was gathered. Malformed XML also
        // ends the loop through atEnd.
        if (docxxml::declaresEntities(reader))
            break;
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.qualifiedName();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == u"w:abstractNum") {
                inAbstractNum = true;
                if (auto id = docxxml::integer(attributes.value(QLatin1String("w:abstractNumId")))) {
                    currentAbstractNumId = *id;
                    // A repeated id starts again with no levels.
                    abstractNums[*id] = {};
                }
            } else if (name == u"w:lvl") {
                if (auto level = docxxml::integer(attributes.value(QLatin1String("w:ilvl"))))
                    currentLevel = *level;
            } else if (name == u"w:numFmt") {
                // Formats under a w:num, such as level overrides, are skipped because
                // inAbstractNum is false there.
                if (inAbstractNum && attributes.hasAttribute(QLatin1String("w:val")) && currentAbstractNumId
                    && currentLevel) {
                    auto found = abstractNums.find(*currentAbstractNumId);
                    if (found != abstractNums.end())
                        found->second[*currentLevel] = attributes.value(QLatin1String("w:val")).toString();
                }
            } else if (name == u"w:num") {
                inNum = true;
                if (auto id = docxxml::integer(attributes.value(QLatin1String("w:numId"))))
                    currentNumId = *id;
            } else if (name == u"w:abstractNumId") {
                // This is the child element of w:num, not the attribute of the same name read
                // above.
                if (inNum && currentNumId) {
                    if (auto id = docxxml::integer(attributes.value(QLatin1String("w:val"))))
                        numToAbstract[*currentNumId] = *id;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = reader.qualifiedName();
            if (name == u"w:abstractNum") {
                // Clearing the ids keeps a following element with an unreadable id from writing
                // into this definition.
                inAbstractNum = false;
                currentAbstractNumId.reset();
                currentLevel.reset();
            } else if (name == u"w:lvl") {
                currentLevel.reset();
            } else if (name == u"w:num") {
                inNum = false;
                currentNumId.reset();
            }
        }
    }
    // Joining after the pass makes the order of definitions irrelevant. If w:num 3 points to
    // abstract 1 with level 0 "decimal", numberingFormats[3] gets that level. A w:num whose
    // abstract id is unknown gets no entry.
    for (const auto& [numId, abstractId] : numToAbstract) {
        auto found = abstractNums.find(abstractId);
        if (found != abstractNums.end())
            numberingFormats[numId] = found->second;
    }
}

} // namespace mirefell
