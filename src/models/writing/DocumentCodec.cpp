#include "models/writing/DocumentCodec.h"

#include "platform/docx/DocXAttachmentPostProcessor.h"
#include "platform/docx/DocXPackage.h"
#include "platform/docx/DocXParagraphSpacingPostProcessor.h"
#include "platform/docx/DocXReader.h"
#include "platform/docx/DocXWriter.h"
#include "platform/text/HtmlFormat.h"
#include "platform/text/LegacyWordReader.h"
#include "platform/text/MarkdownFormat.h"
#include "platform/text/ParagraphStructure.h"
#include "platform/text/PlainTextFormat.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextAttributeKeys.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace mirefell::documentcodec {

bool holdsRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf");
}

DocumentFormat readingFormat(DocumentFormat stored, const QByteArray& bytes)
{
    return stored == DocumentFormat::doc && holdsRtf(bytes) ? DocumentFormat::rtf : stored;
}

namespace {
template <class Result>
Expected<ReadContent, FormatError> titled(Expected<Result, FormatError> result)
{
    if (!result)
        return Unexpected(result.error());
    return ReadContent{std::move(result->content), std::move(result->title)};
}

Expected<ReadContent, FormatError> untitled(Expected<AttributedString, FormatError> text)
{
    if (!text)
        return Unexpected(text.error());
    return ReadContent{std::move(*text), std::nullopt};
}

// A plain-text file holds each manual page break as a marker line of its own (see
// PlainTextFormat::serialize). Read as text, the line would show as words in the manuscript,
// count as words and be written into every export, and the break itself would be gone after
// the next start; so a line that is exactly the marker is a break again. The line feeds the
// writer put around it go with it, and the decoder has already made Windows line ends "\n".
QString withPageBreaksRestored(QString text)
{
    if (!text.contains(PlainTextFormat::pageBreakComment))
        return text;
    static const QRegularExpression markerLine(
        QStringLiteral("(?:^|\\n)%1(?:\\n|$)").arg(QRegularExpression::escape(PlainTextFormat::pageBreakComment)));
    text.replace(markerLine, QStringLiteral("\f"));
    return text;
}
// Earlier versions stored a file whose kind the import did not recognise as it came, under
// .rtf, though it held text: such a file reads as that text. Bytes that decode only with
// control characters in them are no text, and stay a damaged file.
std::optional<QString> textStoredAsRtf(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    auto text = PlainTextFormat::decode(bytes);
    if (!text)
        return std::nullopt;
    for (const QChar c : *text)
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            return std::nullopt;
    return std::move(*text);
}
} // namespace

Expected<ReadContent, FormatError> read(const QByteArray& bytes, DocumentFormat format)
{
    switch (readingFormat(format, bytes)) {
    case DocumentFormat::docx:
        return untitled(DocXReader::read(bytes));
    case DocumentFormat::doc:
        return untitled(LegacyWordReader::read(bytes));
    case DocumentFormat::rtf: {
        auto rtf = RtfReader::read(bytes);
        if (!rtf && !holdsRtf(bytes)) {
            if (auto text = textStoredAsRtf(bytes))
                return ReadContent{AttributedString(withPageBreaksRestored(std::move(*text))), std::nullopt};
        }
        return untitled(std::move(rtf));
    }
    case DocumentFormat::html:
        return titled(HtmlFormat::read(bytes));
    case DocumentFormat::markdown:
        return titled(MarkdownFormat::read(bytes));
    case DocumentFormat::plainText: {
        auto text = PlainTextFormat::decode(bytes);
        if (!text)
            return Unexpected(text.error());
        return ReadContent{AttributedString(withPageBreaksRestored(std::move(*text))), std::nullopt};
    }
    }
    return untitled(RtfReader::read(bytes));
}

Expected<AttributedString, FormatError> readText(const QByteArray& bytes, DocumentFormat format)
{
    auto result = read(bytes, format);
    if (!result)
        return Unexpected(result.error());
    return std::move(result->content);
}

Expected<QByteArray, FormatError> write(const AttributedString& given, DocumentFormat format)
{
    // RTF keeps custom attributes: a page-break tag on ordinary text must not live on in it.
    AttributedString text = given;
    paragraphstructure::removeStrayPageBreakTags(text);
    switch (savedFormat(format)) {
    case DocumentFormat::docx:
        return writeDocX(text);
    case DocumentFormat::doc:
    case DocumentFormat::rtf:
        return RtfWriter::write(text);
    case DocumentFormat::html:
        return HtmlFormat::serialize(text);
    case DocumentFormat::markdown:
        return MarkdownFormat::serialize(text);
    case DocumentFormat::plainText:
        return PlainTextFormat::serialize(text);
    }
    return RtfWriter::write(text);
}

