#include "platform/text/MarkdownReader.h"

#include "platform/text/ParagraphStructure.h"

#include "platform/text/LinkTargets.h"
#include "platform/text/ListBullets.h"
#include "platform/text/TextAttributeKeys.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>

#include <md4c.h>

#include <vector>

namespace mirefell {

namespace {

// Stands in for a form feed while md4c reads the body: md4c counts a form feed as white space
// and could trim it away; this noncharacter it leaves alone.
constexpr char16_t formFeedStandIn = 0xFDEF;

// A piece of md4c's text. QString::fromUtf8 would drop a zero-width no-break space (U+FEFF) at
// the start of the piece as a byte-order mark; here it is a character of the text (after an
// escape, say), and stays.
QString utf8(const MD_CHAR* text, MD_SIZE size)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(QByteArrayView(text, qsizetype(size)));
}

// A numeric character reference, or U+FFFD when it names no character that can be saved.
QString numericReference(QStringView digits, int base)
{
    bool ok = false;
    const qulonglong value = digits.size() <= 8 ? digits.toULongLong(&ok, base) : 0;
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return QString(QChar(QChar::ReplacementCharacter));
    // Not QString::fromUcs4, which would take U+FEFF for a byte-order mark and drop it.
    const char32_t code = char32_t(value);
    if (QChar::requiresSurrogates(code))
    {
        const QChar pair[2] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(code)));
}

// A named reference ("&name;") as text; one that names nothing stays as written.
QString namedReference(const QString& entity)
{
    static const QHash<QString, QString> common = {
        {QStringLiteral("&amp;"), QStringLiteral("&")},       {QStringLiteral("&lt;"), QStringLiteral("<")},
        {QStringLiteral("&gt;"), QStringLiteral(">")},        {QStringLiteral("&quot;"), QStringLiteral("\"")},
        {QStringLiteral("&apos;"), QStringLiteral("'")},      {QStringLiteral("&nbsp;"), QString(QChar(0xA0))},
        {QStringLiteral("&mdash;"), QString(QChar(0x2014))},  {QStringLiteral("&ndash;"), QString(QChar(0x2013))},
        {QStringLiteral("&hellip;"), QString(QChar(0x2026))}, {QStringLiteral("&lsquo;"), QString(QChar(0x2018))},
        {QStringLiteral("&rsquo;"), QString(QChar(0x2019))},  {QStringLiteral("&ldquo;"), QString(QChar(0x201C))},
        {QStringLiteral("&rdquo;"), QString(QChar(0x201D))},  {QStringLiteral("&copy;"), QString(QChar(0xA9))},
    };
    if (auto found = common.constFind(entity); found != common.constEnd())
        return *found;
    // The rest of the HTML entity names, through Qt's HTML reader, once per name.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    if (auto found = cache.constFind(entity); found != cache.constEnd())
        return *found;
    QString text = QTextDocumentFragment::fromHtml(entity).toPlainText();
    if (text.isEmpty())
        text = entity;
    if (cache.size() < 4096)
        cache.insert(entity, text);
    return text;
}

QString decodeEntity(const QString& entity)
{
    if (entity.startsWith(QLatin1String("&#x")) || entity.startsWith(QLatin1String("&#X")))
        return numericReference(QStringView(entity).mid(3, entity.size() - 4), 16);
    if (entity.startsWith(QLatin1String("&#")))
        return numericReference(QStringView(entity).mid(2, entity.size() - 3), 10);
    return namedReference(entity);
}

QString attributeText(const MD_ATTRIBUTE& attribute)
{
    QString out;
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const MD_OFFSET from = attribute.substr_offsets[i];
        const MD_OFFSET to = attribute.substr_offsets[i + 1];
        const QString piece = utf8(attribute.text + from, to - from);
        switch (attribute.substr_types[i]) {
        case MD_TEXT_ENTITY: out += decodeEntity(piece); break;
        case MD_TEXT_NULLCHAR: out += QChar(QChar::ReplacementCharacter); break;
        default: out += piece; break;
        }
    }
    return out;
}

