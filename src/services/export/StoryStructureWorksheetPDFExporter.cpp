/*
 * Builds a printable worksheet from a story structure template: worksheetContent lays the template
 * out as attributed text, and exportTemplate has PDFExportService write it into a new folder under
 * the system's temporary folder. exportTo runs that, installs the file at the chosen destination
 * and then removes the folder. A caller that uses exportTemplate directly gets the temporary path,
 * and the folder stays until the caller removes it.
 */
#include "services/export/StoryStructureWorksheetPDFExporter.h"

#include "models/writing/PageConfiguration.h"
#include "platform/SanitizedFileName.h"
#include "platform/Uuid.h"
#include "services/export/ExportFileInstaller.h"
#include "services/export/PDFExportService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>

#include <filesystem>
#include <system_error>

namespace mirefell {

namespace {

enum class WorksheetStyle { title, sectionHeading, label, body };

TextAttributes worksheetAttributes(WorksheetStyle style)
{
    TextFont font;
    switch (style) {
    case WorksheetStyle::title: font.pointSize = 24; font.bold = true; break;
    // Semibold: drawn with the family's semibold face where it has one; writers that know only
    // bold or regular read it as bold.
    case WorksheetStyle::sectionHeading: font.pointSize = 16; font.bold = true; font.weight = QFont::DemiBold; break;
    case WorksheetStyle::label: font.pointSize = 12; font.bold = true; font.weight = QFont::DemiBold; break;
    case WorksheetStyle::body: font.pointSize = 11; break;
    }
    TextAttributes attributes;
    attributes.font = font;
    return attributes;
}

// The folder the worksheet is written into; its parent is the system's temporary folder.
QString worksheetFolder(const QString& file)
{
    // Right only because exportTemplate puts the PDF directly inside its own folder; exportTo
    // deletes what this returns, so a change to that layout would delete the wrong folder.
    return QFileInfo(file).absolutePath();
}

} // namespace

QString StoryStructureWorksheetPDFExporter::ExportError::description() const
{
    // Only a file system error with a message shows its own words; a failed PDF or an empty
    // message falls back to the general sentence.
    if (kind == Kind::fileSystem && !message.isEmpty())
        return message;
    return QCoreApplication::translate("StoryStructureWorksheetPDFExporter", "The worksheet PDF could not be created.");
}

AttributedString StoryStructureWorksheetPDFExporter::worksheetContent(const StoryStructureTemplate& t)
{
    AttributedString text;
    const auto append = [&text](WorksheetStyle style, const QString& run) { text.append(run, worksheetAttributes(style)); };
    append(WorksheetStyle::title, t.name + QStringLiteral(" Worksheet\n"));
    append(WorksheetStyle::body, t.summary + QStringLiteral("\n\n"));
    for (const StoryStructureTemplateSection& section : t.sections) {
        append(WorksheetStyle::sectionHeading, section.title + u'\n');
        append(WorksheetStyle::body, section.guidance + QStringLiteral("\n\n"));
        // With cards, every section gets eight, numbered from 1, and its fields are skipped: three
        // sections give 24 cards.
        if (t.supportsCards) {
            for (int n = 1; n <= 8; ++n) {
                append(WorksheetStyle::label, QStringLiteral("Card ") + QString::number(n) + u'\n');
                append(WorksheetStyle::body, QStringLiteral("Moment or scene:\n\nWhat changes because of it:\n\n"));
            }
            continue;
        }
        for (const StoryStructureTemplateField& field : section.fields) {
            append(WorksheetStyle::label, field.label + u'\n');
            append(WorksheetStyle::body, field.placeholder + u'\n');
            // The placeholder line has already ended, so these three breaks are three empty lines
            // to write on.
            append(WorksheetStyle::body, QStringLiteral("\n\n\n"));
        }
    }
    // Without a link the resource label is left out too.
    if (const auto link = t.learningURL())
        append(WorksheetStyle::body, QStringLiteral("Learn more: ") + t.resourceLabel + u'\n'
                                         + link->toString(QUrl::FullyEncoded) + u'\n');
    return text;
}

Expected<QString, StoryStructureWorksheetPDFExporter::ExportError>
StoryStructureWorksheetPDFExporter::exportTemplate(const StoryStructureTemplate& t)
{
    const AttributedString content = worksheetContent(t);
    // Directly in the system's temporary folder: a worksheet holds the template's text only.
    const QString folder = QDir(QDir::tempPath())
                               .filePath(QStringLiteral("Mirefell_StoryStructureWorksheet_") + Uuid::make());
    // The error-code form reports failure as a value instead of throwing. The code is tested
    // rather than the return value, which is also false when the folder already exists.
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
    if (made) {
        // The file system's own reason reaches the author unchanged.
        return Unexpected(ExportError{ExportError::Kind::fileSystem, QString::fromLocal8Bit(made.message())});
    }
    const QString file = QDir(folder).filePath(sanitizedFileName(t.name) + QStringLiteral(".pdf"));
    PDFExportService::ExportOptions options;
    options.title = t.name + QStringLiteral(" Worksheet");
    options.author = QString();
    options.includePageNumbers = true;
    options.includeHeaders = false;
    options.includeFooters = false;
    options.compressionQuality = 0.8;
    const auto written = PDFExportService::exportToPDF(content, PageConfiguration::defaults(), options, file);
    if (!written) {
        // The folder goes with the failed export, and the writer's own error is replaced by a kind
        // without a message, so the author sees the general sentence.
        QDir(folder).removeRecursively();
        return Unexpected(ExportError{ExportError::Kind::failedToCreateFile, {}});
    }
    return file;
}

Expected<void, QString> StoryStructureWorksheetPDFExporter::exportTo(const StoryStructureTemplate& t,
                                                                     const QString& destination)
{
    const auto file = exportTemplate(t);
    if (!file)
        return Unexpected(file.error().description());
    // The install needs the temporary file, so the folder is removed only after it; the result is
    // examined last so that a failed install cleans up too.
    const auto installed = ExportFileInstaller().install(*file, destination);
    // The temporary folder goes in every case: the file now lives where the author chose.
    QDir(worksheetFolder(*file)).removeRecursively();
    if (!installed)
        return Unexpected(installed.error().description());
    return {};
}

QString StoryStructureWorksheetPDFExporter::proposedFileName(const StoryStructureTemplate& t)
{
    // For a name that needs no changes, "Heist" proposes Heist-worksheet.pdf, while the temporary
    // file is Heist.pdf.
    return sanitizedFileName(t.name) + QStringLiteral("-worksheet.pdf");
}

} // namespace mirefell
