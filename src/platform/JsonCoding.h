#pragma once

// Strict JSON coding on nlohmann-json, shared by every value type the application encodes.
//
// Rules (the same as the records' stored JSON and every exported file):
//  - decoding is strict: a missing required key or a value of the wrong type fails the whole
//    value with a DecodingError naming the key path; unknown keys are ignored;
//  - optionals that are absent (or null) decode as nullopt and are omitted when encoding;
//  - dates are seconds since 2001-01-01T00:00:00Z as a JSON number;
//  - binary data is a base64 string; UUIDs are canonical upper-case text;
//  - keys are written in the value's own order (its fields' declaration order), so what is
//    stored reads naturally; no reader depends on it. A Json (not OrderedJson) holds its keys
//    sorted, so write through OrderedJson wherever the bytes are kept.
//
// A value type takes part by providing
//     static T fromJson(const mirefell::json::Json&);   // throws DecodingError
//     mirefell::json::OrderedJson toJson() const;        // keys in field order
// and then works with require/optional/put/decode/encode and inside vectors and maps. A value
// keyed by its field names declares this with MIREFELL_JSON_FIELDS (platform/KeyedJson.h).

#include "platform/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace mirefell::json {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const std::string& message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The bytes are not a JSON document whose top level is an object or a list: the reader's own
// failure, before any decoding of a shape.
class ReadingError : public std::runtime_error {
public:
    explicit ReadingError(const std::string& message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Seconds between the Unix epoch and 2001-01-01T00:00:00Z.
inline constexpr double referenceDateOffset = 978307200.0;
double toReferenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);

std::string toStd(const QString& text);
QString fromStd(const std::string& text);

namespace detail {
template <class T, class = void>
struct HasFromJson : std::false_type {};
template <class T>
struct HasFromJson<T, std::void_t<decltype(T::fromJson(std::declval<const Json&>()))>>
    : std::true_type {};

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T> struct IsStringMap<std::map<QString, T>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

[[noreturn]] void typeMismatch(const char* expected, const Json& found);
} // namespace detail

template <class T>
T decodeValue(const Json& j);

template <class T, class J = Json>
J encodeValue(const T& value);

// ---- decoding -----------------------------------------------------------------------------

template <class T>
T decodeValue(const Json& j)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            detail::typeMismatch("a boolean", j);
        return j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            if (j.is_number_unsigned()) {
                const auto v = j.get<std::uint64_t>();
                if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    detail::typeMismatch("an integer in range", j);
                return static_cast<T>(v);
            }
            const auto v = j.get<std::int64_t>();
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())
                || (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
                detail::typeMismatch("an integer in range", j);
            return static_cast<T>(v);
        }
        if (j.is_number_float()) {
            // 3.0 is an integer; 3.5 is not.
            const double d = j.get<double>();
            if (std::isfinite(d) && d == std::floor(d)
                && d >= static_cast<double>(std::numeric_limits<T>::min())
                && d <= static_cast<double>(std::numeric_limits<T>::max()))
                return static_cast<T>(d);
        }
        detail::typeMismatch("an integer", j);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number())
            detail::typeMismatch("a number", j);
        return j.get<T>();
    } else if constexpr (std::is_same_v<T, QString>) {
        if (!j.is_string())
            detail::typeMismatch("a string", j);
        return fromStd(j.get_ref<const std::string&>());
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        if (!j.is_string())
            detail::typeMismatch("base64 data", j);
        auto result = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(j.get_ref<const std::string&>()),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            detail::typeMismatch("base64 data", j);
        return *result;
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        if (!j.is_number())
            detail::typeMismatch("a date (seconds since 2001)", j);
        return fromReferenceSeconds(j.get<double>());
    } else if constexpr (std::is_same_v<T, QStringList>) {
        if (!j.is_array())
            detail::typeMismatch("an array", j);
        QStringList list;
        list.reserve(qsizetype(j.size()));
        for (const auto& element : j)
            list.append(decodeValue<QString>(element));
        return list;
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array())
            detail::typeMismatch("an array", j);
        T list;
        list.reserve(j.size());
        std::size_t index = 0;
        for (const auto& element : j) {
            try {
                list.push_back(decodeValue<typename T::value_type>(element));
            } catch (const DecodingError& e) {
                throw DecodingError("[" + std::to_string(index) + "]: " + e.what());
            }
            ++index;
        }
        return list;
    } else if constexpr (detail::IsStringMap<T>::value) {
        if (!j.is_object())
            detail::typeMismatch("an object", j);
        T map;
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                // Keys mostly arrive in order, so the end is the usual place; a wrong hint costs
                // only the ordinary search, and a repeated key keeps the first as before.
                map.emplace_hint(map.end(), fromStd(it.key()), decodeValue<typename T::mapped_type>(it.value()));
            } catch (const DecodingError& e) {
                throw DecodingError(it.key() + ": " + e.what());
            }
        }
        return map;
    } else if constexpr (detail::HasFromJson<T>::value) {
        return T::fromJson(j);
    } else {
        static_assert(sizeof(T) == 0, "no JSON decoding for this type");
    }
}

