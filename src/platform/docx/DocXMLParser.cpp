/*
 * Turns the XML of a document part into attributed text in two stages. parse() streams the
 * elements and hands each known one to a handler found by its qualified name; the handlers keep
 * flags for where the reader stands and collect text and formatting in a current run and a current
 * paragraph, which are stored when their elements close. After a read without failure,
 * buildAttributedString() joins the stored paragraphs into one string with attributes, adding list
 * markers, page breaks and newlines. Formatting is layered: defaults first, then styles, then
 * direct properties as they are met, so element order matters. A refused picture or an XML error
 * fails the whole parse.
 */
#include "platform/docx/DocXMLParser.h"

#include "platform/text/ParagraphStructure.h"

#include "platform/docx/DocXXml.h"
#include "platform/text/LinkTargets.h"
#include "platform/text/ListBullets.h"
#include "platform/text/TextAttributeKeys.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>

namespace mirefell {

namespace {

// An inch is 914400 EMU and 72 points, so a picture with cx="914400" is 72 points wide.
constexpr double emuPerPoint = 12700.0;
// One million points in EMU (1000000 * 12700), inclusive: extent() refuses a side that is larger.
constexpr double maximumExtentEmu = 12700000000.0;

// The colour links are shown in.
const QColor linkColor(0x00, 0x68, 0xDA);

TextAlignment textAlignment(DocXMLParser::Alignment alignment)
{
    switch (alignment) {
    case DocXMLParser::Alignment::left: return TextAlignment::left;
    case DocXMLParser::Alignment::right: return TextAlignment::right;
    case DocXMLParser::Alignment::center: return TextAlignment::center;
    case DocXMLParser::Alignment::justified: return TextAlignment::justified;
    }
    // Reached only by a value that is none of the enumerators; it falls back to left.
    return TextAlignment::left;
}

} // namespace

// The arguments are taken by value and moved in, so the parser owns the data it reads from. The
// relationships are looked up by a hyperlink's r:id, the images by the r:embed id of an a:blip.
DocXMLParser::DocXMLParser(QByteArray data, QHash<QString, QString> relationships,
                           NumberingFormats numberingFormats, std::map<QString, DocXEmbeddedImage> images,
                           DocXStyleSheet styles)
    : m_data(std::move(data)), m_relationships(std::move(relationships)),
      m_numberingFormats(std::move(numberingFormats)), m_images(std::move(images)), m_styles(std::move(styles))
{
}

namespace {

// The heading level a style id or name stands for: any name that holds "heading" or begins
// with "title", at the level its digits form (1 when they form none, or 0).
std::optional<int> headingLevelOfStyle(QStringView style)
{
    // Lower-casing first makes the test ignore case: "Heading 2" gives 2 and "Title" gives 1,
    // while "Subtitle" gives nothing, because "title" has to stand at the start.
    const QString lower = style.toString().toLower();
    if (!lower.contains(QLatin1String("heading")) && !lower.startsWith(QLatin1String("title")))
        return std::nullopt;
    QString digits;
    for (QChar c : lower) {
        if (c.isNumber())
            digits += c;
    }
    // With no digits, or with a number too large for int, toInt() clears ok and the level becomes
    // 1.
    bool ok = false;
    const int level = digits.toInt(&ok);
    return (ok && level != 0) ? level : 1;
}

// Sets the line height from a w:line value, whose unit depends on the rule: twentieths of a point
// for "exact" and "atleast", 240ths of a single line otherwise. So 360 means 18 points under
// "exact" but 1.5 lines without a rule. The rule name is compared in lower case, so the caller has
// to pass it that way.
void applyLine(DocXMLParser::Paragraph& para, double line, const QString& lowerRule)
{
    // The three values exclude one another, so all are cleared first. Otherwise a style's exact 12
    // points would survive as minimum and maximum beside a multiple the paragraph sets itself.
    para.lineHeightMultiple = 0;
    para.minimumLineHeight = 0;
    para.maximumLineHeight = 0;
    if (lowerRule == u"exact") {
        para.minimumLineHeight = line / 20;
        para.maximumLineHeight = line / 20;
    } else if (lowerRule == u"atleast") {
        para.minimumLineHeight = line / 20;
    } else {
        para.lineHeightMultiple = line / 240;
    }
}

} // namespace

// Puts a style's formatting on the current paragraph. It runs once with the default style when a
// paragraph opens and again when w:pStyle names a defined one, so it first resets the fields a
// style governs; nothing of the default style may shine through. Direct formatting read earlier is
// lost with them, which is why w:pStyle has to precede the other paragraph properties. List
// membership and collected runs are left alone.
void DocXMLParser::applyParagraphStyle(const QString& styleId)
{
    Paragraph& para = m_currentParagraph;
    const Paragraph fresh;
    para.isHeading = fresh.isHeading;
    para.headingLevel = fresh.headingLevel;
    para.indentLeft = fresh.indentLeft;
    para.indentFirstLine = fresh.indentFirstLine;
    para.indentRight = fresh.indentRight;
    para.alignment = fresh.alignment;
    para.paragraphSpacingBefore = fresh.paragraphSpacingBefore;
    para.paragraphSpacingAfter = fresh.paragraphSpacingAfter;
    para.lineHeightMultiple = fresh.lineHeightMultiple;
    para.minimumLineHeight = fresh.minimumLineHeight;
    para.maximumLineHeight = fresh.maximumLineHeight;
    para.hasPageBreakBefore = fresh.hasPageBreakBefore;
    para.keepWithNext = fresh.keepWithNext;
    para.tabStops.clear();
    // Remembered because applyRunStyle() resolves each later run against this style.
    m_paragraphStyleId = styleId;

    const DocXStyleSheet::ParagraphProperties style = m_styles.paragraphProperties(styleId);
    // Where the style is silent, value_or() keeps the default restored above.
    para.paragraphSpacingBefore = style.spacingBefore.value_or(para.paragraphSpacingBefore);
    para.paragraphSpacingAfter = style.spacingAfter.value_or(para.paragraphSpacingAfter);
    if (style.line)
        applyLine(para, *style.line, style.lineRule.value_or(QString()));
    // These are already in points: unlike the attributes read by indentation(), they are not
    // divided by 20 here.
    para.indentLeft = style.indentLeft.value_or(para.indentLeft);
    para.indentRight = style.indentRight.value_or(para.indentRight);
    para.indentFirstLine = style.indentFirstLine.value_or(para.indentFirstLine);
    para.alignment = style.alignment.value_or(para.alignment);
    para.keepWithNext = style.keepWithNext.value_or(false);
    para.hasPageBreakBefore = style.pageBreakBefore.value_or(false);
    // A style is a heading by its name, or by the outline level it gives its paragraphs.
    if (const auto level = headingLevelOfStyle(m_styles.styleName(styleId))) {
        para.isHeading = true;
        para.headingLevel = *level;
    } else if (style.outlineLevel && *style.outlineLevel < 9) {
        // Outline levels count from 0 and heading levels from 1, so outline level 0 becomes
        // heading 1 and 8 becomes heading 9. The value 9 marks body text and makes no heading.
        para.isHeading = true;
        para.headingLevel = *style.outlineLevel + 1;
    }

    // The paragraph mark's formatting is kept apart from that of the runs. Its size later sets the
    // list marker and the paragraph's closing newline.
    const DocXStyleSheet::ResolvedRun mark = m_styles.runProperties(styleId);
    para.defaultBold = mark.bold;
    para.defaultItalic = mark.italic;
    para.defaultFontSize = mark.fontSize.value_or(fresh.defaultFontSize);
    para.defaultFontName = mark.fontName;
    // setSize() compares with this to tell whether a w:sz has already changed the mark's size.
    m_markStyleSize = para.defaultFontSize;
}

// Loads the formatting that the paragraph style and a character style give together into the
// current run. Direct run properties come afterwards and overwrite it field by field. Fields not
// assigned here, such as the highlight and the link, stay as run() left them.
void DocXMLParser::applyRunStyle(const QString& characterStyleId)
{
    // The null character keeps the two ids apart: "a" with "bc" and "ab" with "c" would otherwise
    // share one cache entry.
    const QString key = m_paragraphStyleId + QChar(0) + characterStyleId;
    auto cached = m_resolvedRuns.constFind(key);
    if (cached == m_resolvedRuns.constEnd())
        cached = m_resolvedRuns.insert(key, m_styles.runProperties(m_paragraphStyleId, characterStyleId));
    // A reference into the cache, which holds only while nothing else is inserted; the values are
    // copied out before the method returns.
    const DocXStyleSheet::ResolvedRun& style = *cached;
    const TextRun fresh;
    m_currentRun.isBold = style.bold;
    m_currentRun.isItalic = style.italic;
    m_currentRun.isStrikethrough = style.strikethrough;
    m_currentRun.isUnderline = style.underline;
    m_currentRun.fontSize = style.fontSize.value_or(fresh.fontSize);
    m_currentRun.fontName = style.fontName;
    m_currentRun.textColor = style.textColor;
    // Kept so that setSize() can tell a size given by the styles from one the run set itself.
    m_runStyleSize = m_currentRun.fontSize;
}

// Gives the colour of a named highlight, or nothing for a name outside the table, "none" included.
// The caller assigns that empty result, so such a name removes the highlight.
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
    // The table is in lower case, so "darkBlue" has to be folded to "darkblue" before comparing.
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
    // Unpacks the number byte by byte. For 0068DA it is 26842: red is 26842 / 65536 = 0, green is
    // 26842 / 256 = 104 (68 in hex), and blue is the remainder 218 (DA in hex).
    return QColor(int((*value / 65536) % 256), int((*value / 256) % 256), int(*value % 256));
}

