/*
 * Turns a writing analysis into a report as Markdown, plain text or PDF, and can place finished
 * bytes in a temporary file. The two text forms are built by parallel functions that share the
 * number, date, score and issue helpers. The PDF takes another path: generateAttributedContent
 * fills a QTextDocument with a shorter report, and exportAsPDF lays it out and paints it page by
 * page into memory. Failures of the PDF and file steps come back as an ExportError, whose kind
 * selects the wording shown to the user.
 */
#include "services/export/AnalysisReportExporter.h"

#include "platform/FileCoordinator.h"
#include "platform/PrivateFolder.h"
#include "platform/Uuid.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QRegularExpression>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace mirefell {

namespace {

// One digit after a point, whatever the user's locale: 4.27 gives "4.3".
QString decimal(double value)
{
    return QString::asprintf("%.1f", value);
}

// Plain digits without group separators: 12000 gives "12000".
QString number(qint64 value)
{
    return QString::number(value);
}

// Built by concatenation: the word is the author's text, and a "%2" in it must stay as it is.
QString issueLine(int number, const WritingIssue& issue, bool markdown)
{
    // The parameter `number` hides the helper of that name here, which is why QString::number is
    // spelled out. An entry reads "1. **teh** (position 14)" in Markdown and "1. teh (position
    // 14)" in plain text.
    const QString word = markdown ? QStringLiteral("**") + issue.word + QStringLiteral("**") : issue.word;
    return QString::number(number) + QStringLiteral(". ") + word + QStringLiteral(" (position ") +
           QString::number(issue.range.location) + QStringLiteral(")\n");
}

// Writes one titled list of issues and ends it with a blank line, which the text that follows
// relies on. Callers skip it for an empty list, so a heading with a count of 0 does not appear.
QString issuesBlock(const std::vector<WritingIssue>& issues, bool grammar, bool markdown)
{
    QString out;
    // The arg calls below fill in just this fixed name and a count; the author's words are joined
    // on by concatenation.
    const QString name = grammar ? QStringLiteral("Grammar Issues") : QStringLiteral("Spelling Issues");
    if (markdown)
        out += QStringLiteral("### %1 (%2)\n\n").arg(name).arg(issues.size());
    else
        out += QStringLiteral("%1 (%2):\n\n").arg(name).arg(issues.size());
    // Numbering starts again at 1 in each list, so a spelling and a grammar issue can bear the
    // same number.
    int n = 0;
    for (const WritingIssue& issue : issues) {
        out += issueLine(++n, issue, markdown);
        // A description is printed for grammar issues alone; one on a spelling issue is passed
        // over.
        if (grammar && issue.description)
            out += (markdown ? QStringLiteral("   - ") : QStringLiteral("   ")) + *issue.description + u'\n';
        if (!issue.suggestions.isEmpty()) {
            out += (markdown ? QStringLiteral("   - Suggestions: ") : QStringLiteral("   Suggestions: ")) +
                   issue.suggestions.join(QStringLiteral(", ")) + u'\n';
        }
    }
    out += u'\n';
    return out;
}

} // namespace

QString AnalysisReportExporter::ExportError::description() const
{
    const char* prefix = kind == Kind::generationFailed ? "Failed to generate report: " : "Failed to save report: ";
    // The prefix is translated, while the message is appended as it was given.
    return QCoreApplication::translate("AnalysisReportExporter", prefix) + message;
}

QString AnalysisReportExporter::suggestedFileName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("WritingAnalysisReport.pdf");
    case ExportFormat::markdown:
        return QStringLiteral("WritingAnalysisReport.md");
    case ExportFormat::plainText:
        // Plain text shares the return after the switch with any value outside the enumeration, so
        // a file name is always produced.
        break;
    }
    return QStringLiteral("WritingAnalysisReport.txt");
}

// The score is a whole number, so the bands meet without gaps: 89 is "Good" and 90 is "Excellent".
// The last label takes everything else, meaning scores below 60 and also those above 100.
QString AnalysisReportExporter::scoreLabel(qint64 score)
{
    if (score >= 90 && score <= 100)
        return QStringLiteral("Excellent");
    if (score >= 80 && score <= 89)
        return QStringLiteral("Good");
    if (score >= 70 && score <= 79)
        return QStringLiteral("Fair");
    if (score >= 60 && score <= 69)
        return QStringLiteral("Needs Work");
    return QStringLiteral("Needs Attention");
}

