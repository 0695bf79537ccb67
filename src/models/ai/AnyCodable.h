#pragma once

#include "platform/JsonCoding.h"

#include <QString>

#include <concepts>
#include <cstdint>
#include <map>
#include <variant>
#include <vector>

namespace mirefell {

// A free-form JSON value (the details of a worldbuilding proposal): an integer, a real, a
// boolean, a string, a list of such values or a map from strings to such values. JSON null
// reads as the empty string; reading a single value never fails.
class AnyCodable {
public:
    using List = std::vector<AnyCodable>;
    using Map = std::map<QString, AnyCodable>;
    using Value = std::variant<std::int64_t, double, bool, QString, List, Map>;

    AnyCodable() : m_value(QString()) {}
    template <std::integral I>
        requires(!std::is_same_v<I, bool>)
    AnyCodable(I v) : m_value(static_cast<std::int64_t>(v)) {}
    AnyCodable(double v) : m_value(v) {}
    AnyCodable(bool v) : m_value(v) {}
    AnyCodable(QString v) : m_value(std::move(v)) {}
    AnyCodable(const char* v) : m_value(QString::fromUtf8(v)) {}
    AnyCodable(List v) : m_value(std::move(v)) {}
    AnyCodable(Map v) : m_value(std::move(v)) {}

    const Value& value() const { return m_value; }

    // A stable textual form: equal plain values give equal descriptions, and an integer is
    // told apart from a real of the same size ("1" against "1.0").
    QString description() const;

    static AnyCodable fromJson(const json::Json& j);
    json::Json toJson() const;

    // Values are equal when their descriptions are.
    friend bool operator==(const AnyCodable& a, const AnyCodable& b)
    {
        return a.description() == b.description();
    }

private:
    Value m_value;
};

} // namespace mirefell
