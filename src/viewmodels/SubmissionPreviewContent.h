#pragma once
// What the submission preview draws, derived from the submission options, the document's title,
// its word count and its plain text: the title page's texts and the first manuscript page's
// running header, page number and opening paragraphs.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "models/writing/PageConfiguration.h"

#include <QString>
#include <QStringList>

namespace mirefell {

enum class SubmissionPreviewPage { titlePage, manuscriptPage };

struct SubmissionPreviewContent {
    ManuscriptSubmissionOptions options;
    QString documentTitle;
    qint64 wordCount = 0;
    QString documentText;

    static QString pageTitle(SubmissionPreviewPage page);

    QString resolvedTitle() const;
    QString resolvedAuthorName() const;
    QStringList contactLines() const;
    QString wordCountLine() const;
    HeaderContent headerContent() const;
    PageConfiguration pageConfiguration() const;
    int manuscriptPageNumber() const { return options.includeTitlePage ? 2 : 1; }
    QString manuscriptPageLabel() const;
    QString runningHeaderText() const;
    QString pageNumberText() const;
    QStringList bodyPreviewParagraphs() const;
};

} // namespace mirefell
