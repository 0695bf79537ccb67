#include "platform/docx/DocXMLParser.h"

#include "platform/docx/DocXXml.h"
#include "platform/text/TextAttributeKeys.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>

namespace mirefell {

namespace {

constexpr double emuPerPoint = 12700.0;
constexpr double maximumExtentEmu = 12700000000.0;

// The colour links are shown in.
const QColor linkColor(0x00, 0x68, 0xDA);

bool isOff(QStringView value)
{
    return value == u"false" || value == u"0";
}

TextAlignment textAlignment(DocXMLParser::Alignment alignment)
{
    switch (alignment) {
    case DocXMLParser::Alignment::left: return TextAlignment::left;
    case DocXMLParser::Alignment::right: return TextAlignment::right;
    case DocXMLParser::Alignment::center: return TextAlignment::center;
    case DocXMLParser::Alignment::justified: return TextAlignment::justified;
    }
    return TextAlignment::left;
}

double headingSize(int level)
{
    switch (level) {
    case 1: return 28;
    case 2: return 22;
    case 3: return 18;
    case 4: return 16;
    default: return 14;
    }
}

QChar bullet(int level)
{
    switch (level) {
    case 0: return QChar(0x2022);
    case 1: return QChar(0x25E6);
    case 2: return QChar(0x25AA);
    default: return QChar(0x25B9);
    }
}

} // namespace

DocXMLParser::DocXMLParser(QByteArray data, QHash<QString, QString> relationships,
                           NumberingFormats numberingFormats, std::map<QString, DocXEmbeddedImage> images)
    : m_data(std::move(data)), m_relationships(std::move(relationships)),
      m_numberingFormats(std::move(numberingFormats)), m_images(std::move(images))
{
}

std::optional<QColor> DocXMLParser::highlightColor(const QString& name)
{
    struct Entry { const char16_t* name; double r, g, b; };
    static const Entry table[] = {
        {u"yellow", 1, 1, 0},        {u"green", 0, 1, 0},          {u"cyan", 0, 1, 1},
        {u"magenta", 1, 0, 1},       {u"blue", 0, 0, 1},           {u"red", 1, 0, 0},
        {u"darkblue", 0, 0, 0.55},   {u"darkcyan", 0, 0.55, 0.55}, {u"darkgreen", 0, 0.39, 0},
        {u"darkmagenta", 0.55, 0, 0.55}, {u"darkred", 0.55, 0, 0}, {u"darkyellow", 0.55, 0.55, 0},
        {u"lightgray", 0.75, 0.75, 0.75}, {u"darkgray", 0.5, 0.5, 0.5}, {u"black", 0, 0, 0},
        {u"white", 1, 1, 1},
    };
    const QString lower = name.toLower();
    for (const Entry& e : table) {
        if (lower == QStringView(e.name))
            return QColor::fromRgbF(float(e.r), float(e.g), float(e.b), 1.0f);
    }
    return std::nullopt;
}

std::optional<QColor> DocXMLParser::color(QStringView hex)
{
    const auto value = docxxml::hexColor(hex);
    if (!value)
        return std::nullopt;
    return QColor(int((*value / 65536) % 256), int((*value / 256) % 256), int(*value % 256));
}

bool DocXMLParser::isAcceptableFileName(const QString& name)
{
    const qsizetype bytes = name.toUtf8().size();
    if (bytes < 1 || bytes > 255 || name == u"." || name == u"..")
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char32_t c = name.at(i).isHighSurrogate() && i + 1 < name.size()
            ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1))
            : name.at(i).unicode();
        if (c > 0xFFFF)
            ++i;
        if (c == U'/' || c == U'\\' || c == U':')
            return false;
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return false;
    }
    return true;
}

bool DocXMLParser::refusePicture()
{
    m_imageFailure = true;
    m_abort = true;
    return false;
}

