#include "platform/text/HtmlInputBounds.h"

#include "platform/text/TextDocumentBridge.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace mirefell {

namespace {

// A tag name against a literal name: the lengths first, which tell most names apart, so that
// the pass spends no time measuring the literal at each of its many checks.
template <qsizetype N>
bool is(const QString& name, const char16_t (&literal)[N])
{
    return name.size() == N - 1
        && std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t*>(name.constData()), literal, N - 1) == 0;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

const QSet<QString>& voidElements()
{
    static const QSet<QString> names = {
        QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("basefont"), QStringLiteral("br"),
        QStringLiteral("col"), QStringLiteral("embed"), QStringLiteral("frame"), QStringLiteral("hr"),
        QStringLiteral("img"), QStringLiteral("input"), QStringLiteral("keygen"), QStringLiteral("link"),
        QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("source"), QStringLiteral("track"),
        QStringLiteral("wbr"),
    };
    return names;
}

// Elements whose content is text up to their own end tag.
bool isRawText(const QString& name)
{
    return is(name, u"script") || is(name, u"style") || is(name, u"textarea") || is(name, u"title") || is(name, u"xmp");
}

// Blocks that close an open paragraph.
bool closesParagraph(const QString& name)
{
    static const QSet<QString> names = {
        QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("dl"), QStringLiteral("table"), QStringLiteral("blockquote"), QStringLiteral("pre"),
        QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("section"), QStringLiteral("article"),
        QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("nav"), QStringLiteral("aside"),
        QStringLiteral("li"), QStringLiteral("dt"), QStringLiteral("dd"), QStringLiteral("hr"),
    };
    return names.contains(name);
}

// Elements a piece may stand inside: a piece cut inside them opens them again (as written) in
// front of its placeholder, and Qt's reader then reads its blocks as inside the whole page.
// Only elements Qt's reader knows: white space inside one it does not know (header, section...)
// is text of the block before, which a piece would leave out at its end.
bool isCarriedAround(const QString& name)
{
    static const QSet<QString> names = {
        QStringLiteral("blockquote"), QStringLiteral("div"),  QStringLiteral("center"), QStringLiteral("font"),
        QStringLiteral("span"),       QStringLiteral("b"),    QStringLiteral("i"),      QStringLiteral("u"),
        QStringLiteral("s"),          QStringLiteral("em"),   QStringLiteral("strong"), QStringLiteral("big"),
        QStringLiteral("small"),      QStringLiteral("a"),    QStringLiteral("code"),   QStringLiteral("tt"),
        QStringLiteral("sub"),        QStringLiteral("sup"),  QStringLiteral("cite"),   QStringLiteral("kbd"),
        QStringLiteral("samp"),       QStringLiteral("var"),  QStringLiteral("dfn"),    QStringLiteral("nobr"),
    };
    return names.contains(name);
}

bool isTableFrame(const QString& name)
{
    return is(name, u"table") || is(name, u"thead") || is(name, u"tbody") || is(name, u"tfoot");
}

// Blocks before which the page may be cut.
bool startsPiece(const QString& name)
{
    static const QSet<QString> names = {
        QStringLiteral("p"),  QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("div"),
        QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("hr"),
    };
    // Not before a table: a document that opens with a table has an empty block before it.
    return names.contains(name);
}

bool isTableStructure(const QString& name)
{
    return is(name, u"table") || is(name, u"thead") || is(name, u"tbody") || is(name, u"tfoot") || is(name, u"tr")
        || is(name, u"td") || is(name, u"th") || is(name, u"caption") || is(name, u"colgroup") || is(name, u"col");
}

// What this pass needs to know of an element, found once for each tag.
enum NameFlag : quint8 {
    voidElement = 1,
    closesOpenParagraph = 2,
    carriedAround = 4,
    tableFrame = 8,
    tableStructure = 16,
    page = 32,
    startsAPiece = 64,
};


quint8 computedNameFlags(const QString& n)
{
    const int flags = (voidElements().contains(n) ? voidElement : 0) | (closesParagraph(n) ? closesOpenParagraph : 0)
        | (isCarriedAround(n) ? carriedAround : 0) | (isTableFrame(n) ? tableFrame : 0)
        | (isTableStructure(n) ? tableStructure : 0) | (is(n, u"html") || is(n, u"body") ? page : 0)
        | (startsPiece(n) ? startsAPiece : 0);
    return quint8(flags);
}

// A tag's name in lower case, and its NameFlags. The common names are found by length and
// letters, without hashing (tags are short, and hashing each cost more than reading it), and
// share one string each, so that a page of a hundred thousand rows does not allocate a name
// for each of its tags.
struct NamedTag {
    QString name;
    quint8 flags;
};

NamedTag namedTag(QStringView raw)
{
    static const std::vector<NamedTag> known = [] {
        QSet<QString> names(voidElements());
        for (const char* n : {"p", "div", "ul", "ol", "dl", "table", "blockquote", "pre", "h1", "h2", "h3", "h4", "h5", "h6",
                              "section", "article", "header", "footer", "nav", "aside", "li", "dt", "dd", "hr", "center",
                              "main", "font", "span", "b", "i", "u", "s", "em", "strong", "strike", "big", "small", "thead",
                              "tbody", "tfoot", "tr", "td", "th", "caption", "colgroup", "col", "html", "body", "a", "head",
                              "title", "style", "script", "sup", "sub", "code", "tt"})
            names.insert(QString::fromLatin1(n));
        std::vector<NamedTag> list;
        for (const QString& n : names)
            list.push_back({n, computedNameFlags(n)});
        return list;
    }();
    constexpr qsizetype longestKnown = 16;
    if (!raw.isEmpty() && raw.size() <= longestKnown) {
        char16_t lower[longestKnown];
        bool ascii = true;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char16_t c = raw[i].unicode();
            ascii = ascii && c < 128;
            lower[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        }
        if (ascii) {
            const QStringView name(lower, raw.size());
            for (const NamedTag& k : known) {
                if (k.name.size() == name.size() && k.name.front() == name.front() && QStringView(k.name) == name)
                    return k;
            }
        }
    }
    const QString name = raw.toString().toLower();
    return {name, computedNameFlags(name)};
}

struct Attribute {
    qsizetype nameFrom = 0, nameTo = 0;     // in the input
    qsizetype valueFrom = -1, valueTo = -1; // without quotes; -1 when the attribute has no value
};

struct Token {
    // rawText: the content of a raw-text element (script, style, title...), `name` being the
    // element's; bogus: markup that shows nothing and is dropped ("</ x>").
    enum Kind { text, startTag, endTag, other, rawText, bogus } kind = text;
    qsizetype from = 0, to = 0;   // the token's characters in the input
    QString name;                 // lower-case tag name
    quint8 flags = 0;             // the name's NameFlags
    bool selfClosing = false;
    int colspan = 1, rowspan = 1;
    bool hasSpan = false;
    int table = -1;               // for table structure: the table it belongs to
    bool dropped = false;
    bool inBody = false;          // a start tag with nothing but html and body open around it (a
                                  // row: with only its table's structure between it and the body)
    qsizetype continuesList = -1; // an item where a long list is cut: the list's start tag
    bool lastCut = false;         // ... and the list's last cut
    // A start tag the page may be cut before although more than html and body is open around
    // it: only elements a piece can open again (and, for a row, its table's frame). The open
    // elements around it, as a node of `openAround`; -1 for none (html and body alone), -2
    // where it cannot be cut.
    int around = -2;
};

Token token(Token::Kind kind, qsizetype from, qsizetype to)
{
    Token t;
    t.kind = kind;
    t.from = from;
    t.to = to;
    return t;
}

struct Table {
    qint64 rows = 0;
    qint64 columns = 0;           // with spans
    qint64 plainColumns = 0;      // without spans (cells in the widest row)
    qint64 spannedRows = 0;       // rows reached by row spans
    qint64 rowWidth = 0, rowCells = 0;
    bool inRow = false;
    bool spans = false;           // a cell spans more than one row or column
    bool uneven = false;          // rows of different numbers of cells (Qt fills them up)
    bool cuttable = false;        // its start tag stands where the page may be cut
    qint64 firstRowCells = -1;
    int rowsWritten = 0;
    enum class Shape { asWritten, withoutSpans, paragraphs } shape = Shape::asWritten;