// Decides whether a picture name from the document can serve as a file name. A refusal here does
// not fail the import: endDrawing() then uses the file name of the image part.
bool DocXMLParser::isAcceptableFileName(const QString& name)
{
    // The limit counts UTF-8 bytes, not characters: a name of 100 characters that take three bytes
    // each has 300 and is refused.
    const qsizetype bytes = name.toUtf8().size();
    if (bytes < 1 || bytes > 255 || name == u"." || name == u"..")
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char32_t c = name.at(i).isHighSurrogate() && i + 1 < name.size()
            ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1))
            : name.at(i).unicode();
        // A character above 0xFFFF fills two UTF-16 units, so its second half is skipped and not
        // judged on its own.
        if (c > 0xFFFF)
            ++i;
        // Path separators and the colon would let a name point at something other than a plain
        // file in one folder.
        if (c == U'/' || c == U'\\' || c == U':')
            return false;
        // Format characters are invisible; among them are the direction overrides, which can make
        // a name read differently from what it is.
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return false;
    }
    return true;
}

// Fails the whole import because of one picture, so that no document comes in with a picture
// silently lost. The flag m_abort ends the loop in parse() once the current handler returns, and
// m_imageFailure selects the error. Handlers have to return right after the call, since it does
// not stop them itself.
bool DocXMLParser::refusePicture()
{
    m_imageFailure = true;
    m_abort = true;
    return false;
}

