/*
 * Builds one-line timing records and writes them to a logging category. logTiming checks the
 * category first, then timingLine joins the event and its fields, passing each value through
 * formatValue for number format and quoting.
 */
#include "platform/Logging.h"

namespace mirefell {

MIREFELL_LOG(lcLargeManuscriptPerformance, "LargeManuscriptPerformance")

static QString formatValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'f', 3);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        break;
    }
    QString text = value.toString();
    // An empty value is written as "", so its key still has a visible value.
    const bool needsQuotes = text.isEmpty()
        || text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('='))
        || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return text;
    // Backslashes go first; later, this would double those added for quotes and line breaks.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString elapsedSeconds(double seconds)
{
    return QString::number(seconds, 'f', 3) + QLatin1Char('s');
}

QString timingLine(const char* event, std::initializer_list<LogField> fields)
{
    QString line = QString::fromUtf8(event);
    for (const auto& [key, value] : fields) {
        line += QLatin1Char(' ');
        line += QString::fromUtf8(key);
        line += QLatin1Char('=');
        line += formatValue(value);
    }
    return line;
}

void logTiming(const QLoggingCategory& category, const char* event,
               std::initializer_list<LogField> fields)
{
    // A disabled category skips the formatting. Without noquote, Qt would quote and escape the
    // finished line again.
    if (category.isInfoEnabled())
        qCInfo(category).noquote() << timingLine(event, fields);
}

} // namespace mirefell
