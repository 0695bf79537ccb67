/*
 * Turns attributed text into a single RTF byte string. A first pass over the runs numbers the
 * fonts and colours, because the header tables come before the text that refers to them by number.
 * The paragraphs then go out in order: paragraph style, then stretches with the same link, then
 * the runs in each stretch, then characters. Each step appends to one shared buffer, which is
 * swapped out for a moment where the words of a style or run are captured for reuse. Attachment
 * characters become embedded pictures or, when a namer is given, references to files.
 */
#include "platform/text/RtfWriter.h"

#include "platform/text/RtfCommon.h"
#include "platform/text/TextDocumentBridge.h"
#include "platform/text/TextEncodings.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <unordered_map>

namespace mirefell {

namespace {

// RTF measures lengths in twentieths of a point: 12.5 points become 250. Halves round away from
// zero, so negative indents mirror positive ones.
int twips(double points) { return int(std::lround(points * 20.0)); }

// One object writes one document: run() does not reset the buffer or the tables. The text and the
// namer are held by reference, so both must outlive the call to run().
class Writer {
public:
    Writer(const AttributedString& text, const RtfWriter::AttachmentFileNamer& namer)
        : m_text(text), m_namer(namer) {}

    QByteArray run()
    {
        // Must come before any output: the header prints these tables, and writeRunOpening() looks
        // up its font and colour numbers in them.
        collectTables();
        m_out.reserve(m_text.length() + m_text.length() / 4 + 1024);
        m_out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            appendEscaped(m_fonts[i]);
            m_out += ";}";
        }
        // The lone ";" is entry 0, the reader's automatic colour, so the first collected colour is
        // number 1.
        m_out += "}\n{\\colortbl;";
        for (const QColor& c : m_colors) {
            m_out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green())
                + "\\blue" + QByteArray::number(c.blue()) + ';';
        }
        m_out += "}\n{\\*\\generator Mirefell;}\n";

        const auto paragraphs = m_text.paragraphRanges();
        for (const TextRange& p : paragraphs)
            writeParagraph(p);
        m_out += "}\n";
        return m_out;
    }

private:
    void collectTables()
    {
        m_fonts.append(QStringLiteral("Times New Roman"));
        bool firstFont = true;
        for (const auto& run : m_text.runs()) {
            const TextAttributes& a = *run.attributes;
            if (a.font) {
                // Only the first run with a font can replace entry 0. Runs in Georgia then Arial
                // give \f0 Georgia and \f1 Arial; if the first font has no family, Times New Roman
                // stays \f0 and Georgia becomes \f1.
                if (firstFont && m_fonts.size() == 1 && !a.font->family.isEmpty()) {
                    m_fonts[0] = a.font->family;   // the first family used is the default font
                }
                firstFont = false;
                // A run without a family is shown in whatever face the reader shows by
                // default: it names no face, and a font entry without a name would be invalid.
                if (!a.font->family.isEmpty() && !m_fonts.contains(a.font->family))
                    m_fonts.append(a.font->family);
            }
            for (const auto& c : {a.foregroundColor, a.backgroundColor}) {
                if (c && !m_colorIndex.contains(c->rgb())) {
                    m_colors.append(*c);
                    // The size is taken after the append, so numbers start at 1 and match the
                    // table, where 0 is the automatic colour. The key is the opaque RGB value, so
                    // colours that differ only in alpha share one entry.
                    m_colorIndex.insert(c->rgb(), int(m_colors.size()));
                }
            }
        }
    }

    void writeParagraph(TextRange p)
    {
        const std::optional<ParagraphStyle> style = m_text.paragraphStyle(p);
        // Clears the previous paragraph's settings, which RTF would otherwise carry over. This is
        // why writeParagraphStyle() can leave out zero values.
        m_out += "\\pard";
        if (style) {
            // A book's paragraphs share a few styles: each is written out once.
            if (!m_lastStyle || !(*m_lastStyle == *style)) {
                // writeParagraphStyle() appends to m_out, so an empty buffer takes its place
                // during the call. After the second swap m_out is the document again and `written`
                // holds just the style's words. Only the latest style is remembered: paragraphs
                // styled A, A, B, A build words three times.
                QByteArray written;
                std::swap(written, m_out);
                writeParagraphStyle(*style);
                std::swap(written, m_out);
                m_lastStyle = style;
                m_lastStyleWords = written;
            }
            m_out += m_lastStyleWords;
        }
        endControlWords();
        // Links form the outer loop, so a link that spans several runs, say one with a bold word
        // in it, stays one field with the run groups nested inside.
        m_text.enumerate(p, [](const TextAttributes& a) { return a.link; },
                         [&](const std::optional<QString>& link, TextRange r) {
                             if (link) {
                                 m_out += "{\\field{\\*\\fldinst{HYPERLINK \"";
                                 // The address stands between double quotes in the field
                                 // instruction, so a quote inside it would end it early; %22 is
                                 // the same character in URL form.
                                 appendEscaped(QString(*link).replace(u'"', QStringLiteral("%22")));
                                 m_out += "\"}}{\\fldrslt ";
                             }
                             m_text.enumerateRuns(r, [&](const TextAttributes& a, TextRange run) { writeRun(a, run); });
                             if (link)
                                 m_out += "}}";
                         });
        // Only layout: RTF readers ignore a bare line break. The paragraph's end is the \par that
        // appendChar() writes for the terminator character.
        m_out += '\n';
    }

