#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

#include <QHashFunctions>
#include <QPointF>

#include <functional>

namespace mirefell {

// The relation of a connection.
enum class ConnectionType {
    related,
    influences,
    dependsOn,
    contradicts,
    extends,
    restricts,
    locatedIn,
    borders,
    originated,
    allies,
    enemies,
    trades,
    worships,
    governs,
    serves,
    speaks,
    practices,
    inhabits,
    invented,
    uses,
    precedes,
    follows,
    causedBy,
    ledTo,
    nativeSpecies,
    evolvedFrom,
    createdBy,
};

template <>
struct EnumTable<ConnectionType> {
    static constexpr EnumCase<ConnectionType> cases[] = {
        {ConnectionType::related, "related", "Related to", "link", "gray"},
        {ConnectionType::influences, "influences", "Influences", "arrow.right", "blue"},
        {ConnectionType::dependsOn, "depends_on", "Depends on", "arrow.down.to.line", "blue"},
        {ConnectionType::contradicts, "contradicts", "Contradicts", "exclamationmark.triangle.fill", "red"},
        {ConnectionType::extends, "extends", "Extends", "plus.circle.fill", "blue"},
        {ConnectionType::restricts, "restricts", "Restricts", "minus.circle.fill", "orange"},
        {ConnectionType::locatedIn, "located_in", "Located in", "mappin.circle.fill", "green"},
        {ConnectionType::borders, "borders", "Borders", "rectangle.on.rectangle", "green"},
        {ConnectionType::originated, "originated", "Originated in", "house.fill", "green"},
        {ConnectionType::allies, "allies", "Allied with", "hand.raised.fill", "teal"},
        {ConnectionType::enemies, "enemies", "Enemies with", "xmark.shield.fill", "red"},
        {ConnectionType::trades, "trades", "Trades with", "bag.fill", "teal"},
        {ConnectionType::worships, "worships", "Worships", "sun.max.fill", "purple"},
        {ConnectionType::governs, "governs", "Governs", "crown.fill", "indigo"},
        {ConnectionType::serves, "serves", "Serves", "figure.stand", "indigo"},
        {ConnectionType::speaks, "speaks", "Speaks", "text.bubble.fill", "cyan"},
        {ConnectionType::practices, "practices", "Practices", "book.fill", "purple"},
        {ConnectionType::inhabits, "inhabits", "Inhabits", "house.lodge.fill", "green"},
        {ConnectionType::invented, "invented", "Invented", "lightbulb.fill", "yellow"},
        {ConnectionType::uses, "uses", "Uses", "wrench.fill", "yellow"},
        {ConnectionType::precedes, "precedes", "Precedes", "arrow.left", "orange"},
        {ConnectionType::follows, "follows", "Follows", "arrow.right", "orange"},
        {ConnectionType::causedBy, "caused_by", "Caused by", "arrow.turn.up.left", "orange"},
        {ConnectionType::ledTo, "led_to", "Led to", "arrow.turn.down.right", "orange"},
        {ConnectionType::nativeSpecies, "native_species", "Native species", "leaf.fill", "green"},
        {ConnectionType::evolvedFrom, "evolved_from", "Evolved from", "arrow.triangle.branch", "green"},
        {ConnectionType::createdBy, "created_by", "Created by", "wand.and.stars", "green"},
    };
};
template <>
struct worldbuilding::DefaultCase<ConnectionType> {
    static constexpr auto value = ConnectionType::related;
};

// False for the five symmetric relations (related, borders, allies, enemies, trades).
bool isDirectional(ConnectionType type);

// Every kind of entity the worldbuilding screens handle; the kinds of a connection's two ends.
enum class WorldbuildingNodeType {
    worldSetting,
    magicSystem,
    culture,
    religion,
    faction,
    region,
    era,
    technology,
    lore,
    language,
    species,
    character,
    timeline,
};

template <>
struct EnumTable<WorldbuildingNodeType> {
    static constexpr EnumCase<WorldbuildingNodeType> cases[] = {
        {WorldbuildingNodeType::worldSetting, "world_setting", "World Setting", "globe.europe.africa.fill", "teal"},
        {WorldbuildingNodeType::magicSystem, "magic_system", "Magic System", "wand.and.stars", "purple"},
        {WorldbuildingNodeType::culture, "culture", "Culture", "person.3.fill", "blue"},
        {WorldbuildingNodeType::religion, "religion", "Religion", "sun.max.fill", "yellow"},
        {WorldbuildingNodeType::faction, "faction", "Faction", "flag.fill", "red"},
        {WorldbuildingNodeType::region, "region", "Region", "map.fill", "green"},
        {WorldbuildingNodeType::era, "era", "Historical Era", "clock.arrow.circlepath", "orange"},
        {WorldbuildingNodeType::technology, "technology", "Technology", "gearshape.2.fill", "gray"},
        {WorldbuildingNodeType::lore, "lore", "Lore", "book.fill", "indigo"},
        {WorldbuildingNodeType::language, "language", "Language", "textformat", "cyan"},
        {WorldbuildingNodeType::species, "species", "Species", "pawprint.fill", "brown"},
        {WorldbuildingNodeType::character, "character", "Character", "person.fill", "pink"},
        {WorldbuildingNodeType::timeline, "timeline", "Timeline Event", "calendar.badge.clock", "mint"},
    };
};
template <>
struct worldbuilding::DefaultCase<WorldbuildingNodeType> {
    static constexpr auto value = WorldbuildingNodeType::culture;
};

enum class ConnectionStrength { weak, moderate, strong, critical };

template <>
struct EnumTable<ConnectionStrength> {
    static constexpr EnumCase<ConnectionStrength> cases[] = {
        {ConnectionStrength::weak, "weak", "Weak"},
        {ConnectionStrength::moderate, "moderate", "Moderate"},
        {ConnectionStrength::strong, "strong", "Strong"},
        {ConnectionStrength::critical, "critical", "Critical"},
    };
};
template <>
struct worldbuilding::DefaultCase<ConnectionStrength> {
    static constexpr auto value = ConnectionStrength::moderate;
};

// The width in points of the line drawn for a link of this strength.
double lineWidth(ConnectionStrength strength);

// A typed, weighted link between two entities of the world (any worldbuilding record, a character
// profile or a timeline event), each end named by kind, id and the name it had when linked. The
// record never refreshes those names and checks nothing about its ends.
class WorldbuildingConnection final : public store::Record {
    MIREFELL_RECORD(WorldbuildingConnection)
public:
    // The store's form: every field at its default.
    WorldbuildingConnection() = default;
    // The two-way flag follows the relation: set exactly for the symmetric ones. The owning series
    // is linked by the caller, which knows the series record (this one only names it).
    WorldbuildingConnection(WorldbuildingNodeType sourceType, const QString& sourceId, const QString& sourceName,
                            WorldbuildingNodeType targetType, const QString& targetId, const QString& targetName,
                            ConnectionType connectionType = worldbuilding::DefaultCase<ConnectionType>::value,
                            ConnectionStrength strength = worldbuilding::DefaultCase<ConnectionStrength>::value,
                            const std::optional<QString>& documentId = std::nullopt);
    // The same, linked to the owning series as made. A template, so that these records need not
    // know the series type: it is complete wherever a series is at hand.
    template <class Series>
    WorldbuildingConnection(WorldbuildingNodeType sourceType, const QString& sourceId, const QString& sourceName,
                            WorldbuildingNodeType targetType, const QString& targetId, const QString& targetName,
                            ConnectionType connectionType, ConnectionStrength strength,
                            const std::optional<QString>& documentId, Series* owningSeries)
        : WorldbuildingConnection(sourceType, sourceId, sourceName, targetType, targetId, targetName, connectionType,
                                  strength, documentId)
    {
        series = owningSeries;
    }

