#pragma once
// Live word and character counts of one editor's text, kept per paragraph so that a keystroke
// recounts only the paragraphs it touched, however long the book. Paragraph separators count
// as white space (they part words) and as one character each, so the totals equal a count of
// the whole plain text: words are the runs between white space, characters are user-perceived
// characters (grapheme clusters).

#include <QObject>

#include <memory>

class QTextDocument;

namespace mirefell {

class EditorTextCounts : public QObject {
    Q_OBJECT
public:
    struct Totals {
        qint64 words = 0;
        qint64 characters = 0;
        qint64 charactersNoSpaces = 0;
    };

    // Counts `document` now and follows its changes until either goes away.
    explicit EditorTextCounts(QTextDocument* document, QObject* parent = nullptr);
    ~EditorTextCounts() override;

    qint64 wordCount() const;
    qint64 characterCount() const;
    qint64 characterCountNoSpaces() const;

signals:

private:
    void recount(int from, int to);

    QTextDocument* m_document;
    std::shared_ptr<Totals> m_totals;
};

} // namespace mirefell