    void writeParagraphStyle(const ParagraphStyle& s)
    {
        // The exact style first, for our own reader; then the words every reader knows.
        m_out += "{\\*\\" + QByteArray(rtf::paragraphExtension) + ' '
            + QJsonDocument(QJsonObject::fromVariantMap(textbridge::paragraphStyleToMap(s)))
                  .toJson(QJsonDocument::Compact).toHex()
            + '}';
        switch (s.alignment) {
        case TextAlignment::natural: break;
        case TextAlignment::left: m_out += "\\ql"; break;
        case TextAlignment::right: m_out += "\\qr"; break;
        case TextAlignment::center: m_out += "\\qc"; break;
        case TextAlignment::justified: m_out += "\\qj"; break;
        }
        const auto word = [&](const char* w, int v) {
            if (v != 0)
                m_out += QByteArray("\\") + w + QByteArray::number(v);
        };
        word("li", twips(s.headIndent));
        // RTF counts the first line from the left indent, not from the margin. A head indent of 36
        // with a first line at 18 gives \li720\fi-360.
        word("fi", twips(s.firstLineHeadIndent - s.headIndent));
        // Zero or negative values are distances in from the right edge, so -36 becomes \ri720. A
        // positive tail indent gets no common word and travels only in the extension group above.
        if (s.tailIndent <= 0)
            word("ri", twips(-s.tailIndent));
        word("sb", twips(s.paragraphSpacingBefore));
        word("sa", twips(s.paragraphSpacing));
        // One \sl word carries three meanings, tried in this order. A multiple counts in 240ths of
        // a line, so 1.5 gives \sl360\slmult1. Equal minimum and maximum heights of 14 give
        // \sl-280, where the minus sign means exactly. A minimum alone gives \sl280, meaning at
        // least. A maximum that differs from the minimum is kept only in the extension group.
        if (s.lineHeightMultiple > 0)
            m_out += "\\sl" + QByteArray::number(int(std::lround(s.lineHeightMultiple * 240))) + "\\slmult1";
        else if (s.minimumLineHeight > 0 && s.minimumLineHeight == s.maximumLineHeight)
            m_out += "\\sl-" + QByteArray::number(twips(s.minimumLineHeight)) + "\\slmult0";
        else if (s.minimumLineHeight > 0)
            m_out += "\\sl" + QByteArray::number(twips(s.minimumLineHeight)) + "\\slmult0";
        word("slleading", twips(s.lineSpacing));
        if (s.keepWithNext)
            m_out += "\\keepn";
        if (s.pageBreakBefore)
            m_out += "\\pagebb";
        // The kind word applies to the \tx after it, so it must come first: a right tab at 72
        // points is \tqr\tx1440. Other alignments get no kind word and read as left tabs.
        for (const TextTabStop& t : s.tabStops) {
            if (t.alignment == TextAlignment::right)
                m_out += "\\tqr";
            else if (t.alignment == TextAlignment::center)
                m_out += "\\tqc";
            m_out += "\\tx" + QByteArray::number(twips(t.location));
        }
    }

    void writeRun(const TextAttributes& a, TextRange r)
    {
        // Paragraph style and link are written around the runs; the rest is the run's own.
        const bool grouped = a.font || a.foregroundColor || a.backgroundColor || a.underlineStyle
            || a.strikethroughStyle || !a.custom.isEmpty();
        // Runs share their attributes: the words that open a run are made once for each.
        if (grouped) {
            // The key is the address of the attributes, not their value. This relies on
            // enumerateRuns() passing the same long-lived object for a run each time; a reused
            // address would bring back another run's opening.
            auto known = m_runOpenings.find(&a);
            if (known == m_runOpenings.end()) {
                QByteArray written;
                std::swap(written, m_out);
                writeRunOpening(a);
                std::swap(written, m_out);
                known = m_runOpenings.emplace(&a, std::move(written)).first;
            }
            m_out += known->second;
            // An opening ends in "}" when it holds just the extension group, as for a run with
            // only custom keys. A space there would show up as text.
            if (!known->second.endsWith('}'))
                m_out += ' ';
        }
        writeRunText(a, r);
        if (grouped)
            m_out += '}';
    }

