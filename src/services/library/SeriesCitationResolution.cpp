#include "services/library/SeriesCitationResolution.h"

#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"

#include <QCryptographicHash>

namespace mirefell {

std::optional<ManuscriptPassage> citedPassage(const SeriesPassageCitation& citation, const WritingDocument& document)
{
    const auto id = Uuid::parse(citation.documentID);
    if (!id || document.id != *id || document.lastModified != citation.revision)
        return std::nullopt;
    const qint64 length = document.content.length();
    if (citation.location < 0 || citation.length <= 0 || citation.location > length
        || citation.length > length - citation.location)
        return std::nullopt;
    const QString text = document.content.string().mid(citation.location, citation.length);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    if (digest != citation.passageDigest)
        return std::nullopt;
    ManuscriptPassage passage;
    passage.documentID = *id;
    passage.revision = citation.revision;
    passage.title = citation.title;
    passage.chapter = citation.chapter;
    passage.paragraph = {qsizetype(citation.location), qsizetype(citation.length), text};
    passage.fingerprint = citation.fingerprint;
    return passage;
}

} // namespace mirefell
