/*
 * Turns a passage of the paragraph index into a citation, and later checks such a citation against
 * a document. seriesCitation records the passage's range and a digest of its text; citedPassage
 * cuts the same range from the document and accepts it only if the digest agrees. Both use
 * passageDigest, so a change to its encoding or hash makes citations already kept fail the check.
 */
#include "services/library/SeriesCitationResolution.h"

#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"

#include <QCryptographicHash>

namespace mirefell {

namespace {

QString passageDigest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

std::optional<ManuscriptParagraphIndex::Passage> citedPassage(const SeriesPassageCitation& citation, const WritingDocument& document)
{
    const auto id = Uuid::parse(citation.documentID);
    if (!id || document.id != *id || document.lastModified != citation.revision)
        return std::nullopt;
    const qint64 length = document.content.length();
    // Subtracting, rather than adding location and length, keeps huge values from overflowing. In
    // a text of length 100, location 90 with length 10 passes, but length 11 fails because only 10
    // remain; location 100 fails for any length.
    if (citation.location < 0 || citation.length <= 0 || citation.location > length
        || citation.length > length - citation.location)
        return std::nullopt;
    const QString text = document.content.string().mid(citation.location, citation.length);
    if (passageDigest(text) != citation.passageDigest)
        return std::nullopt;
    ManuscriptParagraphIndex::Passage passage;
    passage.documentID = *id;
    passage.revision = citation.revision;
    passage.title = citation.title;
    passage.chapter = citation.chapter;
    passage.paragraph = {qsizetype(citation.location), qsizetype(citation.length), text};
    passage.fingerprint = citation.fingerprint;
    return passage;
}

std::optional<SeriesPassageCitation> seriesCitation(qint64 id, const ManuscriptParagraphIndex::Passage& passage)
{
    if (!passage.fingerprint)
        return std::nullopt;
    SeriesPassageCitation citation;
    citation.id = id;
    citation.documentID = passage.documentID.toString(QUuid::WithoutBraces).toUpper();
    citation.title = passage.title;
    citation.chapter = passage.chapter;
    citation.revision = passage.revision;
    citation.fingerprint = *passage.fingerprint;
    citation.location = passage.paragraph.location;
    citation.length = passage.paragraph.length;
    citation.passageDigest = passageDigest(passage.paragraph.text);
    return citation;
}

} // namespace mirefell
