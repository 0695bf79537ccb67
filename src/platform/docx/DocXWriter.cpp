/*
 * Turns an attributed string into the parts of a WordprocessingML package and zips them.
 * DocumentWriter walks the paragraphs and their runs, sends elements through XmlBytes into one
 * byte buffer, and collects link targets on the way. packageEntries runs it first, because the
 * relationships part is built from those targets, and then adds content types, styles and the
 * header and footer parts. The flags from bandParts drive the section's references, the
 * relationships, the content types and the band files alike, so these four must change together.
 * DocXWriter's methods give out the document part alone, the parts as a map, or the finished
 * archive.
 */
#include "platform/docx/DocXWriter.h"

#include "platform/docx/DocXParagraphSpacingPostProcessor.h"
#include "platform/docx/ZipPackage.h"
#include "platform/text/ParagraphStructure.h"
#include "platform/text/TextAttributeKeys.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace mirefell {

namespace {

const QString wNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
// Also the stem of the relationship types: documentRelationships appends "/styles", "/hyperlink"
// and the band kinds to it.
const QString rNamespace = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Six upper-case digits without a number sign, as w:color and w:fill take them: red 255, green
// 128, blue 0 gives FF8000. The alpha value is dropped.
QString hex(const QColor& color)
{
    return QStringLiteral("%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// A twip is a twentieth of a point, so 36 points give 720. Fractions are rounded to the nearest
// whole twip, since the attributes take integers: 10.52 points are 210.4 and give 210.
QString twips(double points)
{
    return QString::number(qint64(std::round(points * 20)));
}

// The character range of XML 1.0. The callers below pass single UTF-16 units, so each half of a
// surrogate pair fails here and has to be handled by the caller.
bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Header and footer parts of a page setup: which ones the section references.
struct BandParts {
    // The two First flags stay false unless titlePage is set, because readers use first-page parts
    // only with that flag on.
    bool headerPage = false, footerPage = false, headerFirst = false, footerFirst = false;
    bool titlePage = false;
};

// Names relative to word/, as the relationships want them. The entry paths and the content types
// put the folder in front themselves.
const QString headerPageTarget = QStringLiteral("header-page.xml");
const QString footerPageTarget = QStringLiteral("footer-page.xml");
const QString headerFirstTarget = QStringLiteral("header-first.xml");
const QString footerFirstTarget = QStringLiteral("footer-first.xml");

// The bands that show on every page but the first and on the first page. The page number goes
// into the band of its edge; a band hidden on the first page makes the first page's parts
// differ, which the section's title-page flag switches on.
BandParts bandParts(const DocXPageSetup& page)
{
    BandParts parts;
    // The page number belongs to one edge, so at most one of these two is true.
    const bool numberTop = page.showPageNumbers && page.pageNumberAtTop;
    const bool numberBottom = page.showPageNumbers && !page.pageNumberAtTop;
    parts.headerPage = !page.header.isEmpty() || numberTop;
    parts.footerPage = !page.footer.isEmpty() || numberBottom;
    parts.titlePage = (!page.header.isEmpty() && !page.header.showOnFirstPage)
                   || (!page.footer.isEmpty() && !page.footer.showOnFirstPage);
    // The title-page flag switches both edges at once, so whatever should still show on the first
    // page needs a part of its own. With a header hidden there, an empty footer and the number at
    // the bottom, headerFirst is false and footerFirst true: the first page loses its header text
    // but keeps its number.
    if (parts.titlePage) {
        parts.headerFirst = (!page.header.isEmpty() && page.header.showOnFirstPage) || numberTop;
        parts.footerFirst = (!page.footer.isEmpty() && page.footer.showOnFirstPage) || numberBottom;
    }
    return parts;
}

// Writes XML into UTF-8 bytes as QXmlStreamWriter does, byte for byte, for the calls the
// document part makes (element names and attributes as given, an element without content
// closed as "<name/>", the same escapes, characters XML cannot hold left out), without its
// per-call device writes, which took most of the time of a long book's export.
class XmlBytes {
public:
    // Keeps a reference to the caller's array and appends to it, so the array must outlive this
    // object.
    explicit XmlBytes(QByteArray* out) : m_out(*out) {}

    void writeStartDocument(const QString& version, bool standalone)
    {
        finishStartTag();
        m_out += "<?xml version=\"";
        appendEscaped(version, false);
        m_out += standalone ? "\" encoding=\"UTF-8\" standalone=\"yes\"?>" : "\" encoding=\"UTF-8\"?>";
    }
    // Leaves the tag open so that attributes can follow; the next element or text closes it. The
    // name is kept for the end tag.
    void writeStartElement(const QString& name)
    {
        finishStartTag();
        m_out += '<';
        appendName(name);
        m_open.push_back(name);
        m_inStartTag = true;
    }
    // Not put on the open stack, so it takes no writeEndElement call: one made for it would end
    // the parent instead. Attributes may still follow, as the closing "/>" waits for the next
    // write.
    void writeEmptyElement(QAnyStringView name)
    {
        finishStartTag();
        m_out += '<';
        appendName(name);
        m_inStartTag = m_inEmptyElement = true;
    }
    // Belongs directly after writeStartElement or writeEmptyElement, while the tag is still open;
    // this is not checked here.
    void writeAttribute(QAnyStringView name, QAnyStringView value)
    {
        m_out += ' ';
        appendName(name);
        m_out += "=\"";
        // The view may hold UTF-16, Latin-1 or UTF-8. The 8-bit encodings agree on ASCII, so a
        // plain ASCII value is copied without decoding; other 8-bit values are decoded first, so
        // that escaping sees real characters.
        value.visit([this](auto view) {
            if constexpr (std::is_same_v<decltype(view), QStringView>)
                appendEscaped(view, true);
            else if (const QByteArrayView bytes(reinterpret_cast<const char*>(view.data()), view.size()); plainAsciiValue(bytes))
                m_out.append(bytes);
            else
                appendEscaped(QAnyStringView(view).toString(), true);
        });
        m_out += '"';
    }
    // Empty text still closes an open start tag. writeParagraph uses this to get separate opening
    // and closing tags for an element without content.
    void writeCharacters(QStringView text)
    {
        finishStartTag();
        appendEscaped(text, false);
    }
    // Without an open element this does nothing.
    void writeEndElement()
    {
        if (m_open.empty())
            return;
        // An element whose start tag is still open has no content and shrinks to one tag. If the
        // open tag is that of an empty child, the child is finished first and the parent gets a
        // full end tag: start a, end gives <a/>, while start a, empty b, end gives <a><b/></a>.
        if (m_inStartTag && !m_inEmptyElement) {
            m_out += "/>";
            m_inStartTag = false;
        } else {
            finishStartTag();
            m_out += "</";
            appendName(m_open.back());
            m_out += '>';
        }
        m_open.pop_back();
    }
    void writeEndDocument()
    {
        // Elements the caller left open are ended here, innermost first.
        while (!m_open.empty())
            writeEndElement();
        finishStartTag();
        m_out += '\n';
    }

private:
    // Run before anything that cannot stand inside a tag. It clears both flags, so a second call
    // in a row writes nothing.
    void finishStartTag()
    {
        if (!m_inStartTag)
            return;
        m_out += m_inEmptyElement ? "/>" : ">";
        m_inStartTag = m_inEmptyElement = false;
    }
    // Names are ASCII, as the writer spells them.
    void appendName(QAnyStringView name)
    {
        name.visit([this](auto view) {
            // UTF-16 names pass through the copying loop with markup off, so nothing in them is
            // escaped; 8-bit names are appended as they are.
            if constexpr (std::is_same_v<decltype(view), QStringView>)
                appendEscaped(view, false, false);
            else
                m_out.append(reinterpret_cast<const char*>(view.data()), view.size());
        });
    }

    // As QXmlStreamWriter escapes: markup characters always, line ends and tabs in attribute
    // values; characters XML cannot hold are left out. Stretches that need nothing are copied
    // whole: a book's text is mostly such stretches.
    void appendEscaped(QStringView text, bool inAttribute, bool markup = true)
    {
        const qsizetype n = text.size();
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.data());
        // Tells which units can be copied by cutting them down to one byte. Tabs and line ends
        // count as plain in text but not in an attribute, where a parser would turn them into
        // spaces unless they are written as character references.
        const auto plain = [&](char16_t c) {
            if (c >= 0x80)
                return false;
            if (!markup)
                return true;
            if (c >= 0x20)
                return c != u'<' && c != u'>' && c != u'&' && c != u'"';
            return !inAttribute && (c == u'\t' || c == u'\n' || c == u'\r');
        };
        qsizetype i = 0;
        // Each turn takes a plain stretch, a stretch past ASCII, or one special character, so the
        // index moves on every time. For "a<é" the turns write "a", then "&lt;", then the two
        // UTF-8 bytes of é.
        while (i < n) {
            qsizetype end = i;
            while (end < n && plain(chars[end]))
                ++end;
            if (end > i) {
                appendAscii(chars + i, end - i);
                i = end;
                continue;
            }
            const char16_t c = chars[i];
            if (c >= 0x80) {
                // A stretch past ASCII, as UTF-8; the two non-characters are left out.
                qsizetype wide = i;
                // Both halves of a surrogate pair lie in this range, so a pair stays within one
                // stretch and is converted as one character. Cutting the stretch between them
                // would break it.
                while (wide < n && chars[wide] >= 0x80 && chars[wide] < 0xFFFE)
                    ++wide;
                if (wide > i)
                    m_out += text.mid(i, wide - i).toUtf8();
                else
                    ++wide;   // U+FFFE or U+FFFF
                i = wide;
                continue;
            }
            switch (c) {
            case u'<': m_out += "&lt;"; break;
            case u'>': m_out += "&gt;"; break;
            case u'&': m_out += "&amp;"; break;
            case u'"': m_out += "&quot;"; break;
            case u'\t': m_out += "&#9;"; break;
            case u'\n': m_out += "&#10;"; break;
            case u'\r': m_out += "&#13;"; break;
            default: break;   // other control characters are left out
            }
            ++i;
        }
    }
    // An attribute value written as it stands (the writer's own numbers and keywords).
    static bool plainAsciiValue(QByteArrayView bytes)
    {
        // Stricter than the test for UTF-16 text, as it also turns down the delete character. A
        // byte past ASCII fails whether char is signed or not: it is either below 0x20 or above
        // 0x7E.
        return std::all_of(bytes.begin(), bytes.end(), [](char c) {
            return c >= 0x20 && c < 0x7F && c != '<' && c != '>' && c != '&' && c != '"';
        });
    }
    // Each unit must be below 0x80, as the copy keeps only the low byte.
    void appendAscii(const char16_t* chars, qsizetype count)
    {
        const qsizetype at = m_out.size();
        // Growing to at least double the capacity keeps reallocations few when many short pieces
        // are appended.
        if (m_out.capacity() < at + count)
            m_out.reserve(std::max(at + count, m_out.capacity() * 2));
        m_out.resize(at + count);
        // Taken after the resize, which may move the buffer.
        char* out = m_out.data() + at;
        for (qsizetype k = 0; k < count; ++k)
            out[k] = char(chars[k]);
    }

    QByteArray& m_out;
    // Names of started elements that have not ended, innermost last.
    std::vector<QString> m_open;
    // True from writing "<name" until its closing bracket. The flag below is set only together
    // with this one and picks "/>" over ">".
    bool m_inStartTag = false;
    bool m_inEmptyElement = false;
};

// Builds the document part in one pass. The link list and the paragraph counter are not reset by
// write, so an instance serves one document.
class DocumentWriter {
public:
    explicit DocumentWriter(QByteArray* out, const std::optional<DocXPageSetup>& page = std::nullopt,
                            const std::optional<DocXWriter::Spacing>& spacing = std::nullopt)
        : m_xml(out), m_page(page), m_spacing(spacing)
    {
    }

    // Filled in run order while the text is written, so it is complete only after write. The entry
    // at index 0 has the id rIdLink1, a numbering that documentRelationships repeats; a target
    // used by two runs is listed twice.
    QStringList hyperlinkTargets;

    void write(const AttributedString& text)
    {
        m_xml.writeStartDocument(QStringLiteral("1.0"), true);
        m_xml.writeStartElement(QStringLiteral("w:document"));
        m_xml.writeAttribute(QStringLiteral("xmlns:w"), wNamespace);
        m_xml.writeAttribute(QStringLiteral("xmlns:r"), rNamespace);
        m_xml.writeStartElement(QStringLiteral("w:body"));
        const auto paragraphs = text.paragraphRanges();
        // Text without paragraphs still gets one, so the body has a line to show.
        if (paragraphs.empty())
            m_xml.writeEmptyElement(QStringLiteral("w:p"));
        for (const TextRange& paragraph : paragraphs)
            writeParagraph(text, paragraph);
        if (m_spacing && m_spacing->appendFinalParagraph && !m_spacing->paragraphs.empty()) {
            // The empty paragraph after a final line break keeps the last paragraph's spacing
            // but not its page break, which would open a blank page at the end.
            DocXParagraphSpacingPostProcessor::Spacing last = m_spacing->paragraphs.back();
            last.pageBreakBefore = false;
            if (last.elementXML()) {
                m_xml.writeStartElement(QStringLiteral("w:p"));
                m_xml.writeStartElement(QStringLiteral("w:pPr"));
                writeSpacing(last);
                m_xml.writeEndElement();
                m_xml.writeEndElement();
            } else {
                m_xml.writeEmptyElement(QStringLiteral("w:p"));
            }
        }
        // The body's own section properties have to come after its last paragraph.
        writeSection();
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // The children follow the order the schema fixes: band references, page size, margins, number
    // type, title-page flag. A new element has to go into its place in that order.
    void writeSection()
    {
        m_xml.writeStartElement(QStringLiteral("w:sectPr"));
        if (!m_page) {
            // US Letter with one-inch margins.
            m_xml.writeEmptyElement(QStringLiteral("w:pgSz"));
            // An inch has 1440 twips, so 12240 is 8.5 inches and 15840 is 11; the 720 below is
            // half an inch.
            m_xml.writeAttribute(QStringLiteral("w:w"), QStringLiteral("12240"));
            m_xml.writeAttribute(QStringLiteral("w:h"), QStringLiteral("15840"));
            m_xml.writeEmptyElement(QStringLiteral("w:pgMar"));
            for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
                m_xml.writeAttribute(QLatin1String(side), QStringLiteral("1440"));
            m_xml.writeAttribute(QStringLiteral("w:header"), QStringLiteral("720"));
            m_xml.writeAttribute(QStringLiteral("w:footer"), QStringLiteral("720"));
            m_xml.writeAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
            m_xml.writeEndElement();
            return;
        }
        const DocXPageSetup& page = *m_page;
        // packageEntries works the flags out from the same setup, so every id referenced here has
        // its relationship and its part in the package.
        const BandParts parts = bandParts(page);
        // The ids are spelled out again in documentRelationships and must match there, or the
        // reference leads nowhere.
        const auto reference = [&](const char* element, const char* type, const char* id) {
            m_xml.writeEmptyElement(QLatin1String(element));
            m_xml.writeAttribute(QStringLiteral("w:type"), QLatin1String(type));
            m_xml.writeAttribute(QStringLiteral("r:id"), QLatin1String(id));
        };
        if (parts.headerPage)
            reference("w:headerReference", "default", "rIdHeaderPage");
        if (parts.headerFirst)
            reference("w:headerReference", "first", "rIdHeaderFirst");
        if (parts.footerPage)
            reference("w:footerReference", "default", "rIdFooterPage");
        if (parts.footerFirst)
            reference("w:footerReference", "first", "rIdFooterFirst");
        m_xml.writeEmptyElement(QStringLiteral("w:pgSz"));
        m_xml.writeAttribute(QStringLiteral("w:w"), twips(page.pageSize.width()));
        m_xml.writeAttribute(QStringLiteral("w:h"), twips(page.pageSize.height()));
        // This mark does not turn the page: width and height are written as the setup gives them.
        if (page.landscape)
            m_xml.writeAttribute(QStringLiteral("w:orient"), QStringLiteral("landscape"));
        m_xml.writeEmptyElement(QStringLiteral("w:pgMar"));
        m_xml.writeAttribute(QStringLiteral("w:top"), twips(page.top));
        m_xml.writeAttribute(QStringLiteral("w:right"), twips(page.right));
        m_xml.writeAttribute(QStringLiteral("w:bottom"), twips(page.bottom));
        m_xml.writeAttribute(QStringLiteral("w:left"), twips(page.left));
        // The bands sit in the middle of their margins, as on the editor's pages.
        m_xml.writeAttribute(QStringLiteral("w:header"), twips(std::max(0.0, page.top / 2)));
        // A margin of 72 points puts the band at 36, written as 720 twips. A negative margin would
        // give a negative distance, so it is held at 0.
        m_xml.writeAttribute(QStringLiteral("w:footer"), twips(std::max(0.0, page.bottom / 2)));
        m_xml.writeAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
        const bool roman = page.pageNumberStyle == DocXPageSetup::NumberStyle::romanLower
                        || page.pageNumberStyle == DocXPageSetup::NumberStyle::romanUpper;
        // Left out where the defaults, arabic numbers counting from 1, already fit. The styles
        // with words or dashes around the number do not appear here, because pageNumberRuns writes
        // those as text in the band.
        if (page.showPageNumbers && (roman || page.startingPageNumber != 1)) {
            m_xml.writeEmptyElement(QStringLiteral("w:pgNumType"));
            if (roman)
                m_xml.writeAttribute(QStringLiteral("w:fmt"),
                                     page.pageNumberStyle == DocXPageSetup::NumberStyle::romanLower
                                         ? QStringLiteral("lowerRoman")
                                         : QStringLiteral("upperRoman"));
            if (page.startingPageNumber != 1)
                m_xml.writeAttribute(QStringLiteral("w:start"), QString::number(page.startingPageNumber));
        }
        if (parts.titlePage)
            m_xml.writeEmptyElement(QStringLiteral("w:titlePg"));
        m_xml.writeEndElement();
    }

    // The range includes the line end, which is cut off first. Paragraph properties are written
    // next, in the order the schema fixes, and then the runs; within the properties a new element
    // must keep to that order.
    void writeParagraph(const AttributedString& text, TextRange paragraph)
    {
        const QString& plain = text.string();
        // The content without its terminator.
        int end = paragraph.end();
        // A carriage return and line feed pair counts as one line end. For "ab" followed by both,
        // the end goes from 4 to 3 to 2 and leaves two characters; a paragraph of a single line
        // feed leaves none.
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
        // The first character speaks for the whole paragraph. In a paragraph that holds only a
        // line end, that is the line end itself, so an empty line still has its style and font.
        const TextAttributes& first = text.attributes(paragraph.location);
        const ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle());
        // Used only to work out the spacing. The 12 points for text without a font match the 24
        // half points that styles() sets as the default.
        const double fontSize = first.font ? first.font->pointSize : 12.0;
        const std::optional<int> headingLevel = paragraphstructure::headingLevel(text, content);
        // A form feed opening the paragraph is its break-before; any other stays in its run. Word
        // and LibreOffice take no break before the first paragraph of a document, so one that
        // opens the text stays in its run too, a page break they honour: the text opens on a
        // blank page, and reads back with its break.
        const bool leadingBreak = content.length > 0 && plain.at(content.location) == QChar(0x0C)
            && paragraph.location > 0;
        const bool pageBreak = style.pageBreakBefore || leadingBreak;

        m_xml.writeStartElement(QStringLiteral("w:p"));
        m_xml.writeStartElement(QStringLiteral("w:pPr"));
        if (headingLevel)
            element(QStringLiteral("w:pStyle"), QStringLiteral("Heading%1").arg(*headingLevel));
        // Worked out even when spacing was given from outside, because the test before the end of
        // the properties needs to know whether the paragraph had any of its own.
        auto spacing = DocXParagraphSpacingPostProcessor::spacing(style, fontSize);
        const bool ownSpacing = spacing.beforeTwips || spacing.afterTwips || spacing.lineTwips;
        // The given spacing stands first after the style, where the spacing pass puts it.
        bool propertiesWritten = headingLevel.has_value();
        if (m_spacing) {
            // Takes one given entry per paragraph, and the last entry serves again when the text
            // has more paragraphs than the list: with three entries, the fifth paragraph uses
            // index 2.
            const auto& given = m_spacing->paragraphs[std::min(m_paragraph++, m_spacing->paragraphs.size() - 1)];
            propertiesWritten = writeSpacing(given) || propertiesWritten;
        }
        if (style.keepWithNext) {
            m_xml.writeEmptyElement(QStringLiteral("w:keepNext"));
            propertiesWritten = true;
        }
        // Given spacing brings its own break, so the paragraph's is written only without it. The
        // same holds for w:spacing below; otherwise the element could appear twice.
        if (pageBreak && !m_spacing)
            m_xml.writeEmptyElement(QStringLiteral("w:pageBreakBefore"));
        if (!style.tabStops.empty()) {
            propertiesWritten = true;
            m_xml.writeStartElement(QStringLiteral("w:tabs"));
            for (const TextTabStop& t : style.tabStops) {
                m_xml.writeEmptyElement(QStringLiteral("w:tab"));
                // Alignments other than right and centre are written as left.
                m_xml.writeAttribute(QStringLiteral("w:val"), t.alignment == TextAlignment::right    ? QStringLiteral("right")
                                                              : t.alignment == TextAlignment::center ? QStringLiteral("center")
                                                                                                     : QStringLiteral("left"));
                m_xml.writeAttribute(QStringLiteral("w:pos"), twips(t.location));
            }
            m_xml.writeEndElement(); // w:tabs
        }
        if (ownSpacing && !m_spacing) {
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
        // The style measures the first line from the margin, while Word measures it from the left
        // indent. A head indent of 36 with a first line at 18 gives -18, written as left 720 and
        // hanging 360; a head indent of 0 with a first line at 36 gives firstLine 720.
        const double firstLine = style.firstLineHeadIndent - style.headIndent;
        if (style.headIndent != 0 || firstLine != 0 || style.tailIndent < 0) {
            propertiesWritten = true;
            m_xml.writeEmptyElement(QStringLiteral("w:ind"));
            m_xml.writeAttribute(QStringLiteral("w:left"), twips(style.headIndent));
            // A negative tail indent is a distance in from the right edge, so its sign is turned
            // for w:right. Zero or a positive one writes no right indent.
            if (style.tailIndent < 0)
                m_xml.writeAttribute(QStringLiteral("w:right"), twips(-style.tailIndent));
            if (firstLine > 0)
                m_xml.writeAttribute(QStringLiteral("w:firstLine"), twips(firstLine));
            else if (firstLine < 0)
                m_xml.writeAttribute(QStringLiteral("w:hanging"), twips(-firstLine));
        }
        // Word's name for justified text is "both". Natural alignment writes nothing and leaves
        // the choice to the style.
        switch (style.alignment) {
        case TextAlignment::center: element(QStringLiteral("w:jc"), QStringLiteral("center")); break;
        case TextAlignment::right: element(QStringLiteral("w:jc"), QStringLiteral("right")); break;
        case TextAlignment::justified: element(QStringLiteral("w:jc"), QStringLiteral("both")); break;
        case TextAlignment::left: element(QStringLiteral("w:jc"), QStringLiteral("left")); break;
        case TextAlignment::natural: break;
        }
        propertiesWritten = propertiesWritten || style.alignment != TextAlignment::natural;
        // An empty paragraph's mark carries its font, so the empty line keeps its height; a
        // paragraph that holds only its break is empty too. (A mark's bold or italic would pass
        // to every run of the paragraph, so it is never set.)
        const TextRange runs = leadingBreak ? TextRange{content.location + 1, content.length - 1} : content;
        if (runs.length == 0 && first.font) {
            TextAttributes mark;
            mark.font = TextFont{first.font->family, first.font->pointSize};
            m_xml.writeStartElement(QStringLiteral("w:rPr"));
            writeRunProperties(mark);
            m_xml.writeEndElement();
            propertiesWritten = true;
        }
        // Where only the paragraph's own spacing or break stood, the spacing pass leaves the
        // properties open and closed, not as one empty element.
        if (m_spacing && !propertiesWritten && (ownSpacing || pageBreak))
            m_xml.writeCharacters(QString());
        m_xml.writeEndElement(); // w:pPr

        // Run ranges count from the start of the whole text, not of the paragraph, so they are cut
        // from the full string.
        text.enumerateRuns(runs, [&](const TextAttributes& attributes, TextRange range) {
            writeRun(attributes, QStringView(plain).mid(range.location, range.length));
        });
        m_xml.writeEndElement(); // w:p
    }

    // The spacing and page-break-before elements of `spacing`, as the spacing pass writes them;
    // answers whether there were any.
    bool writeSpacing(const DocXParagraphSpacingPostProcessor::Spacing& spacing)
    {
        // A line rule on its own is enough to write the element here.
        const bool any = spacing.beforeTwips || spacing.afterTwips || spacing.lineTwips || spacing.lineRule;
        if (any) {
            m_xml.writeEmptyElement(QStringLiteral("w:spacing"));
            if (spacing.beforeTwips)
                m_xml.writeAttribute(QStringLiteral("w:before"), QString::number(*spacing.beforeTwips));
            if (spacing.afterTwips)
                m_xml.writeAttribute(QStringLiteral("w:after"), QString::number(*spacing.afterTwips));
            if (spacing.lineTwips)
                m_xml.writeAttribute(QStringLiteral("w:line"), QString::number(*spacing.lineTwips));
            if (spacing.lineRule)
                m_xml.writeAttribute(QStringLiteral("w:lineRule"), *spacing.lineRule);
        }
        if (spacing.pageBreakBefore)
            m_xml.writeEmptyElement(QStringLiteral("w:pageBreakBefore"));
        return any || spacing.pageBreakBefore;
    }

    void element(const QString& name, const QString& value)
    {
        m_xml.writeEmptyElement(name);
        m_xml.writeAttribute(QStringLiteral("w:val"), value);
    }

    // Serves both runs and the mark of an empty paragraph. The elements stand in the order the
    // schema fixes for run properties, which is why bold, size and underline are not grouped by
    // where they come from.
    void writeRunProperties(const TextAttributes& a)
    {
        // An offset that is not set reads as 0 and means normal text. Only its sign is written, as
        // superscript or subscript; the distance itself affects nothing here.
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
            // w:sz counts half points: 10.5 points give 21, and a raised run of 7.8 points is
            // first scaled to 12 and gives 24. The floor of 1 keeps a tiny size from rounding to
            // 0.
            const QString halfPoints = QString::number(std::max<qint64>(1, qint64(std::round(points * 2))));
            element(QStringLiteral("w:sz"), halfPoints);
            element(QStringLiteral("w:szCs"), halfPoints);
        }
        // A nonzero style other than 9 is written as a single line.
        if (a.underlineStyle && *a.underlineStyle != 0)
            element(QStringLiteral("w:u"), *a.underlineStyle == 9 ? QStringLiteral("double") : QStringLiteral("single"));
        if (a.backgroundColor && a.backgroundColor->isValid()) {
            // The pattern "clear" draws nothing over the fill, so the background colour shows as
            // it is.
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

    // A run becomes one w:r element, inside a w:hyperlink when it has a target that is not empty.
    // Characters that Word expresses as elements split its text into several w:t pieces.
    void writeRun(const TextAttributes& attributes, QStringView text)
    {
        const bool linked = attributes.link && !attributes.link->isEmpty();
        if (linked) {
            // The target is added before the id is made, so the first link gets rIdLink1. The
            // address itself stands only in the relationships part.
            hyperlinkTargets << *attributes.link;
            m_xml.writeStartElement(QStringLiteral("w:hyperlink"));
            m_xml.writeAttribute(QStringLiteral("r:id"), QStringLiteral("rIdLink%1").arg(hyperlinkTargets.size()));
        }
        m_xml.writeStartElement(QStringLiteral("w:r"));
        m_xml.writeStartElement(QStringLiteral("w:rPr"));
        writeRunProperties(attributes);
        m_xml.writeEndElement();

        // Text gathers here until a character needs an element of its own, and is then flushed
        // before that element to keep the order: "a", tab, "b" gives a text, a w:tab and a second
        // text.
        QString pending;
        const auto flush = [&] {
            if (pending.isEmpty())
                return;
            m_xml.writeStartElement(QStringLiteral("w:t"));
            // Without this attribute a reader may drop spaces at the ends of the piece, and words
            // would run together where runs meet.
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
                // The two halves go in together and the index skips the second. Tested singly,
                // each half would land in the next branch and be replaced.
                pending += c;
                pending += text[++i];
            } else if (c.isSurrogate()) {
                // Half a pair on its own has no UTF-8 form, so the replacement character takes its
                // place.
                pending += QChar(QChar::ReplacementCharacter);
            } else if (isXmlCharacter(c.unicode()) && c != u'\n' && c != u'\r') {
                // Line feeds and carriage returns inside the run are dropped here, as are control
                // characters that XML cannot hold.
                pending += c;
            }
        }
        // Writes what gathered after the last special character; without it the end of the run
        // would be lost.
        flush();
        m_xml.writeEndElement(); // w:r
        if (linked)
            m_xml.writeEndElement();
    }

    XmlBytes m_xml;
    std::optional<DocXPageSetup> m_page;
    std::optional<DocXWriter::Spacing> m_spacing;
    // Index of the next given spacing entry. It moves on only when spacing was given.
    size_t m_paragraph = 0;
};

// One header or footer part: the band's three texts on one line (left, centre on a centred tab
// stop, right on a right tab stop), then the page number on a line of its own when it belongs
// to this edge. "{page}" in a band text is the page number too.
QByteArray bandPart(const char* root, const DocXPageSetup& page, const DocXPageSetup::Band* band, bool pageNumber)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QLatin1String(root));
    xml.writeAttribute(QStringLiteral("xmlns:w"), wNamespace);
    xml.writeAttribute(QStringLiteral("xmlns:r"), rNamespace);

    // Sizes are in half points: the band text is written with 24, which is 12 pt, and the page
    // number's own line with 22, which is 11 pt.
    const auto runProperties = [&](int halfPoints) {
        xml.writeStartElement(QStringLiteral("w:rPr"));
        xml.writeEmptyElement(QStringLiteral("w:rFonts"));
        xml.writeAttribute(QStringLiteral("w:ascii"), QStringLiteral("Times New Roman"));
        xml.writeAttribute(QStringLiteral("w:hAnsi"), QStringLiteral("Times New Roman"));
        xml.writeEmptyElement(QStringLiteral("w:sz"));
        xml.writeAttribute(QStringLiteral("w:val"), QString::number(halfPoints));
        xml.writeEndElement();
    };
    const auto textRun = [&](const QString& text, int halfPoints) {
        // Empty text writes no run, so callers can pass the empty stretches around a placeholder
        // without a check.
        if (text.isEmpty())
            return;
        xml.writeStartElement(QStringLiteral("w:r"));
        runProperties(halfPoints);
        xml.writeStartElement(QStringLiteral("w:t"));
        xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        // Filters unit by unit, so surrogates are let through: a character past U+FFFF arrives as
        // two of them, and the range test would reject both.
        QString safe;
        for (QChar c : text)
            if (isXmlCharacter(c.unicode()) || c.isSurrogate())
                safe += c;
        xml.writeCharacters(safe);
        xml.writeEndElement();
        xml.writeEndElement();
    };
    // The run inside the field is only the stored result. A reader shows its own count in its
    // place when it works out the field.
    const auto field = [&](const QString& instruction, const QString& shown, int halfPoints) {
        xml.writeStartElement(QStringLiteral("w:fldSimple"));
        xml.writeAttribute(QStringLiteral("w:instr"), instruction);
        textRun(shown, halfPoints);
        xml.writeEndElement();
    };
    // The page number as the setup formats it, with fields where the numbers go.
    const auto pageNumberRuns = [&](int halfPoints) {
        // The roman styles fall under the default with a bare field, because their digits come
        // from the number format that writeSection puts on the section.
        switch (page.pageNumberStyle) {
        case DocXPageSetup::NumberStyle::pageOfTotal:
            textRun(QStringLiteral("Page "), halfPoints);
            field(QStringLiteral(" PAGE "), QStringLiteral("1"), halfPoints);
            textRun(QStringLiteral(" of "), halfPoints);
            field(QStringLiteral(" NUMPAGES "), QStringLiteral("1"), halfPoints);
            break;
        case DocXPageSetup::NumberStyle::dashNumber:
            textRun(QStringLiteral("- "), halfPoints);
            field(QStringLiteral(" PAGE "), QStringLiteral("1"), halfPoints);
            textRun(QStringLiteral(" -"), halfPoints);
            break;
        default:
            field(QStringLiteral(" PAGE "), QStringLiteral("1"), halfPoints);
            break;
        }
    };
    const auto bandText = [&](const QString& text) {
        // Writes the text before each placeholder, then the number, then goes on behind it. In
        // "Draft {page} x" the placeholder is found at 6, so "Draft " is written, the search
        // resumes at 12, and " x" follows after the loop. Text without a placeholder goes out in
        // one piece.
        const QString placeholder = QStringLiteral("{page}");
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(placeholder); at >= 0; at = text.indexOf(placeholder, from)) {
            textRun(text.mid(from, at - from), 24);
            pageNumberRuns(24);
            from = at + placeholder.size();
        }
        textRun(text.mid(from), 24);
    };
    const auto tabRun = [&] {
        xml.writeStartElement(QStringLiteral("w:r"));
        xml.writeEmptyElement(QStringLiteral("w:tab"));
        xml.writeEndElement();
    };