// Reads the document once and returns its text or a DocXError. Nothing here clears the collected
// paragraphs or flags, so one parser object serves one call.
Expected<AttributedString, FormatError> DocXMLParser::parse()
{
    QXmlStreamReader reader(m_data);
    docxxml::prepare(reader);
    // atEnd() also turns true once the reader has an error, so malformed XML ends the loop as
    // well.
    while (!reader.atEnd() && !m_abort) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(reader.qualifiedName(), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            // Characters outside w:t, such as the white space between elements, are dropped. The
            // reader may deliver one text in several pieces, so they are appended until endText()
            // takes them.
            if (m_inText)
                m_currentText += reader.text();
            break;
        case QXmlStreamReader::DTD:
            // Entities can expand to far more text than the file holds. Raising an error stops the
            // reader, and the document is reported below as parsingFailed.
            if (docxxml::declaresEntities(reader))
                reader.raiseError(QStringLiteral("Entity declarations are not allowed."));
            break;
        default:
            break;
        }
    }
    // A refused picture ends the loop without a reader error, so it has to be tested separately,
    // before a half-read document could be built into a result.
    if (m_imageFailure)
        return Unexpected(DocXError::make(DocXError::Code::unsupportedImage));
    if (reader.hasError()) {
        QString message = reader.errorString();
        if (message.isEmpty())
            message = QStringLiteral("Unknown error");
        return Unexpected(DocXError::make(DocXError::Code::parsingFailed, message));
    }
    // Reached only when the whole document was read, so every paragraph that closed is in
    // m_paragraphs.
    buildAttributedString();
    return m_result;
}

// An element as a handler sees it: its attributes with the lookups every rule needs.
namespace {

// The name and the values are views into the reader's data and the attributes are held by
// reference, so an Element lives only as long as the handler call. A handler that keeps a value
// has to copy it into a QString.
struct Element {
    QStringView name;
    const QXmlStreamAttributes& attributes;

    // attr() returns an empty view both for an absent attribute and for an empty one; has() tells
    // the two apart.
    bool has(const char* key) const { return attributes.hasAttribute(QLatin1String(key)); }
    QStringView attr(const char* key) const { return attributes.value(QLatin1String(key)); }
    bool hasVal() const { return has("w:val"); }
    QStringView val() const { return attr("w:val"); }
};

} // namespace

// The rules for single elements, as static functions so that plain function pointers fit into the
// lookup tables. Being nested in the parser, they can reach its private state, which is passed in
// as p.
struct DocXMLParser::Handlers {
    using Start = void (*)(DocXMLParser&, const Element&);
    using End = void (*)(DocXMLParser&);

    struct StartEntry {
        Start handler;
        bool onlyInDrawing; // DrawingML placement and picture elements count only inside w:drawing
    };

    // Which run properties a rule sets: the run's own, or the paragraph mark's.
    enum class Target { none, run, paragraph };
    // The same elements, w:b for instance, format a run inside w:r/w:rPr and the paragraph mark
    // inside w:pPr/w:rPr. The open elements decide: in the second case no run is open, so the
    // result is paragraph. Outside both, the result is none and the callers change nothing.
    static Target target(const DocXMLParser& p)
    {
        return (p.m_inRunProperties && p.m_inRun) ? Target::run
             : p.m_inParagraphProperties         ? Target::paragraph
                                                 : Target::none;
    }

    // --- pictures --------------------------------------------------------------------------
    static void refuse(DocXMLParser& p, const Element&) { p.refusePicture(); }

    static void drawing(DocXMLParser& p, const Element&)
    {
        // The picture will be attached to the current run, so one has to be open. Nested drawings
        // are refused because there is a single set of drawing fields. The count is tested before
        // it grows, so exactly maximumDrawings pictures are accepted.
        if (!p.m_inRun || p.m_inDrawing || p.m_imageCount > maximumDrawings - 1) {
            p.refusePicture();
            return;
        }
        p.m_inDrawing = true;
        // Without these resets a drawing that lacks a picture or a size would take over those of
        // the drawing before it and pass the test in endDrawing().
        p.m_drawingID.reset();
        p.m_drawingSize.reset();
        p.m_drawingName.reset();
        ++p.m_imageCount;
    }

    static void sourceRectangle(DocXMLParser& p, const Element& e)
    {
        // Cropped pictures are refused: every edge must be 0.
        for (const auto& attribute : e.attributes) {
            // A value that is not a number counts as a crop too. An element without attributes has
            // no edges to check and is accepted.
            const auto value = docxxml::number(attribute.value());
            if (!value || *value != 0) {
                p.refusePicture();
                return;
            }
        }
    }

