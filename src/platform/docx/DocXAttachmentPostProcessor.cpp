/*
 * Puts the pictures of a text into a DOCX package that was written without them. images checks the
 * attachments and lists them in text order; writerInput gives the writer a copy that keeps just
 * the object replacement characters as placeholders. apply then unpacks the finished package, adds
 * a media part, a relationship and a content type per picture, and has rewrite swap the
 * placeholders for drawings. Nothing but order ties a placeholder to its picture, so the counts
 * are compared both in the text and in the document part, and a mismatch fails the whole export.
 */
#include "platform/docx/DocXAttachmentPostProcessor.h"

#include "platform/docx/DocXMLParser.h"
#include "platform/docx/DocXPackage.h"
#include "platform/docx/DocXXml.h"
#include "platform/docx/ZipPackage.h"

#include <QBuffer>
#include <QImageReader>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

// Archive entry names, without a leading slash.
const QString documentPath = QStringLiteral("word/document.xml");
const QString relationshipsPath = QStringLiteral("word/_rels/document.xml.rels");
const QString contentTypesPath = QStringLiteral("[Content_Types].xml");

// Puts a blank before the name and does not escape the value, so callers pass text that is already
// escaped or needs no escaping.
QString attributeText(const QString& name, const QString& value)
{
    return QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
}

// Inserts `element` right before the one `closing` tag; false when it is missing or repeated.
bool insertBefore(QString& part, QLatin1String closing, const QString& element)
{
    // The tag must occur exactly once, otherwise the place would be ambiguous; the part is then
    // left unchanged. A self-closed root such as <Types/> has no closing tag and fails here too.
    const qsizetype at = part.indexOf(closing);
    if (at < 0 || part.indexOf(closing, at + closing.size()) >= 0)
        return false;
    part.insert(at, element);
    return true;
}

// Rebuilds a start tag from parsed attributes. An entry in extra replaces an attribute of the same
// name instead of joining it, because a repeated attribute would make the XML malformed. Sorting
// by name makes the output independent of the order in the source.
QString opening(QStringView name, const QXmlStreamAttributes& attributes,
                const std::vector<std::pair<QString, QString>>& extra = {})
{
    std::vector<std::pair<QString, QString>> sorted;
    for (const auto& attribute : attributes)
        sorted.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
    for (const auto& e : extra) {
        auto same = std::find_if(sorted.begin(), sorted.end(), [&](const auto& a) { return a.first == e.first; });
        if (same != sorted.end())
            same->second = e.second;
        else
            sorted.push_back(e);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString out = QLatin1Char('<') + name.toString();
    for (const auto& [n, v] : sorted)
        out += attributeText(n, docxxml::escaped(v));
    return out + QLatin1Char('>');
}

} // namespace

FormatError DocXAttachmentPostProcessor::error(Failure failure)
{
    switch (failure) {
    case Failure::unsupported:
        return {errorDomain, int(failure), QStringLiteral("A DOCX attachment is unsupported or exceeds the image "
                                                          "safety limits. The document was not saved.")};
    case Failure::invalidArchive:
        return {errorDomain, int(failure),
                QStringLiteral("The DOCX image package could not be constructed. The document was not saved.")};
    case Failure::placeholderMismatch:
        return {errorDomain, int(failure),
                QStringLiteral("The DOCX image positions did not match the manuscript. The document was not saved.")};
    }
    return {};
}

