/*
 * Builds the display label of a cited passage and decodes a citation from JSON, throwing when the
 * document ID is not a UUID.
 */
#include "models/ai/SeriesAnswerSources.h"

#include "platform/Uuid.h"

#include <QCoreApplication>

namespace mirefell {

QString SeriesPassageCitation::label() const
{
    const QString place = chapter ? *chapter : QCoreApplication::translate("SeriesPassageCitation", "No chapter heading");
    // Title and place go in through one call, so a "%3" inside a title stays as it is. A result
    // looks like "[3] Homecoming · Chapter 2".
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
    // Keeps the canonical spelling, not the one that was read.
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

} // namespace mirefell
