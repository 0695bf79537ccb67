#pragma once

// Counting and cutting chat text by user-perceived characters (grapheme clusters), as the
// attachment's limits and the history budget count them, and counting its words.

#include <QString>
#include <QTextBoundaryFinder>

#include <vector>

namespace mirefell::ai {

// A text with its user-perceived characters indexed once, so counting and cutting by characters
// stay linear however long the manuscript is.
class GraphemeText {
public:
    explicit GraphemeText(const QString& text) : m_text(text)
    {
        if (!needsBoundaries(text))
            return;
        m_simple = false;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        m_bounds.push_back(0);
        qsizetype pos = 0;
        while ((pos = finder.toNextBoundary()) != -1 && pos <= text.size()) {
            if (pos > m_bounds.back())
                m_bounds.push_back(pos);
            if (pos == text.size())
                break;
        }
        if (m_bounds.back() != text.size())
            m_bounds.push_back(text.size());
    }
    qint64 count() const { return m_simple ? m_text.size() : qint64(m_bounds.size()) - 1; }
    // Characters [from, to) of the text.
    QString mid(qint64 from, qint64 to) const
    {
        if (m_simple)
            return m_text.mid(from, to - from);
        const qsizetype a = m_bounds[std::size_t(from)];
        const qsizetype b = m_bounds[std::size_t(to)];
        return m_text.mid(a, b - a);
    }
    QString left(qint64 n) const { return n >= count() ? m_text : mid(0, n); }

    // Only marks, joiners, variation selectors, surrogates, Hangul jamo and regional indicators
    // (which are surrogates) make one character out of several code units.
    static bool needsBoundaries(const QString& text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x0300)
                continue;
            if (c.isSurrogate() || c.isMark() || u == 0x200D || (u >= 0xFE00 && u <= 0xFE0F)
                || (u >= 0x1100 && u <= 0x11FF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x3130 && u <= 0x318F))
                return true;
        }
        return false;
    }

    static qint64 countOf(const QString& text) { return GraphemeText(text).count(); }
    static QString leftOf(const QString& text, qint64 n) { return GraphemeText(text).left(n); }
    // Runs of non-space characters.
    static qint64 wordsOf(const QString& text)
    {
        qint64 words = 0;
        bool inWord = false;
        for (const QChar c : text) {
            const bool space = c.isSpace();
            if (!space && !inWord)
                ++words;
            inWord = !space;
        }
        return words;
    }

private:
    const QString& m_text;
    bool m_simple = true;
    std::vector<qsizetype> m_bounds;
};

} // namespace mirefell::ai