// Returns the pictures in text order, or an error for the whole text as soon as one is refused;
// nothing is skipped, since a gap would shift the later pictures to wrong places.
Expected<std::vector<DocXAttachmentPostProcessor::Image>, FormatError>
DocXAttachmentPostProcessor::images(const AttributedString& text)
{
    std::vector<Image> collected;
    qint64 total = 0;
    bool failed = false;
    const QString& plain = text.string();
    const auto collect = [&](const TextAttachment& attachment, int index) {
        const auto refuse = [&] { failed = true; };
        // An attachment must sit on an object replacement character, because that character is
        // what rewrite later looks for in the document part.
        if (int(collected.size()) >= maxImages || plain.at(index) != QChar::ObjectReplacementCharacter)
            return refuse();
        const QByteArray& bytes = attachment.data;
        // The total is tested before this picture is added to it, so the running sum stays within
        // its limit.
        if (bytes.isEmpty() || bytes.size() > maxImageBytes || total + bytes.size() > maxTotalImageBytes)
            return refuse();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The format comes from the bytes and not from the file name. Just the format, image count
        // and size are asked for here; the picture is not read into a QImage.
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        const QSize pixels = reader.size();
        // A file holding more than one image, such as an animation, is refused.
        if (format.isEmpty() || reader.imageCount() > 1 || !pixels.isValid())
            return refuse();
        // QSize counts 0 as valid, hence the separate lower bound. The cast makes the product
        // 64-bit, so two large sides cannot overflow int.
        if (pixels.width() < 1 || pixels.width() > maxPixelSide || pixels.height() < 1
            || pixels.height() > maxPixelSide || qint64(pixels.width()) * pixels.height() > maxPixelArea)
            return refuse();
        Image image;
        if (format == "png") {
            image.ext = QStringLiteral("png");
            image.mime = QStringLiteral("image/png");
        } else if (format == "jpeg" || format == "jpg") {
            image.ext = QStringLiteral("jpg");
            image.mime = QStringLiteral("image/jpeg");
        } else if (format == "gif") {
            image.ext = QStringLiteral("gif");
            image.mime = QStringLiteral("image/gif");
        } else if (format == "tiff" || format == "tif") {
            image.ext = QStringLiteral("tiff");
            image.mime = QStringLiteral("image/tiff");
        } else {
            return refuse();
        }
        // The number is the picture's position counted from 1, so an unnamed PNG that comes third
        // is called Image-3.png. Generated names go through the same check as given ones.
        image.name = !attachment.fileName.isEmpty()
            ? attachment.fileName
            : QStringLiteral("Image-%1.%2").arg(collected.size() + 1).arg(image.ext);
        if (!DocXMLParser::isAcceptableFileName(image.name))
            return refuse();
        // No size of its own (unknown or zero) means the picture's pixels, taken as points.
        const QSizeF& own = attachment.displaySize;
        // A size with one side at zero, such as 200 by 0, still counts as the attachment's own and
        // is refused below; 0 by 0 falls back to the pixels.
        const bool hasOwnSize = own.isValid() && (own.width() != 0 || own.height() != 0);
        const QSizeF display = hasOwnSize ? own : QSizeF(pixels);
        const auto inRange = [](double v) { return std::isfinite(v) && v > 0 && v <= maxDisplayPoints; };
        if (!inRange(display.width()) || !inRange(display.height()))
            return refuse();
        // DrawingML measures in English Metric Units, 12700 to the point: a width of 72 points
        // becomes 914400. The range check above comes first, so neither infinity nor NaN reaches
        // the conversion.
        image.width = qint64(std::round(display.width() * 12700));
        image.height = qint64(std::round(display.height() * 12700));
        image.bytes = bytes;
        total += bytes.size();
        collected.push_back(std::move(image));
    };
    text.enumerate(
        {0, text.length()}, [](const TextAttributes& a) { return a.attachment; },
        [&](const std::optional<TextAttachment>& attachment, TextRange range) {
            if (!attachment)
                return;
            // Equal attachments side by side share one run here; each character is one picture.
            for (int i = range.location; i < range.end() && !failed; ++i)
                collect(*attachment, i);
        });
    // The lambdas cannot return from this method, so a refusal is kept in the flag, which also
    // stops further collecting, and is reported here.
    if (failed)
        return Unexpected(error(Failure::unsupported));
    // A replacement character without an attachment would take the next picture's drawing in
    // rewrite. In a text with no pictures it is harmless, as apply then leaves the package alone.
    if (!collected.empty() && plain.count(QChar::ObjectReplacementCharacter) != qsizetype(collected.size()))
        return Unexpected(error(Failure::placeholderMismatch));
    return collected;
}

