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
#include "services/ai/providers/AIServiceTypes.h"

#include <QCoreApplication>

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

// JSON has no spelling for a number that is not finite, and writing null in its place would
// send a different request than the one asked for: such a member refuses the whole body.
[[noreturn]] inline void refuseNonFinite(const char* key)
{
    throw PlatformError(PlatformError::Kind::encoding,
                        QCoreApplication::translate("AIServiceError",
                                                    "The request could not be written: \u201c%1\u201d is not a finite number.")
                                .arg(QString::fromUtf8(key)));
}

template <class M>
void requireFiniteMember(const char* key, const M& member)
{
    if constexpr (std::is_floating_point_v<M>) {
        if (!std::isfinite(member))
            refuseNonFinite(key);
    } else if constexpr (requires { typename M::value_type; member.has_value(); }) {
        if constexpr (std::is_floating_point_v<typename M::value_type>) {
            if (member && !std::isfinite(*member))
                refuseNonFinite(key);
        }
    }
}

// Throws PlatformError (encoding) for a decimal member, here or in a nested record, that is not
// a finite number.
template <class T>
json::OrderedJson encode(const T& value)
{
    json::OrderedJson j = json::OrderedJson::object();
    std::apply([&](auto... field) {
        ((requireFiniteMember(field.key, value.*(field.member)), json::put(j, field.key, value.*(field.member))), ...);
    }, T::wireFields());
    return j;
}

// The body as compact JSON text; throws as `encode` does.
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