    void endRow()
    {
        if (!inRow)
            return;
        columns = std::max(columns, rowWidth);
        plainColumns = std::max(plainColumns, rowCells);
        if (firstRowCells < 0)
            firstRowCells = rowCells;
        uneven = uneven || rowCells != firstRowCells;
        rowWidth = rowCells = 0;
        inRow = false;
    }
    void startRow()
    {
        endRow();
        ++rows;
        inRow = true;
    }
    // A row without cells still costs Qt's reader as much as a cell.
    qint64 cells(bool spans) const
    {
        return spans ? std::max(rows, spannedRows) * std::max<qint64>(columns, 1) : rows * std::max<qint64>(plainColumns, 1);
    }
};

class Bounder {
public:
    Bounder(const QString& input, int segmentItems) : s(input), listSegmentItems(std::max(1, segmentItems)) {}

    HtmlInputBounds::Pieces run()
    {
        tokenize();
        depthLimit = nestingLimit();
        limitDepthAndMeasureTables();
        for (const auto& [list, split] : listSplits) {
            for (size_t item : split.cuts) {
                tokens[item].continuesList = qsizetype(list);
                tokens[item].lastCut = item == split.cuts.back();
            }
        }
        shapeTables();
        boundStyleSheets();
        return output();
    }

private:
    // --- tokens ----------------------------------------------------------------------------
    void tokenize()
    {
        const qsizetype n = s.size();
        // Most tokens are markup, and text stands between two of them: a token a '<' at most,
        // with one more for the text after each, so that the list is not copied as it grows.
        tokens.reserve(size_t(s.count(u'<')) * 2 + 1);
        qsizetype i = 0;
        while (i < n) {
            if (s[i] != u'<') {
                qsizetype j = s.indexOf(u'<', i);
                if (j < 0)
                    j = n;
                tokens.push_back(token(Token::text, i, j));
                i = j;
                continue;
            }
            if (s.mid(i, 4) == u"<!--") {
                qsizetype end = s.indexOf(QLatin1String("-->"), i + 4);
                end = end < 0 ? n : end + 3;
                tokens.push_back(token(Token::other, i, end));
                i = end;
            } else if (i + 1 < n && (s[i + 1] == u'!' || s[i + 1] == u'?')) {
                qsizetype end = s.indexOf(u'>', i);
                end = end < 0 ? n : end + 1;
                tokens.push_back(token(Token::other, i, end));
                i = end;
            } else if (i + 1 < n && s[i + 1] == u'/' && !(i + 2 < n && isAsciiLetter(s[i + 2]))) {
                // "</" not followed by a name is a comment to the next '>' that browsers hide.
                qsizetype end = s.indexOf(u'>', i);
                end = end < 0 ? n : end + 1;
                tokens.push_back(token(Token::bogus, i, end));
                i = end;
            } else if (i + 2 < n && s[i + 1] == u'/' && isAsciiLetter(s[i + 2])) {
                Token t = token(Token::endTag, i, i);
                qsizetype j = i + 2;
                while (j < n && !isBlank(s[j]) && s[j] != u'>' && s[j] != u'/')
                    ++j;
                NamedTag named = namedTag(QStringView(s).mid(i + 2, j - i - 2));
                t.name = std::move(named.name);
                t.flags = named.flags;
                qsizetype end = s.indexOf(u'>', j);
                t.to = end < 0 ? n : end + 1;
                tokens.push_back(std::move(t));
                i = tokens.back().to;
            } else if (i + 1 < n && isAsciiLetter(s[i + 1])) {
                i = startTag(i);
            } else {
                tokens.push_back(token(Token::text, i, i + 1));
                ++i;
            }
        }
    }

