/*
 * Turns the bytes of a DOCX package into attributed text while holding its unpacked size within
 * fixed limits. openPackage checks size and signature before the archive is opened; each entry is
 * then charged to an ExtractionBudget by its declared size and measured again, chunk by chunk, as
 * it unpacks. One budget serves all entries of a read, so many small parts count together like one
 * large part. read gathers relationships, pictures and numbering formats first, because
 * DocXMLParser takes them all at construction.
 */
#include "platform/docx/DocXReader.h"

#include "platform/docx/DocXMLParser.h"
#include "platform/docx/NumberingDefinitionParser.h"
#include "platform/docx/RelationshipParser.h"
#include "platform/docx/ZipPackage.h"

#include <QBuffer>
#include <QImageReader>

namespace mirefell {

// The values go by position, so reordering the fields of ImportLimits would silently exchange
// limits. The first four equal 100, 64, 8 and 80 times 1024 * 1024.
const DocXReader::ImportLimits DocXReader::ImportLimits::safe{104857600, 67108864, 8388608, 83886080, 200};

namespace {

using Code = DocXError::Code;

Unexpected<FormatError> fail(Code code)
{
    return Unexpected(DocXError::make(code));
}

const QString readerDocumentPath = QStringLiteral("word/document.xml");
const QString readerRelationshipsPath = QStringLiteral("word/_rels/document.xml.rels");
const QString numberingPath = QStringLiteral("word/numbering.xml");

DocXReader::SelectedEntryMetadata metadataOf(const ZipReader::Entry& entry, qint64 maximum)
{
    return {entry.path, entry.compressedBytes, entry.declaredBytes, maximum};
}

// Unpacks one entry through the budget. The caller must already have passed the same metadata to
// validateDeclared, since only actual bytes are counted here.
Expected<QByteArray, FormatError> extract(const ZipReader& archive, const ZipReader::Entry& entry,
                                          const DocXReader::SelectedEntryMetadata& metadata,
                                          DocXReader::ExtractionBudget& budget)
{
    QByteArray output;
    qint64 entryBytes = 0;
    std::optional<FormatError> budgetFailure;
    const auto result = archive.extract(entry, DocXReader::chunkBytes, [&](const char* chunk, qint64 length) {
        auto accepted = budget.append(chunk, length, output, metadata, entryBytes);
        if (!accepted) {
            budgetFailure = accepted.error();
            return false;
        }
        return true;
    });
    // Tested before the result: refusing a chunk also stops the extraction short of completion,
    // and an oversized entry would otherwise be reported as an invalid archive.
    if (budgetFailure)
        return Unexpected(*budgetFailure);
    if (result != ZipReader::ExtractResult::completed)
        return fail(Code::invalidArchive);
    return output;
}

// Checks one image relationship's target and loads its picture.
Expected<DocXEmbeddedImage, FormatError> loadImage(const ZipReader& archive, const QString& target,
                                                   DocXReader::ExtractionBudget& budget)
{
    // The target is used literally as an archive path, with no unescaping. Refusing these
    // characters rules out backslash separators, percent escapes, queries, fragments, and schemes
    // or drive letters.
    for (QChar c : {u'\\', u'%', u'?', u'#', u':'}) {
        if (target.contains(c))
            return fail(Code::unsupportedImage);
    }
    if (target.startsWith(u'/'))
        return fail(Code::unsupportedImage);
    // Every piece must be a plain name. "media/../document.xml" begins with the required folder
    // but fails on its second piece, and "media//a.png" fails on the empty one.
    const QStringList pieces = target.split(u'/');
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || piece == u"." || piece == u"..")
            return fail(Code::unsupportedImage);
    }
    if (!target.startsWith(QLatin1String("media/")))
        return fail(Code::unsupportedImage);
    // Relationship targets are relative to the folder of the main document part, so "media/a.png"
    // is looked up as "word/media/a.png".
    const auto entry = archive.entry(QStringLiteral("word/") + target);
    if (!entry || entry->kind != ZipReader::EntryKind::file)
        return fail(Code::unsupportedImage);
    if (entry->declaredBytes < 0)
        return fail(Code::documentTooLarge);
    const auto metadata = metadataOf(*entry, DocXReader::maxImageBytes);
    if (auto declared = budget.validateDeclared(metadata); !declared)
        return Unexpected(declared.error());
    auto bytes = extract(archive, *entry, metadata, budget);
    if (!bytes)
        return Unexpected(bytes.error());
    if (bytes->isEmpty())
        return fail(Code::unsupportedImage);

