#include "models/ai/SeriesAnswerSources.h"

#include "platform/Uuid.h"

#include <QCoreApplication>

namespace mirefell {

QString SeriesPassageCitation::label() const
{
    const QString place = chapter ? *chapter : QCoreApplication::translate("SeriesPassageCitation", "No chapter heading");
    return QStringLiteral("[%1] %2 \u00B7 %3").arg(id).arg(title, place);
}

SeriesPassageCitation SeriesPassageCitation::fromJson(const json::Json& j)
{
    SeriesPassageCitation c;
    c.id = json::require<qint64>(j, "id");
    const QString document = json::require<QString>(j, "documentID");
    const auto uuid = Uuid::parse(document);
    if (!uuid)
        throw json::DecodingError("documentID: not a UUID");
    c.documentID = Uuid::canonical(*uuid);
    c.title = json::require<QString>(j, "title");
    c.chapter = json::optional<QString>(j, "chapter");
    c.revision = json::require<QDateTime>(j, "revision");
    c.fingerprint = json::require<QString>(j, "fingerprint");
    c.location = json::require<qint64>(j, "location");
    c.length = json::require<qint64>(j, "length");
    c.passageDigest = json::require<QString>(j, "passageDigest");
    return c;
}

json::Json SeriesPassageCitation::toJson() const
{
    json::Json j = json::Json::object();
    json::put(j, "id", id);
    json::put(j, "documentID", documentID);
    json::put(j, "title", title);
    json::put(j, "chapter", chapter);
    json::put(j, "revision", revision);
    json::put(j, "fingerprint", fingerprint);
    json::put(j, "location", location);
    json::put(j, "length", length);
    json::put(j, "passageDigest", passageDigest);
    return j;
}

SeriesAnswerSources SeriesAnswerSources::fromJson(const json::Json& j)
{
    SeriesAnswerSources s;
    s.version = json::require<qint64>(j, "version");
    s.seriesID = json::require<QString>(j, "seriesID");
    s.question = json::require<QString>(j, "question");
    s.citations = json::require<std::vector<SeriesPassageCitation>>(j, "citations");
    return s;
}

json::Json SeriesAnswerSources::toJson() const
{
    json::Json j = json::Json::object();
    json::put(j, "version", version);
    json::put(j, "seriesID", seriesID);
    json::put(j, "question", question);
    json::put(j, "citations", citations);
    return j;
}

} // namespace mirefell