Expected<AttributedString, FormatError> DocXMLParser::parse()
{
    QXmlStreamReader reader(m_data);
    docxxml::prepare(reader);
    while (!reader.atEnd() && !m_abort) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(reader.qualifiedName(), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            if (m_inText)
                m_currentText += reader.text();
            break;
        case QXmlStreamReader::DTD:
            if (docxxml::declaresEntities(reader))
                reader.raiseError(QStringLiteral("Entity declarations are not allowed."));
            break;
        default:
            break;
        }
    }
    if (m_imageFailure)
        return Unexpected(DocXError::make(DocXError::Code::unsupportedImage));
    if (reader.hasError()) {
        QString message = reader.errorString();
        if (message.isEmpty())
            message = QStringLiteral("Unknown error");
        return Unexpected(DocXError::make(DocXError::Code::parsingFailed, message));
    }
    buildAttributedString();
    return m_result;
}

void DocXMLParser::startElement(QStringView name, const QXmlStreamAttributes& attributes)
{
    const auto has = [&](const char* key) { return attributes.hasAttribute(QLatin1String(key)); };
    const auto attr = [&](const char* key) { return attributes.value(QLatin1String(key)); };
    const QStringView val = attr("w:val");
    const bool hasVal = has("w:val");

    // The run properties a rule sets: the run's own, or the paragraph mark's (every run of the
    // paragraph starts from those).
    enum class Target { none, run, paragraph };
    const Target target = (m_inRunProperties && m_inRun) ? Target::run
                        : m_inParagraphProperties       ? Target::paragraph
                                                        : Target::none;

    if (name == u"w:pict" || name == u"w:object") {
        refusePicture();
        return;
    }
    if (name == u"w:drawing") {
        if (!m_inRun || m_inDrawing || m_imageCount > maximumDrawings - 1) {
            refusePicture();
            return;
        }
        m_inDrawing = true;
        m_drawingID.reset();
        m_drawingSize.reset();
        m_drawingName.reset();
        ++m_imageCount;
        return;
    }
    if (m_inDrawing) {
        if (name == u"wp:anchor") {
            refusePicture();
            return;
        }
        if (name == u"a:srcRect") {
            for (const auto& attribute : attributes) {
                const auto value = docxxml::number(attribute.value());
                if (!value || *value != 0) {
                    refusePicture();
                    return;
                }
            }
            return;
        }
        if (name == u"a:xfrm") {
            if (has("rot")) {
                const auto rotation = docxxml::number(attr("rot"));
                if (!rotation || *rotation != 0) {
                    refusePicture();
                    return;
                }
            }
            for (const char* flip : {"flipH", "flipV"}) {
                if (has(flip) && !isOff(attr(flip))) {
                    refusePicture();
                    return;
                }
            }
            return;
        }
        if (name == u"wp:extent") {
            const auto cx = has("cx") ? docxxml::number(attr("cx")) : std::nullopt;
            const auto cy = has("cy") ? docxxml::number(attr("cy")) : std::nullopt;
            if (!cx || !cy || *cx <= 0 || *cy <= 0 || *cx > maximumExtentEmu || *cy > maximumExtentEmu) {
                refusePicture();
                return;
            }
            m_drawingSize = QSizeF(*cx / emuPerPoint, *cy / emuPerPoint);
            return;
        }
        if (name == u"wp:docPr") {
            if (has("name"))
                m_drawingName = attr("name").toString();
            else
                m_drawingName.reset();
            return;
        }
        if (name == u"a:blip") {
            if (m_drawingID || has("r:link")) {
                refusePicture();
                return;
            }
            const QString id = attr("r:embed").toString();
            if (!has("r:embed") || m_images.find(id) == m_images.end()) {
                refusePicture();
                return;
            }
            m_drawingID = id;
            return;
        }
    }

    if (name == u"w:p") {
        m_currentParagraph = Paragraph();
    } else if (name == u"w:pPr") {
        m_inParagraphProperties = true;
    } else if (name == u"w:r") {
        m_inRun = true;
        m_currentRun = TextRun();
        m_currentRun.isBold = m_currentParagraph.defaultBold;
        m_currentRun.isItalic = m_currentParagraph.defaultItalic;
        m_currentRun.fontSize = m_currentParagraph.defaultFontSize;
        m_currentRun.fontName = m_currentParagraph.defaultFontName;
        if (m_inHyperlink && m_currentHyperlinkURL)
            m_currentRun.linkURL = m_currentHyperlinkURL;
    } else if (name == u"w:rPr") {
        m_inRunProperties = true;
    } else if (name == u"w:t") {
        m_inText = true;
        m_currentText.clear();
    } else if (name == u"w:pStyle") {
        const QString style = val.toString().toLower();
        if (style.contains(QLatin1String("heading")) || style.startsWith(QLatin1String("title"))) {
            m_currentParagraph.isHeading = true;
            QString digits;
            for (QChar c : val) {
                if (c.isNumber())
                    digits += c;
            }
            bool ok = false;
            const int level = digits.toInt(&ok);
            m_currentParagraph.headingLevel = (ok && level != 0) ? level : 1;
        }
    } else if (name == u"w:jc") {
        if (hasVal) {
            if (val == u"center")
                m_currentParagraph.alignment = Alignment::center;
            else if (val == u"right")
                m_currentParagraph.alignment = Alignment::right;
            else if (val == u"both" || val == u"distribute")
                m_currentParagraph.alignment = Alignment::justified;
            else
                m_currentParagraph.alignment = Alignment::left;
        }
    } else if (name == u"w:ind") {
        if (auto v = docxxml::number(attr("w:left")))
            m_currentParagraph.indentLeft = *v / 20;
        if (auto v = docxxml::number(attr("w:firstLine")))
            m_currentParagraph.indentFirstLine = *v / 20;
        if (auto v = docxxml::number(attr("w:hanging")))
            m_currentParagraph.indentFirstLine = *v / -20;
    } else if (name == u"w:spacing") {
        if (auto v = docxxml::number(attr("w:before")))
            m_currentParagraph.paragraphSpacingBefore = *v / 20;
        if (auto v = docxxml::number(attr("w:after")))
            m_currentParagraph.paragraphSpacingAfter = *v / 20;
        if (auto line = docxxml::number(attr("w:line"))) {
            const QString rule = attr("w:lineRule").toString().toLower();
            if (rule == u"exact") {
                m_currentParagraph.minimumLineHeight = *line / 20;
                m_currentParagraph.maximumLineHeight = *line / 20;
            } else if (rule == u"atleast") {
                m_currentParagraph.minimumLineHeight = *line / 20;
            } else {
                m_currentParagraph.lineHeightMultiple = *line / 240;
            }
        }
    } else if (name == u"w:pageBreakBefore") {
        m_currentParagraph.hasPageBreakBefore = true;
    } else if (name == u"w:b" || name == u"w:bCs") {
        const bool on = !isOff(val);
        if (target == Target::run)
            m_currentRun.isBold = on;
        else if (target == Target::paragraph)
            m_currentParagraph.defaultBold = on;
    } else if (name == u"w:i" || name == u"w:iCs") {
        const bool on = !isOff(val);
        if (target == Target::run)
            m_currentRun.isItalic = on;
        else if (target == Target::paragraph)
            m_currentParagraph.defaultItalic = on;
    } else if (name == u"w:u") {
        if (val != u"none")
            m_currentRun.isUnderline = true;
    } else if (name == u"w:strike" || name == u"w:dstrike") {
        if (!isOff(val))
            m_currentRun.isStrikethrough = true;
    } else if (name == u"w:sz" || name == u"w:szCs") {
        const auto size = docxxml::number(val);
        if (size) {
            const double points = *size * 0.5;
            // The complex-script size only stands in when no other size changed the default.
            const bool fallback = name == u"w:szCs";
            if (target == Target::run && (!fallback || m_currentRun.fontSize == 12))
                m_currentRun.fontSize = points;
            else if (target == Target::paragraph && (!fallback || m_currentParagraph.defaultFontSize == 12))
                m_currentParagraph.defaultFontSize = points;
        }
    } else if (name == u"w:rFonts") {
        std::optional<QString> font;
        for (const char* key : {"w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"}) {
            if (has(key)) {
                font = attr(key).toString();
                break;
            }
        }
        if (font) {
            if (target == Target::run)
                m_currentRun.fontName = font;
            else if (target == Target::paragraph)
                m_currentParagraph.defaultFontName = font;
        }
    } else if (name == u"w:color") {
        if (hasVal && val.compare(u"auto", Qt::CaseInsensitive) != 0)
            m_currentRun.textColor = color(val);
    } else if (name == u"w:vertAlign") {
        if (val == u"superscript")
            m_currentRun.isSuperscript = true;
        else if (val == u"subscript")
            m_currentRun.isSubscript = true;
    } else if (name == u"w:highlight") {
        if (hasVal)
            m_currentRun.highlightColor = highlightColor(val.toString());
    } else if (name == u"w:shd") {
        if (m_inRunProperties && has("w:fill")) {
            const QString fill = attr("w:fill").toString().toLower();
            if (fill != u"auto" && fill != u"ffffff" && !m_currentRun.highlightColor)
                m_currentRun.highlightColor = color(fill);
        }
    } else if (name == u"w:hyperlink") {
        m_inHyperlink = true;
        if (has("r:id")) {
            auto found = m_relationships.constFind(attr("r:id").toString());
            if (found != m_relationships.constEnd())
                m_currentHyperlinkURL = *found;
        }
    } else if (name == u"w:numPr") {
        m_inNumberingProperties = true;
    } else if (name == u"w:ilvl") {
        if (m_inNumberingProperties) {
            if (auto level = docxxml::integer(val))
                m_currentParagraph.listLevel = *level;
        }
    } else if (name == u"w:numId") {
        if (m_inNumberingProperties) {
            if (auto id = docxxml::integer(val); id && *id >= 1) {
                m_currentParagraph.isListItem = true;
                m_currentParagraph.numId = *id;
                bool ordered = false;
                auto levels = m_numberingFormats.find(*id);
                if (levels != m_numberingFormats.end()) {
                    auto format = levels->second.find(m_currentParagraph.listLevel);
                    if (format != levels->second.end())
                        ordered = format->second != u"bullet";
                }
                m_currentParagraph.isOrderedList = ordered;
            }
        }
    } else if (name == u"w:br") {
        m_currentRun.text += attr("w:type") == u"page" ? QChar(0x0C) : QChar(u'\n');
    } else if (name == u"w:tab") {
        m_currentRun.text += QChar(u'\t');
    }
}