    // Accepts a picture only if it is neither turned nor mirrored. The attachment made in
    // endDrawing() is given bytes, type, size and name but no orientation, so a transform would be
    // lost without notice.
    static void transform(DocXMLParser& p, const Element& e)
    {
        if (e.has("rot")) {
            const auto rotation = docxxml::number(e.attr("rot"));
            if (!rotation || *rotation != 0) {
                p.refusePicture();
                return;
            }
        }
        for (const char* flip : {"flipH", "flipV"}) {
            // An absent flip is accepted like "0" and "false"; other spellings are refused, not
            // interpreted.
            if (e.has(flip) && e.attr(flip) != u"false" && e.attr(flip) != u"0") {
                p.refusePicture();
                return;
            }
        }
    }

    // Records the display size in points: cx="1270000" and cy="635000" become 100 by 50. A side
    // that is missing, unreadable, zero, negative or above the maximum refuses the picture.
    static void extent(DocXMLParser& p, const Element& e)
    {
        const auto cx = e.has("cx") ? docxxml::number(e.attr("cx")) : std::nullopt;
        const auto cy = e.has("cy") ? docxxml::number(e.attr("cy")) : std::nullopt;
        if (!cx || !cy || *cx <= 0 || *cy <= 0 || *cx > maximumExtentEmu || *cy > maximumExtentEmu) {
            p.refusePicture();
            return;
        }
        p.m_drawingSize = QSizeF(*cx / emuPerPoint, *cy / emuPerPoint);
    }

    // The name is only noted here; endDrawing() checks it before use.
    static void drawingProperties(DocXMLParser& p, const Element& e)
    {
        if (e.has("name"))
            p.m_drawingName = e.attr("name").toString();
        else
            p.m_drawingName.reset();
    }

    static void blip(DocXMLParser& p, const Element& e)
    {
        // A drawing stands for one picture, so a second a:blip inside it is refused.
        if (p.m_drawingID) {
            p.refusePicture();
            return;
        }
        // A linked picture lives outside the package and is never followed.
        if (e.has("r:link")) {
            p.refusePicture();
            return;
        }
        // The id has to name one of the images handed to the constructor; a missing part or one
        // that was left out there ends the import.
        const QString id = e.attr("r:embed").toString();
        if (!e.has("r:embed") || p.m_images.find(id) == p.m_images.end()) {
            p.refusePicture();
            return;
        }
        p.m_drawingID = id;
    }

    // --- structure -------------------------------------------------------------------------
    static void paragraph(DocXMLParser& p, const Element&)
    {
        // A new paragraph replaces the old one whole and receives the default style at once, so a
        // paragraph without w:pStyle is formatted too.
        p.m_currentParagraph = Paragraph();
        p.applyParagraphStyle(p.m_styles.defaultParagraphStyle());
    }
    static void paragraphProperties(DocXMLParser& p, const Element&) { p.m_inParagraphProperties = true; }

    static void run(DocXMLParser& p, const Element&)
    {
        p.m_inRun = true;
        // A run starts from the styles: the paragraph mark's own formatting is not the
        // formatting of the paragraph's text.
        p.m_currentRun = TextRun();
        // The paragraph's own style has to be known by now, which holds because w:pPr comes before
        // the runs.
        p.applyRunStyle(QString());
        // The link is copied into each run as it opens, because endHyperlink() clears the shared
        // value.
        if (p.m_inHyperlink && p.m_currentHyperlinkURL)
            p.m_currentRun.linkURL = p.m_currentHyperlinkURL;
    }

    static void runProperties(DocXMLParser& p, const Element&) { p.m_inRunProperties = true; }

    static void text(DocXMLParser& p, const Element&)
    {
        p.m_inText = true;
        p.m_currentText.clear();
    }

    // --- paragraph properties --------------------------------------------------------------
    static void paragraphStyle(DocXMLParser& p, const Element& e)
    {
        const QString id = e.val().toString();
        // A style the styles part does not define leaves the default paragraph style in place.
        if (p.m_styles.hasParagraphStyle(id))
            p.applyParagraphStyle(id);
        // The words of the id itself make a heading, whatever the styles part says.
        if (const auto level = headingLevelOfStyle(id)) {
            // An id "Heading2" that the styles part lacks still gives a level 2 heading, over the
            // formatting of the default style. An id without such words leaves the style's verdict
            // in place.
            p.m_currentParagraph.isHeading = true;
            p.m_currentParagraph.headingLevel = *level;
        }
    }

    static void justification(DocXMLParser& p, const Element& e)
    {
        // Without a value the alignment from the style stays.
        if (!e.hasVal())
            return;
        const QStringView val = e.val();
        if (val == u"center")
            p.m_currentParagraph.alignment = Alignment::center;
        else if (val == u"right")
            p.m_currentParagraph.alignment = Alignment::right;
        else if (val == u"both" || val == u"distribute")
            p.m_currentParagraph.alignment = Alignment::justified;
        else
            p.m_currentParagraph.alignment = Alignment::left;
    }

    // Reads indents in twentieths of a point; one that yields no number leaves the style's value
    // in place.
    static void indentation(DocXMLParser& p, const Element& e)
    {
        if (auto v = docxxml::number(e.attr("w:left")))
            p.m_currentParagraph.indentLeft = *v / 20;
        if (auto v = docxxml::number(e.attr("w:firstLine")))
            p.m_currentParagraph.indentFirstLine = *v / 20;
        // A hanging indent is a negative first-line indent: left 720 with hanging 360 gives 36 and
        // -18, so the first line starts at 18 points and the wrapped lines at 36. It is read last
        // and so wins over w:firstLine.
        if (auto v = docxxml::number(e.attr("w:hanging")))
            p.m_currentParagraph.indentFirstLine = *v / -20;
    }

