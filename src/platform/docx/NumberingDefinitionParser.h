#pragma once
// Reads a DOCX package's numbering part ("word/numbering.xml"): for every numbering id, the
// number format of each list level ("bullet", "decimal", ...), so that bullet lists can be told
// from numbered ones. Level overrides, start values and level texts are not read. A malformed
// part is not an error: what was read before the fault is used.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <optional>

namespace mirefell {

class NumberingDefinitionParser {
public:
    using LevelFormats = std::map<int, QString>;

    std::map<int, LevelFormats> numberingFormats;
    std::map<int, LevelFormats> abstractNums;
    std::map<int, int> numToAbstract;
    std::optional<int> currentAbstractNumId;
    std::optional<int> currentNumId;
    std::optional<int> currentLevel;
    bool inAbstractNum = false;
    bool inNum = false;

    void parse(const QByteArray& data);
};

} // namespace mirefell
