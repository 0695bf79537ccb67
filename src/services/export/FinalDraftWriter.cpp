/*
 * Turns plain text into screenplay XML in two stages: the text is cut into trimmed, non-blank
 * lines, and each line then gets a paragraph type that is written out as an attribute. A type
 * depends on the line itself, on the type given to the line before and on the raw text of the line
 * after, so lines must be classified in order from the top. The heading and transition tests
 * compare with capitals, so their callers pass text already put through toUpper().
 */
#include "services/export/FinalDraftWriter.h"

#include "platform/docx/DocXXml.h"

#include "models/writing/WritingDocument.h"
#include "services/export/RichTextHTMLConverter.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace mirefell {

namespace {

// The forms without a full stop end in a space so that a line such as "INTO THE NIGHT" doesn't
// count as a heading. "INT/EXT." needs its own entry because it starts with neither "INT." nor
// "INT ".
const QStringList sceneHeadingPrefixes = {QStringLiteral("INT."), QStringLiteral("EXT."), QStringLiteral("INT "),
                                          QStringLiteral("EXT "), QStringLiteral("EST."), QStringLiteral("EST "),
                                          QStringLiteral("I/E."), QStringLiteral("INT/EXT.")};
// Compared with the whole line. determineFinalDraftElementType() also accepts any line ending in
// "TO:", so there only "FADE IN:" and "FADE OUT." depend on this list.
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

// Words split at every Unicode white-space character, a no-break space included.
qsizetype wordCount(const QString& line)
{
    qsizetype words = 0;
    bool inWord = false;
    for (QChar c : line) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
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

bool FinalDraftWriter::isFinalDraftCharacterCue(const QString& line, const QString& uppercase,
                                                const std::optional<QString>& nextParagraph)
{
    if (line.isEmpty() || line != uppercase)
        return false;
    // Headings and transitions are often typed in capitals and would otherwise pass the test
    // above. determineFinalDraftElementType() has ruled them out already, but this method can also
    // be called on its own.
    if (isSceneOrTransition(uppercase))
        return false;
    if (line.startsWith(u'('))
        return false;
    // Both limits are inclusive: four words and a count of 40 still pass. "MRS. VANCE (O.S.)" has
    // three words.
    if (wordCount(line) > 4)
        return false;
    if (RichTextHTMLConverter::graphemeCount(line) > 40)
        return false;
    // A cue needs a line after it to introduce, so the last line of a text is never one. A heading
    // or transition as the next line rules it out too, since nothing is spoken there.
    if (!nextParagraph)
        return false;
    return !isSceneOrTransition(nextParagraph->toUpper());
}

QString FinalDraftWriter::determineFinalDraftElementType(const QString& line, const std::optional<QString>& previousType,
                                                         const std::optional<QString>& nextParagraph)
{
    const QString upper = line.toUpper();
    const QString trimmed = trimSpacesAndTabs(line);
    // The order of these tests decides lines that fit several types. Headings and transitions come
    // first, whatever came before them, and a cue is tried before plain dialogue so that a new
    // speaker can follow a speech directly.
    if (isFinalDraftSceneHeading(upper))
        return QStringLiteral("SceneHeading");
    if (upper.endsWith(QLatin1String("TO:")) || isFinalDraftTransition(upper))
        return QStringLiteral("Transition");
    const bool inDialogue = previousType
                            && (*previousType == QLatin1String("Character") || *previousType == QLatin1String("Dialogue")
                                || *previousType == QLatin1String("Parenthetical"));
    // Brackets count as a parenthetical only within dialogue. Elsewhere the same line fails the
    // cue test because of its opening bracket and ends up as "Action".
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
    // Every newline character ends a piece of its own, a page break (form feed) included.
    QStringList lines;
    qsizetype pieceStart = 0;
    // Trims the piece and keeps it only if something is left. The empty piece between the two
    // characters of a CR LF pair disappears here, as do blank lines.
    const auto finish = [&](qsizetype pieceEnd) {
        qsizetype from = pieceStart, to = pieceEnd;
        while (from < to && text[from].isSpace())
            ++from;
        while (to > from && text[to - 1].isSpace())
            --to;
        if (to > from)
            lines << text.mid(from, to - from);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text[i])) {
            finish(i);
            pieceStart = i + 1;
        }
    }
    // The last piece has no newline after it, so the loop never finishes it.
    finish(text.size());

    std::vector<Paragraph> result;
    std::optional<QString> previous;
    // For "INT. KITCHEN - DAY", "Anna pours tea.", "ANNA", "(quietly)" and "Sit down." the types
    // are SceneHeading, Action, Character, Parenthetical and Dialogue. "ANNA" is a cue because
    // "(quietly)" follows, and the last two lines depend on the type carried over in previous.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> next = i + 1 < lines.size() ? std::optional<QString>(lines[i + 1]) : std::nullopt;
        const QString type = determineFinalDraftElementType(lines[i], previous, next);
        result.push_back({lines[i], type});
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
    for (const Paragraph& p : classifyFinalDraftParagraphs(plainText)) {
        // The type goes in unescaped because it is one of the fixed words from
        // determineFinalDraftElementType(); the title and the paragraph text come from the
        // document and must pass through escapeXML().
        out += QStringLiteral("    <Paragraph Type=\"") + p.type + QStringLiteral("\">\n");
        out += QStringLiteral("        <Text>") + escapeXML(p.text) + QStringLiteral("</Text>\n");
        out += QStringLiteral("    </Paragraph>\n");
    }
    out += QStringLiteral("    </Content>\n</FinalDraft>");
    return out;
}

QString FinalDraftWriter::generateFinalDraftXML(const WritingDocument& document)
{
    // Only the plain characters go over: fonts, styles and page breaks stay behind.
    return generateFinalDraftXML(document.title, document.content.string());
}

} // namespace mirefell