    // "{" and the control words of a run's own attributes (a group is opened for them).
    void writeRunOpening(const TextAttributes& a)
    {
        m_out += '{';
        QVariantMap extension;
        if (!a.custom.isEmpty())
            extension.insert(QStringLiteral("custom"), a.custom);
        if (a.underlineStyle)
            extension.insert(QStringLiteral("underline"), *a.underlineStyle);
        if (a.strikethroughStyle)
            extension.insert(QStringLiteral("strikethrough"), *a.strikethroughStyle);
        // Our own reader keeps such a run without a family instead of taking \deff's.
        if (a.font && a.font->family.isEmpty())
            extension.insert(QStringLiteral("defaultFace"), true);
        if (!extension.isEmpty()) {
            m_out += "{\\*\\" + QByteArray(rtf::characterExtension) + ' '
                + QJsonDocument(QJsonObject::fromVariantMap(extension)).toJson(QJsonDocument::Compact).toHex()
                + '}';
        }
        if (a.font) {
            // collectTables() has entered every family that is not empty, so the lookup finds it.
            if (!a.font->family.isEmpty())
                m_out += "\\f" + QByteArray::number(m_fonts.indexOf(a.font->family));
            // \fs counts half points: 11.5 points give \fs23, and 10.3 points round to \fs21.
            m_out += "\\fs" + QByteArray::number(int(std::lround(a.font->pointSize * 2)));
            if (a.font->bold)
                m_out += "\\b";
            if (a.font->italic)
                m_out += "\\i";
        }
        if (a.foregroundColor)
            m_out += "\\cf" + QByteArray::number(m_colorIndex.value(a.foregroundColor->rgb()));
        if (a.backgroundColor) {
            const QByteArray n = QByteArray::number(m_colorIndex.value(a.backgroundColor->rgb()));
            // Two words for the same background, so a reader that knows either one shows it.
            m_out += "\\chcbpat" + n + "\\cb" + n;
        }
        if (a.underlineStyle) {
            // Values without a word of their own go out as a plain underline. The exact number is
            // already in the extension group, so it is not lost. Zero is written too, as an
            // explicit "off".
            switch (*a.underlineStyle) {
            case 0: m_out += "\\ulnone"; break;
            case 2: m_out += "\\ulth"; break;
            case 9: m_out += "\\uldb"; break;
            default: m_out += "\\ul"; break;
            }
        }
        if (a.strikethroughStyle)
            m_out += *a.strikethroughStyle == 0 ? "\\strike0" : "\\strike";
    }

    void writeRunText(const TextAttributes& a, TextRange r)
    {
        // Works by UTF-16 unit. For "ab{c" the inner loop copies "ab" at once, "{" goes through
        // appendChar(), and "c" starts a new stretch.
        const QString& s = m_text.string();
        for (int i = r.location; i < r.end(); ++i) {
            // Plain printable ASCII goes out in one piece.
            int plain = i;
            while (plain < r.end() && isPlainAscii(s[plain].unicode()))
                ++plain;
            if (plain > i) {
                const qsizetype at = m_out.size();
                m_out.resize(at + (plain - i));
                char* to = m_out.data() + at;
                for (int k = i; k < plain; ++k)
                    *to++ = char(s[k].unicode());
                // The loop's ++i then moves on to the first character that is not plain.
                i = plain - 1;
                continue;
            }
            const char16_t u = s[i].unicode();
            // Only U+FFFC stands for the attachment; other characters in the same run are written
            // as text. Without a namer the picture is embedded, and if writePicture() can write
            // nothing the character leaves no trace.
            if (a.attachment && u == 0xFFFC) {
                if (m_namer)
                    writeAttachmentReference(i, *a.attachment);
                else
                    writePicture(*a.attachment);
                continue;
            }
            if (u == u'\r' && i + 1 < r.end() && s[i + 1] == u'\n')
                continue;   // "\r\n" is one paragraph end
            appendChar(u);
        }
    }

    static bool isPlainAscii(char16_t u) { return u >= 0x20 && u < 0x7F && u != u'\\' && u != u'{' && u != u'}'; }

