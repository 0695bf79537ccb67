/*
 * Takes a DOCX package as bytes and gives it back with a running header added, working in the
 * callback that DocXPackage::rewrite runs over the package's entries. applySubmissionHeader reads
 * the three existing parts as text, works out a relationship id, and passes the texts through
 * plain string helpers that share no state beyond the path constants. The entries are assigned
 * only after the three reads have succeeded, so a missing part ends in its own error before an
 * entry is touched.
 */
#include "platform/docx/DocXSubmissionPostProcessor.h"

#include "platform/docx/DocXPackage.h"
#include "platform/docx/DocXXml.h"

#include <QRegularExpression>

namespace mirefell {

namespace {

const QString submissionDocumentPath = QStringLiteral("word/document.xml");
const QString submissionRelationshipsPath = QStringLiteral("word/_rels/document.xml.rels");
const QString submissionContentTypesPath = QStringLiteral("[Content_Types].xml");
// The header's place is spelled three ways below: entry names have no leading slash, the content
// types' PartName has one, and a relationship target is relative to word/. A rename has to reach
// all three.
const QString headerPath = QStringLiteral("word/header1.xml");

} // namespace

// The error code is the enumerator's position, so reordering PostProcessError changes the codes
// that callers see.
FormatError DocXSubmissionPostProcessor::error(PostProcessError error)
{
    switch (error) {
    case PostProcessError::invalidArchive:
        return {errorDomain, int(error), QStringLiteral("Invalid DOCX archive.")};
    case PostProcessError::missingDocumentXML:
        return {errorDomain, int(error), QStringLiteral("DOCX is missing word/document.xml.")};
    case PostProcessError::missingRelationshipsXML:
        return {errorDomain, int(error), QStringLiteral("DOCX is missing word/_rels/document.xml.rels.")};
    case PostProcessError::missingContentTypesXML:
        return {errorDomain, int(error), QStringLiteral("DOCX is missing [Content_Types].xml.")};
    case PostProcessError::writeFailed:
        return {errorDomain, int(error), QStringLiteral("Failed to write updated DOCX archive.")};
    }
    // Reached only by a value outside the enumeration. With no default label, the compiler can
    // warn when a new enumerator has no case.
    return {};
}

// Answers one above the highest numbered id and does not fill gaps: rId1 and rId7 give rId8.
// Without a numbered id the answer is rId1.
QString DocXSubmissionPostProcessor::nextRelationshipId(const QString& relationshipsXML)
{
    // The digits must run right up to the closing quote, so an id such as rIdLink2 does not count
    // and cannot clash with the result. The word boundary keeps longer attribute names that end in
    // Id from matching.
    static const QRegularExpression idAttribute(QStringLiteral("\\bId=\"rId([0-9]+)\""));
    std::optional<qint64> largest;
    for (auto it = idAttribute.globalMatch(relationshipsXML); it.hasNext();) {
        bool ok = false;
        const qint64 n = it.next().captured(1).toLongLong(&ok);
        // A number too long for 64 bits fails to convert and is passed over, so it cannot spoil
        // the maximum.
        if (ok && (!largest || n > *largest))
            largest = n;
    }
    if (!largest)
        return QStringLiteral("rId1");
    // The largest 64-bit number leaves no next one; the id then gets a suffix of its own.
    if (*largest == std::numeric_limits<qint64>::max())
        return QStringLiteral("rId%1Header").arg(*largest);
    return QStringLiteral("rId%1").arg(*largest + 1);
}

// Edits the first section properties in the text, or adds a section when there is none. When the
// closing tag it needs for this is missing, the text comes back unchanged.
QString DocXSubmissionPostProcessor::injectHeaderReferenceIfNeeded(const QString& documentXML,
                                                                   const QString& relationshipId, bool skipFirstPage)
{
    const QString reference = QStringLiteral("<w:headerReference w:type=\"default\" r:id=\"%1\"/>").arg(relationshipId);
    const QString titlePage = QStringLiteral("<w:titlePg/>");
    const qsizetype sectionStart = documentXML.indexOf(QLatin1String("<w:sectPr"));
    QString document = documentXML;
    // A body's own section properties must be its last child, so the new section goes directly
    // before the closing body tag.
    if (sectionStart < 0) {
        const qsizetype bodyEnd = document.indexOf(QLatin1String("</w:body>"));
        if (bodyEnd < 0)
            return document;
        const QString section = QStringLiteral("<w:sectPr>") + reference + (skipFirstPage ? titlePage : QString())
                              + QStringLiteral("</w:sectPr>");
        return document.insert(bodyEnd, section);
    }
    const QLatin1String sectionClose("</w:sectPr>");
    const qsizetype closeAt = document.indexOf(sectionClose, sectionStart);
    if (closeAt < 0)
        return document;
    const qsizetype sectionEnd = closeAt + sectionClose.size();
    QString section = document.mid(sectionStart, sectionEnd - sectionStart);
    // A section that already refers to a header keeps that reference and gets no second one. The
    // insertion point is looked up afresh for each insert, because the one before may have moved
    // the closing tag.
    if (!section.contains(QLatin1String("w:headerReference")))
        section.insert(section.indexOf(sectionClose), reference);
    // With the title-page flag on and no header of type "first", readers leave the header of the
    // first page blank. That is how the page is skipped.
    if (skipFirstPage && !section.contains(QLatin1String("<w:titlePg")))
        section.insert(section.indexOf(sectionClose), titlePage);
    return document.replace(sectionStart, sectionEnd - sectionStart, section);
}

QString DocXSubmissionPostProcessor::headerXML(const QString& authorLastName, const QString& manuscriptTitle)
{
    // Empty names fall back to placeholder words, so the line keeps its shape of name, slash,
    // title and number.
    const QString lastName = authorLastName.isEmpty() ? QStringLiteral("LastName") : authorLastName;
    const QString title = manuscriptTitle.isEmpty() ? QStringLiteral("Manuscript") : manuscriptTitle;
    // w:sz counts half points, so 24 is 12 pt. xml:space keeps the blank after the title, which
    // parts it from the page number; both texts are escaped because they may hold markup
    // characters.
    const QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
        QStringLiteral("<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"),
        QStringLiteral("  <w:p>"),
        QStringLiteral("    <w:pPr>"),
        QStringLiteral("      <w:jc w:val=\"right\"/>"),
        QStringLiteral("    </w:pPr>"),
        QStringLiteral("    <w:r>"),
        QStringLiteral("      <w:rPr>"),
        QStringLiteral("        <w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/>"),
        QStringLiteral("        <w:sz w:val=\"24\"/>"),
        QStringLiteral("      </w:rPr>"),
        QStringLiteral("      <w:t xml:space=\"preserve\">") + docxxml::escaped(lastName) + QStringLiteral(" / ")
            + docxxml::escaped(title) + QStringLiteral(" </w:t>"),
        QStringLiteral("    </w:r>"),
        QStringLiteral("    <w:fldSimple w:instr=\"PAGE\"/>"),
        QStringLiteral("  </w:p>"),
        QStringLiteral("</w:hdr>"),
    };
    return lines.join(u'\n');
}

