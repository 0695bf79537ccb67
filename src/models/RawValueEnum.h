#pragma once

// Enumerations that are stored and exchanged as their raw string.
//
// An enumeration takes part by specialising RawValueTable with a constexpr `entries` array of
// {case, raw value} in declaration order. It then gets toRaw(), fromRaw<E>() (exact,
// case-sensitive, no trimming), allCases<E>() and strict JSON coding: a value that is not one
// of the raw strings fails the enclosing record with a DecodingError.

#include "platform/JsonCoding.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace mirefell {

template <class E>
struct RawValueEntry {
    E value;
    QStringView raw;
};

template <class E>
struct RawValueTable; // specialised per enumeration: static constexpr std::array<RawValueEntry<E>, N> entries

template <class E>
concept RawValueEnum = requires { RawValueTable<E>::entries; };

template <RawValueEnum E>
QString toRaw(E value)
{
    for (const auto& entry : RawValueTable<E>::entries) {
        if (entry.value == value)
            return entry.raw.toString();
    }
    return {};
}

template <RawValueEnum E>
std::optional<E> fromRaw(QStringView raw)
{
    for (const auto& entry : RawValueTable<E>::entries) {
        if (entry.raw == raw)
            return entry.value;
    }
    return std::nullopt;
}

template <RawValueEnum E>
std::vector<E> allCases()
{
    std::vector<E> cases;
    cases.reserve(RawValueTable<E>::entries.size());
    for (const auto& entry : RawValueTable<E>::entries)
        cases.push_back(entry.value);
    return cases;
}

// Position of a case in declaration order, for tables kept beside the enumeration.
template <RawValueEnum E>
std::size_t caseIndex(E value)
{
    const auto& entries = RawValueTable<E>::entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].value == value)
            return i;
    }
    return 0;
}

namespace json {

template <RawValueEnum E>
E decodeRaw(const Json& j)
{
    if (!j.is_string())
        detail::typeMismatch("a string", j);
    const QString raw = fromStd(j.get_ref<const std::string&>());
    if (auto value = fromRaw<E>(raw))
        return *value;
    throw DecodingError("\"" + j.get_ref<const std::string&>() + "\" is not an accepted value");
}

template <RawValueEnum E>
E requireRaw(const Json& object, std::string_view key)
{
    if (!object.is_object())
        detail::typeMismatch("an object", object);
    auto it = object.find(key);
    if (it == object.end())
        throw DecodingError(std::string(key) + ": required key is missing");
    try {
        return decodeRaw<E>(*it);
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.what());
    }
}

template <RawValueEnum E>
std::optional<E> optionalRaw(const Json& object, std::string_view key)
{
    if (!object.is_object())
        detail::typeMismatch("an object", object);
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    try {
        return decodeRaw<E>(*it);
    } catch (const DecodingError& e) {
        throw DecodingError(std::string(key) + ": " + e.what());
    }
}

template <RawValueEnum E, class J>
void putRaw(J& object, std::string_view key, E value)
{
    object[std::string(key)] = toStd(toRaw(value));
}

template <RawValueEnum E, class J>
void putRaw(J& object, std::string_view key, const std::optional<E>& value)
{
    if (value)
        putRaw(object, key, *value);
}

} // namespace json
} // namespace mirefell
