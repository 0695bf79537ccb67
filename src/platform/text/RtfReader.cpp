/*
 * Reads RTF bytes in one pass into attributed text. The tokenizer sees braces, control words,
 * symbols and text bytes; an opening brace copies the state of the group around it, so formatting
 * ends with its group. A group's destination decides whether its bytes become text, table entries,
 * picture data or nothing, and which table its control words are looked up in. Runs of the current
 * paragraph are held apart until it ends, because the paragraph style in effect then covers all of
 * it. Bytes that need a code page wait in a buffer, which must be flushed before the font or group
 * changes.
 */
#include "platform/text/RtfReader.h"

#include "platform/text/TextAttributeKeys.h"

#include "platform/text/LinkTargets.h"

#include "platform/text/RtfCommon.h"
#include "platform/text/TextDocumentBridge.h"
#include "platform/text/TextEncodings.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace mirefell {

namespace rtf {

// Charset 204 gives 1251. A charset without a case, such as 1, gives 0, and currentCodePage then
// uses the document's code page.
int codePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// A page without a case of its own is looked up by number, so 1251 becomes "windows-1251". Which
// names have a decoder depends on how Qt was built; for an unknown one the bytes are read as 1252
// instead of being lost.
QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == 1252 || codePage <= 0)
        return encodings::decodeWindows1252(bytes);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    QByteArray name;
    switch (codePage) {
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 949: name = "windows-949"; break;
    case 950: name = "Big5"; break;
    case 10000: name = "macintosh"; break;
    case 437: name = "IBM437"; break;
    case 850: name = "IBM850"; break;
    case 1361: name = "johab"; break;
    default: name = "windows-" + QByteArray::number(codePage); break;
    }
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return encodings::decodeWindows1252(bytes);
    return decoder.decode(bytes);
}

} // namespace rtf

namespace {

// Says what the bytes and words of a group mean. A nested group starts with its parent's
// destination, so popGroup recognizes the end of a picture, reference or extension by the
// destination changing back.
enum class Dest : quint8 {
    text,
    skip,
    uprSkip,            // the ANSI half of \upr; its \*\ud group is text again
    fontTable,
    colorTable,
    picture,
    fieldInstruction,
    characterExtension,
    paragraphExtension,
    attachmentReference, // \NeXTGraphic: the name of an attachment file beside the RTF
    styleSheet,          // \stylesheet: the character formatting of paragraph styles
};

// Copied with each group. While fontSet is false the text gets no font at all; the default of 24
// half-points (12 pt) shows up only once some font property has been named.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool fontSet = false;
    // Whether a font (\f) or a size (\fs), from the text or its paragraph style, is in effect;
    // bold or italic alone keep the face and size of the text around them.
    bool familySet = false;
    bool sizeSet = false;
    bool bold = false;
    bool italic = false;
    int foreground = -1;
    int background = -1;
    std::optional<int> underline;
    std::optional<int> strike;
    std::optional<QString> link;
    QVariantMap extension;
};

// Lengths are in twips, twentieths of a point. The touched flag tells a paragraph with properties
// of its own, even zero ones, from a paragraph that gets no style.
struct ParaState {
    bool touched = false;
    std::optional<TextAlignment> alignment;
    int li = 0, fi = 0, ri = 0, sb = 0, sa = 0, sl = 0, slleading = 0;
    bool slmult = false;
    bool pagebb = false;
    bool keepn = false;
    // Tab stops in twips, with the alignment the \tqr or \tqc before each gave it.
    std::vector<std::pair<TextAlignment, int>> tabs;
    TextAlignment nextTabAlignment = TextAlignment::left;
    QVariantMap extension;
};

// The character formatting a paragraph style of the style sheet gives its text.
struct StyleDef {
    // An empty value means that the style says nothing and its base style is asked. A \b0 in a
    // style is a value, so it ends that search.
    std::optional<int> font;
    std::optional<int> halfPoints;
    std::optional<bool> bold;
    std::optional<bool> italic;
    int basedOn = -1;
};

// One entry for each open brace. Changes made inside are gone when the entry is popped, which is
// what brings the outer formatting back.
struct Group {
    Dest dest = Dest::text;
    int styleNumber = -1;      // in a style sheet entry: its \s number (none: style 0)
    bool characterStyle = false; // a \cs, \ds or \ts entry, not a paragraph style
    StyleDef style;
    bool dropsNextCharacter = false; // the stand-in character after an attachment reference
    int uc = 1;
    CharState ch;
    ParaState para;
};

struct FontDef {
    QString name;
    int codePage = 0;
};

// The goal sizes are twips and the scales percentages. Data may arrive as hex digits or through
// \bin; endPicture prefers the latter.
struct Picture {
    QByteArray kind;   // "png", "jpeg", or empty for kinds we do not keep
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    QByteArray hex;
    QByteArray binary;
};

struct AttachmentReference {
    QByteArray name;
    int width = 0, height = 0; // twips
};

// The depth is the number of open groups when \field was read. The instruction stays until that
// group closes, so the result group that follows it can still use it.
struct Field {
    int depth = 0;
    QString instruction;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A control word as the tokenizer read it: its letters, its optional numeric parameter
// (clamped to the int range) and whether an ignorable-destination mark (\*) came before it.
struct Word {
    // Points into the input bytes, so a word must not be kept longer than they are.
    std::string_view name;
    bool hasParam = false;
    int n = 0;
    bool star = false;

    // \b and \b1 switch bold on, \b0 switches it off.
    bool on() const { return !hasParam || n != 0; }
};

class Reader {
public:
    // The bytes are not copied and must outlive the reader. The end pointer is computed from m_p,
    // so m_p has to stay declared before m_end.
    Reader(const QByteArray& data, const RtfReader::AttachmentFileResolver& resolver)
        : m_p(data.constData()), m_end(m_p + data.size()), m_resolver(resolver) {}

    Expected<AttributedString, FormatError> run()
    {
        // An optional UTF-8 byte-order mark and blanks may precede the opening brace.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
        // Only the start is compared and nothing is consumed: the loop below must still meet the
        // brace to open the first group.
        if (m_end - m_p < 5 || std::memcmp(m_p, "{\\rtf", 5) != 0)
            return Unexpected(RtfReader::notRtfError());

        while (m_p < m_end) {
            const char c = *m_p;
            if (c == '{') {
                ++m_p;
                // Waiting bytes belong to the group around this brace and are decoded with its
                // font, so they go before the push.
                flushBytes();
                m_skipCount = 0;
                // Tested before the push, so the stack never holds more copies of the state than
                // the limit.
                if (int(m_groups.size()) >= RtfReader::maximumGroupDepth)
                    return Unexpected(RtfReader::tooDeepError());
                m_groups.push_back(m_groups.empty() ? Group{} : m_groups.back());
                m_star = false;
            } else if (c == '}') {
                ++m_p;
                // The same order as at an opening brace: after popGroup the font of these bytes
                // would be lost.
                flushBytes();
                m_skipCount = 0;
                if (m_groups.empty())
                    break;
                popGroup();
                if (m_groups.empty()) {
                    m_closed = true;
                    break;   // whatever follows the document's closing brace is not part of it
                }
            } else if (c == '\\') {
                ++m_p;
                if (!controlWord())
                    return Unexpected(m_failure);
            } else if (c == '\r' || c == '\n') {
                // A bare line end in the file only breaks up the source; it adds no text and no
                // space.
                ++m_p;
            } else {
                if (m_groups.empty()) {
                    ++m_p;
                    continue;
                }
                textBytes();
            }
        }
        // Input that stops inside a group is an error; the text read up to there is not returned.
        if (!m_closed)
            return Unexpected(RtfReader::truncatedError());
        flushBytes();
        endParagraph(false);
        return AttributedString::fromRuns(m_text, std::move(m_runs));
    }

private:
    Group& group() { return m_groups.back(); }