void DocXMLParser::endElement(QStringView name)
{
    if (name == u"w:drawing") {
        if (!m_inDrawing || !m_drawingID || !m_drawingSize) {
            refusePicture();
            return;
        }
        auto image = m_images.find(*m_drawingID);
        if (image == m_images.end()) {
            refusePicture();
            return;
        }
        TextAttachment attachment;
        attachment.data = image->second.bytes;
        attachment.fileType = image->second.fileType;
        attachment.displaySize = *m_drawingSize;
        attachment.fileName = (m_drawingName && isAcceptableFileName(*m_drawingName)) ? *m_drawingName
                                                                                     : image->second.filename;
        m_currentRun.attachments.emplace_back(int(m_currentRun.text.size()), std::move(attachment));
        m_currentRun.text += QChar(QChar::ObjectReplacementCharacter);
        m_inDrawing = false;
    } else if (name == u"w:p") {
        m_paragraphs.push_back(m_currentParagraph);
    } else if (name == u"w:pPr") {
        m_inParagraphProperties = false;
    } else if (name == u"w:r") {
        if (!m_currentRun.text.isEmpty())
            m_currentParagraph.runs.push_back(m_currentRun);
        m_inRun = false;
    } else if (name == u"w:rPr") {
        m_inRunProperties = false;
    } else if (name == u"w:t") {
        m_currentRun.text += m_currentText;
        m_inText = false;
        m_currentText.clear();
    } else if (name == u"w:hyperlink") {
        m_inHyperlink = false;
        m_currentHyperlinkURL.reset();
    } else if (name == u"w:numPr") {
        m_inNumberingProperties = false;
    }
}

