#include "services/editor/DocumentTextStatistics.h"

namespace mirefell {

namespace {

bool isParagraphBreak(QChar c)
{
    // Line feed, carriage return, the paragraph separator, and the form feed of a page break.
    return c == u'\n' || c == u'\r' || c == QChar(0x2029) || c == QChar(0x2028) || c == u'\f';
}

bool isSentenceEnd(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == QChar(0x2026) || c == QChar(0x203D);
}

bool isClosing(QChar c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == QChar(0x201D) || c == QChar(0x2019)
        || c == QChar(0x00BB);
}

} // namespace

DocumentTextStatistics DocumentTextStatistics::count(const QString& text)
{
    DocumentTextStatistics result;
    const qsizetype n = text.size();
    bool paragraphHasText = false;
    // A sentence is a run of text that holds a letter or digit; it ends at a run of end marks
    // (closing quotes and brackets may follow) before white space, a paragraph end or the text's end.
    bool sentenceHasWords = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isLowSurrogate())
            continue; // counted with its high surrogate: one character
        ++result.characters;
        if (isParagraphBreak(c)) {
            if (paragraphHasText)
                ++result.paragraphs;
            if (sentenceHasWords)
                ++result.sentences;
            paragraphHasText = false;
            sentenceHasWords = false;
            continue;
        }
        if (c.isSpace())
            continue;
        ++result.charactersWithoutSpaces;
        if (c == QChar::ObjectReplacementCharacter)
            continue;
        paragraphHasText = true;
        if (c.isLetterOrNumber() || c.isHighSurrogate()) {
            sentenceHasWords = true;
            continue;
        }
        if (isSentenceEnd(c) && sentenceHasWords) {
            qsizetype j = i + 1;
            while (j < n && (isSentenceEnd(text.at(j)) || isClosing(text.at(j))))
                ++j;
            if (j == n || text.at(j).isSpace() || isParagraphBreak(text.at(j))) {
                ++result.sentences;
                sentenceHasWords = false;
            }
        }
    }
    if (paragraphHasText)
        ++result.paragraphs;
    if (sentenceHasWords)
        ++result.sentences;
    return result;
}

} // namespace mirefell