// Runs the full picture check first, so an unsupported attachment is reported before the writer
// does any work. Resetting the attachments leaves the replacement characters in the copy, and they
// mark the places for rewrite.
Expected<AttributedString, FormatError> DocXAttachmentPostProcessor::writerInput(const AttributedString& text)
{
    if (auto checked = images(text); !checked)
        return Unexpected(checked.error());
    AttributedString input = text;
    input.modifyAttributes({0, input.length()}, [](TextAttributes& a) { a.attachment.reset(); });
    return input;
}

// Builds the inline drawing for one picture. The drawing namespaces are declared on the element
// itself, so they need not be bound at the document root; the w prefix must be. The size appears
// twice, as the space taken in the line and as the extent of the shape, and both must agree.
QString DocXAttachmentPostProcessor::drawingXML(const Image& image, int index, const QString& relationshipId)
{
    // Index 0 gives id 1.
    const QString id = QString::number(index + 1);
    const QString name = docxxml::escaped(image.name);
    const QString cx = QString::number(image.width);
    const QString cy = QString::number(image.height);
    return QStringLiteral("<w:drawing")
        + attributeText(QStringLiteral("xmlns:wp"), QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"))
        + attributeText(QStringLiteral("xmlns:a"), QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main"))
        + attributeText(QStringLiteral("xmlns:pic"), QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture"))
        + attributeText(QStringLiteral("xmlns:r"), QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"))
        + QStringLiteral("><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">")
        + QStringLiteral("<wp:extent cx=\"") + cx + QStringLiteral("\" cy=\"") + cy + QStringLiteral("\"/>")
        + QStringLiteral("<wp:docPr id=\"") + id + QStringLiteral("\" name=\"") + name + QStringLiteral("\"/>")
        + QStringLiteral("<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">")
        + QStringLiteral("<pic:pic><pic:nvPicPr><pic:cNvPr id=\"") + id + QStringLiteral("\" name=\"") + name
        + QStringLiteral("\"/><pic:cNvPicPr/></pic:nvPicPr>")
        + QStringLiteral("<pic:blipFill><a:blip r:embed=\"") + relationshipId
        + QStringLiteral("\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>")
        + QStringLiteral("<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"") + cx + QStringLiteral("\" cy=\"") + cy
        + QStringLiteral("\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>")
        + QStringLiteral("</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>");
}

// Copies the document part token by token and replaces the n-th placeholder with the n-th drawing.
// Start tags are rebuilt, and tokens other than elements and characters, such as comments, are
// dropped.
Expected<QByteArray, FormatError> DocXAttachmentPostProcessor::rewrite(const QByteArray& documentXML,
                                                                       const QStringList& drawings)
{
    const QString decoded = QString::fromUtf8(documentXML);
    // Document type and entity declarations are refused before the parser sees the part. Typed
    // text does not trigger this, since in ordinary character data the opening bracket is stored
    // as an entity.
    if (decoded.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)
        || decoded.contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive))
        return Unexpected(error(Failure::invalidArchive));

    // The reader's own start-of-document token is ignored below, so the declaration is written
    // here.
    QString result = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    result.reserve(decoded.size() + drawings.size() * 1200);
    int index = 0;
    // Holds a value just while the reader is inside w:t, which tells an empty text element from
    // being outside one.
    std::optional<QString> text;
    QXmlStreamAttributes textAttributes;
    bool aborted = false;
    // Each picture stands in a run of its own, with the run's properties: readers such as pandoc
    // take a run holding a drawing for the drawing alone and drop its text.
    QString runOpening;
    QString runProperties;
    // Where the current w:rPr begins in result, or -1 when none is being recorded.
    qsizetype runPropertiesStart = -1;
    bool inRun = false;

    QXmlStreamReader reader(documentXML);
    docxxml::prepare(reader);
    while (!reader.atEnd() && !aborted) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // An element inside w:t would be lost when the text is split, so it ends the rewrite.
            if (text) {
                aborted = true;
                break;
            }
            // The w:t tag is not written yet: its text may be split into several elements or leave
            // none.
            if (reader.qualifiedName() == u"w:t") {
                text = QString();
                textAttributes = reader.attributes();
            } else {
                const QString tag = opening(reader.qualifiedName(), reader.attributes());
                if (reader.qualifiedName() == u"w:r") {
                    inRun = true;
                    runOpening = tag;
                    // Without this, a run with no properties would repeat those of the run before
                    // it.
                    runProperties.clear();
                } else if (reader.qualifiedName() == u"w:rPr" && inRun) {
                    // Taken before the tag is appended, so the copy made at the end tag includes
                    // the opening tag.
                    runPropertiesStart = result.size();
                }
                result += tag;
            }
            break;
        case QXmlStreamReader::Characters:
            // The reader may deliver one text in several pieces, so they are joined before the
            // split.
            if (text)
                *text += reader.text();
            else
                result += docxxml::escaped(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            if (reader.qualifiedName() == u"w:t" && text) {
                // n placeholders give n + 1 pieces. Text "a", placeholder, "b" becomes the run
                // with "a", a run holding the drawing, and a new run with "b", the three sharing
                // the same opening tag and properties.
                const QStringList pieces = text->split(QChar::ObjectReplacementCharacter);
                for (qsizetype i = 0; i < pieces.size(); ++i) {
                    if (i > 0) {
                        // More placeholders than drawings; the flag also ends the outer loop.
                        if (index >= drawings.size()) {
                            aborted = true;
                            break;
                        }
                        // The first closing tag ends the run being copied. The run opened last is
                        // left open on purpose, as the source's own end tag closes it.
                        if (inRun) {
                            result += QStringLiteral("</w:r>") + runOpening + runProperties + drawings[index++]
                                    + QStringLiteral("</w:r>") + runOpening + runProperties;
                        } else {
                            result += drawings[index++];
                        }
                    }
                    // A placeholder at the edge of the text gives an empty piece, which gets no
                    // w:t element.
                    if (!pieces[i].isEmpty()) {
                        // A split can leave a blank at the edge of a piece, and without xml:space
                        // readers may drop it.
                        result += opening(u"w:t", textAttributes, {{QStringLiteral("xml:space"), QStringLiteral("preserve")}});
                        result += docxxml::escaped(pieces[i]) + QStringLiteral("</w:t>");
                    }
                }
                text.reset();
            } else {
                result += QStringLiteral("</") + reader.qualifiedName().toString() + QLatin1Char('>');
                if (reader.qualifiedName() == u"w:rPr" && runPropertiesStart >= 0) {
                    runProperties = result.mid(runPropertiesStart);
                    runPropertiesStart = -1;
                } else if (reader.qualifiedName() == u"w:r") {
                    inRun = false;
                }
            }
            break;
        default:
            break;
        }
    }
    // Drawings left over, malformed XML and an aborted pass share one error, so no partly
    // rewritten document gets out.
    if (aborted || reader.hasError() || text || index != drawings.size())
        return Unexpected(error(Failure::placeholderMismatch));
    return result.toUtf8();
}

// Expects the package written from writerInput of the same source. The input bytes are not
// changed; the caller gets a newly written archive or an error.
Expected<QByteArray, FormatError> DocXAttachmentPostProcessor::apply(const QByteArray& package,
                                                                     const AttributedString& source)
{
    auto collected = images(source);
    if (!collected)
        return Unexpected(collected.error());
    // Without pictures the package goes back byte for byte, with no unpacking.
    if (collected->empty())
        return package;

    // Read the package under limits: this code never trusts the sizes an archive declares.
    auto archive = ZipReader::open(package);
    if (!archive)
        return Unexpected(error(Failure::invalidArchive));
    DocXPackage::Entries entries;
    qint64 extracted = 0;
    const qint64 count = archive->entryCount();
    for (qint64 i = 0; i < count; ++i) {
        // Refuses to go on once maxPackageEntries files are held. The media parts added later are
        // not counted here.
        if (entries.size() > size_t(maxPackageEntries - 1))
            return Unexpected(error(Failure::invalidArchive));
        const auto entry = archive->entryAt(i);
        if (!entry || entry->kind == ZipReader::EntryKind::symbolicLink)
            return Unexpected(error(Failure::invalidArchive));
        if (entry->kind == ZipReader::EntryKind::directory)
            continue;
        // The declared size serves as an early refusal; the bytes that really come out are counted
        // below. A repeated path is refused because the later entry would replace the earlier one.
        if (entry->declaredBytes < 0 || entry->declaredBytes > maxEntryBytes || entries.count(entry->path))
            return Unexpected(error(Failure::invalidArchive));
        QByteArray bytes;
        bool overLimit = false;
        QString message;
        const auto result = archive->extract(*entry, 16384, [&](const char* chunk, qint64 length) {
            // extracted runs across the entries of the archive, so many small files meet the same
            // limit as one large one. The test precedes the append, which keeps the excess chunk
            // out of memory.
            if (extracted + length > maxExtractedBytes) {
                overLimit = true;
                return false;
            }
            extracted += length;
            bytes.append(chunk, qsizetype(length));
            return true;
        }, &message);
        // Tested before the result, so that a stop made by the callback is reported as this limit
        // and not as an archive reader error.
        if (overLimit)
            return Unexpected(error(Failure::invalidArchive));
        if (result != ZipReader::ExtractResult::completed)
            return Unexpected(FormatError{DocXPackage::zipErrorDomain, 1, message});
        entries[entry->path] = std::move(bytes);
    }
    if (!entries.count(documentPath))
        return Unexpected(error(Failure::invalidArchive));
    auto relationships = DocXPackage::utf8Text(entries, relationshipsPath);
    auto contentTypes = DocXPackage::utf8Text(entries, contentTypesPath);
    if (!relationships || !contentTypes)
        return Unexpected(error(Failure::invalidArchive));

    // Fresh for each call, 32 hex digits without hyphens, so the new ids and file names do not
    // clash with those already in the package.
    const QString token = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    QStringList drawings;
    for (int i = 0; i < int(collected->size()); ++i) {
        const Image& image = (*collected)[size_t(i)];
        const QString id = QStringLiteral("rIdMF") + token + u'_' + QString::number(i);
        // One part is named in three ways: relative to word/ in the relationship, with word/ as
        // the archive entry, and with /word/ in the content types.
        const QString target = QStringLiteral("media/mf-") + token + u'-' + QString::number(i) + u'.' + image.ext;
        const QString mediaPath = QStringLiteral("word/") + target;
        // This is a substring search, so it relies on the ascending numbers: an id ending in _1
        // would be found inside an earlier one ending in _10.
        if (relationships->contains(id) || entries.count(mediaPath))
            return Unexpected(error(Failure::invalidArchive));
        entries[mediaPath] = image.bytes;
        const QString relationship = QStringLiteral("<Relationship")
            + attributeText(QStringLiteral("Id"), id)
            + attributeText(QStringLiteral("Type"), QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"))
            + attributeText(QStringLiteral("Target"), target) + QStringLiteral("/>");
        if (!insertBefore(*relationships, QLatin1String("</Relationships>"), relationship))
            return Unexpected(error(Failure::invalidArchive));
        const QString override = QStringLiteral("<Override")
            + attributeText(QStringLiteral("PartName"), QStringLiteral("/word/") + target)
            + attributeText(QStringLiteral("ContentType"), image.mime) + QStringLiteral("/>");
        if (!insertBefore(*contentTypes, QLatin1String("</Types>"), override))
            return Unexpected(error(Failure::invalidArchive));
        drawings << drawingXML(image, i, id);
    }
    // drawings has the order of collected, which is the order of the placeholders in the text.
    auto document = rewrite(entries[documentPath], drawings);
    if (!document)
        return Unexpected(document.error());
    // The three edited parts are put back just before writing; until here the relationships and
    // content types were changed in separate strings.
    entries[documentPath] = *document;
    entries[relationshipsPath] = relationships->toUtf8();
    entries[contentTypesPath] = contentTypes->toUtf8();
    // The archive writer's own error goes to the caller as it stands.
    std::vector<ZipWriter::FileEntry> files;
    files.reserve(entries.size());
    for (const auto& [path, bytes] : entries)
        files.push_back({path, bytes});
    QString message;
    auto written = ZipWriter::write(files, QDateTime::currentDateTime(), &message);
    // Code 2 marks a failed write, while code 1 above marks a failed extraction in the same error
    // domain.
    if (!written)
        return Unexpected(FormatError{DocXPackage::zipErrorDomain, 2, message});
    return *written;
}

} // namespace mirefell