void DocXMLParser::buildAttributedString()
{
    QString text;
    std::vector<AttributedString::Run> runs;
    const auto append = [&](const QString& piece, const TextAttributes& attributes) {
        if (piece.isEmpty())
            return;
        runs.push_back({int(text.size()), AttributedString::share(attributes)});
        text += piece;
    };

    std::map<QString, int> counters;
    int previousNumId = 0;
    bool previousWasListItem = false;

    for (size_t p = 0; p < m_paragraphs.size(); ++p) {
        const Paragraph& paragraph = m_paragraphs[p];
        const int level = std::max(0, paragraph.listLevel);
        const double markerSize = paragraph.defaultFontSize > 0 ? paragraph.defaultFontSize : 12;

        ParagraphStyle style;
        style.alignment = textAlignment(paragraph.alignment);
        if (paragraph.isListItem) {
            style.headIndent = (level + 1) * 24.0;
            style.firstLineHeadIndent = style.headIndent - 18;
        } else {
            style.headIndent = paragraph.indentLeft;
            style.firstLineHeadIndent = paragraph.indentLeft + paragraph.indentFirstLine;
        }
        style.tailIndent = 0;
        style.paragraphSpacingBefore = paragraph.paragraphSpacingBefore;
        style.paragraphSpacing = paragraph.paragraphSpacingAfter;
        style.lineHeightMultiple = paragraph.lineHeightMultiple;
        style.minimumLineHeight = paragraph.minimumLineHeight;
        style.maximumLineHeight = paragraph.maximumLineHeight;

        TextAttributes plain;
        plain.font = TextFont{QString(), markerSize};
        plain.paragraphStyle = style;

        if (paragraph.hasPageBreakBefore && !text.isEmpty()) {
            TextAttributes breakAttributes = plain;
            breakAttributes.custom.insert(attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
            append(QString(QChar(0x0C)), breakAttributes);
        }

        if (paragraph.isListItem) {
            if (previousNumId != 0 && previousNumId != paragraph.numId) {
                const QString prefix = QString::number(previousNumId) + u'-';
                for (auto it = counters.begin(); it != counters.end();)
                    it = it->first.startsWith(prefix) ? counters.erase(it) : std::next(it);
            }
        } else if (previousWasListItem) {
            counters.clear();
        }

        if (!paragraph.runs.empty()) {
            if (paragraph.isListItem) {
                QString marker;
                if (paragraph.isOrderedList) {
                    const QString key = QString::number(paragraph.numId) + u'-' + QString::number(paragraph.listLevel);
                    const int number = counters[key] + 1;
                    counters[key] = number;
                    marker = QString::number(number) + QStringLiteral(".\t");
                } else {
                    marker = QString(bullet(level)) + u'\t';
                }
                append(marker, plain);
            }
            for (const TextRun& run : paragraph.runs) {
                TextAttributes attributes;
                TextFont font;
                if (paragraph.isHeading) {
                    font.pointSize = headingSize(paragraph.headingLevel);
                    font.bold = true;
                } else {
                    font.pointSize = run.fontSize * ((run.isSuperscript || run.isSubscript) ? 0.65 : 1.0);
                    font.family = run.fontName.value_or(QString());
                    font.bold = run.isBold;
                }
                font.italic = run.isItalic;
                attributes.font = font;
                attributes.paragraphStyle = style;
                attributes.foregroundColor = run.textColor;
                if (run.isUnderline)
                    attributes.underlineStyle = 1;
                if (run.isStrikethrough)
                    attributes.strikethroughStyle = 1;
                if (run.isSubscript)
                    attributes.custom.insert(attributeKeys::baselineOffset, -0.2 * run.fontSize);
                else if (run.isSuperscript)
                    attributes.custom.insert(attributeKeys::baselineOffset, 0.35 * run.fontSize);
                attributes.backgroundColor = run.highlightColor;
                if (run.linkURL) {
                    const QUrl url(*run.linkURL, QUrl::StrictMode);
                    if (!run.linkURL->isEmpty() && url.isValid()) {
                        attributes.link = *run.linkURL;
                        attributes.foregroundColor = linkColor;
                        attributes.underlineStyle = 1;
                    }
                }
                if (run.attachments.empty()) {
                    append(run.text, attributes);
                } else {
                    int from = 0;
                    for (const auto& [offset, attachment] : run.attachments) {
                        append(run.text.mid(from, offset - from), attributes);
                        TextAttributes withAttachment = attributes;
                        withAttachment.attachment = attachment;
                        append(run.text.mid(offset, 1), withAttachment);
                        from = offset + 1;
                    }
                    append(run.text.mid(from), attributes);
                }
            }
        }

        if (p + 1 < m_paragraphs.size())
            append(QStringLiteral("\n"), plain);

        previousNumId = paragraph.numId;
        previousWasListItem = paragraph.isListItem;
    }
    m_result = AttributedString::fromRuns(text, std::move(runs));
}

} // namespace mirefell