    // Distances are in twentieths of a point, so w:before="240" gives 12. A run's letter spacing
    // is also a w:spacing element and arrives here, but it carries only w:val and so changes
    // nothing.
    static void spacing(DocXMLParser& p, const Element& e)
    {
        Paragraph& para = p.m_currentParagraph;
        if (auto v = docxxml::number(e.attr("w:before")))
            para.paragraphSpacingBefore = *v / 20;
        if (auto v = docxxml::number(e.attr("w:after")))
            para.paragraphSpacingAfter = *v / 20;
        if (auto line = docxxml::number(e.attr("w:line")))
            applyLine(para, *line, e.attr("w:lineRule").toString().toLower());
    }

    // An off value matters now that a style can ask for the break: the paragraph cancels it.
    static void pageBreakBefore(DocXMLParser& p, const Element& e) { p.m_currentParagraph.hasPageBreakBefore = isOn(e); }

    static void numberingProperties(DocXMLParser& p, const Element&) { p.m_inNumberingProperties = true; }

    static void listLevel(DocXMLParser& p, const Element& e)
    {
        // The flag ties the level to a paragraph's w:numPr; a w:ilvl elsewhere is ignored.
        if (!p.m_inNumberingProperties)
            return;
        if (auto level = docxxml::integer(e.val()))
            p.m_currentParagraph.listLevel = *level;
    }

    static void numberingId(DocXMLParser& p, const Element& e)
    {
        if (!p.m_inNumberingProperties)
            return;
        const auto id = docxxml::integer(e.val());
        // Ids start at 1; a w:numId of 0 stands for no numbering, so the paragraph does not become
        // a list item.
        if (!id || *id < 1)
            return;
        Paragraph& para = p.m_currentParagraph;
        para.isListItem = true;
        para.numId = *id;
        bool ordered = false;
        auto levels = p.m_numberingFormats.find(*id);
        if (levels != p.m_numberingFormats.end()) {
            // The format is looked up at the level read so far, so w:ilvl has to come before
            // w:numId. An unknown list or level leaves the item a bullet, while a format such as
            // "decimal" makes it ordered.
            auto format = levels->second.find(para.listLevel);
            if (format != levels->second.end())
                ordered = format->second != u"bullet";
        }
        para.isOrderedList = ordered;
    }

    // --- run properties --------------------------------------------------------------------
    // OOXML on/off values: "false", "0" and "off" turn a property off; no value or any other
    // value turns it on.
    static bool isOn(const Element& e)
    {
        const QStringView val = e.val();
        return !(val == u"false" || val == u"0" || val == u"off");
    }

    static void bold(DocXMLParser& p, const Element& e)
    {
        switch (target(p)) {
        case Target::run: p.m_currentRun.isBold = isOn(e); break;
        case Target::paragraph: p.m_currentParagraph.defaultBold = isOn(e); break;
        case Target::none: break;
        }
    }

    static void italic(DocXMLParser& p, const Element& e)
    {
        switch (target(p)) {
        case Target::run: p.m_currentRun.isItalic = isOn(e); break;
        case Target::paragraph: p.m_currentParagraph.defaultItalic = isOn(e); break;
        case Target::none: break;
        }
    }

    // Writes to the current run without asking target(). In a paragraph mark's properties this
    // touches the run already stored, or none yet, and run() starts afresh before the next text.
    static void underline(DocXMLParser& p, const Element& e)
    {
        // "none" takes back an underline the run's style gave it.
        p.m_currentRun.isUnderline = e.val() != u"none";
    }

    static void strikethrough(DocXMLParser& p, const Element& e)
    {
        p.m_currentRun.isStrikethrough = isOn(e);
    }

    // Reads a size in half-points, so 24 means 12 points. With fallback set, as for w:szCs, the
    // value is used only if the size is still the one from the styles.
    static void setSize(DocXMLParser& p, const Element& e, bool fallback)
    {
        const auto size = docxxml::number(e.val());
        if (!size)
            return;
        const double points = *size * 0.5;
        // The complex-script size only stands in while the size is still the one the styles gave.
        switch (target(p)) {
        case Target::run:
            // With 11 points from the styles, w:sz="28" gives 14 and a following w:szCs="22" is
            // ignored because 14 is not 11. Without the w:sz, w:szCs="32" would set 16.
            if (!fallback || p.m_currentRun.fontSize == p.m_runStyleSize)
                p.m_currentRun.fontSize = points;
            break;
        case Target::paragraph:
            if (!fallback || p.m_currentParagraph.defaultFontSize == p.m_markStyleSize)
                p.m_currentParagraph.defaultFontSize = points;
            break;
        case Target::none:
            break;
        }
    }
    static void size(DocXMLParser& p, const Element& e) { setSize(p, e, false); }
    static void complexScriptSize(DocXMLParser& p, const Element& e) { setSize(p, e, true); }