QString AnalysisReportExporter::formattedDate(const QDateTime& time)
{
    // A default QLocale follows the application's current locale, so the same time can read
    // differently on another machine.
    const QLocale locale;
    // A medium date: the long form without the weekday, with the month abbreviated.
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // The pattern is edited, not the finished text: "dddd, MMMM d, yyyy" becomes "MMM d, yyyy".
    dateFormat.remove(QStringLiteral("dddd, ")).remove(QStringLiteral("dddd "));
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QDateTime local = time.toLocalTime();
    // A short time: hours and minutes, never seconds (some locales' short form carries them).
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // Takes the separator along with the seconds, so "h:mm:ss AP" becomes "h:mm AP" with no stray
    // colon. Static, so the expression is built once.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    timeFormat.remove(seconds);
    // Both parts are trimmed because removing a piece of a pattern can leave a space at its edge.
    // The joining word "at" is fixed English in any locale.
    return locale.toString(local.date(), dateFormat.trimmed()) + QStringLiteral(" at ") +
           locale.toString(local.time(), timeFormat.trimmed());
}

// Builds the full report with the issue lists. exportAsPlainText repeats the same sections in the
// same order, so a change to one usually belongs in the other too.
QString AnalysisReportExporter::exportAsMarkdown(const WritingAnalysisResult& a, const QString& documentTitle)
{
    const WritingStatistics& s = a.documentStats;
    QString out;
    out += QStringLiteral("# Writing Analysis Report\n\n");
    // The title is the user's text and is concatenated, not passed through arg, so a "%1" in it
    // stays as typed.
    out += QStringLiteral("**Document:** ") + documentTitle + u'\n';
    out += QStringLiteral("**Analyzed:** ") + formattedDate(a.analyzedAt) + QStringLiteral("\n\n");
    out += QStringLiteral("---\n\n");
    out += QStringLiteral("## Editor Score\n\n");
    // Chained arg calls work here because neither the number nor the label can contain a
    // placeholder. A score of 84 gives "**Score:** 84/100 (Good)".
    out += QStringLiteral("**Score:** %1/100 (%2)\n\n").arg(a.editorScore).arg(scoreLabel(a.editorScore));
    out += QStringLiteral("**Total Issues:** ") + number(a.totalIssueCount()) + u'\n';
    out += QStringLiteral("- Spelling: ") + number(qint64(a.spellingIssues.size())) + u'\n';
    out += QStringLiteral("- Grammar: ") + number(qint64(a.grammarIssues.size())) + QStringLiteral("\n\n");
    if (a.isPartialAnalysis)
        out += QStringLiteral("*Note: This is a partial analysis of a large document*\n\n");
    out += QStringLiteral("## Document Statistics\n\n");
    out += QStringLiteral("- **Words:** ") + number(s.wordCount) + u'\n';
    out += QStringLiteral("- **Characters:** %1 (%2 without spaces)\n").arg(s.characterCount).arg(s.characterCountNoSpaces);
    out += QStringLiteral("- **Sentences:** ") + number(s.sentenceCount) + u'\n';
    out += QStringLiteral("- **Paragraphs:** ") + number(s.paragraphCount) + u'\n';
    out += QStringLiteral("- **Average Word Length:** ") + decimal(s.averageWordLength) + QStringLiteral(" characters\n");
    out += QStringLiteral("- **Average Sentence Length:** ") + decimal(s.averageSentenceLength) + QStringLiteral(" words\n\n");
    out += QStringLiteral("## Readability\n\n");
    out += QStringLiteral("- **Flesch Reading Ease:** ") + decimal(s.fleschReadingEase) + QStringLiteral("/100 (") +
           s.readabilityLevel() + QStringLiteral(")\n");
    out += QStringLiteral("- **Flesch-Kincaid Grade Level:** ") + decimal(s.fleschKincaidGrade) + u'\n';
    out += QStringLiteral("- **Estimated Reading Time:** ") + number(s.readingTimeMinutes) + QStringLiteral(" min\n");
    out += QStringLiteral("- **Estimated Speaking Time:** ") + number(s.speakingTimeMinutes) + QStringLiteral(" min\n");
    out += QStringLiteral("- **Page Estimate:** ~") + number(s.pageEstimate) + QStringLiteral(" pages\n\n");
    out += QStringLiteral("## Issues Found\n\n");
    // The closing praise needs both lists to be empty; with one empty, just the other gets a
    // section.
    if (a.spellingIssues.empty() && a.grammarIssues.empty()) {
        out += QStringLiteral("*No issues found. Great work!*\n\n");
    } else {
        if (!a.spellingIssues.empty())
            out += issuesBlock(a.spellingIssues, false, true);
        if (!a.grammarIssues.empty())
            out += issuesBlock(a.grammarIssues, true, true);
    }
    // Needs the blank line that both branches above leave: Markdown reads "---" directly under a
    // line of text as a heading underline, not as a rule.
    out += QStringLiteral("---\n\n");
    out += QStringLiteral("*Generated by Lorvane*\n");
    return out;
}