    // Needed after each change to the character state. Without it currentAttributes goes on
    // handing out the set it built before.
    void markDirty() { m_attributesDirty = true; }

    // --- text ------------------------------------------------------------------------------
    void textBytes()
    {
        // Takes everything up to the next backslash, brace or line end as one stretch, then hands
        // it to whatever the group's destination collects.
        const char* start = m_p;
        bool ascii = true;
        while (m_p < m_end && *m_p != '\\' && *m_p != '{' && *m_p != '}' && *m_p != '\r' && *m_p != '\n') {
            if (static_cast<unsigned char>(*m_p) >= 0x80)
                ascii = false;
            ++m_p;
        }
        const char* from = start;
        // Bytes that stand in for a preceding \uN are dropped.
        while (m_skipCount > 0 && from < m_p) {
            ++from;
            --m_skipCount;
        }
        if (from == m_p)
            return;
        const Dest dest = group().dest;
        if (dest == Dest::text) {
            // Bytes from earlier \'xx symbols come first in the text, so they are decoded before
            // this stretch is added. ASCII needs no code page and goes straight in; a stretch with
            // high bytes waits for flushBytes.
            flushBytes();
            if (ascii)
                appendText(QString::fromLatin1(from, m_p - from));
            else
                m_pendingBytes.append(from, m_p - from);
        } else if (dest == Dest::fontTable) {
            fontTableText(QByteArray(from, m_p - from));
        } else if (dest == Dest::colorTable) {
            // The color parts come as control words. In the bytes only the semicolon has a
            // meaning: it closes an entry.
            for (const char* q = from; q < m_p; ++q) {
                if (*q == ';')
                    endColor();
            }
        } else if (dest == Dest::picture) {
            m_picture.hex.append(from, m_p - from);
        } else if (dest == Dest::attachmentReference) {
            if (m_reference.name.size() < 4096)
                m_reference.name.append(from, m_p - from);
        } else if (dest == Dest::fieldInstruction) {
            if (!m_fields.empty())
                m_fields.back().instruction += QString::fromLatin1(from, m_p - from);
        } else if (dest == Dest::characterExtension || dest == Dest::paragraphExtension) {
            m_extensionHex.append(from, m_p - from);
        }
    }

    // The font's code page goes before the document's. With a font of charset 204 the byte CF is
    // read by 1251 as "П"; with a font that names no known page it is read by the document's page,
    // by default 1252, as "Ï".
    int currentCodePage() const
    {
        const CharState& ch = m_groups.back().ch;
        const int font = ch.font >= 0 ? ch.font : m_defaultFont;
        auto it = m_fonts.find(font);
        if (it != m_fonts.end() && it->codePage > 0)
            return it->codePage;
        return m_codePage;
    }

    // Decodes the waiting bytes as one piece, so the two halves of a Shift_JIS or GBK character
    // written as two \'xx symbols meet in one call. It has to run while the group and font that
    // the bytes were read under are still current.
    void flushBytes()
    {
        if (m_pendingBytes.isEmpty())
            return;
        const QByteArray bytes = std::exchange(m_pendingBytes, QByteArray());
        if (m_groups.empty())
            return;
        const Dest dest = group().dest;
        if (dest == Dest::text)
            appendText(rtf::decodeCodePage(bytes, currentCodePage()));
        else if (dest == Dest::fieldInstruction && !m_fields.empty())
            m_fields.back().instruction += rtf::decodeCodePage(bytes, currentCodePage());
    }

    // Builds the attributes of the current group's text and keeps them until markDirty is called.
    // All text added in between shares one set.
    const SharedTextAttributes& currentAttributes()
    {
        if (!m_attributesDirty && m_current)
            return m_current;
        m_attributesDirty = false;
        const CharState& ch = group().ch;
        TextAttributes a;
        if (ch.fontSet) {
            TextFont font;
            // Bold or italic alone name no face: the run keeps the face the text around it is
            // shown in, not the document's default font.
            if (ch.familySet || ch.sizeSet) {
                auto it = m_fonts.find(ch.font >= 0 ? ch.font : m_defaultFont);
                if (it != m_fonts.end())
                    font.family = it->name;
            }
            // \fs counts half-points: \fs24 is 12 pt.
            font.pointSize = ch.halfPoints / 2.0;
            font.bold = ch.bold;
            font.italic = ch.italic;
            a.font = font;
        }
        // Number 0, the initial -1 and numbers past the table leave the color unset, as does an
        // empty "auto" entry. A color stored at index 0 is therefore not applied.
        if (ch.foreground > 0 && ch.foreground < int(m_colors.size()) && m_colors[ch.foreground])
            a.foregroundColor = *m_colors[ch.foreground];
        if (ch.background > 0 && ch.background < int(m_colors.size()) && m_colors[ch.background])
            a.backgroundColor = *m_colors[ch.background];
        a.underlineStyle = ch.underline;
        a.strikethroughStyle = ch.strike;
        a.link = ch.link;
        // The extension is laid over what the RTF words gave, so it has to come after them: its
        // underline and strikethrough values replace theirs.
        if (!ch.extension.isEmpty()) {
            const QVariant custom = ch.extension.value(QStringLiteral("custom"));
            if (custom.isValid())
                a.custom = custom.toMap();
            if (ch.extension.contains(QStringLiteral("underline")))
                a.underlineStyle = ch.extension.value(QStringLiteral("underline")).toInt();
            if (ch.extension.contains(QStringLiteral("strikethrough")))
                a.strikethroughStyle = ch.extension.value(QStringLiteral("strikethrough")).toInt();
            // A run our writer wrote without a face of its own.
            if (a.font && ch.extension.value(QStringLiteral("defaultFace")).toBool())
                a.font->family.clear();
        }
        // When the new set equals the old one the old pointer stays. Runs then go on sharing it,
        // and endParagraph finds its combined set again by address.
        if (!m_current || !(*m_current == a))
            m_current = AttributedString::share(a);
        return m_current;
    }

    void appendText(QString s, SharedTextAttributes attributes = {})
    {
        if (!attributes && !m_groups.empty() && group().dropsNextCharacter && !s.isEmpty()) {
            group().dropsNextCharacter = false;
            s.remove(0, s.at(0).isHighSurrogate() && s.size() > 1 ? 2 : 1);
        }
        if (s.isEmpty())
            return;
        if (!attributes)
            attributes = currentAttributes();
        // The run starts at the length the text has before the append. The list is emptied after
        // each paragraph, so the first text of a paragraph always opens a run.
        if (m_paragraphRuns.empty() || !sameAttributes(m_paragraphRuns.back().attributes, attributes))
            m_paragraphRuns.push_back(AttributedString::Run{int(m_text.size()), attributes});
        m_text += s;
    }