    static void fonts(DocXMLParser& p, const Element& e)
    {
        // The first of the four faces the element names, as written (themes are not read).
        std::optional<QString> font;
        for (const char* key : {"w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"}) {
            if (e.attributes.hasAttribute(QLatin1String(key))) {
                font = e.attributes.value(QLatin1String(key)).toString();
                break;
            }
        }
        // An element that names only theme fonts leaves the style's font in place.
        if (!font)
            return;
        if (target(p) == Target::run)
            p.m_currentRun.fontName = font;
        else if (target(p) == Target::paragraph)
            p.m_currentParagraph.defaultFontName = font;
    }

    static void textColor(DocXMLParser& p, const Element& e)
    {
        // Without a value the style's colour stays, but a value that color() cannot read clears
        // it.
        if (!e.hasVal())
            return;
        // "auto" takes back a colour the run's style gave it.
        if (e.val().compare(u"auto", Qt::CaseInsensitive) == 0)
            p.m_currentRun.textColor.reset();
        else
            p.m_currentRun.textColor = color(e.val());
    }

    static void verticalAlignment(DocXMLParser& p, const Element& e)
    {
        if (e.val() == u"superscript")
            p.m_currentRun.isSuperscript = true;
        else if (e.val() == u"subscript")
            p.m_currentRun.isSubscript = true;
    }

    static void highlight(DocXMLParser& p, const Element& e)
    {
        // An unknown name or "none" empties the highlight, which leaves room for a shading that
        // follows.
        if (e.hasVal())
            p.m_currentRun.highlightColor = highlightColor(e.val().toString());
    }

    static void shading(DocXMLParser& p, const Element& e)
    {
        // Paragraphs and table cells can carry w:shd as well; outside run properties it is
        // ignored.
        if (!p.m_inRunProperties || !e.has("w:fill"))
            return;
        // "auto" and white would not show as a highlight, so they are skipped. A highlight already
        // read wins over the fill.
        const QString fill = e.attr("w:fill").toString().toLower();
        if (fill != u"auto" && fill != u"ffffff" && !p.m_currentRun.highlightColor)
            p.m_currentRun.highlightColor = color(fill);
    }

    // --- run content -----------------------------------------------------------------------
    static void hyperlink(DocXMLParser& p, const Element& e)
    {
        // The flag is set even when no usable target is found; the runs inside are then read as
        // ordinary text.
        p.m_inHyperlink = true;
        if (!e.has("r:id"))
            return;
        // A target outside the allowed kinds is dropped while its text is kept, so a link cannot
        // fail the import.
        auto found = p.m_relationships.constFind(e.attr("r:id").toString());
        if (found != p.m_relationships.constEnd() && isAllowedLinkTarget(*found))
            p.m_currentHyperlinkURL = *found;
    }

    static void lineBreak(DocXMLParser& p, const Element& e)
    {
        // A page break becomes a form feed inside the run's text; other break types, and a break
        // without a type, become a newline.
        p.m_currentRun.text += e.attr("w:type") == u"page" ? QChar(0x0C) : QChar(u'\n');
    }

    static void tab(DocXMLParser& p, const Element&)
    {
        // A tab stop of the paragraph's properties changes nothing; in a run it is a tab.
        if (p.m_inParagraphProperties && !p.m_inRunProperties)
            return;
        p.m_currentRun.text += QChar(u'\t');
    }

    // --- ends of elements ------------------------------------------------------------------
    static void endDrawing(DocXMLParser& p)
    {
        // A drawing needs both a picture and a size by the time it closes, so one without an
        // a:blip, such as a chart, is refused here.
        if (!p.m_inDrawing || !p.m_drawingID || !p.m_drawingSize) {
            p.refusePicture();
            return;
        }
        auto image = p.m_images.find(*p.m_drawingID);
        if (image == p.m_images.end()) {
            p.refusePicture();
            return;
        }
        TextAttachment attachment;
        attachment.data = image->second.bytes;
        attachment.fileType = image->second.fileType;
        attachment.displaySize = *p.m_drawingSize;
        attachment.fileName = (p.m_drawingName && isAcceptableFileName(*p.m_drawingName)) ? *p.m_drawingName
                                                                                         : image->second.filename;
        // The offset is taken before the placeholder is added and so is the placeholder's own
        // index: after "ab" it is 2. Offsets therefore rise within a run, which
        // buildAttributedString() needs when it cuts the text.
        p.m_currentRun.attachments.emplace_back(int(p.m_currentRun.text.size()), std::move(attachment));
        p.m_currentRun.text += QChar(QChar::ObjectReplacementCharacter);
        p.m_inDrawing = false;
    }

    // Paragraphs without runs are stored too, so blank lines survive.
    static void endParagraph(DocXMLParser& p) { p.m_paragraphs.push_back(p.m_currentParagraph); }
    static void endParagraphProperties(DocXMLParser& p) { p.m_inParagraphProperties = false; }

    static void endRun(DocXMLParser& p)
    {
        // Runs without text are dropped. A run that holds only a picture is kept, since its
        // placeholder counts as text.
        if (!p.m_currentRun.text.isEmpty())
            p.m_currentParagraph.runs.push_back(p.m_currentRun);
        p.m_inRun = false;
    }

    static void endRunProperties(DocXMLParser& p) { p.m_inRunProperties = false; }

