#include "platform/text/MarkdownFormat.h"

#include "platform/text/PlainTextFormat.h"
#include "platform/text/TextDocumentBridge.h"

#include <QTextDocument>

namespace mirefell {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isSpaceOrLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return isSpaceOrTab(c) || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

template <class Pred>
QString trimmedBy(const QString& s, Pred pred)
{
    qsizetype start = 0, end = s.size();
    while (start < end && pred(s[start]))
        ++start;
    while (end > start && pred(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

QString trimSpacesAndTabs(const QString& s) { return trimmedBy(s, isSpaceOrTab); }
QString trimSpacesAndLineBreaks(const QString& s) { return trimmedBy(s, isSpaceOrLineBreak); }

// A character the Markdown parser would not mistake for anything, standing in for form feeds
// while the body is parsed so that each survives as one character.
constexpr char16_t formFeedStandIn = 0xFDEF;

} // namespace

MarkdownFormat::FrontMatter MarkdownFormat::extractFrontMatter(const QString& input)
{
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString opening = QStringLiteral("---\n");
    const QString closing = QStringLiteral("\n---\n");
    if (!text.startsWith(opening))
        return {std::nullopt, text};
    const qsizetype close = text.indexOf(closing, opening.size());
    if (close < 0)
        return {std::nullopt, text};
    const QString matter = text.mid(opening.size(), std::max<qsizetype>(0, close - opening.size()));
    FrontMatter result;
    result.body = text.mid(close + closing.size());
    for (const QString& line : matter.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.toLower().startsWith(QStringLiteral("title:")))
            continue;
        QString value = trimSpacesAndLineBreaks(line.mid(6));
        if (value.size() >= 2
            && ((value.startsWith(u'"') && value.endsWith(u'"'))
                || (value.startsWith(u'\'') && value.endsWith(u'\''))))
            value = value.mid(1, value.size() - 2);
        if (!value.isEmpty())
            result.title = value;
        break;
    }
    return result;
}

std::optional<QString> MarkdownFormat::extractATXHeadingTitle(const QString& line)
{
    if (!line.startsWith(u'#'))
        return std::nullopt;
    qsizetype i = 0;
    while (i < line.size() && line[i] == u'#')
        ++i;
    QString rest = trimSpacesAndTabs(line.mid(i));
    rest = trimmedBy(rest, [](QChar c) { return c == u'#'; });
    rest = trimSpacesAndTabs(rest);
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

bool MarkdownFormat::isSetextHeadingUnderline(const QString& line)
{
    if (line.isEmpty())
        return false;
    const QChar first = line[0];
    if (first != u'=' && first != u'-')
        return false;
    for (QChar c : line) {
        if (c != first)
            return false;
    }
    return true;
}

std::optional<QString> MarkdownFormat::extractLeadingTitle(const QString& input)
{
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = trimSpacesAndTabs(lines[i]);
        if (line.isEmpty())
            continue;
        if (auto title = extractATXHeadingTitle(line))
            return title;
        if (i + 1 < lines.size() && isSetextHeadingUnderline(trimSpacesAndTabs(lines[i + 1])))
            return line;
        return std::nullopt;
    }
    return std::nullopt;
}

Expected<MarkdownFormat::ReadResult, FormatError> MarkdownFormat::read(const QByteArray& data)
{
    auto decoded = PlainTextFormat::decode(data);
    if (!decoded)
        return Unexpected(decoded.error());
    QString text = *decoded;
    text.replace(PlainTextFormat::pageBreakComment, QStringLiteral("\f"));
    const FrontMatter matter = extractFrontMatter(text);
    ReadResult result;
    result.title = matter.title ? matter.title : extractLeadingTitle(matter.body);

    QString body = matter.body;
    const bool protect = body.contains(QChar(0x0C)) && !body.contains(QChar(formFeedStandIn));
    if (protect)
        body.replace(QChar(0x0C), QChar(formFeedStandIn));
    QTextDocument document;
    document.setMarkdown(body, QTextDocument::MarkdownDialectGitHub);
    result.content = textbridge::toAttributedString(document);
    if (protect) {
        QString s = result.content.string();
        for (qsizetype i = s.indexOf(QChar(formFeedStandIn)); i >= 0; i = s.indexOf(QChar(formFeedStandIn), i + 1))
            result.content.replaceCharacters({int(i), 1}, QStringLiteral("\f"));
    }
    return result;
}

QString MarkdownFormat::escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': case u'`': case u'*': case u'_': case u'[': case u']': case u'#': case u'!':
            out += u'\\';
            break;
        default:
            break;
        }
        out += c;
    }
    return out;
}

QString MarkdownFormat::toMarkdown(const AttributedString& text)
{
    QString out;
    out.reserve(text.length() + text.length() / 8);
    const QString& s = text.string();
    text.enumerateRuns({0, text.length()}, [&](const TextAttributes& a, TextRange r) {
        QString piece = escape(s.mid(r.location, r.length));
        if (a.font) {
            if (a.font->bold && a.font->italic)
                piece = QStringLiteral("***") + piece + QStringLiteral("***");
            else if (a.font->bold)
                piece = QStringLiteral("**") + piece + QStringLiteral("**");
            else if (a.font->italic)
                piece = QStringLiteral("*") + piece + QStringLiteral("*");
        }
        if (a.underlineStyle)
            piece = QStringLiteral("<u>") + piece + QStringLiteral("</u>");
        if (a.strikethroughStyle)
            piece = QStringLiteral("~~") + piece + QStringLiteral("~~");
        if (a.link)
            piece = u'[' + piece + QStringLiteral("](") + *a.link + u')';
        out += piece;
    });
    return out;
}

Expected<QByteArray, FormatError> MarkdownFormat::serialize(const AttributedString& text)
{
    return PlainTextFormat::encodeUtf8Strict(
        toMarkdown(text).replace(QChar(0x0C), PlainTextFormat::pageBreakLine));
}

} // namespace mirefell