    void appendChar(char16_t u)
    {
        if (group().dest == Dest::text) {
            // Keeps order: bytes read before this character must also stand before it.
            flushBytes();
            appendText(QString(QChar(u)));
        } else if (group().dest == Dest::fieldInstruction && !m_fields.empty()) {
            m_fields.back().instruction += QChar(u);
        }
    }

    // An extension replaces the RTF properties as a whole; the two are not mixed. Once the
    // outermost group is closed, the state saved in m_lastPara is used.
    std::optional<ParagraphStyle> paragraphStyle() const
    {
        const ParaState& p = m_groups.empty() ? m_lastPara : m_groups.back().para;
        if (!p.extension.isEmpty())
            return textbridge::paragraphStyleFromMap(p.extension);
        if (!p.touched)
            return std::nullopt;
        ParagraphStyle s;
        s.alignment = p.alignment.value_or(TextAlignment::natural);
        s.headIndent = p.li / 20.0;
        // \fi is relative to \li, while the style counts both from the margin: \li720 with \fi-360
        // gives a head indent of 36 pt and a first line at 18 pt.
        s.firstLineHeadIndent = (p.li + p.fi) / 20.0;
        // The right indent is kept as a negative tail indent: \ri720 becomes -36 pt.
        s.tailIndent = p.ri != 0 ? -p.ri / 20.0 : 0.0;
        s.paragraphSpacingBefore = p.sb / 20.0;
        s.paragraphSpacing = p.sa / 20.0;
        // With \slmult1 the value is in 240ths of a line, so \sl360 is 1.5 lines. Without it the
        // value is in twips: a positive one is the least height, a negative one the exact height,
        // so \sl-300 sets both limits to 15 pt. Zero leaves the line height alone.
        if (p.slmult && p.sl > 0)
            s.lineHeightMultiple = p.sl / 240.0;
        else if (p.sl > 0)
            s.minimumLineHeight = p.sl / 20.0;
        else if (p.sl < 0)
            s.minimumLineHeight = s.maximumLineHeight = -p.sl / 20.0;
        s.lineSpacing = p.slleading / 20.0;
        s.pageBreakBefore = p.pagebb;
        s.keepWithNext = p.keepn;
        for (const auto& [alignment, at] : p.tabs)
            s.tabStops.push_back({alignment, at / 20.0});
        return s;
    }

    // Ends the current paragraph: with a terminator ("\n") for \par and its kin, without one at
    // the end of the document. The paragraph style in effect now applies to the whole paragraph.
    void endParagraph(bool withTerminator)
    {
        if (!m_groups.empty())
            group().dropsNextCharacter = false;
        if (withTerminator)
            appendText(QStringLiteral("\n"));
        // With a terminator there is always a run here. Without one, a list that is empty means
        // that nothing is left to finish.
        if (m_paragraphRuns.empty())
            return;
        std::optional<ParagraphStyle> style = paragraphStyle();
        // \pagebb from another program (LibreOffice writes its page breaks so) is the manual
        // page break the editor lays out: a form feed opening the paragraph. Our own files carry
        // the paragraph style whole in their extension and read back exactly as written.
        const ParaState& para = m_groups.empty() ? m_lastPara : m_groups.back().para;
        if (style && para.extension.isEmpty() && style->pageBreakBefore) {
            // Cleared before the style is stored, so the runs carry the break only as a form feed
            // and not in both forms.
            style->pageBreakBefore = false;
            insertPageBreakAtParagraphStart();
        }
        int styleId = -1;
        if (style) {
            // Equal styles share one index, so paragraphs formatted alike find the same combined
            // sets below instead of building new ones.
            for (int i = int(m_styles.size()) - 1; i >= 0; --i) {
                if (m_styles[i] == *style) {
                    styleId = i;
                    break;
                }
            }
            if (styleId < 0) {
                m_styles.push_back(*style);
                styleId = int(m_styles.size()) - 1;
            }
        }
        for (auto& run : m_paragraphRuns) {
            SharedTextAttributes combined = run.attributes;
            if (style) {
                // A combined set is built once for each pair of character set and style, however
                // many runs use the pair.
                const auto key = std::make_pair(run.attributes.get(), styleId);
                auto it = m_combined.find(key);
                if (it == m_combined.end()) {
                    TextAttributes a = *run.attributes;
                    a.paragraphStyle = style;
                    // Keep the char-only set alive so its address stays a valid key.
                    m_keepAlive.push_back(run.attributes);
                    it = m_combined.emplace(key, AttributedString::share(a)).first;
                }
                combined = it->second;
            }
            // Starts count from the beginning of the whole text, so runs move over unchanged, and
            // a run may go on across the end of a paragraph.
            if (m_runs.empty() || !sameAttributes(m_runs.back().attributes, combined))
                m_runs.push_back(AttributedString::Run{run.start, combined});
        }
        m_paragraphRuns.clear();
    }

