#include "services/export/FinalDraftWriter.h"

#include "platform/docx/DocXXml.h"

#include "models/writing/WritingDocument.h"
#include "services/export/RichTextHTMLConverter.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirefell {

namespace {

const QStringList sceneHeadingPrefixes = {QStringLiteral("INT."), QStringLiteral("EXT."), QStringLiteral("INT "),
                                          QStringLiteral("EXT "), QStringLiteral("EST."), QStringLiteral("EST "),
                                          QStringLiteral("I/E."), QStringLiteral("INT/EXT.")};
const QStringList transitions = {QStringLiteral("FADE IN:"), QStringLiteral("FADE OUT."), QStringLiteral("CUT TO:"),
                                 QStringLiteral("DISSOLVE TO:"), QStringLiteral("MATCH CUT TO:"),
                                 QStringLiteral("SMASH CUT TO:")};

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}


bool isSceneOrTransition(const QString& upper)
{
    return FinalDraftWriter::isFinalDraftSceneHeading(upper) || upper.endsWith(QLatin1String("TO:"))
        || FinalDraftWriter::isFinalDraftTransition(upper);
}

} // namespace

bool FinalDraftWriter::isFinalDraftSceneHeading(const QString& text)
{
    for (const QString& prefix : sceneHeadingPrefixes)
        if (text.startsWith(prefix))
            return true;
    return false;
}

bool FinalDraftWriter::isFinalDraftTransition(const QString& text)
{
    return transitions.contains(text);
}

namespace {

bool isSceneBreakLine(const QString& text)
{
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    return compact == QLatin1String("***");
}

} // namespace

bool FinalDraftWriter::isFinalDraftCharacterCue(const QString& line, const QString& uppercase,
                                                const std::optional<QString>& nextParagraph)
{
    if (line.isEmpty() || line != uppercase)
        return false;
    // A cue names a speaker: a line without a single letter ("* * *", "1", "...") names no one.
    if (std::none_of(line.begin(), line.end(), [](QChar c) { return c.isLetter(); }))
        return false;
    if (isSceneOrTransition(uppercase))
        return false;
    if (line.startsWith(u'('))
        return false;
    if (line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() > 4)
        return false;
    if (RichTextHTMLConverter::graphemeCount(line) > 40)
        return false;
    if (!nextParagraph)
        return false;
    return !isSceneOrTransition(nextParagraph->toUpper());
}

QString FinalDraftWriter::determineFinalDraftElementType(const QString& line, const std::optional<QString>& previousType,
                                                         const std::optional<QString>& nextParagraph)
{
    const QString upper = line.toUpper();
    const QString trimmed = trimSpacesAndTabs(line);
    if (isFinalDraftSceneHeading(upper))
        return QStringLiteral("SceneHeading");
    if (upper.endsWith(QLatin1String("TO:")) || isFinalDraftTransition(upper))
        return QStringLiteral("Transition");
    // A scene break or a chapter heading in capitals ("CHAPTER ONE", "PROLOGUE") closes whatever
    // was being said: the manuscript's own dividers are never a speaker or dialogue. (A line of
    // dialogue such as "Act normal." is no heading: headings here are written in capitals.)
    static const QRegularExpression chapterHeading(RichTextHTMLConverter::chapterPattern);
    if (isSceneBreakLine(trimmed) || (trimmed == upper.trimmed() && chapterHeading.match(trimmed).hasMatch()))
        return QStringLiteral("Action");
    const bool inDialogue = previousType
                            && (*previousType == QLatin1String("Character") || *previousType == QLatin1String("Dialogue")
                                || *previousType == QLatin1String("Parenthetical"));
    if (trimmed.startsWith(u'(') && trimmed.endsWith(u')') && inDialogue)
        return QStringLiteral("Parenthetical");
    if (isFinalDraftCharacterCue(trimmed, upper, nextParagraph))
        return QStringLiteral("Character");
    if (inDialogue)
        return QStringLiteral("Dialogue");
    return QStringLiteral("Action");
}

