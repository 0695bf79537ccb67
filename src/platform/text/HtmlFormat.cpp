#include "platform/text/HtmlFormat.h"

#include "platform/text/HtmlBlockMarks.h"
#include "platform/text/HtmlInputBounds.h"
#include "platform/text/HtmlPageLayout.h"
#include "platform/text/InertTextDocument.h"
#include "platform/text/LinkTargets.h"
#include "platform/text/ParagraphStructure.h"
#include "platform/text/PlainTextFormat.h"
#include "platform/text/TextDocumentBridge.h"

#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>
#include <tuple>

namespace mirefell {

namespace {

QString trimSpacesAndLineBreaks(const QString& s)
{
    const auto blank = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\t' || c.category() == QChar::Separator_Space || (u >= 0x0A && u <= 0x0D)
            || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    qsizetype start = 0, end = s.size();
    while (start < end && blank(s[start]))
        ++start;
    while (end > start && blank(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

// The HTML bytes as text: the encoding the page declares or marks with a byte-order mark, else
// the plain-text detection.
std::optional<QString> htmlText(const QByteArray& data)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
    if (decoder.isValid()) {
        QString s = decoder.decode(data);
        if (!decoder.hasError())
            return s;
    }
    auto plain = PlainTextFormat::decode(data);
    if (plain)
        return *plain;
    return std::nullopt;
}

// Text with a lone surrogate cannot be saved as UTF-8; each becomes U+FFFD (one unit for one, so
// the attribute runs stay where they are).
void replaceUnpairedSurrogates(AttributedString& text)
{
    const QString s = text.string();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            text.replaceCharacters({int(i), 1}, QString(QChar(QChar::ReplacementCharacter)));
    }
}

QString withoutUnpairedSurrogates(QString s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            s[i] = QChar(QChar::ReplacementCharacter);
    }
    return s;
}

// A link whose target a reader may not keep becomes plain text. A target with a lone surrogate
// (Qt's reader makes one of "&#x+D800;") could not be saved as UTF-8: each becomes U+FFFD.
void dropDisallowedLinks(AttributedString& text)
{
    std::vector<TextRange> refused;
    std::vector<std::pair<TextRange, QString>> mended;
    text.enumerate(TextRange{0, text.length()}, [](const TextAttributes& a) { return a.link; },
                   [&](const std::optional<QString>& link, TextRange range) {
                       if (link && !isAllowedLinkTarget(*link))
                           refused.push_back(range);
                       else if (link && withoutUnpairedSurrogates(*link) != *link)
                           mended.push_back({range, withoutUnpairedSurrogates(*link)});
                   });
    for (const TextRange& range : refused)
        text.modifyAttributes(range, [](TextAttributes& a) { a.link.reset(); });
    for (const auto& mend : mended)
        text.modifyAttributes(mend.first, [&](TextAttributes& a) { a.link = mend.second; });
}

// Qt's HTML reader spends several times longer on each paragraph of one large document than of
// a small one (its allocations grow with the document): 800 KB of short paragraphs take seconds
// read at once, under a second in pieces of this size.
constexpr qsizetype pieceCharacters = 4 * 1024;

bool isInterBlockSpace(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

// The pieces of `page`: each runs from the end of the one before (the first from the start) to
// the first block start at least `pieceSize` on, the first holding the first block at least;
// `end` leaves out the white space after a closed block at the end of a piece, which Qt's reader
// would keep as a space of the last block.
struct PieceSpan {
    qsizetype from;
    qsizetype end;
    HtmlInputBounds::OpenAround openAround;   // the start tags of what is open where it starts
};

std::vector<PieceSpan> pieceSpans(const HtmlInputBounds::Pieces& page, qsizetype pieceSize)
{
    std::vector<PieceSpan> spans;
    const auto& starts = page.blockStarts;
    qsizetype from = 0;
    HtmlInputBounds::OpenAround around;
    size_t next = 0;
    while (from < page.html.size()) {
        while (next < starts.size() && (starts[next] <= starts.front() || starts[next] < from + pieceSize))
            ++next;
        const qsizetype to = next < starts.size() ? starts[next] : page.html.size();
        qsizetype end = to;
        while (next < starts.size() && end > from && isInterBlockSpace(page.html.at(end - 1)))
            --end;
        if (end < to && !(end > from && page.html.at(end - 1) == u'>'
                          && QStringView(page.html).mid(page.html.lastIndexOf(u'<', end - 1)).startsWith(u"</")))
            end = to;   // inside an open block: a space of its text
        spans.push_back({from, end, around});
        if (next < starts.size())
            around = page.openAround[size_t(page.blockAround[next])];
        from = to;
    }
    return spans;
}

// The first block of the body takes the body's top margin and padding in Qt's reader, and
// matches first-child rules; a piece after the first puts this block there (inside what is open
// around the piece's start, opened again), and its own blocks after it, which then read as they
// do in the middle of the page. The placeholder is left out.
const QString placeholderBlock = QStringLiteral("<p>x</p>");

// A piece read and converted: its text, the character attributes of its first block (for the
// paragraph break before it), the paragraph style of its last block, and the title Qt's reader
// reported.
struct JoinedPiece {
    AttributedString text;
    TextAttributes firstBlock;
    std::optional<ParagraphStyle> lastStyle;
    QString title;
};

JoinedPiece joinedPiece(const InertTextDocument& document, size_t index, bool tableGoesOn,
                        textbridge::ListNumbering& numbering)
{
    JoinedPiece joined;
    // A later piece's first block of its own follows the placeholder.
    QTextBlock first = document.begin();
    if (index > 0 && first.next().isValid())
        first = first.next();
    joined.text = textbridge::toAttributedStringWithListMarkers(first, numbering);
    // A piece that ends inside a table ends with the empty block after it, which the whole page
    // does not have there.
    QTextBlock last = document.lastBlock();
    if (tableGoesOn && joined.text.length() > 0 && joined.text.string().back() == u'\n' && last.text().isEmpty()
        && last.previous().isValid()) {
        joined.text.deleteCharacters({joined.text.length() - 1, 1});
        last = last.previous();
    }
    if (index == 0)
        joined.title = document.metaInformation(QTextDocument::DocumentTitle);
    else
        joined.firstBlock = textbridge::blockCharacterAttributes(first);
    joined.lastStyle = textbridge::paragraphStyle(last.blockFormat());
    return joined;
}

// The page read by Qt's reader in pieces cut before blocks of the body, each piece behind the
// page's head, and joined as one document would have them: each piece's blocks in order, and
// between two pieces the paragraph break with the character format of the next piece's first
// block and the paragraph style of the last block before it. Answers the text and the title
// the reader reported for the first piece.
// Qt's reader is most of the time a large page takes, and each piece is read alone, so the
// pieces are read side by side on the pool's threads while this thread joins them in order: as
// soon as one piece is joined, the next piece not yet started is handed to the pool, so that
// the joining never waits for a whole batch and only a few pieces a thread are held at once.
std::pair<AttributedString, QString> readInPieces(const HtmlInputBounds::Pieces& page, qsizetype pieceSize)
{
    QString text;
    std::vector<AttributedString::Run> runs;
    QString title;
    std::optional<ParagraphStyle> lastStyle;
    textbridge::ListNumbering numbering;   // a list cut into pieces counts on
    const std::vector<PieceSpan> spans = pieceSpans(page, pieceSize);
    const size_t ahead = size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount())) * 4;
    QThread* const joiner = QThread::currentThread();
    // A piece without a list item converts where it is read, since nothing before it changes
    // what it becomes; one with list items is converted here, in order, numbered on from the
    // pieces before it. Its document is made on the thread that reads it (the lists and tables
    // it makes are its children there), then handed to this thread, which deletes it.
    struct Read {
        std::unique_ptr<InertTextDocument> document;   // kept only when it is converted here
        std::optional<JoinedPiece> joined;
    };
    std::vector<Read> read(spans.size());
    std::vector<QFuture<void>> reads(spans.size());
    const auto tableGoesOn = [&spans](size_t index) {
        return index + 1 < spans.size() && !spans[index + 1].openAround.table.isEmpty();
    };
    const auto start = [&](size_t index) {
        reads[index] = QtConcurrent::run([&page, &spans, &read, &tableGoesOn, joiner, index] {
            const PieceSpan span = spans[index];
            auto document = std::make_unique<InertTextDocument>();
            if (index == 0) {
                document->setHtml(page.html.left(span.end));
            } else {
                QString head = page.head;
                for (const HtmlInputBounds::LateStyleSheet& sheet : page.lateStyleSheets) {
                    if (sheet.at < span.from)
                        head += sheet.markup;
                }
                document->setHtml(head + span.openAround.blocks + placeholderBlock + span.openAround.table
                                  + page.html.mid(span.from, span.end - span.from));
            }
            htmlblockmarks::resolveBlocks(*document);
            textbridge::ListNumbering own;
            JoinedPiece joined = joinedPiece(*document, index, tableGoesOn(index), own);
            if (own.lastNumberAtLevel.empty()) {
                read[index].joined = std::move(joined);
                document.reset();
            } else {
                document->moveToThread(joiner);
                read[index].document = std::move(document);
            }
        });
    };
    for (size_t i = 0; i < std::min(ahead, spans.size()); ++i)
        start(i);
    for (size_t index = 0; index < spans.size(); ++index) {
        reads[index].waitForFinished();
        if (index + ahead < spans.size())
            start(index + ahead);
        Read& piece = read[index];
        if (!piece.joined) {
            piece.joined = joinedPiece(*piece.document, index, tableGoesOn(index), numbering);
            piece.document.reset();
        }
        JoinedPiece& joined = *piece.joined;
        if (index == 0) {
            title = joined.title;
        } else {
            TextAttributes separator = std::move(joined.firstBlock);
            separator.paragraphStyle = lastStyle;
            runs.push_back({int(text.size()), AttributedString::share(separator)});
            text += u'\n';
        }
        for (const AttributedString::Run& run : joined.text.runs())
            runs.push_back({int(text.size()) + run.start, run.attributes});
        text += joined.text.string();
        lastStyle = joined.lastStyle;
        piece.joined.reset();
    }
    return {AttributedString::fromRuns(text, std::move(runs)), title};
}

// The CSS 3 form of a page break, "break-before: page", as the "page-break-before: always" the
// HTML reader knows; changed only inside tags (style attributes) and style elements, never in
// the page's text.
QString withReadablePageBreaks(const QString& html)
{
    if (!html.contains(QLatin1String("break-before"), Qt::CaseInsensitive))
        return html;
    static const QRegularExpression property(QStringLiteral("(?<![\\w-])break-before\\s*:\\s*page\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString replacement = QStringLiteral("page-break-before: always");
    QString out;
    out.reserve(html.size() + 64);
    qsizetype at = 0;
    while (at < html.size()) {
        const qsizetype open = html.indexOf(u'<', at);
        if (open < 0) {
            out += QStringView(html).mid(at);
            break;
        }
        out += QStringView(html).mid(at, open - at);
        qsizetype close = html.indexOf(u'>', open);
        if (close < 0)
            close = html.size() - 1;
        qsizetype end = close + 1;
        // A style element: its rules up to "</style" count as one piece.
        if (QStringView(html).mid(open, 6).compare(QLatin1String("<style"), Qt::CaseInsensitive) == 0) {
            const qsizetype styleEnd = html.indexOf(QLatin1String("</style"), close, Qt::CaseInsensitive);
            end = styleEnd < 0 ? html.size() : styleEnd;
        }
        out += html.mid(open, end - open).replace(property, replacement);
        at = end;
    }
    return out;
}

// The page without the white space after its last tag: the line feed after "</html>" that
// nearly every file and clipboard ends with. Qt's reader adds it to the last paragraph as a
// space of its own, unstyled; no browser shows white space there.
QString withoutTrailingSpace(const QString& html)
{
    qsizetype end = html.size();
    while (end > 0 && isInterBlockSpace(html.at(end - 1)))
        --end;
    if (end == html.size() || end == 0 || html.at(end - 1) != u'>')
        return html;
    return html.left(end);
}

} // namespace

std::optional<QString> HtmlFormat::extractTitleElement(const QByteArray& data)
{
    const auto text = PlainTextFormat::decode(data);
    if (!text)
        return std::nullopt;
    // The first match of "(?is)<title[^>]*>(.*?)</title>", found without a regular expression,
    // which tries every "<title" against the rest of the text and takes quadratic time on a
    // page of unclosed title tags. Only the first "<title" can match: a later one has its '>'
    // no earlier and its "</title>" no earlier than the first.
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const qsizetype open = text->indexOf(QLatin1String("<title"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return std::nullopt;
    const qsizetype contentStart = text->indexOf(u'>', open + 6);
    if (contentStart < 0)
        return std::nullopt;
    const qsizetype close = text->indexOf(QLatin1String("</title>"), contentStart + 1, Qt::CaseInsensitive);
    if (close < 0)
        return std::nullopt;
    QString title = text->mid(contentStart + 1, close - contentStart - 1);
    title.remove(tag);
    title.replace(blanks, QStringLiteral(" "));
    title = trimSpacesAndLineBreaks(title);
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

Expected<HtmlFormat::ReadResult, FormatError> HtmlFormat::read(const QByteArray& data)
{
    return read(data, pieceCharacters);
}

Expected<HtmlFormat::ReadResult, FormatError> HtmlFormat::read(const QByteArray& data, qsizetype pieceSize)
{
    return read(data, pieceSize, HtmlInputBounds::listSegmentItems);
}

Expected<HtmlFormat::ReadResult, FormatError> HtmlFormat::read(const QByteArray& data, qsizetype pieceSize,
                                                               int listSegmentItems)
{
    const auto text = htmlText(data);
    if (!text)
        return Unexpected(PlainTextFormat::decodingError());
    const HtmlInputBounds::Pieces page =
        HtmlInputBounds::boundInPieces(withReadablePageBreaks(withoutTrailingSpace(*text)), listSegmentItems);
    ReadResult result;
    QString reported;
    if (page.html.size() > pieceSize && page.blockStarts.size() > 1) {
        std::tie(result.content, reported) = readInPieces(page, pieceSize);
    } else {
        InertTextDocument document;
        document.setHtml(page.html);
        htmlblockmarks::resolveBlocks(document);
        textbridge::ListNumbering numbering;
        result.content = textbridge::toAttributedStringWithListMarkers(document, numbering);
        reported = document.metaInformation(QTextDocument::DocumentTitle);
    }
    // A paragraph's page-break-before is a manual page break, as the editor and every writer
    // know one.
    htmlblockmarks::placeBreaks(result.content);
    htmlpagelayout::removeBodyLook(result.content, htmlpagelayout::bodyLook(page.head));
    paragraphstructure::pageBreaksFromParagraphStyles(result.content);
    replaceUnpairedSurrogates(result.content);
    dropDisallowedLinks(result.content);
    // The reader's document title first; an empty one means no title.
    if (!reported.isNull() && !reported.isEmpty()) {
        const QString trimmed = withoutUnpairedSurrogates(trimSpacesAndLineBreaks(reported));
        if (!trimmed.isEmpty())
            result.title = trimmed;
        return result;
    }
    if (auto title = extractTitleElement(data)) {
        const QString trimmed = trimSpacesAndLineBreaks(*title);
        if (!trimmed.isEmpty())
            result.title = trimmed;
    }
    return result;
}

Expected<QByteArray, FormatError> HtmlFormat::serialize(const AttributedString& text)
{
    QTextDocument document;
    textbridge::fill(document, text);
    // A whole document's HTML names the document's default font on its body and leaves out
    // every run that matches it: read back, text without a size of its own would take the
    // default's (a few points smaller than the text is shown), and text of that very size
    // would lose it. Written as a fragment, the body names no font and each run says what it
    // has. The reader takes the fragment markers for a selection's edges and would drop the
    // first paragraph's format before them, so they go.
    QString html = QTextDocumentFragment(&document).toHtml();
    for (const QLatin1String marker : {QLatin1String("<!--StartFragment-->"), QLatin1String("<!--EndFragment-->")}) {
        const qsizetype at = html.indexOf(marker);
        if (at >= 0)
            html.remove(at, marker.size());
    }
    return PlainTextFormat::encodeUtf8Strict(html);
}

} // namespace mirefell