    store::Field<QString> sourceTypeRaw{this, "sourceTypeRaw", worldbuilding::defaultRaw<WorldbuildingNodeType>()};
    store::Field<QString> sourceId{this, "sourceId"};
    store::Field<QString> sourceName{this, "sourceName"};
    store::Field<QString> targetTypeRaw{this, "targetTypeRaw", worldbuilding::defaultRaw<WorldbuildingNodeType>()};
    store::Field<QString> targetId{this, "targetId"};
    store::Field<QString> targetName{this, "targetName"};
    store::Field<QString> connectionTypeRaw{this, "connectionTypeRaw", worldbuilding::defaultRaw<ConnectionType>()};
    store::Field<QString> strengthRaw{this, "strengthRaw", worldbuilding::defaultRaw<ConnectionStrength>()};
    store::Field<std::optional<QString>> connectionDescription{this, "connectionDescription"};
    store::Field<std::optional<QString>> notes{this, "notes"};
    store::Field<bool> isBidirectional{this, "isBidirectional", false};
    MIREFELL_WORLDBUILDING_SCOPE
    MIREFELL_WORLDBUILDING_TIMESTAMPS

    worldbuilding::Kind<WorldbuildingNodeType> sourceType{sourceTypeRaw};
    worldbuilding::Kind<WorldbuildingNodeType> targetType{targetTypeRaw};
    // Assigning a relation later leaves `isBidirectional` as it is.
    worldbuilding::Kind<ConnectionType> connectionType{connectionTypeRaw};
    worldbuilding::Kind<ConnectionStrength> strength{strengthRaw};
};

// One entity drawn as a node of the worldbuilding graph. Nodes are equal, and hash alike, when
// their ids are equal, so a set holds one node per entity.
class WorldbuildingNode {
public:
    WorldbuildingNode(QString id, QString name, WorldbuildingNodeType type,
                      std::optional<QPointF> position = std::nullopt, qint64 connectionCount = 0)
        : position(position), connectionCount(connectionCount), m_id(std::move(id)), m_name(std::move(name)), m_type(type)
    {
    }

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    WorldbuildingNodeType type() const { return m_type; }