class Builder {
public:
    explicit Builder(bool formFeedsStandIn) : m_formFeedsStandIn(formFeedsStandIn) {}

    AttributedString result() { return AttributedString::fromRuns(m_text, std::move(m_runs)); }

    static int enterBlock(MD_BLOCKTYPE type, void* detail, void* self)
    {
        static_cast<Builder*>(self)->enter(type, detail);
        return 0;
    }
    static int leaveBlock(MD_BLOCKTYPE type, void*, void* self)
    {
        static_cast<Builder*>(self)->leave(type);
        return 0;
    }
    static int enterSpan(MD_SPANTYPE type, void* detail, void* self)
    {
        static_cast<Builder*>(self)->span(type, detail, +1);
        return 0;
    }
    static int leaveSpan(MD_SPANTYPE type, void* detail, void* self)
    {
        static_cast<Builder*>(self)->span(type, detail, -1);
        return 0;
    }
    static int text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self)
    {
        static_cast<Builder*>(self)->addText(type, text, size);
        return 0;
    }

private:
    struct List {
        bool ordered = false;
        unsigned next = 1;
    };

    // --- blocks ----------------------------------------------------------------------------
    void enter(MD_BLOCKTYPE type, void* detail)
    {
        switch (type) {
        case MD_BLOCK_UL:
            m_lists.push_back(List{false, 1});
            break;
        case MD_BLOCK_OL:
            m_lists.push_back(List{true, static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start});
            break;
        case MD_BLOCK_LI: {
            flushMarker();   // an item whose first content is a nested list keeps its own marker
            beginParagraph();
            if (m_lists.empty())
                break;
            List& list = m_lists.back();
            m_pendingMarker = list.ordered ? QString::number(list.next++) + QStringLiteral(".\t")
                                           : QString(listBullet(int(m_lists.size()) - 1)) + u'\t';
            break;
        }
        case MD_BLOCK_HR:
            // A rule is the scene break the writer wrote: it reads back as the editor's own,
            // "***" centred and tagged, not as text that merely looks like one.
            beginParagraph();
            flushMarker();
            push(QStringLiteral("***"), sceneBreakAttributes());
            break;
        case MD_BLOCK_H:
            beginParagraph();
            m_heading = int(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
            changed();
            break;
        case MD_BLOCK_CODE:
            beginParagraph();
            ++m_code;
            m_inCodeBlock = true;
            m_pendingCodeLineFeed = false;
            changed();
            break;
        case MD_BLOCK_HTML:
            m_inHtmlBlock = true;
            m_html.clear();
            break;
        case MD_BLOCK_P:
        case MD_BLOCK_TR:
            beginParagraph();
            m_cell = 0;
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            if (m_cell++ > 0)
                append(QStringLiteral("\t"));
            if (type == MD_BLOCK_TH) {
                ++m_bold;
                changed();
            }
            break;
        default:
            break;
        }
    }

    void leave(MD_BLOCKTYPE type)
    {
        switch (type) {
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            if (!m_lists.empty())
                m_lists.pop_back();
            break;
        case MD_BLOCK_LI:
            flushMarker();   // an empty item still shows its marker
            break;
        case MD_BLOCK_H:
            m_heading = 0;
            changed();
            break;
        case MD_BLOCK_CODE:
            --m_code;
            m_inCodeBlock = false;
            m_pendingCodeLineFeed = false;
            changed();
            break;
        case MD_BLOCK_HTML:
            m_inHtmlBlock = false;
            htmlBlock();
            break;
        case MD_BLOCK_TH:
            --m_bold;
            changed();
            break;
        default:
            break;
        }
    }

    // A raw HTML block: its text without comments and tags.
    void htmlBlock()
    {
        static const QRegularExpression comments(QStringLiteral("<!--.*?-->"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        QString text = std::exchange(m_html, QString());
        static const QRegularExpression lineBreakAlone(QStringLiteral("^\\s*<br\\s*/?>\\s*$"),
                                                       QRegularExpression::CaseInsensitiveOption);
        if (lineBreakAlone.match(text).hasMatch()) {
            // An empty paragraph, as the writer marks one.
            beginParagraph();
            if (std::exchange(m_needsLineFeed, false))
                pushRun(QStringLiteral("\n"), plainAttributes());
            m_paragraphHasContent = true;
            return;
        }
        text.remove(comments);
        text.remove(tags);
        text = text.simplified();
        if (text.isEmpty())
            return;
        beginParagraph();
        append(text);
    }

    // --- spans -----------------------------------------------------------------------------
    void span(MD_SPANTYPE type, void* detail, int step)
    {
        switch (type) {
        case MD_SPAN_EM: m_italic += step; break;
        case MD_SPAN_STRONG: m_bold += step; break;
        case MD_SPAN_DEL: m_strike += step; break;
        case MD_SPAN_U: m_underline += step; break;
        case MD_SPAN_CODE: m_code += step; break;
        case MD_SPAN_A:
            if (step > 0) {
                const QString href = attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
                m_links.push_back(isAllowedLinkTarget(href) ? std::optional<QString>(href) : std::nullopt);
            } else if (!m_links.empty()) {
                m_links.pop_back();
            }
            break;
        default:
            return;
        }
        changed();
    }

    // --- text ------------------------------------------------------------------------------
    void addText(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size)
    {
        if (m_inHtmlBlock) {
            m_html += utf8(text, size);
            return;
        }
        switch (type) {
        case MD_TEXT_NULLCHAR:
            append(QString(QChar(QChar::ReplacementCharacter)));
            break;
        case MD_TEXT_BR:
            append(QString(QChar(0x2028)));
            break;
        case MD_TEXT_SOFTBR:
            m_pendingSoftBreak = true;
            break;
        case MD_TEXT_ENTITY:
            append(decodeEntity(utf8(text, size)));
            break;
        case MD_TEXT_HTML:
            inlineHtml(utf8(text, size));
            break;
        case MD_TEXT_CODE:
            if (m_inCodeBlock) {
                QString line = utf8(text, size);
                if (std::exchange(m_pendingCodeLineFeed, false))
                    line.prepend(u'\n');
                if (line.endsWith(u'\n')) {
                    line.chop(1);
                    m_pendingCodeLineFeed = true;
                }
                append(line);
                break;
            }
            append(utf8(text, size));
            break;
        default:
            append(utf8(text, size));
            break;
        }
    }

    // Inline HTML: <u> and </u> underline, <br> breaks the line; other tags are dropped.
    void inlineHtml(const QString& tag)
    {
        static const QRegularExpression lineBreak(QStringLiteral("^<br\\s*/?>$"), QRegularExpression::CaseInsensitiveOption);
        if (tag.compare(QLatin1String("<u>"), Qt::CaseInsensitive) == 0) {
            ++m_underline;
            changed();
        } else if (tag.compare(QLatin1String("</u>"), Qt::CaseInsensitive) == 0) {
            if (m_underline > 0)
                --m_underline;
            changed();
        } else if (lineBreak.match(tag).hasMatch()) {
            append(QString(QChar(0x2028)));
        }
    }

    void beginParagraph()
    {
        if (m_paragraphHasContent)
            m_needsLineFeed = true;
        m_paragraphHasContent = false;
        m_pendingSoftBreak = false;
    }

    void flushMarker()
    {
        if (m_pendingMarker.isEmpty())
            return;
        const QString marker = std::exchange(m_pendingMarker, QString());
        push(marker, plainAttributes());
    }

    void append(QString s)
    {
        if (s.isEmpty())
            return;
        if (m_formFeedsStandIn)
            s.replace(QChar(formFeedStandIn), QChar(0x0C));
        s.replace(QChar(0), QChar(QChar::ReplacementCharacter));   // code text passes NULs through
        if (std::exchange(m_pendingSoftBreak, false)) {
            // A page break stands on a line of its own: the line ends around it are no spaces.
            if (s.front() != QChar(0x0C) && !(!m_text.isEmpty() && m_text.back() == QChar(0x0C)))
                s.prepend(u' ');
        }
        flushMarker();
        push(s, attributes());
    }

    void push(const QString& s, const SharedTextAttributes& attributes)
    {
        if (m_needsLineFeed) {
            m_needsLineFeed = false;
            pushRun(QStringLiteral("\n"), plainAttributes());
        }
        m_paragraphHasContent = true;
        pushRun(s, attributes);
    }

    void pushRun(const QString& s, const SharedTextAttributes& attributes)
    {
        if (m_runs.empty() || !sameAttributes(m_runs.back().attributes, attributes))
            m_runs.push_back({int(m_text.size()), attributes});
        m_text += s;
    }

    void changed() { m_current.reset(); }

    const SharedTextAttributes& plainAttributes()
    {
        if (!m_plain) {
            TextAttributes a;
            a.font = TextFont{QString(), 12, false, false};
            m_plain = AttributedString::share(a);
        }
        return m_plain;
    }

    // As the editor makes a scene break over text with no style of its own.
    const SharedTextAttributes& sceneBreakAttributes()
    {
        if (!m_sceneBreak) {
            TextAttributes a = *plainAttributes();
            ParagraphStyle style;
            style.alignment = TextAlignment::center;
            style.lineSpacing = 12;
            a.paragraphStyle = style;
            a.custom.insert(attributeKeys::sceneBreak, true);
            m_sceneBreak = AttributedString::share(a);
        }
        return m_sceneBreak;
    }

    const SharedTextAttributes& attributes()
    {
        if (m_current)
            return m_current;
        TextAttributes a;
        TextFont font;
        font.pointSize = m_heading > 0 ? paragraphstructure::headingPointSize(m_heading) : 12;
        font.bold = m_heading > 0 || m_bold > 0;
        font.italic = m_italic > 0;
        if (m_code > 0)
            font.family = QStringLiteral("Courier New");
        a.font = font;
        if (m_underline > 0)
            a.underlineStyle = 1;
        if (m_strike > 0)
            a.strikethroughStyle = 1;
        for (auto it = m_links.rbegin(); it != m_links.rend(); ++it) {
            if (*it) {
                a.link = **it;
                break;
            }
        }
        m_current = AttributedString::share(a);
        if (sameAttributes(m_current, plainAttributes()))
            m_current = m_plain;
        return m_current;
    }

    const bool m_formFeedsStandIn;
    QString m_text;
    std::vector<AttributedString::Run> m_runs;
    SharedTextAttributes m_current;
    SharedTextAttributes m_plain;
    SharedTextAttributes m_sceneBreak;

    int m_bold = 0, m_italic = 0, m_underline = 0, m_strike = 0, m_code = 0, m_heading = 0;
    std::vector<std::optional<QString>> m_links;
    std::vector<List> m_lists;
    QString m_pendingMarker;
    int m_cell = 0;
    bool m_paragraphHasContent = false;
    bool m_needsLineFeed = false;
    bool m_pendingSoftBreak = false;
    bool m_inCodeBlock = false;
    bool m_pendingCodeLineFeed = false;
    bool m_inHtmlBlock = false;
    QString m_html;
};

} // namespace


AttributedString MarkdownReader::read(const QString& body)
{
    QString protectedBody = body;
    const bool standIn = !body.contains(QChar(formFeedStandIn));
    if (standIn)
        protectedBody.replace(QChar(0x0C), QChar(formFeedStandIn));
    const QByteArray bytes = protectedBody.toUtf8();

    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH;
    parser.enter_block = &Builder::enterBlock;
    parser.leave_block = &Builder::leaveBlock;
    parser.enter_span = &Builder::enterSpan;
    parser.leave_span = &Builder::leaveSpan;
    parser.text = &Builder::text;

    Builder builder(standIn);
    if (md_parse(bytes.constData(), MD_SIZE(bytes.size()), &parser, &builder) != 0)
        return AttributedString(body);   // what cannot be parsed is kept as plain text
    return builder.result();
}

} // namespace mirefell
