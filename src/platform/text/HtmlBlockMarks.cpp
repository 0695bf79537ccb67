#include "platform/text/HtmlBlockMarks.h"

#include "platform/text/TextAttributeKeys.h"
#include "platform/text/TextDocumentBridge.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace mirefell::htmlblockmarks {

namespace {

// "MF" in the high half, the marks in the low bits; no other user state looks like it.
constexpr int stateBase = 0x4D460000;
constexpr int markBits = placeholder | breakBefore | breakJoinsParagraph | paragraphEndsAfterBreak;

// Held by a break character between resolveBlocks() and placeBreaks() only.
const QString placementKey = QStringLiteral("MirefellHtmlBreakPlacement");

constexpr char16_t formFeed = 0x0C;

} // namespace

int userState(int marks)
{
    return stateBase | (marks & markBits);
}

int marksOf(int state)
{
    return (state & ~markBits) == stateBase ? state & markBits : 0;
}

QString declaration(int marks)
{
    return QStringLiteral("-qt-user-state: %1").arg(userState(marks));
}

void resolveBlocks(QTextDocument& document)
{
    std::vector<QTextBlock> marked;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (marksOf(block.userState()) != 0)
            marked.push_back(block);
    }
    // Last first: an edit moves only what follows it.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        const QTextBlock& block = *it;
        const int marks = marksOf(block.userState());
        QTextCursor cursor(block);
        QTextCharFormat format = block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
        if (marks & placeholder) {
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        QTextBlockFormat blockFormat = block.blockFormat();
        blockFormat.clearProperty(QTextFormat::PageBreakPolicy);
        cursor.setBlockFormat(blockFormat);
        if (marks & breakBefore) {
            QVariantMap custom = format.property(textbridge::customAttributesProperty).toMap();
            custom.insert(attributeKeys::manualPageBreak, attributeKeys::manualPageBreakValue);
            custom.insert(placementKey, marks & (breakJoinsParagraph | paragraphEndsAfterBreak));
            format.setProperty(textbridge::customAttributesProperty, custom);
            format.setAnchor(false);
            format.clearProperty(QTextFormat::AnchorHref);
            cursor.setPosition(block.position());
            cursor.insertText(QString(QChar(formFeed)), format);
        }
    }
}

void placeBreaks(AttributedString& text)
{
    std::vector<int> tagged;
    text.enumerateRuns({0, text.length()}, [&](const TextAttributes& a, TextRange range) {
        if (!a.has(placementKey))
            return;
        for (int i = range.location; i < range.end(); ++i) {
            if (text.string().at(i) == QChar(formFeed))
                tagged.push_back(i);
        }
    });
    if (tagged.empty())
        return;
    // One pass that copies the text between the edits: a paragraph end dropped before a joining
    // break, one put after a break that ends its paragraph.
    const QString& s = text.string();
    AttributedString result;
    std::vector<int> joined;   // where the joined breaks stand in the result
    int from = 0;
    for (const int at : tagged) {
        const int placement = text.attributes(at).value(placementKey).toInt();
        int copyEnd = at;
        if ((placement & breakJoinsParagraph) && at > from && s.at(at - 1) == u'\n')
            --copyEnd;
        result.append(text.substring({from, copyEnd - from}));
        TextAttributes breakAttributes = text.attributes(at);
        breakAttributes.custom.remove(placementKey);
        if (placement & breakJoinsParagraph)
            joined.push_back(result.length());
        result.append(QString(QChar(formFeed)), breakAttributes);
        if (placement & paragraphEndsAfterBreak) {
            TextAttributes end = breakAttributes;
            end.custom.remove(attributeKeys::manualPageBreak);
            result.append(QStringLiteral("\n"), end);
        }
        from = at + 1;
    }
    result.append(text.substring({from, text.length() - from}));
    // A joined paragraph is one paragraph: it takes the style of its start throughout.
    int styledTo = -1;
    for (const int at : joined) {
        if (at < styledTo)
            continue;
        const TextRange paragraph = result.paragraphRange(at);
        result.setParagraphStyle(paragraph, result.attributes(paragraph.location).paragraphStyle);
        styledTo = paragraph.end();
    }
    text = std::move(result);
}

} // namespace mirefell::htmlblockmarks
