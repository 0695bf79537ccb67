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
// inside lists) and field-by-field equality, where texts compare as the same text when they are
// canonically equivalent (a precomposed "é" equals "e" followed by U+0301), case-sensitively.
// Every member of such a type is one of its listed fields (checked when it is compiled). The
// rules follow from each field's type:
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
// initialiser (such as a new id) only applies to values made in code, and members left out of
// the list (named by MIREFELL_JSON_MEMBERS_BEFORE_FIELDS) keep it.
//
// MIREFELL_JSON_FIELD_LIST declares only the list, for a type that defines fromJson / toJson
// itself (out of line, with json::decodeFields / json::encodeFields) because one of its field
// types is completed after it, such as an enumeration nested in it.

#include "platform/JsonCoding.h"
#include "platform/RawEnum.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <map>
#include <utility>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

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

template <class T>
struct IsList : std::false_type {};
template <class V>
struct IsList<QList<V>> : std::true_type {};
template <class V, class A>
struct IsList<std::vector<V, A>> : std::true_type {};
template <class K, class V, class C, class A>
struct IsList<std::map<K, V, C, A>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class P>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*> {
    using type = M;
};

template <class M>
constexpr bool isRawField()
{
    if constexpr (IsOptional<M>::value)
        return RawEnumeration<typename M::value_type>;
    else
        return RawEnumeration<M>;
}

} // namespace detail

// Whether two texts are the same text: equal code units, or equal once both are composed.
inline bool canonicallyEqualText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Equality of one field's value, with texts (also inside optionals and lists) compared as texts.
template <class M>
bool canonicallyEqualValue(const M& a, const M& b)
{
    if constexpr (std::is_same_v<M, QString>) {
        return canonicallyEqualText(a, b);
    } else if constexpr (detail::IsOptional<M>::value) {
        return a.has_value() == b.has_value() && (!a || canonicallyEqualValue(*a, *b));
    } else if constexpr (detail::IsList<M>::value) {
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(),
                          [](const auto& x, const auto& y) { return canonicallyEqualValue(x, y); });
    } else if constexpr (detail::IsPair<M>::value) {
        return canonicallyEqualValue(a.first, b.first) && canonicallyEqualValue(a.second, b.second);
    } else {
        return a == b;
    }
}

template <class T>
concept HasMembersBeforeFields = requires { T::forEachMemberBeforeFields([](std::string_view, auto) {}); };

// Every member: those declared before the listed fields (when the type names any), then the fields.
template <class T, class Visit>
constexpr void forEachMember(Visit&& visit)
{
    if constexpr (HasMembersBeforeFields<T>)
        T::forEachMemberBeforeFields(visit);
    T::forEachJsonField(visit);
}

template <class T>
bool fieldsEqual(const T& a, const T& b)
{
    bool equal = true;
    forEachMember<T>([&](std::string_view, auto member) {
        if (equal && !canonicallyEqualValue(a.*member, b.*member))
            equal = false;
    });
    return equal;
}

// The size a type holding exactly the listed fields, in their order, would have: equal to the
// type's own size only when no member was left out of the list.
template <class T>
constexpr std::size_t listedFieldsLayoutSize()
{
    std::size_t offset = 0;
    std::size_t alignment = 1;
    forEachMember<T>([&](std::string_view, auto member) {
        using M = typename detail::MemberOf<decltype(member)>::type;
        offset = (offset + alignof(M) - 1) / alignof(M) * alignof(M) + sizeof(M);
        alignment = std::max(alignment, alignof(M));
    });
    return (offset + alignment - 1) / alignment * alignment;
}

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
    static constexpr void forEachJsonField(Visit&& visit)                                            \
    {                                                                                                \
        MIREFELL_JSON_VISIT_FIELDS(Type, __VA_ARGS__)                                                \
    }

// Inside a value type, before MIREFELL_JSON_FIELDS: the members declared before its JSON fields
// that are no part of its JSON (such as an id made in code); equality compares them too.
#define MIREFELL_JSON_MEMBERS_BEFORE_FIELDS(Type, ...)                                               \
    template <class Visit>                                                                           \
    static constexpr void forEachMemberBeforeFields(Visit&& visit)                                   \
    {                                                                                                \
        MIREFELL_JSON_VISIT_FIELDS(Type, __VA_ARGS__)                                                \
    }

// Inside a value type: its JSON fields, coding and field-by-field equality.
#define MIREFELL_JSON_FIELDS(Type, ...)                                                              \
    MIREFELL_JSON_FIELD_LIST(Type, __VA_ARGS__)                                                      \
    static Type fromJson(const ::mirefell::json::Json& j) { return ::mirefell::json::decodeFields<Type>(j); } \
    ::mirefell::json::OrderedJson toJson() const { return ::mirefell::json::encodeFields(*this); }    \
    friend bool operator==(const Type& a, const Type& b)                                             \
    {                                                                                                \
        static_assert(::mirefell::json::listedFieldsLayoutSize<Type>() == sizeof(Type),             \
                      "every member of a keyed JSON value is one of its listed fields");             \
        return ::mirefell::json::fieldsEqual(a, b);                                                  \
    }