    static void endText(DocXMLParser& p)
    {
        // Appended, because one run can hold several w:t elements with tabs and breaks between
        // them.
        p.m_currentRun.text += p.m_currentText;
        p.m_inText = false;
        p.m_currentText.clear();
    }

    static void endHyperlink(DocXMLParser& p)
    {
        p.m_inHyperlink = false;
        p.m_currentHyperlinkURL.reset();
    }

    static void endNumberingProperties(DocXMLParser& p) { p.m_inNumberingProperties = false; }

    // --- the tables ------------------------------------------------------------------------
    // Keys point at string literals, so lookups by the reader's QStringView allocate nothing.
    static const QHash<QStringView, StartEntry>& starts()
    {
        // Built once, on first use. An element whose start handler raises a flag also needs a row
        // in ends() to lower it again, or the flag would affect the rest of the document.
        static const QHash<QStringView, StartEntry> table = {
            {u"w:pict", {refuse, false}},          // legacy (VML) pictures
            {u"w:object", {refuse, false}},        // OLE objects
            {u"w:drawing", {drawing, false}},
            {u"wp:anchor", {refuse, true}},        // floating pictures
            {u"a:srcRect", {sourceRectangle, true}},
            {u"a:xfrm", {transform, true}},
            {u"wp:extent", {extent, true}},
            {u"wp:docPr", {drawingProperties, true}},
            {u"a:blip", {blip, true}},
            {u"w:p", {paragraph, false}},
            {u"w:pPr", {paragraphProperties, false}},
            {u"w:r", {run, false}},
            {u"w:rPr", {runProperties, false}},
            {u"w:t", {text, false}},
            {u"w:pStyle", {paragraphStyle, false}},
            {u"w:jc", {justification, false}},
            {u"w:ind", {indentation, false}},
            {u"w:spacing", {spacing, false}},
            {u"w:pageBreakBefore", {pageBreakBefore, false}},
            {u"w:b", {bold, false}},
            {u"w:bCs", {bold, false}},
            {u"w:i", {italic, false}},
            {u"w:iCs", {italic, false}},
            {u"w:u", {underline, false}},
            {u"w:strike", {strikethrough, false}},
            {u"w:dstrike", {strikethrough, false}},
            {u"w:sz", {size, false}},
            {u"w:szCs", {complexScriptSize, false}},
            {u"w:rFonts", {fonts, false}},
            {u"w:color", {textColor, false}},
            {u"w:vertAlign", {verticalAlignment, false}},
            {u"w:highlight", {highlight, false}},
            {u"w:shd", {shading, false}},
            {u"w:hyperlink", {hyperlink, false}},
            {u"w:numPr", {numberingProperties, false}},
            {u"w:ilvl", {listLevel, false}},
            {u"w:numId", {numberingId, false}},
            {u"w:br", {lineBreak, false}},
            {u"w:tab", {tab, false}},
        };
        return table;
    }

    static const QHash<QStringView, End>& ends()
    {
        static const QHash<QStringView, End> table = {
            {u"w:drawing", endDrawing},
            {u"w:p", endParagraph},
            {u"w:pPr", endParagraphProperties},
            {u"w:r", endRun},
            {u"w:rPr", endRunProperties},
            {u"w:t", endText},
            {u"w:hyperlink", endHyperlink},
            {u"w:numPr", endNumberingProperties},
        };
        return table;
    }
};

bool DocXMLParser::isAllowedLinkTarget(QStringView target)
{
    // The qualifier is needed: without it the name would find this member function, and the call
    // would recurse without end.
    return mirefell::isAllowedLinkTarget(target);
}

void DocXMLParser::startElement(QStringView name, const QXmlStreamAttributes& attributes)
{
    const auto& table = Handlers::starts();
    const auto found = table.constFind(name);
    if (found == table.constEnd())
        return;   // an element the parser does not honour; what is inside it is still read
    // Outside a drawing these elements are passed over, not refused.
    if (found->onlyInDrawing && !m_inDrawing)
        return;
    found->handler(*this, Element{name, attributes});
}

void DocXMLParser::endElement(QStringView name)
{
    const auto& table = Handlers::ends();
    const auto found = table.constFind(name);
    if (found != table.constEnd())
        (*found)(*this);
}