Expected<QByteArray, FormatError> DocXSubmissionPostProcessor::applySubmissionHeader(const QByteArray& package,
                                                                                     const QString& authorLastName,
                                                                                     const QString& manuscriptTitle,
                                                                                     bool skipFirstPage)
{
    return DocXPackage::rewrite(
        package, error(PostProcessError::invalidArchive), error(PostProcessError::writeFailed),
        [&](DocXPackage::Entries& entries) -> std::optional<FormatError> {
            auto document = DocXPackage::utf8Text(entries, submissionDocumentPath);
            if (!document)
                return error(PostProcessError::missingDocumentXML);
            auto relationships = DocXPackage::utf8Text(entries, submissionRelationshipsPath);
            if (!relationships)
                return error(PostProcessError::missingRelationshipsXML);
            auto contentTypes = DocXPackage::utf8Text(entries, submissionContentTypesPath);
            if (!contentTypes)
                return error(PostProcessError::missingContentTypesXML);

            const QString id = nextRelationshipId(*relationships);
            if (!relationships->contains(QLatin1String("Target=\"header1.xml\""))) {
                const qsizetype at = relationships->indexOf(QLatin1String("</Relationships>"));
                if (at >= 0)
                    relationships->insert(at, QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>").arg(id));
            }
            // A part may have only one override, so an existing one is kept and a second pass over
            // the same package adds none.
            if (!contentTypes->contains(QLatin1String("PartName=\"/word/header1.xml\""))) {
                const qsizetype at = contentTypes->indexOf(QLatin1String("</Types>"));
                if (at >= 0)
                    contentTypes->insert(at, QStringLiteral("<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"));
            }
            entries[headerPath] = headerXML(authorLastName, manuscriptTitle).toUtf8();
            entries[submissionDocumentPath] = injectHeaderReferenceIfNeeded(*document, id, skipFirstPage).toUtf8();
            entries[submissionRelationshipsPath] = relationships->toUtf8();
            entries[submissionContentTypesPath] = contentTypes->toUtf8();
            return std::nullopt;
        });
}

} // namespace mirefell