// The plain counterpart of exportAsMarkdown: capitals and ruled lines stand in for the markup, and
// the issue lists are asked for without it.
QString AnalysisReportExporter::exportAsPlainText(const WritingAnalysisResult& a, const QString& documentTitle)
{
    const WritingStatistics& s = a.documentStats;
    QString out;
    // This constructor repeats one character, giving a rule of 50 signs.
    out += QStringLiteral("WRITING ANALYSIS REPORT\n") + QString(50, u'=') + QStringLiteral("\n\n");
    out += QStringLiteral("Document: ") + documentTitle + u'\n';
    out += QStringLiteral("Analyzed: ") + formattedDate(a.analyzedAt) + QStringLiteral("\n\n");
    out += QString(50, u'-') + QStringLiteral("\n\n");
    out += QStringLiteral("EDITOR SCORE\n\n");
    out += QStringLiteral("Score: %1/100 (%2)\n").arg(a.editorScore).arg(scoreLabel(a.editorScore));
    out += QStringLiteral("Total Issues: ") + number(a.totalIssueCount()) + u'\n';
    out += QStringLiteral("  - Spelling: ") + number(qint64(a.spellingIssues.size())) + u'\n';
    out += QStringLiteral("  - Grammar: ") + number(qint64(a.grammarIssues.size())) + QStringLiteral("\n\n");
    if (a.isPartialAnalysis)
        out += QStringLiteral("Note: This is a partial analysis of a large document\n\n");
    out += QStringLiteral("DOCUMENT STATISTICS\n\n");
    out += QStringLiteral("Words: ") + number(s.wordCount) + u'\n';
    out += QStringLiteral("Characters: %1 (%2 without spaces)\n").arg(s.characterCount).arg(s.characterCountNoSpaces);
    out += QStringLiteral("Sentences: ") + number(s.sentenceCount) + u'\n';
    out += QStringLiteral("Paragraphs: ") + number(s.paragraphCount) + u'\n';
    out += QStringLiteral("Average Word Length: ") + decimal(s.averageWordLength) + QStringLiteral(" characters\n");
    out += QStringLiteral("Average Sentence Length: ") + decimal(s.averageSentenceLength) + QStringLiteral(" words\n\n");
    out += QStringLiteral("READABILITY\n\n");
    out += QStringLiteral("Flesch Reading Ease: ") + decimal(s.fleschReadingEase) + QStringLiteral("/100 (") +
           s.readabilityLevel() + QStringLiteral(")\n");
    out += QStringLiteral("Flesch-Kincaid Grade Level: ") + decimal(s.fleschKincaidGrade) + u'\n';
    out += QStringLiteral("Estimated Reading Time: ") + number(s.readingTimeMinutes) + QStringLiteral(" minutes\n");
    out += QStringLiteral("Estimated Speaking Time: ") + number(s.speakingTimeMinutes) + QStringLiteral(" minutes\n");
    out += QStringLiteral("Page Estimate: ~") + number(s.pageEstimate) + QStringLiteral(" pages\n\n");
    out += QStringLiteral("ISSUES FOUND\n\n");
    if (a.spellingIssues.empty() && a.grammarIssues.empty()) {
        out += QStringLiteral("No issues found. Great work!\n\n");
    } else {
        if (!a.spellingIssues.empty())
            out += issuesBlock(a.spellingIssues, false, false);
        if (!a.grammarIssues.empty())
            out += issuesBlock(a.grammarIssues, true, false);
    }
    out += QString(50, u'-') + u'\n';
    out += QStringLiteral("Generated by Lorvane\n");
    return out;
}

