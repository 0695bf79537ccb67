#pragma once
// "Document Info": words, characters with and without white space, paragraphs, and the
// reading and speaking minutes estimated from the word count. The counts come from the
// presenter; documentCounts() takes them from a plain text.

#include "theme/ThemeColor.h"

#include <QDialog>

class QLabel;

namespace mirefell {

// One statistic: a symbol on a tinted tile, a label and its formatted value.
class InfoRowView : public QWidget {
    Q_OBJECT
public:
    InfoRowView(const QString& icon, const QString& label, const QString& value, ThemeColor color,
                QWidget* parent = nullptr);
    QString label() const;
    QString value() const;

private:
    QLabel* m_label;
    QLabel* m_value;
};

class DocumentInfoView : public QDialog {
    Q_OBJECT
public:
    struct Counts {
        qint64 wordCount = 0;
        qint64 characterCount = 0;
        qint64 characterCountNoSpaces = 0;
        // Estimated from the word count (estimatedParagraphs), never counted in the text.
        qint64 paragraphCount = 0;
        bool operator==(const Counts&) const = default;
    };
    // Characters are user-perceived characters; words are the non-empty pieces between white
    // space and line breaks.
    static Counts documentCounts(const QString& text);

    static qint64 estimatedParagraphs(qint64 wordCount, qint64 characterCount);
    static qint64 readingMinutes(qint64 wordCount);
    static qint64 speakingMinutes(qint64 wordCount);

    explicit DocumentInfoView(const Counts& counts, QWidget* parent = nullptr);
    // Without a text to count paragraphs in: they are estimated from the word count.
    DocumentInfoView(qint64 wordCount, qint64 characterCount, qint64 characterCountNoSpaces, QWidget* parent = nullptr);

    // The rows as shown, label and value, in order.
    QList<QPair<QString, QString>> rows() const;

private:
    QList<InfoRowView*> m_rows;
};

} // namespace mirefell
