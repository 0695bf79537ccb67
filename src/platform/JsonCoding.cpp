/*
 * Holds the non-template helpers behind the header's coding templates: date and string conversion,
 * parsing without exceptions, and the shared type error.
 */
#include "platform/JsonCoding.h"

#include <QTimeZone>

namespace mirefell::json {

double toReferenceSeconds(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounds because the sum may fall just below a whole millisecond and the cast would cut it
    // off; 1.5 gives 978307201500.
    const double ms = std::round((seconds + referenceDateOffset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc());
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

std::optional<Json> parse(const QByteArray& bytes)
{
    Json j = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    // Syntax errors arrive as a discarded value, while a literal null parses normally and is
    // returned.
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

namespace detail {
void typeMismatch(const char* expected, const Json& found)
{
    throw DecodingError(std::string("expected ") + expected + ", found " + found.type_name());
}
} // namespace detail

} // namespace mirefell::json
