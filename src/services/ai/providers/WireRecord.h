#pragma once

// JSON coding of the provider bodies, whose keys are spelled out one by one (no key-naming
// conversion). Inside a record:
//
//     MIREFELL_WIRE(OpenAIUsage,
//                   WIRE(promptTokens, "prompt_tokens"),
//                   WIRE(completionTokens, "completion_tokens"))
//
// A member that is not a std::optional is required: a missing key, a null or a value of the
// wrong JSON type fails the whole body. An optional member may be missing or null (absent), but a
// present value of the wrong type still fails; absent members are left out when writing, never
// written as null. Keys not listed are ignored. Keys are written in the order listed.

#include "platform/KeyedJson.h"

#include <cmath>
#include <tuple>

namespace mirefell::ai::wire {

template <class T, class M>
struct Field {
    M T::*member;
    const char* key;
};
template <class T, class M>
Field(M T::*, const char*) -> Field<T, M>;

template <class T>
T decode(const json::Json& j)
{
    if (!j.is_object())
        json::detail::typeMismatch("an object", j);
    T value{};
    std::apply([&](auto... field) {
        ((value.*(field.member) = json::detail::decodeField<std::remove_cvref_t<decltype(value.*(field.member))>>(
              j, field.key)),
         ...);
    }, T::wireFields());
    return value;
}

template <class T>
json::OrderedJson encode(const T& value)
{
    json::OrderedJson j = json::OrderedJson::object();
    std::apply([&](auto... field) { (json::put(j, field.key, value.*(field.member)), ...); }, T::wireFields());
    return j;
}

// The body as compact JSON text. A number that is not finite cannot be written: throws
// PlatformError (encoding) from the callers' side through `requireFinite`.
template <class T>
QByteArray bytes(const T& value)
{
    return QByteArray::fromStdString(value.toJson().dump());
}

} // namespace mirefell::ai::wire

#define MIREFELL_WIRE(Type, ...)                                                                     \
    static auto wireFields()                                                                         \
    {                                                                                                \
        using Self = Type;                                                                           \
        return std::make_tuple(__VA_ARGS__);                                                         \
    }                                                                                                \
    static Type fromJson(const ::mirefell::json::Json& j) { return ::mirefell::ai::wire::decode<Type>(j); } \
    ::mirefell::json::OrderedJson toJson() const { return ::mirefell::ai::wire::encode(*this); }

#define WIRE(member, key) ::mirefell::ai::wire::Field{&Self::member, key}
