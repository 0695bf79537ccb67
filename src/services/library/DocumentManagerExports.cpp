// Exports of the open document: the facade's side (which document, with its text) before the
// exporter writes the file.
#include "services/library/DocumentManager.h"

#include "platform/FileCoordinator.h"

namespace mirefell {

namespace {
Unexpected<LibraryError> noDocument()
{
    return Unexpected(LibraryError::fromDocument(DocumentError::noDocument));
}
} // namespace

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsDocX()
{
    if (!m_open.document())
        co_return noDocument();
    co_return co_await m_scope(m_exporter.exportDocX(*m_open.document()));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsRTF()
{
    if (!m_open.document())
        co_return noDocument();
    co_return co_await m_scope(m_exporter.exportRTF(*m_open.document()));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsSubmissionDocX(
    std::optional<ManuscriptSubmissionOptions> options)
{
    if (!m_open.document())
        co_return noDocument();
    co_return co_await m_scope(exportAsSubmissionDocX(*m_open.document(), std::move(options)));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsSubmissionDocX(std::optional<QString> authorLastName,
                                                                                   bool includeTitlePage,
                                                                                   bool appendTheEnd)
{
    // Placeholders and an empty last name count as not given: every contact field comes from
    // the settings, the title from the document.
    ManuscriptSubmissionOptions options;
    options.authorLastName = authorLastName.value_or(QString());
    options.includeTitlePage = includeTitlePage;
    options.appendTheEnd = appendTheEnd;
    options.wordCountMode = ManuscriptSubmissionWordCountMode::approximate;
    return exportAsSubmissionDocX(std::optional<ManuscriptSubmissionOptions>(options));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsSubmissionDocX(
    WritingDocument document, std::optional<ManuscriptSubmissionOptions> options)
{
    // A listed entry may not have its text read yet; the export must not come out empty.
    if (!document.isContentLoaded()) {
        auto loaded = m_catalog.documentWithContent(document);
        if (!loaded)
            co_return Unexpected(LibraryError::missingFile());
        document = std::move(*loaded);
    }
    co_return co_await m_scope(m_exporter.exportSubmissionDocX(std::move(document), std::move(options)));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsPDF(WritingDocument document)
{
    if (!document.isContentLoaded()) {
        auto loaded = m_catalog.documentWithContent(document);
        if (!loaded)
            co_return Unexpected(LibraryError::missingFile());
        document = std::move(*loaded);
    }
    co_return co_await m_scope(m_exporter.exportPDFInBackground(std::move(document)));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsPDF()
{
    if (!m_open.document())
        co_return noDocument();
    co_return co_await m_scope(m_exporter.exportPDFInBackground(*m_open.document()));
}

} // namespace mirefell
