/*
 * Cuts a document's plain text into its non-blank paragraphs, labels each with the nearest heading
 * above it and searches them. Building can take an earlier index: one text difference between the
 * two versions tells which old paragraphs still apply, and their stored strings are reused. A
 * passage keeps the document's id and date, so it can later be checked against the document before
 * its location is relied on.
 */
#include "services/editor/ManuscriptParagraphIndex.h"

#include "models/writing/WritingDocument.h"
#include "platform/JsonCoding.h"
#include "services/editor/DocumentOutlineService.h"
#include "services/editor/RevisionSnapshotStore.h"

#include <QHash>

#include <charconv>

namespace mirefell {

namespace {

// The line separator U+2028 and the form feed do not end a paragraph here, so both stay inside its
// text.
bool endsManuscriptParagraph(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2029);
}

bool isBlankManuscriptParagraph(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// The shortest decimal that reads back to `value`, written out in full (never "1e+06"); a whole
// number ends in ".0".
QString passageSecondsText(double value)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'g', 17);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // A whole value such as 700000000 gains ".0", while 0.5 stays as it is. The tests for "n" and
    // "i" keep the suffix off "nan" and "inf".
    if (!text.contains(u'.') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// Text that differs only in canonical form counts as equal, but length has to agree first. The
// normalised comparison therefore matters for cases such as a letter whose dot above and dot below
// are stored in the other order.
bool ManuscriptParagraph::operator==(const ManuscriptParagraph& other) const
{
    if (location != other.location || length != other.length)
        return false;
    if (text == other.text)
        return true;
    return text.normalized(QString::NormalizationForm_D) == other.text.normalized(QString::NormalizationForm_D);
}

// Passes location and length without the line ending, and stops as soon as visit returns false.
// "ab\r\ncd" gives (0, 2) and (4, 2), the pair counting as one ending. An empty line is visited
// with length 0, but a final line ending adds no empty paragraph after it.
void ManuscriptParagraph::scan(QStringView text, const std::function<bool(qsizetype, qsizetype)>& visit)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && !endsManuscriptParagraph(text[end]))
            ++end;
        if (!visit(start, end - start))
            return;
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

ManuscriptParagraphIndex::Source ManuscriptParagraphIndex::Source::fromDocument(const WritingDocument& document)
{
    return Source{document.id, document.lastModified, document.title, document.content};
}

// Holds the revision and the location, so the same paragraph gets a new id when the document's
// date changes or text before it shifts it.
QString ManuscriptParagraphIndex::Passage::id() const
{
    return documentID.toString(QUuid::WithoutBraces).toUpper() + u'-'
        + passageSecondsText(json::toReferenceSeconds(revision)) + u'-' + QString::number(paragraph.location);
}

bool ManuscriptParagraphIndex::Passage::matches(const WritingDocument& document) const
{
    if (document.id != documentID || document.lastModified != revision)
        return false;
    const QString& text = document.content.string();
    // Checks the length against what remains after location instead of adding the two, so the sum
    // cannot overflow.
    if (paragraph.location < 0 || paragraph.length < 0 || paragraph.location > text.size()
        || paragraph.length > text.size() - paragraph.location)
        return false;
    return QStringView(text).mid(paragraph.location, paragraph.length) == paragraph.text;
}

ManuscriptParagraphIndex ManuscriptParagraphIndex::build(Source source, const ManuscriptParagraphIndex* previous,
                                                         const Cancelled& cancelled)
{
    ManuscriptParagraphIndex index;
    const std::vector<DocumentOutlineItem> headings = DocumentOutlineService::outlineItems(source.content);
    const QString current = source.content.string();
    const QString before = previous ? previous->source.content.string() : QString();
    const auto change = RevisionSnapshotStore::TextChange::from(before, current);

    // Range -> text of the earlier index, so untouched paragraphs keep their stored text.
    QHash<QPair<qsizetype, qsizetype>, QString> earlier;
    if (previous) {
        for (const Passage& passage : previous->passages)
            earlier.insert({passage.paragraph.location, passage.paragraph.length}, passage.paragraph.text);
    }

    std::size_t cursor = 0;
    std::optional<QString> chapter;
    ManuscriptParagraph::scan(current, [&](qsizetype location, qsizetype length) {
        // Stopping here still returns an index, holding the passages found so far but the full
        // source. A caller that cancels must not take it for complete.
        if (cancelled && cancelled())
            return false;
        const qsizetype end = location + length;
        // Comparing with the paragraph's end puts a heading line under its own title. Headings of
        // every kind set the label, and paragraphs before the first one have none. The cursor only
        // moves forward, which relies on headings in ascending order.
        while (cursor < headings.size() && headings[cursor].range.location < end) {
            chapter = headings[cursor].title;
            ++cursor;
        }
        // Maps the paragraph to its place in the earlier text. After 5 units are inserted at 100,
        // one now at 205 maps to 205 + 0 - 5 = 200, and one ending by 100 keeps its location. A
        // paragraph that touches the change has no mapping and is cut from the new text.
        std::optional<qsizetype> mapped;
        if (!change || change->location >= end)
            mapped = location;
        else if (location >= change->location + change->newLength)
            mapped = location + change->oldLength - change->newLength;
        QString text;
        const auto reused = mapped && !earlier.isEmpty() ? earlier.constFind({*mapped, length}) : earlier.constEnd();
        if (reused != earlier.constEnd())
            text = *reused;
        else
            text = current.mid(location, length);
        if (isBlankManuscriptParagraph(text))
            return true;
        index.passages.push_back(Passage{source.id, source.revision, source.title, chapter,
                                         ManuscriptParagraph{location, length, std::move(text)}, std::nullopt});
        return true;
    });
    // Moved only now, because the loop above still reads the id, revision and title from source.
    index.source = std::move(source);
    return index;
}

// Matches come back in document order, ignoring case. An empty query finds nothing, and cancelling
// returns the matches found up to then.
std::vector<ManuscriptParagraphIndex::Passage> ManuscriptParagraphIndex::search(const QString& query,
                                                                                 const Cancelled& cancelled) const
{
    std::vector<Passage> found;
    if (query.isEmpty())
        return found;
    for (const Passage& passage : passages) {
        if (cancelled && cancelled())
            break;
        if (passage.paragraph.text.contains(query, Qt::CaseInsensitive))
            found.push_back(passage);
    }
    return found;
}

} // namespace mirefell