// Writes the PDF's content, which gives the issue counts but not the issues one by one. A new
// cursor stands at the start of the document, so the caller passes an empty one.
void AnalysisReportExporter::generateAttributedContent(QTextDocument& document, const WritingAnalysisResult& a,
                                                       const QString& documentTitle)
{
    enum class Style { title, meta, heading, body };
    QTextCursor cursor(&document);
    const QFont systemFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The cursor is captured by reference and moves on with each call, so the order of the calls
    // is the order of the report.
    const auto append = [&](Style style, const QString& text) {
        QTextCharFormat format;
        QFont font = systemFont;
        // Sizes are in points, so they keep their printed size at whatever resolution the document
        // is laid out.
        font.setPointSizeF(style == Style::title ? 24 : style == Style::heading ? 18 : 12);
        font.setBold(style == Style::title || style == Style::heading);
        format.setFont(font);
        // The label colours of a light page: the report is read on paper or in a viewer.
        format.setForeground(style == Style::meta ? QColor(0, 0, 0, 128) : QColor(0, 0, 0));
        // Line feeds become paragraph breaks of the document.
        const QStringList lines = text.split(u'\n');
        // Splitting gives one piece more than there are line feeds, so a block before each piece
        // but the first makes exactly one break per line feed. "Title\n\n" yields three pieces and
        // two breaks, and the next call writes into the empty last block.
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock();
            if (!lines[i].isEmpty())
                cursor.insertText(lines[i], format);
        }
    };
    const WritingStatistics& s = a.documentStats;
    append(Style::title, QStringLiteral("Writing Analysis Report\n\n"));
    append(Style::meta, QStringLiteral("Document: ") + documentTitle + u'\n');
    append(Style::meta, QStringLiteral("Analyzed: ") + formattedDate(a.analyzedAt) + QStringLiteral("\n\n"));
    append(Style::heading, QStringLiteral("Editor Score\n\n"));
    append(Style::body, QStringLiteral("Score: %1/100 (%2)\n").arg(a.editorScore).arg(scoreLabel(a.editorScore)));
    append(Style::body, QStringLiteral("Total Issues: ") + number(a.totalIssueCount()) + u'\n');
    // The bullet is an ordinary character after two spaces, not a list of the document.
    append(Style::body, QStringLiteral("  \u2022 Spelling: ") + number(qint64(a.spellingIssues.size())) + u'\n');
    append(Style::body, QStringLiteral("  \u2022 Grammar: ") + number(qint64(a.grammarIssues.size())) + QStringLiteral("\n\n"));
    append(Style::heading, QStringLiteral("Document Statistics\n\n"));
    append(Style::body, QStringLiteral("Words: ") + number(s.wordCount) + u'\n');
    append(Style::body, QStringLiteral("Characters: ") + number(s.characterCount) + u'\n');
    append(Style::body, QStringLiteral("Sentences: ") + number(s.sentenceCount) + u'\n');
    append(Style::body, QStringLiteral("Paragraphs: ") + number(s.paragraphCount) + QStringLiteral("\n\n"));
    append(Style::heading, QStringLiteral("Readability\n\n"));
    append(Style::body, QStringLiteral("Flesch Reading Ease: ") + decimal(s.fleschReadingEase) + QStringLiteral(" (") +
                            s.readabilityLevel() + QStringLiteral(")\n"));
    append(Style::body, QStringLiteral("Flesch-Kincaid Grade: ") + decimal(s.fleschKincaidGrade) + u'\n');
    append(Style::body, QStringLiteral("Reading Time: ") + number(s.readingTimeMinutes) + QStringLiteral(" min\n"));
    append(Style::body, QStringLiteral("Page Estimate: ~") + number(s.pageEstimate) + QStringLiteral(" pages\n\n"));
}