    // A form feed, tagged as a manual page break, before the first character of the paragraph
    // being read; none before the first paragraph of the text or where one stands already.
    void insertPageBreakAtParagraphStart()
    {
        // Relies on endParagraph having made sure that the paragraph has a run.
        const int start = m_paragraphRuns.front().start;
        if (start == 0 || m_text.at(start) == QChar(0x0C))
            return;
        m_text.insert(start, QChar(0x0C));
        // Only runs of this paragraph move. Finished ones all lie before the inserted character
        // and keep their starts.
        for (auto& run : m_paragraphRuns)
            ++run.start;
        // The break takes the formatting of the paragraph's first run but not its link, so the
        // link does not start on the form feed.
        TextAttributes breakAttributes = *m_paragraphRuns.front().attributes;
        breakAttributes.link.reset();
        breakAttributes.custom.insert(attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
        m_keepAlive.push_back(AttributedString::share(breakAttributes));
        m_paragraphRuns.insert(m_paragraphRuns.begin(), AttributedString::Run{start, m_keepAlive.back()});
    }

    // --- groups ----------------------------------------------------------------------------
    void popGroup()
    {
        // The closing group is taken off first, so group() is already the parent when the endings
        // below add a picture or attachment to it.
        const Group closing = std::move(m_groups.back());
        m_groups.pop_back();
        if (m_groups.empty()) {
            // The last paragraph may have no \par. Its properties are saved here because
            // endParagraph can no longer find them on the stack.
            m_lastPara = closing.para;
            endParagraph(false);
            return;
        }
        Group& parent = m_groups.back();
        const int depth = int(m_groups.size());
        // An inner group of a picture has the same destination as its parent, so closing it does
        // not finish the picture.
        if (closing.dest != parent.dest) {
            switch (closing.dest) {
            case Dest::picture:
                endPicture();
                break;
            case Dest::attachmentReference:
                endAttachmentReference();
                break;
            case Dest::characterExtension:
                // The extension goes to the group around it, where the text it describes follows.
                // It holds there until \plain or another extension replaces it or that group
                // closes.
                parent.ch.extension = decodeExtension();
                break;
            case Dest::paragraphExtension:
                parent.para.extension = decodeExtension();
                break;
            default:
                break;
            }
        }
        // The last entry may lack its semicolon, so a closing brace in the font table stores a
        // font that has been named but not yet ended.
        if (closing.dest == Dest::fontTable)
            endFontIfNamed();
        // Only a group inside the style sheet is an entry, not the style sheet's own group. An
        // entry without \s has number -1 and is stored as style 0.
        if (closing.dest == Dest::styleSheet && parent.dest == Dest::styleSheet && !closing.characterStyle)
            m_styleSheet.insert(std::max(0, closing.styleNumber), closing.style);
        // Compared after the pop: a field read with 3 groups open stays when its instruction group
        // closes (3 are left) and goes when its own group closes (2 are left).
        while (!m_fields.empty() && m_fields.back().depth > depth)
            m_fields.pop_back();
        // The parent's formatting counts again, so the set built for the closed group must not be
        // reused.
        markDirty();
    }

    // The bytes are the hex form of a JSON object. Taking them empties the buffer for the next
    // extension. Anything that is not an object gives an empty map, which counts as no extension.
    QVariantMap decodeExtension()
    {
        const QByteArray json = QByteArray::fromHex(std::exchange(m_extensionHex, QByteArray()));
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
    }

    // --- tables ----------------------------------------------------------------------------
    void fontTableText(const QByteArray& bytes)
    {
        // A name may come in several pieces, as plain bytes and single \'xx bytes, so it is
        // gathered until the semicolon.
        for (char c : bytes) {
            if (c == ';')
                endFont();
            else
                m_fontName.append(c);
        }
    }

    void endFont()
    {
        // The number is -1 until \f names one, so a semicolon without an entry stores nothing.
        if (m_fontNumber >= 0) {
            FontDef def;
            def.codePage = m_fontCodePage;
            // The name is written in the font's own code page where one is known, so it is decoded
            // here, after the charset has been read, and not byte by byte.
            def.name = rtf::decodeCodePage(m_fontName, m_fontCodePage > 0 ? m_fontCodePage : m_codePage).trimmed();
            // A nameless entry does not overwrite a font that is already known by that number.
            if (!m_fonts.contains(m_fontNumber) || !def.name.isEmpty())
                m_fonts.insert(m_fontNumber, def);
        }
        m_fontNumber = -1;
        m_fontName.clear();
        m_fontCodePage = 0;
    }

    void endColor()
    {
        // An entry with no color part still takes a slot, or later colors would shift. In a table
        // that opens with a lone semicolon, slot 0 is "auto" and the next color is number 1. If
        // only some parts are given, a missing one is -1 and is clamped to 0.
        if (m_colorRed < 0 && m_colorGreen < 0 && m_colorBlue < 0)
            m_colors.push_back(std::nullopt);   // "auto"
        else
            m_colors.push_back(QColor::fromRgb(std::clamp(m_colorRed, 0, 255), std::clamp(m_colorGreen, 0, 255),
                                               std::clamp(m_colorBlue, 0, 255)));
        m_colorRed = m_colorGreen = m_colorBlue = -1;
    }

    void endPicture()
    {
        // Taken out even when the picture is then dropped, so its data cannot run into the next
        // one. The destination check leaves out pictures whose parent group is not text.
        Picture pict = std::exchange(m_picture, Picture{});
        if (pict.kind.isEmpty() || m_groups.empty() || group().dest != Dest::text)
            return;
        QByteArray data = pict.binary;
        if (data.isEmpty()) {
            QByteArray digits;
            digits.reserve(pict.hex.size());
            // Spaces and other characters between the digits are left out before decoding.
            for (char c : pict.hex) {
                if (hexValue(c) >= 0)
                    digits.append(c);
            }
            data = QByteArray::fromHex(digits);
        }
        if (data.isEmpty())
            return;
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        const QSize pixels = reader.size();
        TextAttachment attachment;
        attachment.data = data;
        attachment.fileType = QString::fromLatin1(pict.kind);
        // Goal sizes are twips: \picwgoal1440 with \picscalex50 gives 36 pt. Without both goals
        // the pixel size counts at 0.75 pt a pixel, so 200 pixels are 150 pt. If that cannot be
        // read either, the picture is kept without a display size.
        if (pict.goalw > 0 && pict.goalh > 0)
            attachment.displaySize = QSizeF(pict.goalw / 20.0 * pict.scalex / 100.0,
                                            pict.goalh / 20.0 * pict.scaley / 100.0);
        else if (pixels.isValid())
            attachment.displaySize = QSizeF(pixels.width() * 0.75 * pict.scalex / 100.0,
                                            pixels.height() * 0.75 * pict.scaley / 100.0);
        // The attachment is added to a copy. The shared set stays as it was, so text after the
        // picture does not inherit it.
        TextAttributes a = *currentAttributes();
        a.attachment = attachment;
        flushBytes();
        appendText(QString(QChar::ObjectReplacementCharacter), AttributedString::share(a));
    }

    void endAttachmentReference()
    {
        const AttachmentReference reference = std::exchange(m_reference, AttachmentReference{});
        if (m_groups.empty() || group().dest != Dest::text)
            return;
        group().dropsNextCharacter = true;
        if (!m_resolver)
            return;
        // The name is tried as UTF-8 first, and any invalid sequence sends the whole name to 1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString name = utf8.decode(reference.name);
        if (utf8.hasError())
            name = rtf::decodeCodePage(reference.name, 1252);
        name = name.trimmed();
        const std::optional<QByteArray> data = m_resolver(name);
        if (!data)
            return;
        TextAttachment attachment;
        attachment.data = *data;
        attachment.fileName = name;
        const QString suffix = QFileInfo(name).suffix().toLower();
        // The suffix "jpg" becomes "jpeg", the same kind name that embedded JPEG pictures get.
        attachment.fileType = suffix == QLatin1String("jpg") ? QStringLiteral("jpeg") : suffix;
        if (reference.width > 0 && reference.height > 0)
            attachment.displaySize = QSizeF(reference.width / 20.0, reference.height / 20.0);
        TextAttributes a = *currentAttributes();
        a.attachment = attachment;
        flushBytes();
        appendText(QString(QChar::ObjectReplacementCharacter), AttributedString::share(a));
    }

    // --- control words ---------------------------------------------------------------------
    bool controlWord()
    {
        // Reads what follows a backslash: letters, an optional signed number and at most one
        // blank. A false result always comes with m_failure set, which run then returns.
        if (m_p >= m_end) {
            m_failure = RtfReader::truncatedError();
            return false;
        }
        const char c = *m_p;
        if (!isLetter(c)) {
            ++m_p;
            return controlSymbol(c);
        }
        const char* start = m_p;
        while (m_p < m_end && isLetter(*m_p) && m_p - start < 32)
            ++m_p;
        const std::string_view word(start, size_t(m_p - start));
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        // A minus sign belongs to the word only when a digit follows it; otherwise it is left as
        // text.
        if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && isDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        int digits = 0;
        while (m_p < m_end && isDigit(*m_p)) {
            // Digits after the tenth are read but not counted, so the sum fits in 64 bits:
            // 99999999999 counts as 9999999999.
            if (digits < 10)
                param = param * 10 + (*m_p - '0');
            ++digits;
            ++m_p;
            hasParam = true;
        }
        // The lower limit is one short of the smallest int, so that paragraphStyle can negate an
        // indent or a line height without overflow.
        param = std::clamp<qint64>(negative ? -param : param, -2147483647LL, 2147483647LL);
        // One blank ends the word and is not text. A second one would be.
        if (m_p < m_end && *m_p == ' ')
            ++m_p;

        if (word == "bin")
            return binary(hasParam ? param : 0);

        if (m_skipCount > 0 && word != "u") {
            --m_skipCount;
            return true;
        }
        // The \* mark holds for one word and is used up here.
        const bool star = std::exchange(m_star, false);
        if (m_groups.empty())
            return true;
        // The word may change the font, so bytes read before it are decoded first.
        flushBytes();
        handleWord(Word{word, hasParam, int(param), star});
        return true;
    }

    bool controlSymbol(char c)
    {
        if (c == '\'') {
            if (m_end - m_p < 2) {
                m_failure = RtfReader::truncatedError();
                return false;
            }
            // Both characters are consumed even when they are not hex digits, and such a pair adds
            // nothing.
            const int hi = hexValue(m_p[0]);
            const int lo = hexValue(m_p[1]);
            m_p += 2;
            if (hi < 0 || lo < 0)
                return true;
            if (m_skipCount > 0) {
                --m_skipCount;
                return true;
            }
            if (m_groups.empty())
                return true;
            const Dest dest = group().dest;
            const char byte = char(hi * 16 + lo);
            // The byte is only stored, so that one written right after it can complete a two-byte
            // character.
            if (dest == Dest::text || dest == Dest::fieldInstruction)
                m_pendingBytes.append(byte);
            else if (dest == Dest::fontTable)
                fontTableText(QByteArray(1, byte));
            return true;
        }
        if (c == '*') {
            m_star = true;
            return true;
        }
        if (m_skipCount > 0) {
            --m_skipCount;
            return true;
        }
        if (m_groups.empty())
            return true;
        switch (c) {
        case '\\': case '{': case '}':
            appendChar(char16_t(c));
            break;
        case '~': appendChar(0x00A0); break;
        case '-': appendChar(0x00AD); break;
        case '_': appendChar(0x2011); break;
        // A backslash at the end of a line means the same as \par.
        case '\r': case '\n':
            if (group().dest == Dest::text) {
                flushBytes();
                endParagraph(true);
            }
            break;
        case '\t': appendChar(u'\t'); break;
        default: break;
        }
        return true;
    }

    bool binary(qint64 count)
    {
        // Measured against the bytes that are left, so the pointer cannot pass the end of the
        // input.
        if (count < 0 || count > m_end - m_p) {
            m_failure = RtfReader::truncatedError();
            return false;
        }
        // Only a picture keeps the bytes; in any other destination they are just passed over.
        if (!m_groups.empty() && group().dest == Dest::picture)
            m_picture.binary.append(m_p, qsizetype(count));
        m_p += count;
        return true;
    }

    // --- the meaning of control words ---------------------------------------------------------
    // The tokenizer above knows only the syntax; what each word does lives in the tables below,
    // one per place a word can appear. A word in no table is ignored, as RTF asks.
    using Handler = void (*)(Reader&, Group&, const Word&);
    using WordTable = std::unordered_map<std::string_view, Handler>;

    static Handler lookUp(const WordTable& table, std::string_view name)
    {
        const auto found = table.find(name);
        return found == table.end() ? nullptr : found->second;
    }

    // The order of the tests matters. Skipped groups ignore everything, a word that names a
    // destination goes before the words of the current one, and an unknown word with \* is judged
    // only after the destination's own words had their chance.
    void handleWord(const Word& w)
    {
        Group& g = group();
        const Dest dest = g.dest;

        if (dest == Dest::skip)
            return;
        if (dest == Dest::uprSkip) {
            if (w.star && w.name == "ud")
                g.dest = Dest::text;
            return;
        }
        // Destinations first, wherever they appear: they decide what the rest of the group means.
        if (Handler h = lookUp(destinationWords(), w.name)) {
            h(*this, g, w);
            return;
        }
        if (dest == Dest::styleSheet) {
            if (Handler h = lookUp(styleSheetWords(), w.name))
                h(*this, g, w);
            else if (w.star)
                g.dest = Dest::skip;   // latent styles and other ignorable parts
            return;
        }
        // Inside a table or a picture only that destination's own words count.
        if (const WordTable* table = wordsInside(dest)) {
            if (Handler h = lookUp(*table, w.name))
                h(*this, g, w);
            return;
        }
        if (w.star) {
            // An ignorable destination we do not know.
            g.dest = Dest::skip;
            return;
        }
        if (dest != Dest::text && dest != Dest::fieldInstruction)
            return;
        if (Handler h = lookUp(textWords(), w.name))
            h(*this, g, w);
    }

    static const WordTable* wordsInside(Dest dest)
    {
        switch (dest) {
        case Dest::fontTable: return &fontTableWords();
        case Dest::colorTable: return &colorTableWords();
        case Dest::picture: return &pictureWords();
        case Dest::attachmentReference: return &attachmentReferenceWords();
        case Dest::characterExtension:
        case Dest::paragraphExtension: {
            // An empty table is not the same as none: it makes handleWord ignore the words inside
            // an extension, while a null pointer would let them act on the text.
            static const WordTable none;
            return &none;
        }
        default: return nullptr;
        }
    }

    // These words fill the style entry of the group and leave the live character state alone. The
    // number and the formatting meet in popGroup.
    static const WordTable& styleSheetWords()
    {
        static const WordTable table = {
            {"s", [](Reader&, Group& g, const Word& w) { g.styleNumber = w.n; }},
            {"cs", [](Reader&, Group& g, const Word&) { g.characterStyle = true; }},
            {"ds", [](Reader&, Group& g, const Word&) { g.characterStyle = true; }},
            {"ts", [](Reader&, Group& g, const Word&) { g.characterStyle = true; }},
            {"sbasedon", [](Reader&, Group& g, const Word& w) { g.style.basedOn = w.n; }},
            {"f", [](Reader&, Group& g, const Word& w) { g.style.font = w.n; }},
            {"fs", [](Reader&, Group& g, const Word& w) {
                 // A size outside the range is left unset, so the base style's size can still
                 // apply.
                 if (w.n > 0 && w.n < 32000)
                     g.style.halfPoints = w.n;
             }},
            {"b", [](Reader&, Group& g, const Word& w) { g.style.bold = w.on(); }},
            {"i", [](Reader&, Group& g, const Word& w) { g.style.italic = w.on(); }},
        };
        return table;
    }

    // The paragraph style's character formatting, through the styles it is based on, laid
    // over the group's (as \pard\plain\sN starts a paragraph in its style).
    void applyParagraphStyle(Group& g, int number)
    {
        // Walks from the style to its bases, and the nearest one that names a property wins. If
        // style 2 is bold and based on style 1 with \fs36, text in style 2 is bold at 18 pt. The
        // limit of 16 steps also ends a chain of styles that leads back into itself.
        StyleDef resolved;
        for (int depth = 0; depth < 16; ++depth) {
            const auto found = m_styleSheet.constFind(number);
            if (found == m_styleSheet.constEnd())
                break;
            if (!resolved.font)
                resolved.font = found->font;
            if (!resolved.halfPoints)
                resolved.halfPoints = found->halfPoints;
            if (!resolved.bold)
                resolved.bold = found->bold;
            if (!resolved.italic)
                resolved.italic = found->italic;
            if (found->basedOn < 0 || found->basedOn == number)
                break;
            number = found->basedOn;
        }
        // Only properties that the chain names are set; the others keep the value the group had.
        if (resolved.font) {
            g.ch.font = *resolved.font;
            g.ch.familySet = g.ch.fontSet = true;
        }
        if (resolved.halfPoints) {
            g.ch.halfPoints = *resolved.halfPoints;
            g.ch.sizeSet = g.ch.fontSet = true;
        }
        if (resolved.bold) {
            g.ch.bold = *resolved.bold;
            g.ch.fontSet = true;
        }
        if (resolved.italic) {
            g.ch.italic = *resolved.italic;
            g.ch.fontSet = true;
        }
        markDirty();
    }

    // The tables are built once and shared by all readers. Handlers are plain function pointers
    // that cannot capture anything, so they reach all state through the reader and group they are
    // given.
    static const WordTable& destinationWords()
    {
        static const WordTable table = [] {
            WordTable t = {
                {"fonttbl", [](Reader&, Group& g, const Word&) { g.dest = Dest::fontTable; }},
                {"stylesheet", [](Reader&, Group& g, const Word&) { g.dest = Dest::styleSheet; }},
                {"colortbl", [](Reader& r, Group& g, const Word&) {
                     g.dest = Dest::colorTable;
                     r.m_colorRed = r.m_colorGreen = r.m_colorBlue = -1;
                 }},
                {"pict", [](Reader& r, Group& g, const Word&) { g.dest = Dest::picture; r.m_picture = Picture{}; }},
                {"NeXTGraphic", [](Reader& r, Group& g, const Word&) {
                     g.dest = Dest::attachmentReference;
                     r.m_reference = AttachmentReference{};
                 }},
                {"fldinst", [](Reader&, Group& g, const Word&) { g.dest = Dest::fieldInstruction; }},
                // A field's result is its visible text, also when its group is marked ignorable
                // ({\*\fldrslt ...}, as AbiWord writes it).
                {"fldrslt", [](Reader& r, Group& g, const Word&) { r.fieldResult(g); }},
                {"upr", [](Reader&, Group& g, const Word&) { g.dest = Dest::uprSkip; }},
                {rtf::characterExtension, [](Reader& r, Group& g, const Word&) {
                     // Both kinds of extension collect into one buffer, so each starts by emptying
                     // it.
                     g.dest = Dest::characterExtension;
                     r.m_extensionHex.clear();
                 }},
                {rtf::paragraphExtension, [](Reader& r, Group& g, const Word&) {
                     g.dest = Dest::paragraphExtension;
                     r.m_extensionHex.clear();
                 }},
            };
            // Destinations whose content is shown as text.
            for (const char* word : {"shppict", "shprslt", "ud", "listtext", "pntext", "result"})
                t.emplace(word, [](Reader&, Group&, const Word&) {});
            // Destinations skipped whole: their content is not part of the document's text.
            for (const char* word : {
                     "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
                     "footerr", "footerf", "footnote", "pn", "listtable", "listoverridetable", "revtbl",
                     "rsidtbl", "xmlnstbl", "generator", "themedata", "colorschememapping", "latentstyles",
                     "datastore", "pgdsctbl", "object", "objdata", "nonshppict", "shpinst", "bkmkstart",
                     "bkmkend", "annotation", "atnauthor", "atnid", "atrfstart", "atrfend", "comment",
                     "author", "operator", "title", "subject", "keywords", "doccomm", "buptim", "creatim",
                     "printim", "revtim", "template", "filetbl", "docvar", "xe", "tc", "ftnsep", "ftnsepc",
                     "ftncn", "aftnsep", "aftnsepc", "aftncn", "private", "txe", "userprops", "mmathPr",
                     "wgrffmtfilter", "fchars", "lchars", "defchp", "defpap", "protusertbl", "blipuid",
                     "passwordhash", "sp", "shptxt", "do", "pnseclvl", "listpicture", "pntxta", "pntxtb",
                     "falt", "panose", "fname", "hlinkbase", "company", "category", "manager", "ftnalt",
                     "pgp", "mhtmltag", "htmltag", "formfield", "datafield", "ffdeftext"})
                t.emplace(word, [](Reader&, Group& g, const Word&) { g.dest = Dest::skip; });
            return t;
        }();
        return table;
    }

    static const WordTable& fontTableWords()
    {
        // An \f opens the next entry, so it first stores a named font that was not closed by a
        // semicolon. Of \fcharset and \cpg the later one decides the code page.
        static const WordTable table = {
            {"f", [](Reader& r, Group&, const Word& w) { r.endFontIfNamed(); r.m_fontNumber = w.n; }},
            {"fcharset", [](Reader& r, Group&, const Word& w) { r.m_fontCodePage = rtf::codePageForCharset(w.n); }},
            {"cpg", [](Reader& r, Group&, const Word& w) { r.m_fontCodePage = w.n; }},
        };
        return table;
    }

    static const WordTable& colorTableWords()
    {
        static const WordTable table = {
            {"red", [](Reader& r, Group&, const Word& w) { r.m_colorRed = w.n; }},
            {"green", [](Reader& r, Group&, const Word& w) { r.m_colorGreen = w.n; }},
            {"blue", [](Reader& r, Group&, const Word& w) { r.m_colorBlue = w.n; }},
        };
        return table;
    }

    static const WordTable& pictureWords()
    {
        static const WordTable table = [] {
            // Scales are held between 1 and 10000 percent, so a zero or negative one cannot make
            // the size vanish or turn negative.
            WordTable t = {
                {"pngblip", [](Reader& r, Group&, const Word&) { r.m_picture.kind = "png"; }},
                {"jpegblip", [](Reader& r, Group&, const Word&) { r.m_picture.kind = "jpeg"; }},
                {"picw", [](Reader& r, Group&, const Word& w) { r.m_picture.picw = w.n; }},
                {"pich", [](Reader& r, Group&, const Word& w) { r.m_picture.pich = w.n; }},
                {"picwgoal", [](Reader& r, Group&, const Word& w) { r.m_picture.goalw = w.n; }},
                {"pichgoal", [](Reader& r, Group&, const Word& w) { r.m_picture.goalh = w.n; }},
                {"picscalex", [](Reader& r, Group&, const Word& w) { r.m_picture.scalex = std::clamp(w.n, 1, 10000); }},
                {"picscaley", [](Reader& r, Group&, const Word& w) { r.m_picture.scaley = std::clamp(w.n, 1, 10000); }},
            };
            // Kinds of picture that are not kept.
            for (const char* word : {"wmetafile", "emfblip", "macpict", "dibitmap", "wbitmap", "pmmetafile"})
                t.emplace(word, [](Reader& r, Group&, const Word&) { r.m_picture.kind.clear(); });
            return t;
        }();
        return table;
    }

    static const WordTable& attachmentReferenceWords()
    {
        // A negative size becomes 0, which leaves the attachment without a display size.
        static const WordTable table = {
            {"width", [](Reader& r, Group&, const Word& w) { r.m_reference.width = std::clamp(w.n, 0, 20000000); }},
            {"height", [](Reader& r, Group&, const Word& w) { r.m_reference.height = std::clamp(w.n, 0, 20000000); }},
        };
        return table;
    }

    // Words of the document's text (also read inside a field instruction, where characters and
    // formatting still count).
    static const WordTable& textWords()
    {
        // A handler that changes character state has to call markDirty, and one that gives a
        // paragraph property has to set touched. A new entry that leaves this out has no visible
        // effect until another word does it.
        static const WordTable table = [] {
            WordTable t = {
                // Breaks.
                {"par", [](Reader& r, Group& g, const Word&) { if (g.dest == Dest::text) r.endParagraph(true); }},
                {"sect", [](Reader& r, Group& g, const Word&) {
                     // Ends a paragraph only when one has begun, so \par followed by \sect adds no
                     // empty paragraph.
                     if (g.dest == Dest::text && !r.m_paragraphRuns.empty())
                         r.endParagraph(true);
                 }},
                {"u", [](Reader& r, Group& g, const Word& w) {
                     r.appendChar(char16_t(w.n < 0 ? w.n + 65536 : w.n));
                     r.m_skipCount = g.uc;
                 }},

                // Fields.
                {"field", [](Reader& r, Group&, const Word&) { r.m_fields.push_back(Field{int(r.m_groups.size()), QString()}); }},

                // Document.
                {"ansi", [](Reader& r, Group&, const Word&) { r.m_codePage = 1252; }},
                {"mac", [](Reader& r, Group&, const Word&) { r.m_codePage = 10000; }},
                {"pc", [](Reader& r, Group&, const Word&) { r.m_codePage = 437; }},
                {"pca", [](Reader& r, Group&, const Word&) { r.m_codePage = 850; }},
                {"ansicpg", [](Reader& r, Group&, const Word& w) { r.m_codePage = w.n; }},
                {"deff", [](Reader& r, Group&, const Word& w) { r.m_defaultFont = w.n; }},
                {"uc", [](Reader&, Group& g, const Word& w) { g.uc = std::clamp(w.n, 0, 16); }},

                // Character formatting.
                {"plain", [](Reader& r, Group& g, const Word&) {
                     // The link comes from the field around the text and not from character
                     // formatting, so it outlives \plain. Everything else goes, the extension
                     // included.
                     const std::optional<QString> link = g.ch.link;
                     g.ch = CharState{};
                     g.ch.link = link;
                     r.markDirty();
                 }},
                {"f", [](Reader& r, Group& g, const Word& w) {
                     g.ch.font = w.n;
                     g.ch.fontSet = g.ch.familySet = true;
                     r.markDirty();
                 }},
                {"fs", [](Reader& r, Group& g, const Word& w) {
                     // A size outside the range keeps the one before, yet still counts as a size
                     // that was set.
                     if (w.n > 0 && w.n < 32000)
                         g.ch.halfPoints = w.n;
                     g.ch.fontSet = g.ch.sizeSet = true;
                     r.markDirty();
                 }},
                {"s", [](Reader& r, Group& g, const Word& w) { r.applyParagraphStyle(g, w.n); }},
                {"b", [](Reader& r, Group& g, const Word& w) { g.ch.bold = w.on(); g.ch.fontSet = true; r.markDirty(); }},
                {"i", [](Reader& r, Group& g, const Word& w) { g.ch.italic = w.on(); g.ch.fontSet = true; r.markDirty(); }},
                {"cf", [](Reader& r, Group& g, const Word& w) { g.ch.foreground = w.n; r.markDirty(); }},
                {"ulth", [](Reader& r, Group& g, const Word&) { g.ch.underline = 2; r.markDirty(); }},
                {"uldb", [](Reader& r, Group& g, const Word&) { g.ch.underline = 9; r.markDirty(); }},
                {"ulnone", [](Reader& r, Group& g, const Word&) { g.ch.underline.reset(); r.markDirty(); }},

                // Paragraph formatting.
                {"pard", [](Reader&, Group& g, const Word&) { g.para = ParaState{}; }},
                {"ql", [](Reader&, Group& g, const Word&) { g.para.alignment = TextAlignment::left; g.para.touched = true; }},
                {"qr", [](Reader&, Group& g, const Word&) { g.para.alignment = TextAlignment::right; g.para.touched = true; }},
                {"qc", [](Reader&, Group& g, const Word&) { g.para.alignment = TextAlignment::center; g.para.touched = true; }},
                {"fi", [](Reader&, Group& g, const Word& w) { g.para.fi = w.n; g.para.touched = true; }},
                {"sb", [](Reader&, Group& g, const Word& w) { g.para.sb = w.n; g.para.touched = true; }},
                {"sa", [](Reader&, Group& g, const Word& w) { g.para.sa = w.n; g.para.touched = true; }},
                {"sl", [](Reader&, Group& g, const Word& w) { g.para.sl = w.n; g.para.touched = true; }},
                {"slmult", [](Reader&, Group& g, const Word& w) { g.para.slmult = w.n != 0; g.para.touched = true; }},
                {"slleading", [](Reader&, Group& g, const Word& w) { g.para.slleading = w.n; g.para.touched = true; }},
                {"pagebb", [](Reader&, Group& g, const Word& w) { g.para.pagebb = w.on(); g.para.touched = true; }},
                {"keepn", [](Reader&, Group& g, const Word& w) { g.para.keepn = w.on(); g.para.touched = true; }},
            };
            // Each table cell ends as a paragraph of its own. The handler is copied from "par",
            // which therefore has to be in the table already.
            for (const char* word : {"cell", "nestcell"})
                t.emplace(word, t.at("par"));
            // These words share one background value, so the last one read wins.
            for (const char* word : {"cb", "chcbpat", "highlight"})
                t.emplace(word, [](Reader& r, Group& g, const Word& w) { g.ch.background = w.n; r.markDirty(); });
            // All these kinds of underline are kept as the same value 1; a parameter of 0 takes
            // the underline away.
            for (const char* word : {"ul", "uld", "uldash", "uldashd", "uldashdd", "ulw", "ulwave", "ulhwave",
                                     "ululdbwave", "ulthd", "ulthdash"})
                t.emplace(word, [](Reader& r, Group& g, const Word& w) {
                    if (w.on())
                        g.ch.underline = 1;
                    else
                        g.ch.underline.reset();
                    r.markDirty();
                });
            for (const char* word : {"strike", "striked"})
                t.emplace(word, [](Reader& r, Group& g, const Word& w) {
                    if (w.on())
                        g.ch.strike = 1;
                    else
                        g.ch.strike.reset();
                    r.markDirty();
                });
            t.emplace("qj", [](Reader&, Group& g, const Word&) { g.para.alignment = TextAlignment::justified; g.para.touched = true; });
            // Looks up the entry added just before; at() throws when the word is missing, so such
            // pairs have to keep their order.
            t.emplace("qd", t.at("qj"));
            t.emplace("li", [](Reader&, Group& g, const Word& w) { g.para.li = w.n; g.para.touched = true; });
            t.emplace("lin", t.at("li"));
            t.emplace("ri", [](Reader&, Group& g, const Word& w) { g.para.ri = w.n; g.para.touched = true; });
            t.emplace("rin", t.at("ri"));
            // The alignment waits for the next \tx and then falls back to left, so it covers one
            // stop: \tqr\tx4320\tx5760 gives a right stop at 216 pt and a left one at 288 pt.
            t.emplace("tqr", [](Reader&, Group& g, const Word&) { g.para.nextTabAlignment = TextAlignment::right; });
            t.emplace("tqc", [](Reader&, Group& g, const Word&) { g.para.nextTabAlignment = TextAlignment::center; });
            t.emplace("tx", [](Reader&, Group& g, const Word& w) {
                if (w.n > 0)
                    g.para.tabs.emplace_back(g.para.nextTabAlignment, w.n);
                g.para.nextTabAlignment = TextAlignment::left;
                g.para.touched = true;
            });
            // Words that stand for one character.
#define MIREFELL_RTF_CHARACTER(word, unit) \
    t.emplace(word, [](Reader& r, Group&, const Word&) { r.appendChar(unit); })
            // The macro writes the character into a lambda of its own for each word. A loop would
            // have to capture the character, and a lambda with a capture does not convert to
            // Handler.
            MIREFELL_RTF_CHARACTER("line", 0x2028);
            MIREFELL_RTF_CHARACTER("tab", u'\t');
            MIREFELL_RTF_CHARACTER("page", 0x000C);
            MIREFELL_RTF_CHARACTER("emdash", 0x2014);
            MIREFELL_RTF_CHARACTER("endash", 0x2013);
            MIREFELL_RTF_CHARACTER("bullet", 0x2022);
            MIREFELL_RTF_CHARACTER("lquote", 0x2018);
            MIREFELL_RTF_CHARACTER("rquote", 0x2019);
            MIREFELL_RTF_CHARACTER("ldblquote", 0x201C);
            MIREFELL_RTF_CHARACTER("rdblquote", 0x201D);
            MIREFELL_RTF_CHARACTER("emspace", 0x2003);
            MIREFELL_RTF_CHARACTER("enspace", 0x2002);
            MIREFELL_RTF_CHARACTER("qmspace", 0x2005);
            MIREFELL_RTF_CHARACTER("zwj", 0x200D);
            MIREFELL_RTF_CHARACTER("zwnj", 0x200C);
#undef MIREFELL_RTF_CHARACTER
            return t;
        }();
        return table;
    }

    // The result of a field: a HYPERLINK instruction makes its text a link.
    void fieldResult(Group& g)
    {
        // A \fldrslt outside a field has no instruction to read and stays ordinary text.
        if (m_fields.empty())
            return;
        // Switches with a quoted argument before the target are stepped over: HYPERLINK \o "Note"
        // "#part2" captures #part2. Letter case does not matter.
        static const QRegularExpression hyperlink(
            QStringLiteral("^\\s*HYPERLINK\\s+(?:\\\\[a-z]\\s+\"[^\"]*\"\\s+)*\"([^\"]*)\""),
            QRegularExpression::CaseInsensitiveOption);
        const auto match = hyperlink.match(m_fields.back().instruction);
        // Only targets a reader may keep become links; others stay plain text.
        if (match.hasMatch() && isAllowedLinkTarget(match.captured(1))) {
            // Set on the result's own group, so the link ends at that group's closing brace.
            g.ch.link = match.captured(1);
            markDirty();
        }
    }

    // An entry closed by its semicolon has no number or name left, so calling this again does not
    // store it twice.
    void endFontIfNamed()
    {
        if (m_fontNumber >= 0 && !m_fontName.isEmpty())
            endFont();
    }

    const char* m_p;
    const char* m_end;

    // The outermost group comes first. The stack is empty before the first brace and after the
    // last, which is why methods that can run then test it before calling group().
    std::vector<Group> m_groups;
    bool m_closed = false;
    bool m_star = false;
    int m_skipCount = 0;
    FormatError m_failure;

    int m_codePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontDef> m_fonts;
    QHash<int, StyleDef> m_styleSheet;   // paragraph styles of the style sheet, by number
    int m_fontNumber = -1;
    int m_fontCodePage = 0;
    QByteArray m_fontName;
    // The position in the list is the color number that \cf and the background words use.
    std::vector<std::optional<QColor>> m_colors;
    int m_colorRed = -1, m_colorGreen = -1, m_colorBlue = -1;
    Picture m_picture;
    AttachmentReference m_reference;
    RtfReader::AttachmentFileResolver m_resolver;
    // Fields can be nested; the innermost is last, and it is the one that instruction text and
    // results belong to.
    std::vector<Field> m_fields;
    QByteArray m_extensionHex;
    // Bytes not decoded yet. They come before anything appended next, so text may be added to
    // m_text only after a flush.
    QByteArray m_pendingBytes;
    ParaState m_lastPara;

    QString m_text;
    std::vector<AttributedString::Run> m_runs;
    // Runs of the paragraph being read, still without its paragraph style. Their starts already
    // count in m_text.
    std::vector<AttributedString::Run> m_paragraphRuns;
    bool m_attributesDirty = true;
    SharedTextAttributes m_current;
    // The distinct paragraph styles met so far. Positions in this list are part of the keys of
    // m_combined, so entries must not be moved or removed.
    std::vector<ParagraphStyle> m_styles;
    std::map<std::pair<const TextAttributes*, int>, SharedTextAttributes> m_combined;
    // Holds the character sets whose addresses serve as keys in m_combined. If one were freed, a
    // new set could get the same address and be given the wrong combined set.
    std::vector<SharedTextAttributes> m_keepAlive;
};

} // namespace

FormatError RtfReader::notRtfError()
{
    return {QStringLiteral("RTF"), 1, QStringLiteral("The file is not an RTF document.")};
}

FormatError RtfReader::truncatedError()
{
    return {QStringLiteral("RTF"), 2,
            QStringLiteral("The RTF document is incomplete or damaged: it ends before its last group is closed.")};
}

FormatError RtfReader::tooDeepError()
{
    return {QStringLiteral("RTF"), 3,
            QStringLiteral("The RTF document is damaged: its groups are nested too deeply to read.")};
}

Expected<AttributedString, FormatError> RtfReader::read(const QByteArray& data)
{
    return Reader(data, {}).run();
}

Expected<AttributedString, FormatError> RtfReader::read(const QByteArray& data,
                                                        const AttachmentFileResolver& attachmentFile)
{
    // The resolver is called while the text is being read, once for each reference whose parent
    // group is text, with the trimmed name. An empty result leaves the attachment out and reading
    // goes on.
    return Reader(data, attachmentFile).run();
}

} // namespace mirefell
