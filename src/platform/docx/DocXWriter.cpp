#include "platform/docx/DocXWriter.h"

#include "platform/docx/DocXParagraphSpacingPostProcessor.h"
#include "platform/docx/ZipPackage.h"
#include "platform/text/TextAttributeKeys.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace mirefell {

namespace {

const QString wNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString rNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

QString hex(const QColor& color)
{
    return QStringLiteral("%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString twips(double points)
{
    return QString::number(qint64(std::round(points * 20)));
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

class DocumentWriter {
public:
    explicit DocumentWriter(QByteArray* out) : m_xml(out) {}

    QStringList hyperlinkTargets;

    void write(const AttributedString& text)
    {
        m_xml.writeStartDocument(QStringLiteral("1.0"), true);
        m_xml.writeStartElement(QStringLiteral("w:document"));
        m_xml.writeAttribute(QStringLiteral("xmlns:w"), wNamespace);
        m_xml.writeAttribute(QStringLiteral("xmlns:r"), rNamespace);
        m_xml.writeStartElement(QStringLiteral("w:body"));
        const auto paragraphs = text.paragraphRanges();
        if (paragraphs.empty())
            m_xml.writeEmptyElement(QStringLiteral("w:p"));
        for (const TextRange& paragraph : paragraphs)
            writeParagraph(text, paragraph);
        writeSection();
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void writeSection()
    {
        // US Letter with one-inch margins.
        m_xml.writeStartElement(QStringLiteral("w:sectPr"));
        m_xml.writeEmptyElement(QStringLiteral("w:pgSz"));
        m_xml.writeAttribute(QStringLiteral("w:w"), QStringLiteral("12240"));
        m_xml.writeAttribute(QStringLiteral("w:h"), QStringLiteral("15840"));
        m_xml.writeEmptyElement(QStringLiteral("w:pgMar"));
        for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
            m_xml.writeAttribute(QLatin1String(side), QStringLiteral("1440"));
        m_xml.writeAttribute(QStringLiteral("w:header"), QStringLiteral("720"));
        m_xml.writeAttribute(QStringLiteral("w:footer"), QStringLiteral("720"));
        m_xml.writeAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
        m_xml.writeEndElement();
    }

    void writeParagraph(const AttributedString& text, TextRange paragraph)
    {
        const QString& plain = text.string();
        // The content without its terminator.
        int end = paragraph.end();
        if (end > paragraph.location && plain.at(end - 1) == u'\n') {
            --end;
            if (end > paragraph.location && plain.at(end - 1) == u'\r')
                --end;
        } else if (end > paragraph.location
                   && (plain.at(end - 1) == u'\r' || plain.at(end - 1) == QChar(0x2029)
                       || plain.at(end - 1) == QChar(0x0085))) {
            --end;
        }
        const TextRange content{paragraph.location, end - paragraph.location};
        const TextAttributes& first = text.attributes(paragraph.location);
        const ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle());
        const double fontSize = first.font ? first.font->pointSize : 12.0;
        const bool heading = first.has(attributeKeys::chapterHeadingParagraph)
                          || first.has(attributeKeys::frontBackMatterHeading);
        // A form feed opening the paragraph is its break-before; any other stays in its run.
        const bool leadingBreak = content.length > 0 && plain.at(content.location) == QChar(0x0C);
        const bool pageBreak = style.pageBreakBefore || leadingBreak;

        m_xml.writeStartElement(QStringLiteral("w:p"));
        m_xml.writeStartElement(QStringLiteral("w:pPr"));
        if (heading)
            element(QStringLiteral("w:pStyle"), QStringLiteral("Heading1"));
        if (pageBreak)
            m_xml.writeEmptyElement(QStringLiteral("w:pageBreakBefore"));
        auto spacing = DocXParagraphSpacingPostProcessor::spacing(style, fontSize);
        if (spacing.beforeTwips || spacing.afterTwips || spacing.lineTwips) {
            m_xml.writeEmptyElement(QStringLiteral("w:spacing"));
            if (spacing.beforeTwips)
                m_xml.writeAttribute(QStringLiteral("w:before"), QString::number(*spacing.beforeTwips));
            if (spacing.afterTwips)
                m_xml.writeAttribute(QStringLiteral("w:after"), QString::number(*spacing.afterTwips));
            if (spacing.lineTwips) {
                m_xml.writeAttribute(QStringLiteral("w:line"), QString::number(*spacing.lineTwips));
                m_xml.writeAttribute(QStringLiteral("w:lineRule"), *spacing.lineRule);
            }
        }
        const double firstLine = style.firstLineHeadIndent - style.headIndent;
        if (style.headIndent != 0 || firstLine != 0 || style.tailIndent < 0) {
            m_xml.writeEmptyElement(QStringLiteral("w:ind"));
            m_xml.writeAttribute(QStringLiteral("w:left"), twips(style.headIndent));
            if (style.tailIndent < 0)
                m_xml.writeAttribute(QStringLiteral("w:right"), twips(-style.tailIndent));
            if (firstLine > 0)
                m_xml.writeAttribute(QStringLiteral("w:firstLine"), twips(firstLine));
            else if (firstLine < 0)
                m_xml.writeAttribute(QStringLiteral("w:hanging"), twips(-firstLine));
        }
        switch (style.alignment) {
        case TextAlignment::center: element(QStringLiteral("w:jc"), QStringLiteral("center")); break;
        case TextAlignment::right: element(QStringLiteral("w:jc"), QStringLiteral("right")); break;
        case TextAlignment::justified: element(QStringLiteral("w:jc"), QStringLiteral("both")); break;
        case TextAlignment::left: element(QStringLiteral("w:jc"), QStringLiteral("left")); break;
        case TextAlignment::natural: break;
        }
        // An empty paragraph's mark carries its font, so the empty line keeps its height. (A
        // mark's bold or italic would pass to every run of the paragraph, so it is never set.)
        if (content.length == 0 && first.font) {
            TextAttributes mark;
            mark.font = TextFont{first.font->family, first.font->pointSize};
            m_xml.writeStartElement(QStringLiteral("w:rPr"));
            writeRunProperties(mark);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement(); // w:pPr

        const TextRange runs = leadingBreak ? TextRange{content.location + 1, content.length - 1} : content;
        text.enumerateRuns(runs, [&](const TextAttributes& attributes, TextRange range) {
            writeRun(attributes, QStringView(plain).mid(range.location, range.length));
        });
        m_xml.writeEndElement(); // w:p
    }

    void element(const QString& name, const QString& value)
    {
        m_xml.writeEmptyElement(name);
        m_xml.writeAttribute(QStringLiteral("w:val"), value);
    }

    void writeRunProperties(const TextAttributes& a)
    {
        const double offset = a.value(attributeKeys::baselineOffset).toDouble();
        if (a.font) {
            if (!a.font->family.isEmpty()) {
                m_xml.writeEmptyElement(QStringLiteral("w:rFonts"));
                m_xml.writeAttribute(QStringLiteral("w:ascii"), a.font->family);
                m_xml.writeAttribute(QStringLiteral("w:hAnsi"), a.font->family);
                m_xml.writeAttribute(QStringLiteral("w:cs"), a.font->family);
            }
            if (a.font->bold)
                m_xml.writeEmptyElement(QStringLiteral("w:b"));
            if (a.font->italic)
                m_xml.writeEmptyElement(QStringLiteral("w:i"));
        }
        if (a.strikethroughStyle && *a.strikethroughStyle != 0)
            m_xml.writeEmptyElement(QStringLiteral("w:strike"));
        if (a.foregroundColor && a.foregroundColor->isValid())
            element(QStringLiteral("w:color"), hex(*a.foregroundColor));
        if (a.font && a.font->pointSize > 0) {
            // A raised or lowered run is shown smaller by the reader; write its full size.
            const double points = offset != 0 ? a.font->pointSize / 0.65 : a.font->pointSize;
            const QString halfPoints = QString::number(std::max<qint64>(1, qint64(std::round(points * 2))));
            element(QStringLiteral("w:sz"), halfPoints);
            element(QStringLiteral("w:szCs"), halfPoints);
        }
        if (a.underlineStyle && *a.underlineStyle != 0)
            element(QStringLiteral("w:u"), *a.underlineStyle == 9 ? QStringLiteral("double") : QStringLiteral("single"));
        if (a.backgroundColor && a.backgroundColor->isValid()) {
            m_xml.writeEmptyElement(QStringLiteral("w:shd"));
            m_xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("clear"));
            m_xml.writeAttribute(QStringLiteral("w:color"), QStringLiteral("auto"));
            m_xml.writeAttribute(QStringLiteral("w:fill"), hex(*a.backgroundColor));
        }
        if (offset > 0)
            element(QStringLiteral("w:vertAlign"), QStringLiteral("superscript"));
        else if (offset < 0)
            element(QStringLiteral("w:vertAlign"), QStringLiteral("subscript"));
    }

    void writeRun(const TextAttributes& attributes, QStringView text)
    {
        const bool linked = attributes.link && !attributes.link->isEmpty();
        if (linked) {
            hyperlinkTargets << *attributes.link;
            m_xml.writeStartElement(QStringLiteral("w:hyperlink"));
            m_xml.writeAttribute(QStringLiteral("r:id"), QStringLiteral("rIdLink%1").arg(hyperlinkTargets.size()));
        }
        m_xml.writeStartElement(QStringLiteral("w:r"));
        m_xml.writeStartElement(QStringLiteral("w:rPr"));
        writeRunProperties(attributes);
        m_xml.writeEndElement();

        QString pending;
        const auto flush = [&] {
            if (pending.isEmpty())
                return;
            m_xml.writeStartElement(QStringLiteral("w:t"));
            m_xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            m_xml.writeCharacters(pending);
            m_xml.writeEndElement();
            pending.clear();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\t') {
                flush();
                m_xml.writeEmptyElement(QStringLiteral("w:tab"));
            } else if (c == QChar(0x2028) || c == QChar(0x000B)) {
                flush();
                m_xml.writeEmptyElement(QStringLiteral("w:br"));
            } else if (c == QChar(0x000C)) {
                // A manual page break inside or at the end of a paragraph, where it stands.
                flush();
                m_xml.writeEmptyElement(QStringLiteral("w:br"));
                m_xml.writeAttribute(QStringLiteral("w:type"), QStringLiteral("page"));
            } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                pending += c;
                pending += text[++i];
            } else if (c.isSurrogate()) {
                pending += QChar(QChar::ReplacementCharacter);
            } else if (isXmlCharacter(c.unicode()) && c != u'\n' && c != u'\r') {
                pending += c;
            }
        }
        flush();
        m_xml.writeEndElement(); // w:r
        if (linked)
            m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

QByteArray contentTypes()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "</Types>");
}

QByteArray packageRelationships()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>");
}

QByteArray documentRelationships(const QStringList& hyperlinkTargets)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("Relationships"));
    xml.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"));
    xml.writeEmptyElement(QStringLiteral("Relationship"));
    xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId1"));
    xml.writeAttribute(QStringLiteral("Type"), rNamespace + QStringLiteral("/styles"));
    xml.writeAttribute(QStringLiteral("Target"), QStringLiteral("styles.xml"));
    for (qsizetype i = 0; i < hyperlinkTargets.size(); ++i) {
        xml.writeEmptyElement(QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rIdLink%1").arg(i + 1));
        xml.writeAttribute(QStringLiteral("Type"), rNamespace + QStringLiteral("/hyperlink"));
        xml.writeAttribute(QStringLiteral("Target"), hyperlinkTargets[i]);
        xml.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray styles()
{
    QByteArray out = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>");
    for (int level = 1; level <= 6; ++level) {
        out += QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Heading%1\"><w:name w:val=\"heading %1\"/>"
                              "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
                              "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"%2\"/></w:pPr>"
                              "<w:rPr><w:b/></w:rPr></w:style>")
                   .arg(level)
                   .arg(level - 1)
                   .toUtf8();
    }
    out += "</w:styles>";
    return out;
}

} // namespace

QByteArray DocXWriter::documentXML(const AttributedString& text, QStringList* hyperlinkTargets)
{
    QByteArray out;
    out.reserve(text.length() * 2 + 4096);
    DocumentWriter writer(&out);
    writer.write(text);
    if (hyperlinkTargets)
        *hyperlinkTargets = writer.hyperlinkTargets;
    return out;
}

Expected<QByteArray, FormatError> DocXWriter::write(const AttributedString& text)
{
    QStringList targets;
    const QByteArray document = documentXML(text, &targets);
    QString message;
    auto package = ZipWriter::write({{QStringLiteral("[Content_Types].xml"), contentTypes()},
                                     {QStringLiteral("_rels/.rels"), packageRelationships()},
                                     {QStringLiteral("word/document.xml"), document},
                                     {QStringLiteral("word/_rels/document.xml.rels"), documentRelationships(targets)},
                                     {QStringLiteral("word/styles.xml"), styles()}},
                                    QDateTime::currentDateTime(), &message);
    if (!package)
        return Unexpected(FormatError{errorDomain, 1, message});
    return *package;
}

} // namespace mirefell