    qsizetype startTag(qsizetype i)
    {
        const qsizetype n = s.size();
        Token t = token(Token::startTag, i, i);
        qsizetype j = i + 1;
        while (j < n && !isBlank(s[j]) && s[j] != u'>' && s[j] != u'/')
            ++j;
        NamedTag named = namedTag(QStringView(s).mid(i + 1, j - i - 1));
        t.name = std::move(named.name);
        t.flags = named.flags;
        // Attributes, quoted values included, up to the closing '>'.
        while (j < n && s[j] != u'>') {
            if (isBlank(s[j]) || s[j] == u'/') {
                if (s[j] == u'/' && j + 1 < n && s[j + 1] == u'>')
                    t.selfClosing = true;
                ++j;
                continue;
            }
            Attribute a;
            a.nameFrom = j;
            while (j < n && !isBlank(s[j]) && s[j] != u'>' && s[j] != u'=' && s[j] != u'/')
                ++j;
            a.nameTo = j;
            qsizetype k = j;
            while (k < n && isBlank(s[k]))
                ++k;
            if (k < n && s[k] == u'=') {
                ++k;
                while (k < n && isBlank(s[k]))
                    ++k;
                if (k < n && (s[k] == u'"' || s[k] == u'\'')) {
                    const QChar quote = s[k];
                    qsizetype end = s.indexOf(quote, k + 1);
                    if (end < 0)
                        end = n;
                    a.valueFrom = k + 1;
                    a.valueTo = end;
                    j = std::min(n, end + 1);
                } else {
                    a.valueFrom = k;
                    while (k < n && !isBlank(s[k]) && s[k] != u'>')
                        ++k;
                    a.valueTo = k;
                    j = k;
                }
            }
            if (a.valueFrom >= 0 && (is(t.name, u"td") || is(t.name, u"th"))) {
                const QStringView attrName = QStringView(s).mid(a.nameFrom, a.nameTo - a.nameFrom);
                const bool col = attrName.compare(QLatin1String("colspan"), Qt::CaseInsensitive) == 0;
                const bool row = attrName.compare(QLatin1String("rowspan"), Qt::CaseInsensitive) == 0;
                if (col || row) {
                    t.hasSpan = true;
                    const QStringView value = QStringView(s).mid(a.valueFrom, a.valueTo - a.valueFrom).trimmed();
                    qint64 number = 0;
                    for (QChar c : value) {
                        if (c < u'0' || c > u'9')
                            break;
                        number = std::min<qint64>(number * 10 + (c.unicode() - '0'), 1000000);
                    }
                    if (col)
                        t.colspan = int(std::clamp<qint64>(number, 1, 1000));
                    else
                        t.rowspan = int(std::clamp<qint64>(number, 1, 65534));
                }
            }
        }
        t.to = j < n ? j + 1 : n;
        tokens.push_back(std::move(t));
        qsizetype next = tokens.back().to;
        // Raw text runs to its own end tag; it holds no tags.
        const QString name = tokens.back().name;
        if (isRawText(name) && !tokens.back().selfClosing) {
            qsizetype end = next;
            while (true) {
                end = s.indexOf(QLatin1String("</"), end);
                if (end < 0 || QStringView(s).mid(end + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0)
                    break;
                end += 2;
            }
            if (end < 0)
                end = n;
            if (end > next) {
                Token content = token(Token::rawText, next, end);
                content.name = name;
                tokens.push_back(std::move(content));
            }
            next = end;
        }
        return next;
    }

    // --- nesting and tables ----------------------------------------------------------------
    // Under a style sheet Qt's reader matches every element's ancestors against the sheet's
    // rules as well as the element (for the background they pass on): its time goes with the
    // elements times their depth. A page with style sheets is bounded to a depth that keeps
    // that product within `maximumStyledNesting`.
    int nestingLimit() const
    {
        qint64 elements = 0;
        bool styled = false;
        for (const Token& t : tokens) {
            if (t.kind == Token::startTag) {
                ++elements;
                styled = styled || is(t.name, u"style");
            }
        }
        if (!styled)
            return HtmlInputBounds::maximumDepth;
        return int(std::clamp<qint64>(HtmlInputBounds::maximumStyledNesting / std::max<qint64>(elements, 1),
                                      HtmlInputBounds::minimumStyledDepth, HtmlInputBounds::maximumDepth));
    }

    void pop()
    {
        if (stack.back().second >= 0 && is(tokens[size_t(stack.back().second)].name, u"table")) {
            const int table = tokens[size_t(stack.back().second)].table;
            if (table >= 0)
                tables[size_t(table)].endRow();
            openTables.pop_back();
        }
        openFrames -= stackKind.back() == OpenKind::frame ? 1 : 0;
        openOther -= stackKind.back() == OpenKind::other ? 1 : 0;
        openCarried -= stackKind.back() == OpenKind::carried ? 1 : 0;
        stack.pop_back();
        stackAround.pop_back();
        stackKind.pop_back();
    }

    // What is open besides html and body: elements a piece can open again, a table's frame,
    // anything else.
    enum class OpenKind : char { frame, carried, page, other };
    static OpenKind openKind(quint8 flags)
    {
        if (flags & page)
            return OpenKind::page;
        if (flags & carriedAround)
            return OpenKind::carried;
        return flags & tableFrame ? OpenKind::frame : OpenKind::other;
    }

    void popIfTop(std::initializer_list<const char16_t*> names)
    {
        if (stack.empty())
            return;
        for (const char16_t* name : names) {
            if (stack.back().first == QStringView(name)) {
                pop();
                return;
            }
        }
    }

    // A row goes into the innermost open table, as in Qt's reader, whatever is still open in
    // the cell before it; a cell into the innermost open row.
    void closeInsideTable()
    {
        while (!openTables.empty() && !stack.empty() && !(tokens[size_t(stack.back().second)].flags & tableFrame))
            pop();
    }
    void closeInsideRow()
    {
        while (!openTables.empty() && !stack.empty() && !is(stack.back().first, u"tr")
               && !is(stack.back().first, u"td") && !is(stack.back().first, u"th")
               && !(tokens[size_t(stack.back().second)].flags & tableFrame))
            pop();
    }

    void limitDepthAndMeasureTables()
    {
        QHash<QString, int> droppedOpen;
        qsizetype droppingAt = -1;   // the depth from which start tags are dropped
        for (size_t index = 0; index < tokens.size(); ++index) {
            Token& t = tokens[index];
            if (t.kind == Token::startTag) {
                if ((t.flags & voidElement) || t.selfClosing) {
                    if (is(t.name, u"col"))
                        t.table = openTables.empty() ? -1 : openTables.back();
                    continue;
                }
                // Inside an element dropped for depth, everything is dropped (implied closes
                // included) until an end tag closes one of the elements kept.
                if (droppingAt >= 0) {
                    t.dropped = true;
                    ++droppedOpen[t.name];
                    continue;
                }
                if (is(t.name, u"li") && dropIfEmptyItem(index))
                    continue;
                // What HTML closes implicitly, so that siblings do not count as nesting.
                if (is(t.name, u"li"))
                    popIfTop({u"p"}), popIfTop({u"li"});
                else if (is(t.name, u"td") || is(t.name, u"th"))
                    closeInsideRow(), popIfTop({u"p"}), popIfTop({u"td", u"th"});
                else if (is(t.name, u"tr"))
                    closeInsideTable(), popIfTop({u"p"}), popIfTop({u"td", u"th"}), popIfTop({u"tr"});
                else if (is(t.name, u"dt") || is(t.name, u"dd"))
                    popIfTop({u"p"}), popIfTop({u"dt", u"dd"});
                else if (is(t.name, u"option"))
                    popIfTop({u"option"});
                else if (t.flags & closesOpenParagraph)
                    popIfTop({u"p"});

                // A table needs room for a row and a cell as well, or its text would stand
                // outside any cell, where it is not shown.
                const int room = is(t.name, u"table") ? 2
                               : (is(t.name, u"tr") || is(t.name, u"tbody") || is(t.name, u"thead") || is(t.name, u"tfoot")) ? 1
                                                                                                                   : 0;
                t.inBody = droppingAt < 0 && openFrames == 0 && openOther == 0 && openCarried == 0;
                // A row stands in the body when its table does and nothing but the table's own
                // structure is open between them: read as a paragraph, the page may be cut there.
                if (is(t.name, u"tr") && droppingAt < 0)
                    t.inBody = openOther == 0 && openCarried == 0 && openTables.size() == 1;
                if (int(stack.size()) + room >= depthLimit) {
                    t.dropped = true;
                    ++droppedOpen[t.name];
                    droppingAt = qsizetype(stack.size());
                    continue;
                }
                const int around = stackAround.empty() ? -1 : stackAround.back();
                if (droppingAt < 0 && openOther == 0 && (openFrames == 0 || (is(t.name, u"tr") && openTables.size() <= 1)))
                    t.around = around;
                const OpenKind kind = openKind(t.flags);
                if (kind == OpenKind::carried || kind == OpenKind::frame) {
                    openAround.push_back({index, around});
                    stackAround.push_back(int(openAround.size()) - 1);
                } else {
                    stackAround.push_back(around);
                }
                stackKind.push_back(kind);
                openFrames += kind == OpenKind::frame ? 1 : 0;
                openOther += kind == OpenKind::other ? 1 : 0;
                openCarried += kind == OpenKind::carried ? 1 : 0;
                stack.emplace_back(t.name, qsizetype(index));
                if (is(t.name, u"li") && stack.size() >= 2)
                    noteListItem(index, stack[stack.size() - 2].second);
                if (is(t.name, u"table")) {
                    t.table = int(tables.size());
                    tables.emplace_back();
                    tables.back().cuttable = t.around >= -1;
                    openTables.push_back(t.table);
                } else if (t.flags & tableStructure) {
                    t.table = tableOf(t.name);
                    if (t.table >= 0)
                        measureCell(t);
                }
            } else if (t.kind == Token::endTag) {
                if (auto it = droppedOpen.find(t.name); it != droppedOpen.end() && *it > 0) {
                    --*it;
                    t.dropped = true;
                    continue;
                }
                if (t.flags & tableStructure)
                    t.table = tableOf(t.name);
                qsizetype at = qsizetype(stack.size()) - 1;
                while (at >= 0 && stack[size_t(at)].first != t.name)
                    --at;
                if (at >= 0) {
                    while (qsizetype(stack.size()) > at)
                        pop();
                    if (droppingAt >= 0 && qsizetype(stack.size()) < droppingAt) {
                        droppingAt = -1;
                        droppedOpen.clear();   // what was left open inside is closed with it
                    }
                }
                if (is(t.name, u"tr") && t.table >= 0)
                    tables[size_t(t.table)].endRow();
            }
        }
        while (!stack.empty())
            pop();
    }

    // --- long lists ------------------------------------------------------------------------
    struct ListSplit {
        int itemsSinceCut = 0;
        bool previousHasText = false;
        std::vector<size_t> cuts;   // the items before which the list is cut
    };

    bool endsWithBracket(const Token& t) const { return t.to - t.from >= 2 && s[t.to - 1] == u'>'; }

    static bool isListStructure(const Token& t)
    {
        return (t.kind == Token::startTag || t.kind == Token::endTag)
            && (is(t.name, u"li") || is(t.name, u"ol") || is(t.name, u"ul") || is(t.name, u"dl"));
    }

    // "<li>" with nothing but blanks before the next item's start tag: an empty item that Qt's
    // reader would drop. It goes, with the blanks.
    bool dropIfEmptyItem(size_t index)
    {
        const Token& t = tokens[index];
        if (t.to - t.from != 4 || !endsWithBracket(t))
            return false;
        size_t next = index + 1;
        while (next < tokens.size() && tokens[next].kind == Token::text
               && QStringView(s).mid(tokens[next].from, tokens[next].to - tokens[next].from).trimmed().isEmpty())
            ++next;
        if (next >= tokens.size() || tokens[next].kind != Token::startTag || !is(tokens[next].name, u"li"))
            return false;
        for (size_t i = index; i < next; ++i)
            tokens[i].dropped = true;
        return true;
    }

    // Whether an item shows text of its own before the next item or list tag.
    bool itemHasText(size_t item) const
    {
        for (size_t i = item + 1; i < tokens.size() && !isListStructure(tokens[i]); ++i) {
            const Token& t = tokens[i];
            if (t.kind == Token::text && !t.dropped
                && !QStringView(s).mid(t.from, t.to - t.from).trimmed().isEmpty())
                return true;
        }
        return false;
    }

    // Counts the items of a list standing in the body and picks the places it is cut at.
    void noteListItem(size_t item, qsizetype listIndex)
    {
        if (listIndex < 0)
            return;
        const Token& list = tokens[size_t(listIndex)];
        if ((!is(list.name, u"ol") && !is(list.name, u"ul")) || !list.inBody || !endsWithBracket(list))
            return;
        ListSplit& split = listSplits[size_t(listIndex)];
        const bool text = itemHasText(item);
        if (split.itemsSinceCut >= listSegmentItems && text && split.previousHasText && endsWithBracket(tokens[item])) {
            split.cuts.push_back(item);
            split.itemsSinceCut = 0;
        }
        ++split.itemsSinceCut;
        split.previousHasText = text;
    }

    // A start tag as written with one more style attribute, which Qt's reader applies after
    // the tag's own.
    static void appendWithStyle(QString& out, QStringView tag, QStringView style)
    {
        appendWithCheckedReferences(out, tag.chopped(1));
        out += QStringLiteral(" style=\"");
        out += style;
        out += QStringLiteral("\">");
    }

    // The table a piece of table structure belongs to: the innermost open table; rows and cells
    // outside any table all count as one table of their own, since Qt's reader builds their
    // spans into a grid just the same. None for other structure outside a table.
    int tableOf(const QString& name)
    {
        if (!openTables.empty())
            return openTables.back();
        if (!is(name, u"tr") && !is(name, u"td") && !is(name, u"th"))
            return -1;
        if (strayTable < 0) {
            strayTable = int(tables.size());
            tables.emplace_back();
        }
        return strayTable;
    }

    void measureCell(const Token& t)
    {
        Table& table = tables[size_t(t.table)];
        if (is(t.name, u"tr")) {
            table.startRow();
        } else if (is(t.name, u"td") || is(t.name, u"th")) {
            if (!table.inRow)
                table.startRow();
            table.rowWidth += t.colspan;
            table.rowCells += 1;
            table.spans = table.spans || t.colspan > 1 || t.rowspan > 1;
            table.spannedRows = std::max(table.spannedRows, table.rows - 1 + t.rowspan);
        }
    }

    void shapeTables()
    {
        qint64 budget = HtmlInputBounds::maximumTableCells;
        for (Table& table : tables) {
            table.endRow();
            if (table.cells(true) <= budget) {
                budget -= table.cells(true);
            } else if (table.cells(false) <= budget) {
                table.shape = Table::Shape::withoutSpans;
                budget -= table.cells(false);
            } else {
                table.shape = Table::Shape::paragraphs;
            }
        }
    }

    // --- style sheets ----------------------------------------------------------------------
    // A rule of a style sheet (or an at-rule, block or statement), as a span of the input.
    struct CssRule {
        qsizetype from = 0, to = 0;
        bool unfinished = false;
        bool kept = true;
    };
    // A style element's content: its rules, and what the sheet still needs at its end (closing
    // braces, a comment's end) to read alone as it did when joined to others.
    struct CssSheet {
        size_t startTag = 0;
        qsizetype from = 0, to = 0;
        std::vector<CssRule> rules;
        QString closing;
    };

    // Splits a sheet into top-level rules: each runs from its first character to its block's
    // closing brace (or its ';' for a statement). Comments, strings and the comment markers
    // of old pages between rules are not rules.
    void splitRules(CssSheet& sheet) const
    {
        const QStringView css = QStringView(s).mid(sheet.from, sheet.to - sheet.from);
        const qsizetype n = css.size();
        int depth = 0;
        qsizetype ruleStart = -1;
        qsizetype i = 0;
        bool inComment = false;
        const auto endRule = [&](qsizetype end) {
            sheet.rules.push_back({sheet.from + ruleStart, sheet.from + end});
            ruleStart = -1;
        };
        while (i < n) {
            const QChar c = css[i];
            if (c == u'/' && i + 1 < n && css[i + 1] == u'*') {
                const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
                inComment = end < 0;
                i = end < 0 ? n : end + 2;
                continue;
            }
            if (c == u'"' || c == u'\'') {
                if (ruleStart < 0)
                    ruleStart = i;
                qsizetype j = i + 1;
                while (j < n && css[j] != c && css[j] != u'\n')
                    j += css[j] == u'\\' ? 2 : 1;
                i = std::min(n, j + 1);
                continue;
            }
            if (depth == 0 && ruleStart < 0 && (css.mid(i, 4) == u"<!--" || css.mid(i, 3) == u"-->")) {
                i += css[i] == u'<' ? 4 : 3;
                continue;
            }
            if (c == u'{') {
                if (ruleStart < 0)
                    ruleStart = i;
                ++depth;
            } else if (c == u'}') {
                if (depth > 0 && --depth == 0 && ruleStart >= 0)
                    endRule(i + 1);
            } else if (c == u';' && depth == 0) {
                if (ruleStart >= 0)
                    endRule(i + 1);
            } else if (ruleStart < 0 && !isBlank(c)) {
                ruleStart = i;
            }
            ++i;
        }
        // An unfinished rule stays, whatever the limits: what follows it belongs to it.
        if (ruleStart >= 0)
            sheet.rules.push_back({sheet.from + ruleStart, sheet.from + n, true});
        if (inComment)
            sheet.closing += QStringLiteral("*/");
        if (ruleStart >= 0 && depth == 0)
            sheet.closing += QStringLiteral("{}");   // a selector alone: not the start of the next rule's
        sheet.closing += QString(depth, u'}');
    }

    // Qt matches every element against every style sheet read before it and every rule in
    // them: thousands of sheets or rules on a page of thousands of paragraphs cost minutes.
    // Past `maximumStyleSheets`, the sheets are joined into the first; a rule written again
    // later is kept only where it is last written (where it decides the cascade); and past
    // `maximumStyleWork` rules times elements only the last rules are kept (later rules win).
    void boundStyleSheets()
    {
        std::vector<CssSheet> sheets;
        qint64 elements = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind != Token::startTag || t.dropped)
                continue;
            ++elements;
            if (!is(t.name, u"style") || t.selfClosing)
                continue;
            CssSheet sheet;
            sheet.startTag = i;
            if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::rawText) {
                sheet.from = tokens[i + 1].from;
                sheet.to = tokens[i + 1].to;
            }
            sheets.push_back(std::move(sheet));
        }
        const bool join = sheets.size() > size_t(HtmlInputBounds::maximumStyleSheets);
        qint64 ruleCount = 0;
        for (CssSheet& sheet : sheets) {
            splitRules(sheet);
            ruleCount += qint64(sheet.rules.size());
        }
        const bool trim = ruleCount * std::max<qint64>(elements, 1) > HtmlInputBounds::maximumStyleWork;
        if (!join && !trim)
            return;
        if (trim) {
            QSet<QStringView> seen;
            qint64 kept = 0;
            const qint64 allowed = std::max<qint64>(HtmlInputBounds::minimumStyleRules,
                                                    HtmlInputBounds::maximumStyleWork / std::max<qint64>(elements, 1));
            for (auto sheet = sheets.rbegin(); sheet != sheets.rend(); ++sheet) {
                for (auto rule = sheet->rules.rbegin(); rule != sheet->rules.rend(); ++rule) {
                    if (rule->unfinished)
                        continue;
                    const QStringView text = QStringView(s).mid(rule->from, rule->to - rule->from);
                    rule->kept = !seen.contains(text) && kept < allowed;
                    seen.insert(text);
                    kept += rule->kept ? 1 : 0;
                }
            }
        }
        // Each sheet's content is written from its rules; a joined sheet stands at the first.
        for (size_t n = 0; n < sheets.size(); ++n) {
            const CssSheet& sheet = sheets[n];
            const size_t at = join ? sheets.front().startTag : sheet.startTag;
            QString& css = styleSheetText[at];
            qsizetype from = sheet.from;
            for (const CssRule& rule : sheet.rules) {
                css += QStringView(s).mid(from, rule.from - from);
                if (rule.kept)
                    css += QStringView(s).mid(rule.from, rule.to - rule.from);
                from = rule.to;
            }
            css += QStringView(s).mid(from, sheet.to - from);
            if (join) {
                css += sheet.closing;
                css += u'\n';
            }
            const size_t tag = sheet.startTag;
            if (tag + 1 < tokens.size() && tokens[tag + 1].kind == Token::rawText)
                tokens[tag + 1].dropped = true;
            if (join && n > 0) {
                tokens[tag].dropped = true;
                const size_t end = tokens[tag + 1].kind == Token::rawText ? tag + 2 : tag + 1;
                if (end < tokens.size() && tokens[end].kind == Token::endTag && is(tokens[end].name, u"style"))
                    tokens[end].dropped = true;
            }
        }
    }

    // Markup every piece repeats: the frame of the page and what the head declares.
    static bool belongsToHead(const Token& t)
    {
        if (t.kind == Token::rawText)
            return is(t.name, u"title") || is(t.name, u"style");
        if (t.kind == Token::startTag)
            return is(t.name, u"html") || is(t.name, u"head") || is(t.name, u"body") || is(t.name, u"title")
                || is(t.name, u"style") || is(t.name, u"meta");
        if (t.kind == Token::endTag)
            return is(t.name, u"head") || is(t.name, u"title") || is(t.name, u"style");
        return false;
    }

    static bool declaresStyles(const Token& t)
    {
        return t.kind == Token::startTag && (is(t.name, u"style") || is(t.name, u"link") || is(t.name, u"base"));
    }

    // --- output ----------------------------------------------------------------------------
    HtmlInputBounds::Pieces output()
    {
        HtmlInputBounds::Pieces pieces;
        QString& out = pieces.html;
        out.reserve(s.size() + s.size() / 16);
        bool cuttable = true;
        const Token* openedAt = nullptr;   // the block start just met, while nothing shows after it
        qsizetype openedFrom = 0;
        bool afterEmptyBlock = false;
        qsizetype lateStyleFrom = -1;   // where a style sheet in the body opened, until it closes
        bool afterBareParagraph = false;
        for (const Token& t : tokens) {
            if (t.dropped || t.kind == Token::bogus)
                continue;
            const size_t index = size_t(&t - tokens.data());
            // Of a run of bare paragraph starts with nothing between them, Qt's reader keeps
            // only the last and spends time on each; the first and the last are kept.
            const bool bare = isBareParagraph(t);
            if (bare && afterBareParagraph && bareParagraphFollows(index))
                continue;
            if (!isBlankText(t))
                afterBareParagraph = bare;
            const qsizetype before = out.size();
            const auto split = t.kind == Token::startTag ? listSplits.find(index) : listSplits.end();
            if (split != listSplits.end() && !split->second.cuts.empty()) {
                appendWithStyle(out, QStringView(s).mid(t.from, t.to - t.from), u"margin-bottom:0");
            } else if (t.continuesList >= 0) {
                // The list ends here and goes on as a list of its own, which counts on.
                const Token& list = tokens[size_t(t.continuesList)];
                out += QStringLiteral("</") + list.name + u'>';
                pieces.blockStarts.push_back(out.size());
                pieces.blockAround.push_back(markupAround(list.around));
                appendWithStyle(out, QStringView(s).mid(list.from, list.to - list.from),
                                t.lastCut ? u"margin-top:0" : u"margin-top:0;margin-bottom:0");
                appendWithStyle(out, QStringView(s).mid(t.from, t.to - t.from),
                                QStringLiteral("-qt-user-state:%1").arg(textbridge::ListNumbering::continuedListState));
            } else {
                write(out, t);
            }
            if (t.kind == Token::startTag && is(t.name, u"style")) {
                if (auto css = styleSheetText.find(size_t(&t - tokens.data())); css != styleSheetText.end())
                    appendRawText(out, css->second, t.name);
            }
            if (pieces.blockStarts.empty() && belongsToHead(t))
                pieces.head += QStringView(out).mid(before);
            const bool rowParagraph = is(t.name, u"tr") && t.table >= 0
                && tables[size_t(t.table)].shape == Table::Shape::paragraphs;
            // A long table is cut between its rows too (not before its first, nor in a table
            // with spans or with rows of different lengths, whose shape reaches from row to
            // row, nor among rows outside any table).
            const bool laterRow = t.kind == Token::startTag && is(t.name, u"tr") && t.table >= 0 && t.table != strayTable
                && tables[size_t(t.table)].shape == Table::Shape::asWritten && !tables[size_t(t.table)].spans
                && !tables[size_t(t.table)].uneven && tables[size_t(t.table)].cuttable && cellFollows(index)
                && tables[size_t(t.table)].rowsWritten++ > 0;
            if (t.kind == Token::startTag && t.around >= -1 && (rowParagraph || laterRow || (t.flags & startsAPiece))
                && !t.selfClosing) {
                // Nor right after a block start with nothing after it yet: an empty paragraph
                // (which Qt's reader drops between blocks, but keeps at the end of a piece), or
                // a division whose first block this is.
                if (!afterEmptyBlock && !openedAt) {
                    pieces.blockStarts.push_back(before);
                    pieces.blockAround.push_back(markupAround(t.around));
                }
                afterEmptyBlock = false;
                openedAt = &t;
            } else if (!pieces.blockStarts.empty() && declaresStyles(t)) {
                // A style sheet in the body styles what follows it: the pieces after it carry it
                // in their heads. A base or a linked sheet cannot be carried so.
                if (is(t.name, u"style"))
                    lateStyleFrom = before;
                else
                    cuttable = false;
            }
            if (lateStyleFrom >= 0 && t.kind == Token::endTag && is(t.name, u"style")) {
                pieces.lateStyleSheets.push_back({lateStyleFrom, out.mid(lateStyleFrom)});
                lateStyleFrom = -1;
            }
            if (openedAt && &t != openedAt) {
                // An empty block ("<p></p>") is dropped by Qt's reader, but not where it opens
                // or ends a piece: no cut before it nor after it.
                if (t.kind == Token::endTag && t.name == openedAt->name) {
                    if (!pieces.blockStarts.empty() && pieces.blockStarts.back() >= openedFrom) {
                        pieces.blockStarts.pop_back();
                        pieces.blockAround.pop_back();
                    }
                    afterEmptyBlock = true;
                }
                if (!(t.kind == Token::text && QStringView(out).mid(before).trimmed().isEmpty()))
                    openedAt = nullptr;
            }
            if (openedAt == &t)
                openedFrom = before;
        }
        pieces.openAround = std::move(arounds);
        if (lateStyleFrom >= 0)
            pieces.lateStyleSheets.push_back({lateStyleFrom, out.mid(lateStyleFrom) + QStringLiteral("</style>")});
        if (!cuttable) {
            pieces.blockStarts.clear();
            pieces.blockAround.clear();
            pieces.lateStyleSheets.clear();
        }
        return pieces;
    }

    bool isBlankText(const Token& t) const
    {
        return t.kind == Token::text && QStringView(s).mid(t.from, t.to - t.from).trimmed().isEmpty();
    }

    // "<p>" without attributes, or "<tr>" of a table read as paragraphs.
    bool isBareParagraph(const Token& t) const
    {
        if (t.kind != Token::startTag || t.dropped || !endsWithBracket(t))
            return false;
        if (is(t.name, u"p"))
            return t.to - t.from == 3;
        return is(t.name, u"tr") && t.to - t.from == 4 && t.table >= 0
            && tables[size_t(t.table)].shape == Table::Shape::paragraphs;
    }

    // Whether a cell starts right after a row's start tag (what stands in a row outside its
    // cells, Qt's reader does not show).
    bool cellFollows(size_t index) const
    {
        for (size_t i = index + 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.dropped || t.kind == Token::bogus || isBlankText(t))
                continue;
            return t.kind == Token::startTag && (is(t.name, u"td") || is(t.name, u"th"));
        }
        return false;
    }

    bool bareParagraphFollows(size_t index) const
    {
        for (size_t i = index + 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.dropped || t.kind == Token::bogus || isBlankText(t))
                continue;
            return isBareParagraph(t);
        }
        return false;
    }

    // The start tags of the elements open around a node and the node's own, outermost first,
    // as this pass writes them, from the table read as a table on in `table`: made once for
    // each node, kept in `arounds`, and answered as its place there (0 for none).
    int markupAround(int node)
    {
        if (node < 0)
            return 0;
        if (auto known = aroundMarkup.find(node); known != aroundMarkup.end())
            return known->second;
        HtmlInputBounds::OpenAround markup = arounds[size_t(markupAround(openAround[size_t(node)].outer))];
        const Token& t = tokens[openAround[size_t(node)].token];
        const bool table = !markup.table.isEmpty()
            || (is(t.name, u"table") && t.table >= 0 && tables[size_t(t.table)].shape == Table::Shape::asWritten);
        write(table ? markup.table : markup.blocks, t);
        arounds.push_back(std::move(markup));
        return aroundMarkup.emplace(node, int(arounds.size()) - 1).first->second;
    }

    void write(QString& out, const Token& t)
    {
        const QStringView raw = QStringView(s).mid(t.from, t.to - t.from);
        if (t.kind == Token::rawText) {
            appendRawText(out, raw, t.name);
            return;
        }
        if (t.kind == Token::text && raw == u"<") {
            // A '<' that starts no markup is text; Qt's reader would take it for the start
            // of a tag and could read what follows, a comment opening included, as markup
            // this pass never saw.
            out += QStringLiteral("&lt;");
            return;
        }
        const Table::Shape shape = t.table >= 0 ? tables[size_t(t.table)].shape : Table::Shape::asWritten;
        if (t.kind == Token::startTag && (is(t.name, u"td") || is(t.name, u"th")) && shape != Table::Shape::asWritten) {
            if (shape == Table::Shape::paragraphs)
                out += u' ';
            else
                out += u'<' + t.name + u'>';
            return;
        }
        if (t.kind == Token::startTag && t.hasSpan && shape == Table::Shape::asWritten) {
            out += u'<' + t.name;
            if (t.colspan > 1)
                out += QStringLiteral(" colspan=\"%1\"").arg(t.colspan);
            if (t.rowspan > 1)
                out += QStringLiteral(" rowspan=\"%1\"").arg(t.rowspan);
            out += u'>';
            return;
        }
        if (shape == Table::Shape::paragraphs && (t.kind == Token::startTag || t.kind == Token::endTag)
            && isTableStructure(t.name)) {
            if (is(t.name, u"tr"))
                out += t.kind == Token::startTag ? QStringLiteral("<p>") : QStringLiteral("</p>");
            return;
        }
        if (t.kind == Token::text || t.kind == Token::startTag)
            appendWithCheckedReferences(out, raw);
        else
            out += raw;
    }

    // The content of a raw-text element, in a form in which Qt's reader finds no tags: Qt reads
    // tags inside script, style and title, so masses of them nest as deep as the depth limit
    // forbids elsewhere. A title loses the tags in it (as the title lookup does); elsewhere a
    // '<' becomes "&lt;", except where it opens a comment, which old pages put around style
    // sheets.
    static void appendRawText(QString& out, QStringView raw, const QString& element)
    {
        bool title = element == u"title";
        qsizetype from = 0;
        for (qsizetype i = raw.indexOf(u'<'); i >= 0; i = raw.indexOf(u'<', from)) {
            out += raw.mid(from, i - from);
            if (title) {
                const qsizetype close = raw.indexOf(u'>', i);
                title = close >= 0;   // with no '>' left, no later '<' ends a tag either
                if (close >= 0) {
                    from = close + 1;
                    continue;
                }
            } else if (raw.mid(i, 4) == u"<!--") {
                out += u"<!--";
                from = i + 4;
                continue;
            }
            out += QStringLiteral("&lt;");
            from = i + 1;
        }
        out += raw.mid(from);
    }

    // Copies text, replacing numeric character references that name no character by U+FFFD.
    static void appendWithCheckedReferences(QString& out, QStringView text)
    {
        qsizetype from = 0;
        for (qsizetype i = text.indexOf(QLatin1String("&#")); i >= 0; i = text.indexOf(QLatin1String("&#"), i + 2)) {
            qsizetype j = i + 2;
            const bool hex = j < text.size() && (text[j] == u'x' || text[j] == u'X');
            if (hex)
                ++j;
            const qsizetype digitsFrom = j;
            qint64 value = 0;
            while (j < text.size()) {
                const char16_t c = text[j].unicode();
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                if (digit < 0)
                    break;
                value = std::min<qint64>(value * (hex ? 16 : 10) + digit, 0x7FFFFFFF);
                ++j;
            }
            if (j == digitsFrom)
                continue;
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                out += text.mid(from, i - from);
                out += QStringLiteral("&#xFFFD;");
                if (j < text.size() && text[j] == u';')
                    ++j;
                from = j;
            }
        }
        out += text.mid(from);
    }

    const QString& s;
    std::vector<Token> tokens;
    std::vector<std::pair<QString, qsizetype>> stack;   // open elements: name, token index
    // The open elements a piece can open again, as a tree: each node its start tag's token and
    // the node around it (-1 for none); by stack entry, the innermost node open there.
    struct AroundNode {
        size_t token;
        int outer;
    };
    std::vector<AroundNode> openAround;
    std::vector<int> stackAround;
    std::vector<OpenKind> stackKind;
    int openFrames = 0, openOther = 0, openCarried = 0;   // open, besides html and body
    std::vector<HtmlInputBounds::OpenAround> arounds = {{}};
    std::unordered_map<int, int> aroundMarkup;   // by node: its place in `arounds`
    std::vector<Table> tables;
    std::vector<int> openTables;
    int strayTable = -1;
    std::unordered_map<size_t, QString> styleSheetText;   // by start tag: the content written
    const int listSegmentItems;
    int depthLimit = HtmlInputBounds::maximumDepth;
    std::unordered_map<size_t, ListSplit> listSplits;      // by the list's start tag
};

} // namespace

QString HtmlInputBounds::bound(const QString& html)
{
    return Bounder(html, listSegmentItems).run().html;
}

HtmlInputBounds::Pieces HtmlInputBounds::boundInPieces(const QString& html, int segmentItems)
{
    return Bounder(html, segmentItems).run();
}

} // namespace mirefell
