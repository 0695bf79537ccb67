#pragma once

// JSON coding of plain value types whose object keys are their field names, declared once:
//
//     struct Dialect {
//         QString id = Uuid::make();
//         QString name;
//         std::optional<QString> region;
//         std::optional<QStringList> examples;
//         MIREFELL_JSON_FIELDS(Dialect, id, name, region, examples)
//     };
//
// gives Dialect::fromJson / toJson (so the value works with json::decode, store::encoded and
// inside lists) and field-by-field equality. The rules follow from each field's type:
//  - a field that is not a std::optional is required: a missing key, a null or a value of the
//    wrong JSON type fails the whole value; it is always written;
//  - a std::optional field may be missing or null (absent); a present value of the wrong type
//    still fails the whole value; an absent field is left out, never written as null;
//  - keys that name no field are ignored.
// The value is built with `T{}` before its keys are read, so a field's default member
// initialiser (such as a new id) only applies to values made in code.

#include "platform/JsonCoding.h"

#include <string_view>
#include <type_traits>

namespace mirefell::json {

template <class T>
T decodeFields(const Json& j)
{
    if (!j.is_object())
        detail::typeMismatch("an object", j);
    T value{};
    T::forEachJsonField([&](std::string_view key, auto member) {
        using Member = std::remove_cvref_t<decltype(value.*member)>;
        if constexpr (detail::IsOptional<Member>::value)
            value.*member = optional<typename Member::value_type>(j, key);
        else
            value.*member = require<Member>(j, key);
    });
    return value;
}

template <class T>
Json encodeFields(const T& value)
{
    Json j = Json::object();
    T::forEachJsonField([&](std::string_view key, auto member) { put(j, key, value.*member); });
    return j;
}

} // namespace mirefell::json

// Calls `visit(key, &Type::field)` for each field named, in order (up to 64 fields).
#define MIREFELL_JSON_PARENS ()
#define MIREFELL_JSON_EXPAND(...) MIREFELL_JSON_EXPAND3(MIREFELL_JSON_EXPAND3(MIREFELL_JSON_EXPAND3(MIREFELL_JSON_EXPAND3(__VA_ARGS__))))
#define MIREFELL_JSON_EXPAND3(...) MIREFELL_JSON_EXPAND2(MIREFELL_JSON_EXPAND2(MIREFELL_JSON_EXPAND2(MIREFELL_JSON_EXPAND2(__VA_ARGS__))))
#define MIREFELL_JSON_EXPAND2(...) MIREFELL_JSON_EXPAND1(MIREFELL_JSON_EXPAND1(MIREFELL_JSON_EXPAND1(MIREFELL_JSON_EXPAND1(__VA_ARGS__))))
#define MIREFELL_JSON_EXPAND1(...) __VA_ARGS__
#define MIREFELL_JSON_VISIT_FIELDS(Type, ...) __VA_OPT__(MIREFELL_JSON_EXPAND(MIREFELL_JSON_VISIT_STEP(Type, __VA_ARGS__)))
#define MIREFELL_JSON_VISIT_STEP(Type, field, ...)                                                   \
    visit(std::string_view(#field), &Type::field);                                                   \
    __VA_OPT__(MIREFELL_JSON_VISIT_AGAIN MIREFELL_JSON_PARENS(Type, __VA_ARGS__))
#define MIREFELL_JSON_VISIT_AGAIN() MIREFELL_JSON_VISIT_STEP

// Inside a value type: its JSON fields, each key equal to the field's name.
#define MIREFELL_JSON_FIELDS(Type, ...)                                                              \
    template <class Visit>                                                                           \
    static void forEachJsonField(Visit&& visit)                                                      \
    {                                                                                                \
        MIREFELL_JSON_VISIT_FIELDS(Type, __VA_ARGS__)                                                \
    }                                                                                                \
    static Type fromJson(const ::mirefell::json::Json& j) { return ::mirefell::json::decodeFields<Type>(j); } \
    ::mirefell::json::Json toJson() const { return ::mirefell::json::encodeFields(*this); }           \
    friend bool operator==(const Type&, const Type&) = default;
