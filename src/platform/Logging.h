#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

// Every log category of the application lives under the application's id, so
// QT_LOGGING_RULES="com.korvath.Lorvane.*=true" switches all of them on at once.
//   header: MIREFELL_DECLARE_LOG(lcRevisionSnapshots)
//   source: MIREFELL_LOG(lcRevisionSnapshots, "RevisionSnapshots")
#define MIREFELL_DECLARE_LOG(name) Q_DECLARE_LOGGING_CATEGORY(name)
#define MIREFELL_LOG(name, category) Q_LOGGING_CATEGORY(name, "com.korvath.Lorvane." category)

namespace mirefell {

// Timings of the large-manuscript paths (library loads, pagination), shared by the layers that
// measure them so that one filter shows them all.
MIREFELL_DECLARE_LOG(lcLargeManuscriptPerformance)

using LogField = std::pair<const char*, QVariant>;

// "event key=value key=value": one line per measured event, easy to grep and to parse.
// Values with spaces, quotes or '=' are quoted; doubles keep millisecond precision.
QString timingLine(const char* event, std::initializer_list<LogField> fields);

// An elapsed time as the timing lines write it: seconds with three decimals and the unit,
// "0.002s".
QString elapsedSeconds(double seconds);

// Writes a timing line to `category` at info level.
void logTiming(const QLoggingCategory& category, const char* event,
               std::initializer_list<LogField> fields);

} // namespace mirefell
