#pragma once

// Enumerations stored as raw text, declared once as a table of cases:
//
//     enum class ChapterStatus { outline, draft };
//     template <> struct EnumTable<ChapterStatus> {
//         static constexpr EnumCase<ChapterStatus> cases[] = {
//             {ChapterStatus::outline, "outline", "Outline", "list.bullet", "gray"},
//             {ChapterStatus::draft, "draft", "Draft", "pencil", "orange"},
//         };
//     };
//
// gives toRaw(e), fromRaw<E>(text) (exact, case-sensitive; nullopt for anything else),
// allCases<E>() in table order, and displayName(e), symbolName(e), colorName(e) where the table
// has them. Fallbacks belong to the typed views that read a stored raw text, not to the parse.

#include "platform/JsonCoding.h"

#include <QCoreApplication>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace mirefell {

template <class E>
struct EnumCase {
    E value;
    const char* raw;
    const char* display = nullptr;
    const char* symbol = nullptr;
    const char* color = nullptr;
};

template <class E>
struct EnumTable; // specialised per enumeration

template <class E>
concept RawEnumeration = requires { EnumTable<E>::cases; };

template <class E>
const EnumCase<E>& enumCase(E value)
{
    for (const auto& c : EnumTable<E>::cases)
        if (c.value == value)
            return c;
    return EnumTable<E>::cases[0]; // unreachable for a declared case
}

template <class E>
QString toRaw(E value)
{
    return QString::fromUtf8(enumCase(value).raw);
}

template <class E>
std::optional<E> fromRaw(QStringView raw)
{
    for (const auto& c : EnumTable<E>::cases)
        if (raw == QLatin1String(c.raw))
            return c.value;
    return std::nullopt;
}

template <class E>
std::vector<E> allCases()
{
    std::vector<E> list;
    for (const auto& c : EnumTable<E>::cases)
        list.push_back(c.value);
    return list;
}

// Position of a case in declaration order, for tables kept beside the enumeration.
template <class E>
std::size_t caseIndex(E value)
{
    std::size_t index = 0;
    for (const auto& c : EnumTable<E>::cases) {
        if (c.value == value)
            return index;
        ++index;
    }
    return 0;
}

// Display names are user-visible, so they pass through the translator.
template <class E>
QString displayName(E value)
{
    return QCoreApplication::translate("mirefell::EnumDisplay", enumCase(value).display);
}
template <class E>
QString symbolName(E value)
{
    return QString::fromUtf8(enumCase(value).symbol);
}
template <class E>
QString icon(E value)
{
    return symbolName(value);
}
template <class E>
QString colorName(E value)
{
    return QString::fromUtf8(enumCase(value).color);
}

// The stored raw text read through a typed view: an unknown text reads as `fallback`.
template <class E>
E rawOr(const QString& raw, E fallback)
{
    const auto value = fromRaw<E>(raw);
    return value ? *value : fallback;
}

// Strict JSON coding of a raw enumeration on its own: an unknown raw value fails.
template <class E>
E decodeRaw(const json::Json& j)
{
    const QString raw = json::decodeValue<QString>(j);
    const auto value = fromRaw<E>(raw);
    if (!value)
        throw json::DecodingError("unknown raw value \"" + raw.toStdString() + "\"");
    return *value;
}

namespace json {

template <RawEnumeration E>
E requireRaw(const Json& object, std::string_view key)
{
    return requireWith(object, key, [](const Json& j) { return decodeRaw<E>(j); });
}

template <RawEnumeration E>
std::optional<E> optionalRaw(const Json& object, std::string_view key)
{
    return optionalWith(object, key, [](const Json& j) { return decodeRaw<E>(j); });
}

template <RawEnumeration E, class J>
void putRaw(J& object, std::string_view key, E value)
{
    object[std::string(key)] = toStd(toRaw(value));
}

template <RawEnumeration E, class J>
void putRaw(J& object, std::string_view key, const std::optional<E>& value)
{
    if (value)
        putRaw(object, key, *value);
}

} // namespace json

} // namespace mirefell