    std::optional<QPointF> position; // set by the screen's layout
    qint64 connectionCount = 0;

    friend bool operator==(const WorldbuildingNode& a, const WorldbuildingNode& b) { return a.m_id == b.m_id; }
    friend size_t qHash(const WorldbuildingNode& node, size_t seed = 0) { return qHash(node.m_id, seed); }

private:
    QString m_id;
    QString m_name;
    WorldbuildingNodeType m_type;
};

// One connection drawn as a line of the worldbuilding graph.
class WorldbuildingEdge {
public:
    WorldbuildingEdge(QString id, QString sourceId, QString targetId, ConnectionType connectionType,
                      ConnectionStrength strength, bool isBidirectional, std::optional<QString> description)
        : m_id(std::move(id)), m_sourceId(std::move(sourceId)), m_targetId(std::move(targetId)),
          m_connectionType(connectionType), m_strength(strength), m_isBidirectional(isBidirectional),
          m_description(std::move(description))
    {
    }

    const QString& id() const { return m_id; }
    const QString& sourceId() const { return m_sourceId; }
    const QString& targetId() const { return m_targetId; }
    ConnectionType connectionType() const { return m_connectionType; }
    ConnectionStrength strength() const { return m_strength; }
    bool isBidirectional() const { return m_isBidirectional; }
    const std::optional<QString>& description() const { return m_description; }

private:
    QString m_id;
    QString m_sourceId;
    QString m_targetId;
    ConnectionType m_connectionType;
    ConnectionStrength m_strength;
    bool m_isBidirectional;
    std::optional<QString> m_description;
};

} // namespace mirefell

template <>
struct std::hash<mirefell::WorldbuildingNode> {
    size_t operator()(const mirefell::WorldbuildingNode& node) const { return qHash(node); }
};
