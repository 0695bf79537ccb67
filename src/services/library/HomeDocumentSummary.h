#pragma once
// HomeDocumentSummary: what a home card shows of a draft — its word count and its opening
// lines. Built from the document's plain text; a plain value compared field by field.

#include <QString>

namespace mirefell {

struct HomeDocumentSummary {
    static constexpr int previewLength = 140; // user-perceived characters
    static inline const QString emptyPreview = QStringLiteral("Empty draft ready for the next scene.");
    // What a card says of a draft whose file is there but cannot be read: it holds no words
    // that can be counted, and it is not empty either.
    static inline const QString damagedPreview =
        QStringLiteral("This draft’s file is damaged and can’t be read.");
    static HomeDocumentSummary damaged();
    // What it says of a draft whose file is not where the library keeps it (moved or deleted
    // outside the application, a drive not mounted): not an empty draft either.
    static inline const QString missingPreview = QStringLiteral("This draft’s file can’t be found.");
    static HomeDocumentSummary missing();

    qint64 wordCount = 0;
    QString preview;

    HomeDocumentSummary() = default;
    // Words are maximal runs of scalars that are not white space (category Zs, tab, LF to CR,
    // NEL, LS, PS); the preview is the first 140 characters of the trimmed text, cut without a
    // mark, page breaks shown as spaces, or the empty-draft message when nothing but white
    // space is left.
    explicit HomeDocumentSummary(const QString& text);

    static bool isWhiteSpace(char32_t scalar);
    // The first `end` code units of `text` with each run of page breaks shown as one space
    // between words and dropped beside a blank; `dropped` receives how many characters went.
    static QString withPageBreaksAsSpaces(QStringView text, qsizetype end, int* dropped = nullptr);

    bool operator==(const HomeDocumentSummary&) const = default;
};

} // namespace mirefell
