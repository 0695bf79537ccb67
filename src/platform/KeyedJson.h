#pragma once

// JSON coding of plain value types whose object keys are their field names, declared once:
//
//     struct Dialect {
//         QString id = Uuid::make();
//         QString name;
//         DialectKind kind = DialectKind::spoken;
//         std::optional<QString> region;
//         std::optional<QStringList> examples;
//         MIREFELL_JSON_FIELDS(Dialect, id, name, kind, region, examples)
//     };
//
// gives Dialect::fromJson / toJson (so the value works with json::decode, store::encoded and
// inside lists) and field-by-field equality. The rules follow from each field's type:
//  - a field that is not a std::optional is required: a missing key, a null or a value of the
//    wrong JSON type fails the whole value; it is always written;
//  - a std::optional field may be missing or null (absent); a present value of the wrong type
//    still fails the whole value; an absent field is left out, never written as null;
//  - a raw enumeration (a type with an EnumTable) is its raw text, read strictly: a text that
//    names no case fails the whole value;
//  - keys are written in the order the fields are named (list them in declaration order), so a
//    stored value reads like its type; readers never depend on that order;
//  - keys that name no field are ignored.
// The value is built with `T{}` before its keys are read, so a field's default member
// initialiser (such as a new id) only applies to values made in code, and fields left out of
// the list keep it.
//
// MIREFELL_JSON_FIELD_LIST declares only the list, for a type that defines fromJson / toJson
// itself (out of line, with json::decodeFields / json::encodeFields) because one of its field
// types is completed after it, such as an enumeration nested in it.

#include "platform/JsonCoding.h"
#include "platform/RawEnum.h"

#include <string_view>
#include <type_traits>

namespace mirefell::json {

namespace detail {

template <class M>
M decodeField(const Json& j, std::string_view key)
{
    if constexpr (IsOptional<M>::value) {
        using V = typename M::value_type;
        if constexpr (RawEnumeration<V>)
            return optionalRaw<V>(j, key);
        else
            return optional<V>(j, key);
    } else if constexpr (RawEnumeration<M>) {
        return requireRaw<M>(j, key);
    } else {
        return require<M>(j, key);
    }
}

template <class M>
constexpr bool isRawField()
{
    if constexpr (IsOptional<M>::value)
        return RawEnumeration<typename M::value_type>;
    else
        return RawEnumeration<M>;
}

} // namespace detail

template <class T>
T decodeFields(const Json& j)
{
    if (!j.is_object())
        detail::typeMismatch("an object", j);
    T value{};
    T::forEachJsonField([&](std::string_view key, auto member) {
        using Member = std::remove_cvref_t<decltype(value.*member)>;
        value.*member = detail::decodeField<Member>(j, key);
    });
    return value;
}

template <class T>
OrderedJson encodeFields(const T& value)
{
    OrderedJson j = OrderedJson::object();
    T::forEachJsonField([&](std::string_view key, auto member) {
        using Member = std::remove_cvref_t<decltype(value.*member)>;
        if constexpr (detail::isRawField<Member>())
            putRaw(j, key, value.*member);
        else
            put(j, key, value.*member);
    });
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

// Inside a value type: the list of its JSON fields, each key equal to the field's name.
#define MIREFELL_JSON_FIELD_LIST(Type, ...)                                                          \
    template <class Visit>                                                                           \
    static void forEachJsonField(Visit&& visit)                                                      \
    {                                                                                                \
        MIREFELL_JSON_VISIT_FIELDS(Type, __VA_ARGS__)                                                \
    }

// Inside a value type: its JSON fields, coding and field-by-field equality.
#define MIREFELL_JSON_FIELDS(Type, ...)                                                              \
    MIREFELL_JSON_FIELD_LIST(Type, __VA_ARGS__)                                                      \
    static Type fromJson(const ::mirefell::json::Json& j) { return ::mirefell::json::decodeFields<Type>(j); } \
    ::mirefell::json::OrderedJson toJson() const { return ::mirefell::json::encodeFields(*this); }    \
    friend bool operator==(const Type&, const Type&) = default;
