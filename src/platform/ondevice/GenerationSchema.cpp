/*
 * Describes reply structures as a tree, writes the tree as JSON Schema and checks parsed replies
 * against it. The static factories build the nodes; lists and objects hold their children through
 * shared pointers to constant copies, so copies of a schema share them. jsonSchema() and
 * violationAt() walk the tree recursively by kind. They differ on optional properties: the written
 * schema requires the key and allows null, while the check also accepts a missing key.
 */
#include "platform/ondevice/GenerationSchema.h"

#include <set>

namespace mirefell {

// If several guides carry choices, the last one wins, together with its held flag. An element
// limit has no meaning for a string and is ignored.
GenerationSchema GenerationSchema::string(std::vector<GenerationGuide> guides)
{
    GenerationSchema schema;
    schema.m_kind = Kind::string;
    for (auto& guide : guides)
        if (guide.choices) {
            schema.m_allowed = std::move(guide.choices);
            schema.m_allowedHeld = guide.choicesHeld;
        }
    return schema;
}

GenerationSchema GenerationSchema::integer()
{
    GenerationSchema schema;
    schema.m_kind = Kind::integer;
    return schema;
}

GenerationSchema GenerationSchema::number()
{
    GenerationSchema schema;
    schema.m_kind = Kind::number;
    return schema;
}

GenerationSchema GenerationSchema::boolean()
{
    GenerationSchema schema;
    schema.m_kind = Kind::boolean;
    return schema;
}

// Stores its own copy of the element schema, so later changes to the argument do not reach the
// list. The last guide with a limit wins; choices are ignored here and belong on the element.
GenerationSchema GenerationSchema::array(const GenerationSchema& element, std::vector<GenerationGuide> guides)
{
    GenerationSchema schema;
    schema.m_kind = Kind::array;
    schema.m_element = std::make_shared<const GenerationSchema>(element);
    for (const auto& guide : guides)
        if (guide.maximumElements)
            schema.m_maximumCount = guide.maximumElements;
    return schema;
}

GenerationSchema GenerationSchema::object(std::vector<Property> properties)
{
    GenerationSchema schema;
    schema.m_kind = Kind::object;
    schema.m_properties = std::move(properties);
    return schema;
}

// The type is copied into shared constant storage, which lets a Property hold a schema although
// schemas themselves hold properties.
GenerationSchema::Property GenerationSchema::property(QString name, QString description, const GenerationSchema& type)
{
    return Property{std::move(name), std::move(description), std::make_shared<const GenerationSchema>(type)};
}

GenerationSchema::Property GenerationSchema::optionalProperty(QString name, QString description, const GenerationSchema& type)
{
    Property declared = property(std::move(name), std::move(description), type);
    declared.isOptional = true;
    return declared;
}

namespace {

// The type schema widened to allow null as well.
json::OrderedJson nullable(json::OrderedJson schema)
{
    // Turns "string" into ["string","null"]. Only the outermost level changes: the elements of a
    // list or the properties of an object keep their types.
    if (const auto type = schema.find("type"); type != schema.end() && type->is_string())
        *type = json::OrderedJson::array({*type, "null"});
    // A value has to satisfy both "type" and "enum", so null must be listed here too: ["a","b"]
    // becomes ["a","b",null].
    if (const auto values = schema.find("enum"); values != schema.end() && values->is_array())
        values->push_back(nullptr);
    return schema;
}

} // namespace

// Builds the schema from the bottom up, each node asking its children for theirs.
json::OrderedJson GenerationSchema::jsonSchema() const
{
    json::OrderedJson out = json::OrderedJson::object();
    switch (m_kind) {
    case Kind::string:
        out["type"] = "string";
        // The list is written whether or not it is held; `m_allowedHeld` matters only when a reply
        // is checked.
        if (m_allowed) {
            json::OrderedJson values = json::OrderedJson::array();
            for (const QString& value : *m_allowed)
                values.push_back(json::toStd(value));
            out["enum"] = std::move(values);
        }
        break;
    case Kind::integer:
        out["type"] = "integer";
        break;
    case Kind::number:
        out["type"] = "number";
        break;
    case Kind::boolean:
        out["type"] = "boolean";
        break;
    case Kind::array:
        out["type"] = "array";
        // Without an element schema the items are an empty object, which in JSON Schema accepts
        // any value.
        out["items"] = m_element ? m_element->jsonSchema() : json::OrderedJson::object();
        if (m_maximumCount)
            out["maxItems"] = *m_maximumCount;
        break;
    case Kind::object: {
        out["type"] = "object";
        json::OrderedJson properties = json::OrderedJson::object();
        json::OrderedJson required = json::OrderedJson::array();
        for (const auto& property : m_properties) {
            json::OrderedJson described = json::OrderedJson::object();
            if (!property.description.isEmpty())
                described["description"] = json::toStd(property.description);
            const json::OrderedJson typeSchema =
                property.isOptional ? nullable(property.type->jsonSchema()) : property.type->jsonSchema();
            // The type's keys are merged beside the description instead of nested, giving for
            // example {"description":"...","type":"string"}.
            for (auto it = typeSchema.begin(); it != typeSchema.end(); ++it)
                described[it.key()] = it.value();
            properties[json::toStd(property.name)] = std::move(described);
            // Optional properties are listed as well; their freedom is expressed by the null type.
            required.push_back(json::toStd(property.name));
        }
        out["properties"] = std::move(properties);
        out["required"] = std::move(required);
        out["additionalProperties"] = false;
        break;
    }
    }
    return out;
}

QByteArray GenerationSchema::jsonSchemaText() const
{
    return QByteArray::fromStdString(jsonSchema().dump());
}

// Starts the path at "$", the root, so a message reads like "$.items[2] is not a string".
std::optional<QString> GenerationSchema::violation(const json::Json& value) const
{
    return violationAt(value, QStringLiteral("$"));
}

// Goes depth first and returns the first breach found, with the path that leads to it. Nothing is
// converted or repaired on the way.
std::optional<QString> GenerationSchema::violationAt(const json::Json& value, const QString& path) const
{
    switch (m_kind) {
    case Kind::string:
        if (!value.is_string())
            return path + QStringLiteral(" is not a string");
        // The kind check above has to come first, since get_ref() needs a value that really holds
        // a string. Choices left to the caller pass here with any string.
        if (m_allowed && m_allowedHeld && !m_allowed->contains(json::fromStd(value.get_ref<const std::string&>())))
            return path + QStringLiteral(" is not one of the allowed values");
        return std::nullopt;
    case Kind::integer:
        // Goes by how the number was parsed: 3 passes, 3.0 does not. The number kind below takes
        // both.
        if (!value.is_number_integer())
            return path + QStringLiteral(" is not an integer");
        return std::nullopt;
    case Kind::number:
        if (!value.is_number())
            return path + QStringLiteral(" is not a number");
        return std::nullopt;
    case Kind::boolean:
        if (!value.is_boolean())
            return path + QStringLiteral(" is not a boolean");
        return std::nullopt;
    case Kind::array: {
        if (!value.is_array())
            return path + QStringLiteral(" is not a list");
        // The limit is inclusive: with a maximum of 3, three elements pass and four are refused
        // before any is looked at.
        if (m_maximumCount && qsizetype(value.size()) > *m_maximumCount)
            return path + QStringLiteral(" has more than %1 elements").arg(*m_maximumCount);
        int index = 0;
        for (const auto& element : value) {
            if (m_element)
                if (auto breach = m_element->violationAt(element, path + QStringLiteral("[%1]").arg(index)))
                    return breach;
            ++index;
        }
        return std::nullopt;
    }
    case Kind::object: {
        if (!value.is_object())
            return path + QStringLiteral(" is not an object");
        // Collects the declared names during the first pass, for the search for extra keys after
        // it.
        std::set<std::string> declared;
        for (const auto& property : m_properties) {
            const std::string key = json::toStd(property.name);
            declared.insert(key);
            const auto found = value.find(key);
            // Null and a missing key both count as left empty. Any other value goes on to the full
            // type check.
            if (property.isOptional && (found == value.end() || found->is_null()))
                continue;
            // A required property that is null is not missing; it goes to its type's check and
            // fails there as the wrong kind.
            if (found == value.end())
                return path + QStringLiteral(" lacks \"%1\"").arg(property.name);
            if (auto breach = property.type->violationAt(*found, path + QLatin1Char('.') + property.name))
                return breach;
        }
        // Runs last, so a missing key or a bad value is reported before an undeclared key.
        for (auto it = value.begin(); it != value.end(); ++it)
            if (!declared.count(it.key()))
                return path + QStringLiteral(" has the undeclared key \"%1\"").arg(json::fromStd(it.key()));
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace mirefell
