/*
 * Holds the rules that depend on a connection's relation or strength, and the constructor that
 * fills in a new link. The constructor calls isDirectional() to set the two-way flag, while
 * lineWidth() only maps strength to a width. Neither function touches a record.
 */
#include "models/worldbuilding/WorldbuildingConnection.h"


namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(WorldbuildingConnection)

bool isDirectional(ConnectionType type)
{
    switch (type) {
    case ConnectionType::related:
    case ConnectionType::borders:
    case ConnectionType::allies:
    case ConnectionType::enemies:
    case ConnectionType::trades:
        return false;
    // A relation added to the enum counts as directional unless it is listed above.
    default:
        return true;
    }
}

double lineWidth(ConnectionStrength strength)
{
    switch (strength) {
    case ConnectionStrength::weak:
        return 1.0;
    case ConnectionStrength::moderate:
        return 2.0;
    case ConnectionStrength::strong:
        return 3.0;
    case ConnectionStrength::critical:
        return 4.0;
    }
    // Reached only by a value outside the four cases, which gets the moderate width.
    return 2.0;
}

WorldbuildingConnection::WorldbuildingConnection(WorldbuildingNodeType sourceType, const QString& sourceId,
                                                 const QString& sourceName, WorldbuildingNodeType targetType,
                                                 const QString& targetId, const QString& targetName,
                                                 ConnectionType connectionType, ConnectionStrength strength,
                                                 const std::optional<QString>& documentId)
{
    this->sourceType = sourceType;
    this->sourceId = sourceId;
    this->sourceName = sourceName;
    this->targetType = targetType;
    this->targetId = targetId;
    this->targetName = targetName;
    this->connectionType = connectionType;
    this->strength = strength;
    // Borders stores true here, governs false.
    isBidirectional = !isDirectional(connectionType);
    this->documentId = documentId;
}

} // namespace mirefell
