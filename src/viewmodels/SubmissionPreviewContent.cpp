/*
 * Turns the submission options and the document's title, word count and text into the strings and
 * page settings a preview draws. Nothing is cached: each call derives its answer from the current
 * fields, so a changed option shows at the next call. The resolved title feeds the header, the
 * header feeds the page configuration, and the two page number texts are read from these.
 */
#include "viewmodels/SubmissionPreviewContent.h"

#include "services/editor/ManuscriptSubmissionFormatter.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace mirefell {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SubmissionPreviewView", text);
}

} // namespace

QString SubmissionPreviewContent::pageTitle(SubmissionPreviewPage page)
{
    return page == SubmissionPreviewPage::titlePage ? tr("Title Page") : tr("First Manuscript Page");
}

QString SubmissionPreviewContent::resolvedTitle() const
{
    const QString title = options.manuscriptTitle.trimmed();
    // The placeholder counts as no title, so the document's own title gets its turn before the
    // placeholder is returned as the last resort.
    if (!title.isEmpty() && title != QLatin1String("[Manuscript Title]"))
        return title;
    const QString document = documentTitle.trimmed();
    return document.isEmpty() ? QStringLiteral("[Manuscript Title]") : document;
}

QString SubmissionPreviewContent::resolvedAuthorName() const
{
    return ManuscriptSubmissionFormatter::titlePageAuthorName(options);
}

QStringList SubmissionPreviewContent::contactLines() const
{
    return ManuscriptSubmissionFormatter::titlePageContactLines(options);
}

QString SubmissionPreviewContent::wordCountLine() const
{
    return QStringLiteral("Word Count: ") + ManuscriptSubmissionFormatter::formattedWordCount(wordCount, options.wordCountMode);
}

HeaderContent SubmissionPreviewContent::headerContent() const
{
    return HeaderContent::submissionManuscript(options.authorLastName, resolvedTitle());
}

PageConfiguration SubmissionPreviewContent::pageConfiguration() const
{
    return PageConfiguration::submissionManuscript(headerContent());
}

QString SubmissionPreviewContent::manuscriptPageLabel() const
{
    return options.includeTitlePage ? tr("First Manuscript Page") : tr("First Page");
}

QString SubmissionPreviewContent::runningHeaderText() const
{
    // replace changes its string in place, so it works on a copy of the header text. The number
    // put in is 2 with a title page and 1 without.
    return QString(headerContent().rightText).replace(QStringLiteral("{page}"), QString::number(manuscriptPageNumber()));
}

QString SubmissionPreviewContent::pageNumberText() const
{
    const PageConfiguration configuration = pageConfiguration();
    // A title page takes up one number: a starting number of 1 gives 2 here when it is included.
    const qint64 page = configuration.startingPageNumber + (options.includeTitlePage ? 1 : 0);
    return mirefell::format(configuration.pageNumberFormat, page, page);
}

QStringList SubmissionPreviewContent::bodyPreviewParagraphs() const
{
    // Every break character splits by itself, so "One\r\n\r\nTwo" gives three empty pieces between
    // the words. The empty check below drops them and two paragraphs remain.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x0B\\x0C\\x{85}\\x{2028}\\x{2029}]"));
    QStringList paragraphs;
    for (const QString& piece : documentText.split(lineBreaks)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        paragraphs << trimmed;
        if (paragraphs.size() == 3)
            break;
    }
    // Reached for an empty document and for one holding nothing but white space.
    if (paragraphs.isEmpty())
        return {tr("The first page preview uses your real header and page layout settings."),
                tr("Indented sample paragraphs show how the manuscript body will sit beneath the running header.")};
    return paragraphs;
}

} // namespace mirefell