    // The width between the margins: 612 points less 72 on each side is 468, which puts the centre
    // stop at 4680 twips and the right stop at 9360. Margins wider than the page give 0 rather
    // than a negative stop.
    const double width = std::max(0.0, page.pageSize.width() - page.left - page.right);
    if (band && !band->isEmpty()) {
        xml.writeStartElement(QStringLiteral("w:p"));
        xml.writeStartElement(QStringLiteral("w:pPr"));
        xml.writeStartElement(QStringLiteral("w:tabs"));
        xml.writeEmptyElement(QStringLiteral("w:tab"));
        xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("center"));
        xml.writeAttribute(QStringLiteral("w:pos"), twips(width / 2));
        xml.writeEmptyElement(QStringLiteral("w:tab"));
        xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("right"));
        xml.writeAttribute(QStringLiteral("w:pos"), twips(width));
        xml.writeEndElement();
        xml.writeEndElement();
        bandText(band->left);
        // The tabs depend on what follows them. With only a right text both are written, so it
        // passes over the centre stop and still lands on the right one.
        if (!band->center.isEmpty() || !band->right.isEmpty())
            tabRun();
        bandText(band->center);
        if (!band->right.isEmpty()) {
            tabRun();
            bandText(band->right);
        }
        xml.writeEndElement();
    }
    // A paragraph of its own, so the number's alignment does not depend on the tab stops of the
    // band text.
    if (pageNumber) {
        xml.writeStartElement(QStringLiteral("w:p"));
        xml.writeStartElement(QStringLiteral("w:pPr"));
        xml.writeEmptyElement(QStringLiteral("w:jc"));
        switch (page.pageNumberAlignment) {
        case DocXPageSetup::NumberAlignment::left: xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("left")); break;
        case DocXPageSetup::NumberAlignment::center: xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("center")); break;
        case DocXPageSetup::NumberAlignment::right: xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("right")); break;
        }
        xml.writeEndElement();
        pageNumberRuns(22);
        xml.writeEndElement();
    }
    if ((!band || band->isEmpty()) && !pageNumber)
        xml.writeEmptyElement(QStringLiteral("w:p"));   // a part holds at least one paragraph
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Lists only the band parts that the flags name, the same ones packageEntries adds. Without its
// override a band would count as plain XML by the default for its extension.
QByteArray contentTypes(const BandParts& parts)
{
    QByteArray out = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>");
    // The word override is special only in a member function's declaration, so it can name a local
    // lambda.
    const auto override = [&](bool present, const QString& target, const char* kind) {
        if (present)
            out += QStringLiteral("<Override PartName=\"/word/%1\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.%2+xml\"/>")
                       .arg(target, QLatin1String(kind))
                       .toUtf8();
    };
    override(parts.headerPage, headerPageTarget, "header");
    override(parts.headerFirst, headerFirstTarget, "header");
    override(parts.footerPage, footerPageTarget, "footer");
    override(parts.footerFirst, footerFirstTarget, "footer");
    out += "</Types>";
    return out;
}