// Second stage: writes the stored paragraphs into one string, each with its paragraph style, its
// list marker and its runs. Numbering is worked out here because it depends on the paragraphs that
// came before.
void DocXMLParser::buildAttributedString()
{
    QString text;
    std::vector<AttributedString::Run> runs;
    // Only the start of a piece is recorded, so pieces have to be added in text order, and the
    // start is taken before the text grows. Skipping empty pieces keeps two entries from sharing
    // one start.
    const auto append = [&](const QString& piece, const TextAttributes& attributes) {
        if (piece.isEmpty())
            return;
        runs.push_back({int(text.size()), AttributedString::share(attributes)});
        text += piece;
    };

    // The last number used, by list id and level: "3-0" is the top level of list 3.
    std::map<QString, int> counters;
    int previousNumId = 0;
    bool previousWasListItem = false;

    for (size_t p = 0; p < m_paragraphs.size(); ++p) {
        const Paragraph& paragraph = m_paragraphs[p];
        // The level comes from the file and may be negative, which would push the indents and the
        // bullet choice out of range.
        const int level = std::max(0, paragraph.listLevel);
        const double markerSize = paragraph.defaultFontSize > 0 ? paragraph.defaultFontSize : 12;

        ParagraphStyle style;
        style.alignment = textAlignment(paragraph.alignment);
        if (paragraph.isListItem) {
            // Each level adds 24 points, and the marker starts 18 points before the text: level 0
            // gives 24 and 6, level 2 gives 72 and 54.
            style.headIndent = (level + 1) * 24.0;
            style.firstLineHeadIndent = style.headIndent - 18;
            // The marker's tab ends where the item's text begins, so its first line starts
            // where its wrapped lines do.
            style.tabStops = {TextTabStop{TextAlignment::left, style.headIndent}};
        } else {
            style.headIndent = paragraph.indentLeft;
            // The stored first-line indent is relative to the left indent, while this field is
            // measured from the margin, hence the sum.
            style.firstLineHeadIndent = paragraph.indentLeft + paragraph.indentFirstLine;
        }
        style.tailIndent = 0;
        style.paragraphSpacingBefore = paragraph.paragraphSpacingBefore;
        style.paragraphSpacing = paragraph.paragraphSpacingAfter;
        style.lineHeightMultiple = paragraph.lineHeightMultiple;
        style.minimumLineHeight = paragraph.minimumLineHeight;
        style.maximumLineHeight = paragraph.maximumLineHeight;


        // Attributes for characters that belong to no run: the page break, the list marker and the
        // newline. They carry the paragraph style, so an empty paragraph keeps its spacing.
        TextAttributes plain;
        plain.font = TextFont{QString(), markerSize};
        plain.paragraphStyle = style;

        // A break before the very first paragraph would only open the text on a blank page.
        if (paragraph.hasPageBreakBefore && p > 0) {
            // A copy, so that the marker and the newline do not inherit the page break attribute.
            TextAttributes breakAttributes = plain;
            breakAttributes.custom.insert(attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
            append(QString(QChar(0x0C)), breakAttributes);
        }

        if (paragraph.isListItem) {
            if (previousNumId != 0 && previousNumId != paragraph.numId) {
                // The dash belongs to the prefix: "1-" matches the keys of list 1 but not "12-0".
                // A list that returns after another one starts again at 1.
                const QString prefix = QString::number(previousNumId) + u'-';
                // erase() returns the following entry, so the iterator moves on by itself only
                // when nothing was removed.
                for (auto it = counters.begin(); it != counters.end();)
                    it = it->first.startsWith(prefix) ? counters.erase(it) : std::next(it);
            }
        } else if (previousWasListItem) {
            // The first ordinary paragraph after a list forgets all numbers, so the next list
            // starts at 1.
            counters.clear();
        }

        // A list item without content gets no marker and uses up no number; only its newline is
        // written.
        if (!paragraph.runs.empty()) {
            if (paragraph.isListItem) {
                QString marker;
                if (paragraph.isOrderedList) {
                    const QString key = QString::number(paragraph.numId) + u'-' + QString::number(paragraph.listLevel);
                    // A key not seen before starts at 0, so the first item is numbered 1.
                    const int number = counters[key] + 1;
                    counters[key] = number;
                    marker = QString::number(number) + QStringLiteral(".\t");
                } else {
                    marker = QString(listBullet(level)) + u'\t';
                }
                append(marker, plain);
            }
            for (const TextRun& run : paragraph.runs) {
                TextAttributes attributes;
                TextFont font;
                // Headings take their size from the level and are always bold; the run's own font
                // and size are ignored, while italics, colours and lines still apply.
                if (paragraph.isHeading) {
                    font.pointSize = paragraphstructure::headingPointSize(paragraph.headingLevel);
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
                // The shift is based on the full size, not on the reduced one: at 12 points a
                // superscript is drawn at 7.8 and raised by 4.2, a subscript lowered by 2.4.
                if (run.isSubscript)
                    attributes.custom.insert(attributeKeys::baselineOffset, -0.2 * run.fontSize);
                else if (run.isSuperscript)
                    attributes.custom.insert(attributeKeys::baselineOffset, 0.35 * run.fontSize);
                attributes.backgroundColor = run.highlightColor;
                if (run.linkURL) {
                    const QUrl url(*run.linkURL, QUrl::StrictMode);
                    // A target that is not a valid URL leaves the text without a link and with its
                    // own look. For a valid one the link colour and underline are set after the
                    // run's own and replace them.
                    if (!run.linkURL->isEmpty() && url.isValid()) {
                        attributes.link = *run.linkURL;
                        attributes.foregroundColor = linkColor;
                        attributes.underlineStyle = 1;
                    }
                }
                if (run.attachments.empty()) {
                    append(run.text, attributes);
                } else {
                    // Cuts the run at its placeholders so that only those characters carry an
                    // attachment. With a picture at offset 2 of a five-character run, the pieces
                    // are 0 to 1, then 2, then 3 to 4. Adjacent pictures give empty pieces, which
                    // append() skips.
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

        // Newlines separate paragraphs and do not end them: three paragraphs give two, and the
        // text has no trailing one.
        if (p + 1 < m_paragraphs.size())
            append(QStringLiteral("\n"), plain);

        // Updated last, since the numbering rules above compare with the paragraph before.
        previousNumId = paragraph.numId;
        previousWasListItem = paragraph.isListItem;
    }
    m_result = AttributedString::fromRuns(text, std::move(runs));
}

} // namespace mirefell