// Decodes the value of a required key with `decode`; a missing key or a decoding failure
// throws DecodingError with the key's name in front.
template <class Decode>
auto requireWith(const Json& object, std::string_view key, Decode decode) -> decltype(decode(object))
{
    if (!object.is_object())
        detail::typeMismatch("an object", object);
    auto it = object.find(key);
    if (it == object.end())
        throw DecodingError(std::string(key) + ": required key is missing");
    try {
        return decode(*it);
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.what());
    }
}

// Like requireWith, but an absent or null key gives nullopt.
template <class Decode>
auto optionalWith(const Json& object, std::string_view key, Decode decode)
    -> std::optional<decltype(decode(object))>
{
    if (!object.is_object())
        detail::typeMismatch("an object", object);
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    try {
        return decode(*it);
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.what());
    }
}

// The value of a required key; throws DecodingError when it is missing or has the wrong type.
template <class T>
T require(const Json& object, std::string_view key)
{
    return requireWith(object, key, [](const Json& j) { return decodeValue<T>(j); });
}

// The value of an optional key: nullopt when absent or null, DecodingError on a wrong type.
template <class T>
std::optional<T> optional(const Json& object, std::string_view key)
{
    return optionalWith(object, key, [](const Json& j) { return decodeValue<T>(j); });
}

// An optional key with a fallback for absence (a wrong type still fails).
template <class T>
T optionalOr(const Json& object, std::string_view key, T fallback)
{
    auto value = optional<T>(object, key);
    return value ? std::move(*value) : std::move(fallback);
}

// ---- encoding -----------------------------------------------------------------------------

template <class T, class J>
J encodeValue(const T& value)
{
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
        return J(value);
    } else if constexpr (std::is_same_v<T, QString>) {
        return J(toStd(value));
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return J(value.toBase64().toStdString());
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return J(toReferenceSeconds(value));
    } else if constexpr (std::is_same_v<T, QStringList>) {
        J array = J::array();
        for (const auto& s : value)
            array.push_back(toStd(s));
        return array;
    } else if constexpr (detail::IsVector<T>::value) {
        J array = J::array();
        for (const auto& element : value)
            array.push_back(encodeValue<typename T::value_type, J>(element));
        return array;
    } else if constexpr (detail::IsStringMap<T>::value) {
        J object = J::object();
        if constexpr (std::is_same_v<J, OrderedJson>) {
            // The map's keys are distinct, and so are their UTF-8 texts unless one holds a lone
            // surrogate; then the items can be appended without a search for each name (the
            // object keeps its keys in a plain list, and a search per key grows with the square).
            const bool distinct = std::all_of(value.begin(), value.end(),
                                              [](const auto& entry) { return entry.first.isValidUtf16(); });
            if (distinct) {
                auto& items = object.template get_ref<typename J::object_t&>();
                items.reserve(value.size());
                for (const auto& [k, v] : value)
                    items.emplace_back(toStd(k), encodeValue<typename T::mapped_type, J>(v));
                return object;
            }
        }
        for (const auto& [k, v] : value)
            object[toStd(k)] = encodeValue<typename T::mapped_type, J>(v);
        return object;
    } else {
        return J(value.toJson());
    }
}

template <class T, class J>
void put(J& object, std::string_view key, const T& value)
{
    object[std::string(key)] = encodeValue<T, J>(value);
}

// Absent optionals are omitted, never written as null.
template <class T, class J>
void put(J& object, std::string_view key, const std::optional<T>& value)
{
    if (value)
        object[std::string(key)] = encodeValue<T, J>(*value);
}

// ---- whole documents ----------------------------------------------------------------------

// Parses bytes and decodes a T; any syntax or shape problem becomes a DecodingError.
template <class T>
Expected<T, DecodingError> decode(const QByteArray& bytes)
{
    Json j = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (j.is_discarded())
        return Unexpected(DecodingError("the data is not valid JSON"));
    try {
        return decodeValue<T>(j);
    } catch (const DecodingError& e) {
        return Unexpected(e);
    }
}

// Parses bytes into a JSON value; nullopt when they are not valid JSON.
std::optional<Json> parse(const QByteArray& bytes);

// Compact JSON, keys in the value's order.
template <class T>
QByteArray encode(const T& value)
{
    return QByteArray::fromStdString(encodeValue<T, OrderedJson>(value).dump());
}

inline QByteArray dump(const Json& j, int indent = -1)
{
    return QByteArray::fromStdString(j.dump(indent, ' ', false, Json::error_handler_t::replace));
}
inline QByteArray dump(const OrderedJson& j, int indent = -1)
{
    return QByteArray::fromStdString(j.dump(indent, ' ', false, OrderedJson::error_handler_t::replace));
}

} // namespace mirefell::json
