#pragma once
// A declared reply structure for guided generation: objects with named properties in a fixed
// order, each with the description the model reads as an instruction, strings that may be held
// to a list of allowed values and lists that may be held to a largest number of elements.
//
// The structure is written out as JSON Schema for a model server's structured output, and a
// reply is checked against it here, because servers enforce the guides unevenly: a reply is
// accepted whole or not at all.

#include "platform/JsonCoding.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

// A guide on one value: the allowed values of a string, or the largest element count of a list.
struct GenerationGuide {
    std::optional<QStringList> choices;
    std::optional<int> maximumElements;
    // Whether a reply holding another value than `choices` is refused with the reply.
    bool choicesHeld = true;

    static GenerationGuide anyOf(QStringList values) { return {std::move(values), std::nullopt}; }
    // The values are sent to the model as the only ones allowed, but a reply holding another
    // one reaches the caller, whose own rule says what that value means.
    static GenerationGuide anyOfLeftToCaller(QStringList values) { return {std::move(values), std::nullopt, false}; }
    static GenerationGuide maximumCount(int count) { return {std::nullopt, count}; }
};

class GenerationSchema {
public:
    enum class Kind { string, integer, number, boolean, array, object };

    struct Property {
        QString name;
        QString description;
        std::shared_ptr<const GenerationSchema> type;
        // A property the model may leave empty: its value may be null or the key absent.
        bool isOptional = false;
    };

    static GenerationSchema string(std::vector<GenerationGuide> guides = {});
    static GenerationSchema integer();
    static GenerationSchema number();
    static GenerationSchema boolean();
    static GenerationSchema array(const GenerationSchema& element, std::vector<GenerationGuide> guides = {});
    // An object without a description of its own; its properties in the order given.
    static GenerationSchema object(std::vector<Property> properties);
    static Property property(QString name, QString description, const GenerationSchema& type);
    // A property whose value may be null (or left out); its type's guides hold when it is given.
    static Property optionalProperty(QString name, QString description, const GenerationSchema& type);

    Kind kind() const { return m_kind; }
    const std::vector<Property>& properties() const { return m_properties; }
    const GenerationSchema* element() const { return m_element.get(); }
    const std::optional<int>& maximumCount() const { return m_maximumCount; }

    // The structure as JSON Schema: properties in declaration order, every property required,
    // no other keys allowed; anyOf becomes "enum", maximumCount "maxItems". An optional
    // property stays required but also allows null (["string","null"]), the form that strict
    // structured output accepts.
    json::OrderedJson jsonSchema() const;
    // The same, written compactly.
    QByteArray jsonSchemaText() const;

    // Why a value breaks the structure (wrong kind, missing or extra key, a value outside the
    // allowed ones, too many elements), or nothing when it fits.
    std::optional<QString> violation(const json::Json& value) const;

private:
    std::optional<QString> violationAt(const json::Json& value, const QString& path) const;

    Kind m_kind = Kind::string;
    std::vector<Property> m_properties;
    std::shared_ptr<const GenerationSchema> m_element;
    std::optional<QStringList> m_allowed;
    bool m_allowedHeld = true;
    std::optional<int> m_maximumCount;
};

} // namespace mirefell
