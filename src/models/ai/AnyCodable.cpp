/*
 * Converts free-form values to and from JSON and renders them as the text on which equality rests.
 * Each of the three conversions branches on the held type and recurses into lists and maps, so its
 * depth follows the nesting of the value. Whatever the text form distinguishes, comparison
 * distinguishes too.
 */
#include "models/ai/AnyCodable.h"

#include <cmath>
#include <limits>

namespace mirefell {

namespace {

void describe(const AnyCodable& value, QString& out)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                out += QString::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // Shortest text that reads back as the same double, always with a fraction
                // or exponent so that 1.0 never describes like the integer 1.
                QString text = QString::number(v, 'g', std::numeric_limits<double>::max_digits10);
                // Infinity and NaN get no suffix. A large real such as 1e+20 already shows an
                // exponent and is left alone.
                if (std::isfinite(v) && !text.contains(u'.') && !text.contains(u'e'))
                    text += u".0";
                out += text;
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? u"true" : u"false";
            } else if constexpr (std::is_same_v<T, QString>) {
                // Quoting and escaping through the JSON writer keeps the string "1" apart from the
                // integer 1, and a comma inside a string apart from a separator. The replace
                // handler substitutes invalid UTF-8 where the default one would throw.
                out += QString::fromStdString(json::Json(v.toStdString()).dump(-1, ' ', false,
                    json::Json::error_handler_t::replace));
            } else if constexpr (std::is_same_v<T, AnyCodable::List>) {
                out += u'[';
                bool first = true;
                for (const auto& element : v) {
                    if (!first)
                        out += u',';
                    first = false;
                    describe(element, out);
                }
                out += u']';
            } else {
                out += u'{';
                bool first = true;
                // The map iterates in key order, so two maps with the same entries give the same
                // text however they were filled.
                for (const auto& [key, element] : v) {
                    if (!first)
                        out += u',';
                    first = false;
                    // The key is wrapped as a value so that it gets the same quoting and escaping
                    // as any string.
                    describe(AnyCodable(key), out);
                    out += u':';
                    describe(element, out);
                }
                out += u'}';
            }
        },
        value.value());
}

} // namespace

QString AnyCodable::description() const
{
    QString out;
    describe(*this, out);
    return out;
}

AnyCodable AnyCodable::fromJson(const json::Json& j)
{
    // The order of the tries matters: an integer before a real, so 3 and a whole number written
    // with a fraction (3.0, 3e2) read as integers, 3.5 as a real. Numbers beyond the signed
    // 64-bit range read as reals.
    switch (j.type()) {
    case json::Json::value_t::number_integer:
        return AnyCodable(j.get<std::int64_t>());
    case json::Json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        // 9223372036854775807 still fits and stays an integer; 9223372036854775808 becomes a real,
        // which may lose low digits for larger numbers.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return AnyCodable(static_cast<std::int64_t>(u));
        return AnyCodable(static_cast<double>(u));
    }
    case json::Json::value_t::number_float: {
        const double d = j.get<double>();
        // -2^63 <= d < 2^63: the range a signed 64-bit integer holds.
        constexpr double limit = 9223372036854775808.0;
        // The upper bound is exclusive because 2^63 is exact as a double but one above the largest
        // signed value. The range must be checked before the cast, which is undefined for a value
        // that does not fit: 1e300 is whole, yet stays a real.
        if (std::isfinite(d) && d == std::floor(d) && d >= -limit && d < limit)
            return AnyCodable(static_cast<std::int64_t>(d));
        return AnyCodable(d);
    }
    case json::Json::value_t::boolean:
        return AnyCodable(j.get<bool>());
    case json::Json::value_t::string:
        return AnyCodable(json::fromStd(j.get_ref<const std::string&>()));
    case json::Json::value_t::array: {
        List list;
        list.reserve(j.size());
        for (const auto& element : j)
            list.push_back(fromJson(element));
        return AnyCodable(std::move(list));
    }
    case json::Json::value_t::object: {
        Map map;
        for (auto it = j.begin(); it != j.end(); ++it)
            map.insert_or_assign(json::fromStd(it.key()), fromJson(it.value()));
        return AnyCodable(std::move(map));
    }
    // Null lands here, so it is written back as an empty string and not as null.
    default:
        return AnyCodable(QString());
    }
}

json::Json AnyCodable::toJson() const
{
    return std::visit(
        [](const auto& v) -> json::Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return json::toStd(v);
            } else if constexpr (std::is_same_v<T, List>) {
                json::Json array = json::Json::array();
                for (const auto& element : v)
                    array.push_back(element.toJson());
                return array;
            } else if constexpr (std::is_same_v<T, Map>) {
                json::Json object = json::Json::object();
                for (const auto& [key, element] : v)
                    object[json::toStd(key)] = element.toJson();
                return object;
            } else {
                // Integers, reals and booleans keep their own JSON type. A real 3.0 written here
                // and read by fromJson returns as the integer 3, which does not compare equal to
                // it.
                return json::Json(v);
            }
        },
        m_value);
}

} // namespace mirefell
