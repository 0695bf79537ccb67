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
    qint64 count() const { return qint64(m_bounds.size()) - 1; }
    // Characters [from, to) of the text.
    QString mid(qint64 from, qint64 to) const
    {
        const qsizetype a = m_bounds[std::size_t(from)];
        const qsizetype b = m_bounds[std::size_t(to)];
        return m_text.mid(a, b - a);
    }
    QString left(qint64 n) const { return n >= count() ? m_text : mid(0, n); }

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
    std::vector<qsizetype> m_bounds;
};

} // namespace mirefell::ai