// The entry point of the package: a reader follows this relationship to find the main document.
// The target is relative to the package root.
QByteArray packageRelationships()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>");
}

// Targets are relative to word/, where the document part lies. rId1 is the styles part; bands and
// links have worded ids, so the three groups cannot clash.
QByteArray documentRelationships(const QStringList& hyperlinkTargets, const BandParts& parts = {})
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
    const auto band = [&](bool present, const char* id, const char* kind, const QString& target) {
        if (!present)
            return;
        xml.writeEmptyElement(QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), QLatin1String(id));
        xml.writeAttribute(QStringLiteral("Type"), rNamespace + u'/' + QLatin1String(kind));
        xml.writeAttribute(QStringLiteral("Target"), target);
    };
    band(parts.headerPage, "rIdHeaderPage", "header", headerPageTarget);
    band(parts.headerFirst, "rIdHeaderFirst", "header", headerFirstTarget);
    band(parts.footerPage, "rIdFooterPage", "footer", footerPageTarget);
    band(parts.footerFirst, "rIdFooterFirst", "footer", footerFirstTarget);
    // Numbers the links from 1 in list order, as writeRun did while it filled the list. Sorting
    // the list or dropping repeats in between would send links to the wrong targets.
    for (qsizetype i = 0; i < hyperlinkTargets.size(); ++i) {
        xml.writeEmptyElement(QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rIdLink%1").arg(i + 1));
        xml.writeAttribute(QStringLiteral("Type"), rNamespace + QStringLiteral("/hyperlink"));
        xml.writeAttribute(QStringLiteral("Target"), hyperlinkTargets[i]);
        // Marks the target as an outside address; otherwise a reader would look for a part of that
        // name in the package.
        xml.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Sizes are in half points, so the default of 24 is 12 pt.
QByteArray styles()
{
    QByteArray out = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>");
    // The style ids match the "Heading" names that writeParagraph refers to. Outline levels count
    // from 0, so Heading1 gets level 0 and Heading6 level 5.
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

namespace {

QByteArray documentPart(const AttributedString& text, QStringList* hyperlinkTargets,
                        const std::optional<DocXPageSetup>& page, const std::optional<DocXWriter::Spacing>& spacing)
{
    QByteArray out;
    // A guess at the final size that saves reallocations; the buffer still grows when the markup
    // needs more.
    out.reserve(text.length() * 2 + 4096);
    DocumentWriter writer(&out, page, spacing);
    writer.write(text);
    // Copied after the writing, which is what fills the list. A null pointer means that the caller
    // does not want it.
    if (hyperlinkTargets)
        *hyperlinkTargets = writer.hyperlinkTargets;
    return out;
}

} // namespace

QByteArray DocXWriter::documentXML(const AttributedString& text, QStringList* hyperlinkTargets,
                                   const std::optional<DocXPageSetup>& page)
{
    // With a page setup the section may refer to header and footer ids, which resolve only beside
    // the relationships that packageEntries builds.
    return documentPart(text, hyperlinkTargets, page, std::nullopt);
}

namespace {

std::vector<ZipWriter::FileEntry> packageEntries(const AttributedString& text, const std::optional<DocXPageSetup>& page,
                                                 const std::optional<DocXWriter::Spacing>& spacing = std::nullopt)
{
    QStringList targets;
    // Has to come before the entries are listed, since it fills the targets that the relationships
    // part is made from.
    const QByteArray document = documentPart(text, &targets, page, spacing);
    // Without a page setup the flags are all false, and the package has neither headers nor
    // footers.
    const BandParts parts = page ? bandParts(*page) : BandParts{};
    std::vector<ZipWriter::FileEntry> entries = {
        {QStringLiteral("[Content_Types].xml"), contentTypes(parts)},
        {QStringLiteral("_rels/.rels"), packageRelationships()},
        {QStringLiteral("word/document.xml"), document},
        {QStringLiteral("word/_rels/document.xml.rels"), documentRelationships(targets, parts)},
        {QStringLiteral("word/styles.xml"), styles()}};
    if (page) {
        // The same split as in bandParts. Both have to agree, or a part made for the number alone
        // would come out empty.
        const bool numberTop = page->showPageNumbers && page->pageNumberAtTop;
        const bool numberBottom = page->showPageNumbers && !page->pageNumberAtTop;
        if (parts.headerPage)
            entries.push_back({QStringLiteral("word/") + headerPageTarget, bandPart("w:hdr", *page, &page->header, numberTop)});
        if (parts.footerPage)
            entries.push_back({QStringLiteral("word/") + footerPageTarget, bandPart("w:ftr", *page, &page->footer, numberBottom)});
        // The first page shows only the bands meant for it; with no part of its own an edge of
        // the first page stays blank.
        if (parts.headerFirst)
            entries.push_back({QStringLiteral("word/") + headerFirstTarget,
                               bandPart("w:hdr", *page, page->header.showOnFirstPage ? &page->header : nullptr, numberTop)});
        // A null band leaves the part with the page number alone, as for a footer hidden on the
        // first page while the number stands at the bottom.
        if (parts.footerFirst)
            entries.push_back({QStringLiteral("word/") + footerFirstTarget,
                               bandPart("w:ftr", *page, page->footer.showOnFirstPage ? &page->footer : nullptr, numberBottom)});
    }
    return entries;
}

} // namespace

std::map<QString, QByteArray> DocXWriter::parts(const AttributedString& text, const std::optional<DocXPageSetup>& page,
                                                const std::optional<Spacing>& spacing)
{
    std::map<QString, QByteArray> parts;
    // The temporary list lives until the loop ends, so its bytes can be moved out rather than
    // copied. The map sorts by path, so the package order of the entries is not kept.
    for (ZipWriter::FileEntry& entry : packageEntries(text, page, spacing))
        parts[entry.path] = std::move(entry.bytes);
    return parts;
}

Expected<QByteArray, FormatError> DocXWriter::write(const AttributedString& text, const std::optional<DocXPageSetup>& page)
{
    QString message;
    auto package = ZipWriter::write(packageEntries(text, page), QDateTime::currentDateTime(), &message);
    // Building the parts reports no errors, so a failure here comes from the zip step and carries
    // the text that step left in the message.
    if (!package)
        return Unexpected(FormatError{errorDomain, 1, message});
    return *package;
}

} // namespace mirefell