    // The buffer reads from the byte array in place, so the array must stay alive and unchanged
    // while the reader is in use.
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    // An empty format means that no installed image plugin recognises the data. The count is
    // compared with "more than one" because a format without animation support may report zero.
    if (format.isEmpty() || reader.imageCount() > 1)
        return fail(Code::unsupportedImage);
    const QSize size = reader.size();
    // The size is asked for without decoding the picture, so an excessive one is refused before
    // its pixels take memory. The product is formed in 64 bits: 65536 by 65536 is 4294967296,
    // which does not fit a 32-bit int.
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0
        || qint64(size.width()) * qint64(size.height()) > DocXReader::maxImagePixels)
        return fail(Code::unsupportedImage);

    QString filename = QStringLiteral("image");
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        if (!it->isEmpty()) {
            filename = *it;
            break;
        }
    }
    return DocXEmbeddedImage{*bytes, filename, QString::fromLatin1(format).toLower()};
}

} // namespace

Expected<void, FormatError> DocXReader::validateArchiveSize(qint64 bytes, const ImportLimits& limits)
{
    // A package exactly at the limit is accepted.
    if (bytes > limits.maxArchiveBytes)
        return fail(Code::documentTooLarge);
    return {};
}

// Reserves an entry's declared size in the shared total before anything is unpacked. It is meant
// to run once per entry, as each successful call adds to the total again.
Expected<void, FormatError> DocXReader::ExtractionBudget::validateDeclared(const SelectedEntryMetadata& metadata)
{
    const qint64 declared = metadata.declaredBytes;
    const qint64 compressed = metadata.compressedBytes;
    if (declared < 0 || declared > metadata.maximumBytes)
        return fail(Code::documentTooLarge);
    // Content that claims to come from no compressed bytes has no finite expansion ratio, so it is
    // refused apart from the ratio test.
    if (compressed <= 0 && declared != 0)
        return fail(Code::documentTooLarge);
    // compressed * ratio >= declared, without overflowing.
    if (declared > 0 && compressed < (declared + limits.maxExpansionRatio - 1) / limits.maxExpansionRatio)
        return fail(Code::documentTooLarge);
    // Compared by subtraction, so that adding a huge declared size cannot overflow the total.
    if (declared > limits.maxSelectedBytes - declaredSelectedBytes)
        return fail(Code::documentTooLarge);
    declaredSelectedBytes += declared;
    return {};
}

// Repeats the declared-size limits on the bytes that really arrive, because an archive's headers
// can understate them. A chunk is counted and stored only after every test, so the output never
// grows past a limit. extractedEntryBytes belongs to one entry, while the budget's own counter
// runs across all of them.
Expected<void, FormatError> DocXReader::ExtractionBudget::append(const char* chunk, qint64 length, QByteArray& output,
                                                                 const SelectedEntryMetadata& metadata,
                                                                 qint64& extractedEntryBytes)
{
    if (length > metadata.maximumBytes - extractedEntryBytes)
        return fail(Code::documentTooLarge);
    if (length > limits.maxSelectedBytes - extractedSelectedBytes)
        return fail(Code::documentTooLarge);
    const qint64 total = extractedEntryBytes + length;
    if (metadata.compressedBytes <= 0 && total != 0)
        return fail(Code::documentTooLarge);
    if (total > 0
        && metadata.compressedBytes < (total + limits.maxExpansionRatio - 1) / limits.maxExpansionRatio)
        return fail(Code::documentTooLarge);
    extractedEntryBytes = total;
    extractedSelectedBytes += length;
    output.append(chunk, qsizetype(length));
    return {};
}

namespace {

// The checks before any look inside: size and signature, then the archive itself.
Expected<ZipReader, FormatError> openPackage(const QByteArray& data, const DocXReader::ImportLimits& limits)
{
    if (data.isEmpty())
        return fail(Code::invalidArchive);
    if (auto size = DocXReader::validateArchiveSize(data.size(), limits); !size)
        return Unexpected(size.error());
    // The signature test below reads up to the fourth byte, so shorter input has to be turned away
    // first.
    if (data.size() < 4)
        return fail(Code::invalidArchive);
    if (!(uchar(data[0]) == 0x50 && uchar(data[1]) == 0x4B)) {
        // The leading bytes of the older binary Office container get an error of their own, so the
        // user can be told about the format instead of a broken file.
        if (uchar(data[0]) == 0xD0 && uchar(data[1]) == 0xCF && uchar(data[2]) == 0x11 && uchar(data[3]) == 0xE0)
            return fail(Code::oldDocFormat);
        return fail(Code::invalidArchive);
    }
    auto archive = ZipReader::open(data);
    if (!archive)
        return fail(Code::invalidArchive);
    return std::move(*archive);
}

} // namespace