std::vector<FinalDraftWriter::Paragraph> FinalDraftWriter::classifyFinalDraftParagraphs(const QString& text)
{
    struct Line {
        QString text;
        bool afterPageBreak = false;
        TextRange range;
    };
    std::vector<Line> lines;
    qsizetype pieceStart = 0;
    bool pendingBreak = false;
    const auto finish = [&](qsizetype pieceEnd) {
        qsizetype from = pieceStart, to = pieceEnd;
        while (from < to && text[from].isSpace())
            ++from;
        while (to > from && text[to - 1].isSpace())
            --to;
        if (to > from) {
            lines.push_back({text.mid(from, to - from), pendingBreak, TextRange{int(from), int(to - from)}});
            pendingBreak = false;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isNewline(c)) {
            finish(i);
            pieceStart = i + 1;
            if (c == QChar(0x0C))
                pendingBreak = true;
        }
    }
    finish(text.size());

    std::vector<Paragraph> result;
    std::optional<QString> previous;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<QString> next = i + 1 < lines.size() ? std::optional<QString>(lines[i + 1].text) : std::nullopt;
        const QString type = determineFinalDraftElementType(lines[i].text, previous, next);
        result.push_back({lines[i].text, type, lines[i].afterPageBreak, lines[i].range});
        previous = type;
    }
    return result;
}

QString FinalDraftWriter::escapeXML(const QString& text)
{
    return docxxml::escaped(RichTextHTMLConverter::xmlSafe(text));
}

QString FinalDraftWriter::generateFinalDraftXML(const QString& title, const QString& plainText, const QDateTime& written)
{
    return generateFinalDraftXML(title, AttributedString(plainText), written);
}

namespace {

// The FDX Style of a run: "Bold", "Italic", "Underline" joined by "+", empty for plain text.
QString finalDraftStyle(const TextAttributes& a)
{
    QStringList parts;
    if (a.font && a.font->bold)
        parts << QStringLiteral("Bold");
    if (a.font && a.font->italic)
        parts << QStringLiteral("Italic");
    if (a.underlineStyle && *a.underlineStyle != 0)
        parts << QStringLiteral("Underline");
    return parts.join(u'+');
}

} // namespace

QString FinalDraftWriter::generateFinalDraftXML(const QString& title, const AttributedString& content,
                                                const QDateTime& written)
{
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out += QStringLiteral("<FinalDraft DocumentType=\"Script\">\n");
    out += QStringLiteral("    <ScriptMetadata>\n");
    out += QStringLiteral("        <Title>") + escapeXML(title) + QStringLiteral("</Title>\n");
    out += QStringLiteral("        <DateCreated>") + written.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HHmmss'Z'"))
           + QStringLiteral("</DateCreated>\n");
    out += QStringLiteral("        <DocumentVersion>11</DocumentVersion>\n");
    out += QStringLiteral("    </ScriptMetadata>\n");
    out += QStringLiteral("    <Content>\n");
    const QString& plainText = content.string();
    for (const Paragraph& p : classifyFinalDraftParagraphs(plainText)) {
        out += QStringLiteral("    <Paragraph Type=\"") + p.type + u'"';
        if (p.startsNewPage)
            out += QStringLiteral(" StartsNewPage=\"Yes\"");
        out += u'>';
        // One Text element per stretch of the same style (a plain line stays one Text).
        std::vector<std::pair<QString, QString>> pieces;   // style, text
        content.enumerate(p.range, [](const TextAttributes& a) { return finalDraftStyle(a); },
                          [&](const QString& style, TextRange r) {
                              pieces.emplace_back(style, plainText.mid(r.location, r.length));
                          });
        if (pieces.empty())
            pieces.emplace_back(QString(), p.text);
        // The Text elements of one paragraph follow each other on its one line: white space
        // between them would be read as part of the line.
        out += QStringLiteral("\n        ");
        for (const auto& [style, text] : pieces) {
            out += QStringLiteral("<Text");
            if (!style.isEmpty())
                out += QStringLiteral(" Style=\"") + style + u'"';
            out += u'>' + escapeXML(text) + QStringLiteral("</Text>");
        }
        out += QStringLiteral("\n    </Paragraph>\n");
    }
    out += QStringLiteral("    </Content>\n</FinalDraft>");
    return out;
}

QString FinalDraftWriter::generateFinalDraftXML(const WritingDocument& document)
{
    return generateFinalDraftXML(document.title, document.content);
}

} // namespace mirefell