Expected<QByteArray, FormatError> writeDocX(const AttributedString& source, const std::optional<DocXPageSetup>& page)
{
    auto input = DocXAttachmentPostProcessor::writerInput(source);
    if (!input)
        return Unexpected(input.error());
    // A page break that opens a paragraph becomes the paragraph's break-before flag; one anywhere
    // else stays in the text, and the writer puts a page break exactly there. (Flagging the
    // paragraph that holds a break at its end would move the break a paragraph up.) The writer
    // sees every paragraph of the source, a last one that holds nothing but its break included,
    // so the spacing pass below finds one written paragraph for each.
    // Only form feeds are breaks: text that merely carries the page-break tag (typed beside a
    // break) is written like any other text, and loses the tag.
    AttributedString writerText = *input;
    paragraphstructure::removeStrayPageBreakTags(writerText);
    // Each written paragraph takes the spacing of its source paragraph. The writer writes it
    // where it writes one paragraph for each of the source's; otherwise the spacing pass pairs
    // them (and names a mismatch). Either way the package is compressed once.
    const auto spacings = DocXParagraphSpacingPostProcessor::paragraphSpacings(source);
    const QString& plain = source.string();
    const bool appendFinal = !plain.isEmpty() && (plain.back() == u'\n' || plain.back() == u'\r');
    const bool paired = !spacings.empty() && writerText.paragraphRanges().size() == spacings.size();
    auto parts = DocXWriter::parts(writerText, page,
                                   paired ? std::optional<DocXWriter::Spacing>({spacings, appendFinal}) : std::nullopt);
    if (!paired) {
        if (auto failure = DocXParagraphSpacingPostProcessor::applyToParts(parts, source))
            return Unexpected(*failure);
    }
    auto spaced = DocXPackage::write(parts, DocXParagraphSpacingPostProcessor::error(
                                                DocXParagraphSpacingPostProcessor::PostProcessError::writeFailed));
    if (!spaced)
        return Unexpected(spaced.error());
    return DocXAttachmentPostProcessor::apply(*spaced, source);
}

DocXPageSetup docxPageSetup(const PageConfiguration& configuration)
{
    DocXPageSetup page;
    page.pageSize = configuration.effectivePageSize();
    page.landscape = configuration.orientation == PageOrientation::landscape;
    page.top = configuration.margins.top;
    page.bottom = configuration.margins.bottom;
    page.left = configuration.margins.left;
    page.right = configuration.margins.right;
    const auto band = [](const auto& content) {
        return DocXPageSetup::Band{content.leftText, content.centerText, content.rightText, content.showOnFirstPage};
    };
    page.header = band(configuration.headerContent);
    page.footer = band(configuration.footerContent);
    page.showPageNumbers = configuration.showPageNumbers;
    page.pageNumberAtTop = isHeader(configuration.pageNumberPosition);
    switch (alignment(configuration.pageNumberPosition)) {
    case HorizontalAlignment::leading: page.pageNumberAlignment = DocXPageSetup::NumberAlignment::left; break;
    case HorizontalAlignment::center: page.pageNumberAlignment = DocXPageSetup::NumberAlignment::center; break;
    case HorizontalAlignment::trailing: page.pageNumberAlignment = DocXPageSetup::NumberAlignment::right; break;
    }
    switch (configuration.pageNumberFormat) {
    case PageNumberFormat::number: page.pageNumberStyle = DocXPageSetup::NumberStyle::number; break;
    case PageNumberFormat::pageOfTotal: page.pageNumberStyle = DocXPageSetup::NumberStyle::pageOfTotal; break;
    case PageNumberFormat::dashNumber: page.pageNumberStyle = DocXPageSetup::NumberStyle::dashNumber; break;
    case PageNumberFormat::romanLower: page.pageNumberStyle = DocXPageSetup::NumberStyle::romanLower; break;
    case PageNumberFormat::romanUpper: page.pageNumberStyle = DocXPageSetup::NumberStyle::romanUpper; break;
    }
    page.startingPageNumber = configuration.startingPageNumber;
    return page;
}

QString titleFromFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace mirefell::documentcodec