// Follows the same checks as read for the main part alone and returns its XML unparsed.
// Relationships, numbering and pictures are not looked at, and the budget is separate from that of
// any other call.
Expected<QByteArray, FormatError> DocXReader::readDocumentPart(const QByteArray& data)
{
    const ImportLimits& limits = ImportLimits::safe;
    auto archive = openPackage(data, limits);
    if (!archive)
        return Unexpected(archive.error());
    const auto documentEntry = archive->entry(readerDocumentPath);
    if (!documentEntry)
        return fail(Code::documentNotFound);
    ExtractionBudget budget(limits);
    const auto metadata = metadataOf(*documentEntry, limits.maxDocumentBytes);
    if (auto declared = budget.validateDeclared(metadata); !declared)
        return Unexpected(declared.error());
    return extract(*archive, *documentEntry, metadata, budget);
}

Expected<AttributedString, FormatError> DocXReader::read(const QByteArray& data)
{
    const ImportLimits& limits = ImportLimits::safe;
    auto archive = openPackage(data, limits);
    if (!archive)
        return Unexpected(archive.error());
    const auto documentEntry = archive->entry(readerDocumentPath);
    if (!documentEntry)
        return fail(Code::documentNotFound);
    const auto relationshipsEntry = archive->entry(readerRelationshipsPath);
    const auto numberingEntry = archive->entry(numberingPath);

    // Shared by every extraction below, pictures included; a new budget per part would lift the
    // limit on the total.
    ExtractionBudget budget(limits);
    const auto documentMetadata = metadataOf(*documentEntry, limits.maxDocumentBytes);
    if (auto declared = budget.validateDeclared(documentMetadata); !declared)
        return Unexpected(declared.error());
    // An optional part's declared size counts against the budget when the archive holds it.
    std::optional<FormatError> overBudget;
    // Gives none for an absent part, and also once an earlier part has broken the budget, so the
    // first error is the one reported.
    const auto auxiliaryMetadata = [&](const auto& entry) -> std::optional<SelectedEntryMetadata> {
        if (!entry || overBudget)
            return std::nullopt;
        SelectedEntryMetadata metadata = metadataOf(*entry, limits.maxAuxiliaryBytes);
        if (auto declared = budget.validateDeclared(metadata); !declared)
            overBudget = declared.error();
        return metadata;
    };
    const auto relationshipsMetadata = auxiliaryMetadata(relationshipsEntry);
    const auto numberingMetadata = auxiliaryMetadata(numberingEntry);
    // Has to come before the parts are unpacked: past this point an entry that exists also has its
    // metadata, which the dereferences below depend on. It also means that the three XML parts are
    // all accepted by declared size before any of them is unpacked.
    if (overBudget)
        return Unexpected(*overBudget);

    auto documentBytes = extract(*archive, *documentEntry, documentMetadata, budget);
    if (!documentBytes)
        return Unexpected(documentBytes.error());

    QHash<QString, QString> hyperlinks;
    std::map<QString, QString> imageTargets;
    if (relationshipsEntry) {
        auto bytes = extract(*archive, *relationshipsEntry, *relationshipsMetadata, budget);
        if (!bytes)
            return Unexpected(bytes.error());
        if (!bytes->isEmpty()) {
            RelationshipParser parser;
            // Broken relationships end the read, whereas an absent or empty part simply means no
            // links and no pictures.
            if (!parser.parse(*bytes) || !parser.valid)
                return fail(Code::invalidXML);
            hyperlinks = std::move(parser.relationships);
            imageTargets = std::move(parser.images);
        }
    }
    // Counted before the first picture is loaded, so an excessive list costs no unpacking.
    if (imageTargets.size() > size_t(maxImageRelationships))
        return fail(Code::documentTooLarge);

    std::map<QString, DocXEmbeddedImage> images;
    for (const auto& [id, target] : imageTargets) {
        // One unacceptable picture fails the whole read, even if the text never shows it. Two ids
        // with the same target load it twice and are charged twice.
        auto image = loadImage(*archive, target, budget);
        if (!image)
            return Unexpected(image.error());
        images.emplace(id, std::move(*image));
    }

    DocXMLParser::NumberingFormats numberingFormats;
    if (numberingEntry) {
        auto bytes = extract(*archive, *numberingEntry, *numberingMetadata, budget);
        if (!bytes)
            return Unexpected(bytes.error());
        if (!bytes->isEmpty()) {
            NumberingDefinitionParser parser;
            // The outcome is not examined, unlike that of the relationships: the read goes on with
            // whatever formats were collected.
            parser.parse(*bytes);
            numberingFormats = std::move(parser.numberingFormats);
        }
    }

    DocXMLParser parser(std::move(*documentBytes), std::move(hyperlinks), std::move(numberingFormats),
                        std::move(images), DocXStyleSheet());
    return parser.parse();
}

} // namespace mirefell