    void writePicture(const TextAttachment& attachment)
    {
        QByteArray data = attachment.data;
        QByteArray kind = attachment.fileType.toLower().toLatin1();
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        // The format is judged from the bytes, not from fileType, so PNG data labelled as
        // something else is still embedded unchanged.
        QSize pixels = reader.size();
        const QByteArray detected = reader.format();
        if (detected == "png" || detected == "jpeg" || detected == "jpg") {
            kind = detected == "png" ? "png" : "jpeg";
        } else {
            // Other picture formats are stored as PNG, which every RTF reader knows.
            buffer.seek(0);
            const QImage image = QImage::fromData(attachment.data);
            // Returning before anything is appended keeps the output well formed when the bytes
            // cannot be decoded.
            if (image.isNull())
                return;
            data.clear();
            QBuffer out(&data);
            out.open(QIODevice::WriteOnly);
            image.save(&out, "PNG");
            kind = "png";
            pixels = image.size();
        }
        if (!pixels.isValid())
            return;
        QSizeF points = attachment.displaySize;
        // Without a display size, pixels count as 96 to the inch: 400 by 200 pixels become 300 by
        // 150 points, written as \picwgoal6000\pichgoal3000.
        if (points.isEmpty())
            points = QSizeF(pixels.width() * 0.75, pixels.height() * 0.75);
        m_out += "{\\pict\\" + kind + "blip\\picw" + QByteArray::number(pixels.width()) + "\\pich"
            + QByteArray::number(pixels.height()) + "\\picwgoal" + QByteArray::number(twips(points.width()))
            + "\\pichgoal" + QByteArray::number(twips(points.height())) + '\n';
        const QByteArray hex = data.toHex();
        // Breaks the hex into lines of 128 digits, or 64 bytes; readers skip line breaks inside
        // picture data. A picture of 100 bytes gives lines of 128 and 72 digits.
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            m_out += hex.mid(i, 128);
            m_out += '\n';
        }
        m_out += '}';
    }

    void writeAttachmentReference(int offset, const TextAttachment& attachment)
    {
        QSizeF points = attachment.displaySize;
        if (points.isEmpty()) {
            const QImage image = QImage::fromData(attachment.data);
            if (!image.isNull())
                points = QSizeF(image.width() * 0.75, image.height() * 0.75);
        }
        m_out += "{{\\NeXTGraphic ";
        // The name goes out unescaped as UTF-8, which is why the namer must not return a backslash
        // or brace. The offset counts UTF-16 units in the whole text, and the namer is called once
        // per attachment character, in text order.
        m_out += m_namer(offset, attachment).toUtf8();
        // A size that stayed invalid is -1 by -1, and the clamp turns it into 0 by 0. The \'ac
        // after the inner group is the character that stands in for the attachment.
        m_out += " \\width" + QByteArray::number(twips(std::max(0.0, points.width()))) + " \\height"
            + QByteArray::number(twips(std::max(0.0, points.height()))) + "\n}\\'ac}";
    }

    // A space ends a control word; after a group's closing brace it would be text.
    void endControlWords()
    {
        if (!m_out.endsWith('}'))
            m_out += ' ';
    }

    void appendChar(char16_t u)
    {
        // Each control word here brings its own delimiter, a space or a line break, so letters
        // that follow cannot join its name. \~ and the escaped braces are control symbols and need
        // none.
        switch (u) {
        case u'\\': m_out += "\\\\"; return;
        case u'{': m_out += "\\{"; return;
        case u'}': m_out += "\\}"; return;
        case u'\t': m_out += "\\tab "; return;
        case u'\n':
        case u'\r':
        case 0x2029:
        case 0x0085: m_out += "\\par\n"; return;
        case 0x2028: m_out += "\\line "; return;
        case 0x000C: m_out += "\\page "; return;
        case 0x00A0: m_out += "\\~"; return;
        default: break;
        }
        if (u >= 0x20 && u < 0x7F) {
            m_out += char(u);
            return;
        }
        // The fallback for readers without \u is the code-page byte where there is one. It is
        // written as \'xx: some readers drop a space after a literal fallback character.
        static const char hexDigits[] = "0123456789abcdef";
        const unsigned char fallback = encodings::windows1252Byte(u);
        m_out += "\\u" + QByteArray::number(int(qint16(u))) + "\\'" + hexDigits[fallback >> 4]
            + hexDigits[fallback & 0xF];
    }

    void appendEscaped(const QString& s)
    {
        for (QChar c : s)
            appendChar(c.unicode());
    }

    const AttributedString& m_text;
    const RtfWriter::AttachmentFileNamer& m_namer;
    QByteArray m_out;
    // The position in the list is the number used by \f.
    QStringList m_fonts;
    // The colour at position i is number i + 1 in the RTF; m_colorIndex holds that number.
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
    std::optional<ParagraphStyle> m_lastStyle;
    // The words made for m_lastStyle; the two are always set together.
    QByteArray m_lastStyleWords;
    std::unordered_map<const TextAttributes*, QByteArray> m_runOpenings;
};

} // namespace

QByteArray RtfWriter::write(const AttributedString& text)
{
    // The empty namer selects embedded pictures. It is a temporary that Writer only refers to, so
    // run() has to be called within this same expression.
    return Writer(text, {}).run();
}

QByteArray RtfWriter::write(const AttributedString& text, const AttachmentFileNamer& fileNameFor)
{
    return Writer(text, fileNameFor).run();
}

} // namespace mirefell