// Lays the report out against the PDF writer and returns the finished bytes. The document must be
// filled and given its paint device and page size before its pages are counted.
Expected<QByteArray, AnalysisReportExporter::ExportError>
AnalysisReportExporter::exportAsPDF(const WritingAnalysisResult& analysis, const QString& documentTitle)
{
    QTextDocument document;
    // The page layout below already supplies the margins; a document margin would narrow the text
    // further.
    document.setDocumentMargin(0);
    generateAttributedContent(document, analysis, documentTitle);

    QByteArray data;
    // The buffer writes into `data` without owning it, so `data` is declared first and outlives
    // it.
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly))
        return Unexpected(ExportError{ExportError::Kind::generationFailed, QStringLiteral("no buffer")});
    {
        // US Letter with one-inch margins: the text is laid out 468 points wide.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Lorvane"));
        writer.setTitle(QStringLiteral("Writing Analysis Report"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(72, 72, 72, 72), QPageLayout::Point));
        // The pages are drawn here rather than by QTextDocument::print, which adds margins and
        // a page number of its own: the report is its content and nothing else.
        document.documentLayout()->setPaintDevice(&writer);
        // The area inside the margins in device pixels. At 1200 dots per inch, 6.5 by 9 inches
        // would be 7800 by 10800.
        const QRectF body = writer.pageLayout().paintRectPixels(writer.resolution());
        // The size alone is used: the painter's origin already lies at the margins' corner, so the
        // offset must not be added again.
        document.setPageSize(body.size());
        QPainter painter(&writer);
        // At least one page is painted, whatever the layout reports.
        const int pages = std::max(1, document.pageCount());
        for (int page = 0; page < pages; ++page) {
            // The writer starts on its first page, so a new one is asked for just between pages;
            // asking at page 0 would put a blank sheet in front.
            if (page > 0)
                writer.newPage();
            // The layout stacks its pages in one tall column. With a body height of 10800, page
            // index 2 covers 21600 to 32400.
            const QRectF shown(0, page * body.height(), body.width(), body.height());
            // Saving and restoring keeps each page's shift from adding to the one before.
            painter.save();
            // Moves the page's slice of the column up to the top of the sheet.
            painter.translate(0, -shown.top());
            document.drawContents(&painter, shown);
            painter.restore();
        }
        // Ending the painter completes the PDF, and it has to happen while the writer still
        // exists.
        painter.end();
    }
    // The writer is gone with the block above, so nothing writes to the buffer after it is closed.
    buffer.close();
    // The painting steps are not checked one by one, so missing bytes are the sign of failure that
    // is tested here.
    if (data.isEmpty())
        return Unexpected(ExportError{ExportError::Kind::generationFailed, QStringLiteral("empty document")});
    return data;
}

// Makes a single file name from any text: it keeps the last path part, replaces unsuitable
// characters, trims the ends and falls back to a fixed name when nothing is left.
QString AnalysisReportExporter::cleanedFileName(const QString& filename)
{
    // "drafts/report.pdf" gives "report.pdf", and a name ending in a slash gives an empty string,
    // which leads to the fallback.
    QString name = filename.section(u'/', -1);
    QString cleaned;
    cleaned.reserve(name.size());
    for (QChar c : name) {
        static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
        // Replaced one for one rather than dropped: "Act 1: Draft?.pdf" becomes "Act 1_
        // Draft_.pdf".
        cleaned += (forbidden.contains(c) || c.category() == QChar::Other_Control) ? QChar(u'_') : c;
    }
    qsizetype from = 0;
    qsizetype to = cleaned.size();
    // Dots go as well as spaces, so "." and ".." end up empty and cannot stand for a folder.
    // Windows does not keep trailing dots and spaces in names either. A leading dot is lost too:
    // ".md" becomes "md".
    const auto trimmable = [](QChar c) { return c.isSpace() || c == u'.'; };
    // The bound stops the scan when the whole name is trimmable; the second loop then has nothing
    // to do.
    while (from < to && trimmable(cleaned.at(from)))
        ++from;
    while (to > from && trimmable(cleaned.at(to - 1)))
        --to;
    cleaned = cleaned.mid(from, to - from);
    // The fallback has no extension.
    return cleaned.isEmpty() ? QStringLiteral("WritingAnalysisReport") : cleaned;
}

// Each file gets a folder of its own, so the cleaned name can be used without a number added to
// it. On success both are left in place, and the caller holds the path.
Expected<QString, AnalysisReportExporter::ExportError> AnalysisReportExporter::createTemporaryFile(const QByteArray& data,
                                                                                                  const QString& filename)
{
    const QString folder = createPrivateTemporaryFolder(QStringLiteral("Mirefell_AnalysisExport_"));
    const QString path = QDir(folder).filePath(cleanedFileName(filename));
    // The folder is tested before the write: an empty path in QDir means the current directory,
    // and the report would land there.
    if (folder.isEmpty() || !FileCoordinator::shared().write(path, data)) {
        // The same rule guards the clean-up, since removing recursively from an empty path would
        // delete the current directory. A folder that was made is removed along with any partly
        // written file.
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
        // A missing folder and a failed write are reported with the same message.
        return Unexpected(ExportError{ExportError::Kind::saveFailed,
                                      QCoreApplication::translate("AnalysisReportExporter",
                                                                  "Could not create the temporary report file.")});
    }
    return path;
}

} // namespace mirefell
