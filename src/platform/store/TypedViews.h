#pragma once

// Typed views over stored raw and JSON fields, with the rules every record follows:
//  - a `...Raw` text that names no case reads as the record's fallback case; reading never
//    rewrites the stored text, and writing stores only the case's raw text;
//  - `...Data` bytes are JSON; absent or unreadable bytes read as the given default without being
//    rewritten; writing encodes the whole value, and a value that cannot be encoded stores absent.
// Raw enumerations read through `rawOr<E>(raw, fallback)` of platform/RawEnum.h.

#include "platform/JsonCoding.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <optional>

namespace mirefell::store {

template <class T> class Field;

// Decodes JSON bytes as V; nullopt when absent or unreadable.
template <class V>
std::optional<V> decoded(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    auto result = json::decode<V>(*bytes);
    if (!result)
        return std::nullopt;
    return std::move(result.value());
}

template <class V>
V decodedOr(const std::optional<QByteArray>& bytes, V fallback)
{
    auto value = decoded<V>(bytes);
    return value ? std::move(*value) : std::move(fallback);
}

namespace detail {
// JSON has no form for NaN or infinity (a writer would put null there, which no longer reads as
// a number), so a value holding one cannot be encoded.
template <class J>
bool holdsNonFiniteNumber(const J& j)
{
    if (j.is_number_float())
        return !std::isfinite(j.template get<double>());
    if (j.is_structured())
        for (const auto& element : j)
            if (holdsNonFiniteNumber(element))
                return true;
    return false;
}
} // namespace detail

// The JSON bytes of a value, keys in the order the value writes them, or absent when it cannot
// be encoded.
template <class V>
std::optional<QByteArray> encoded(const V& value)
{
    try {
        const auto j = json::encodeValue<V, json::OrderedJson>(value);
        if (detail::holdsNonFiniteNumber(j))
            return std::nullopt;
        return QByteArray::fromStdString(j.dump());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An optional section is encoded as itself: an absent one as the JSON literal null.
template <class V>
std::optional<QByteArray> encodedSection(const std::optional<V>& value)
{
    if (!value)
        return QByteArray("null");
    return encoded(*value);
}

// A section read back: absent when the bytes are absent, null or unreadable.
template <class V>
std::optional<V> decodedSection(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    const auto parsed = json::parse(*bytes);
    if (!parsed || parsed->is_null())
        return std::nullopt;
    try {
        return json::decodeValue<V>(*parsed);
    } catch (const json::DecodingError&) {
        return std::nullopt;
    }
}

} // namespace mirefell::store
