// Exports of the open document: the facade's side (which document, with its text) before the
// exporter writes the file.
#include "services/library/DocumentManager_p.h"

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
    if (!d->m_open.document())
        co_return noDocument();
    co_return co_await d->m_scope(d->m_exporter.exportDocX(*d->m_open.document()));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsRTF()
{
    if (!d->m_open.document())
        co_return noDocument();
    co_return co_await d->m_scope(d->m_exporter.exportRTF(*d->m_open.document()));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsSubmissionDocX(
    std::optional<ManuscriptSubmissionOptions> options)
{
    if (!d->m_open.document())
        co_return noDocument();
    co_return co_await d->m_scope(exportAsSubmissionDocX(*d->m_open.document(), std::move(options)));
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
        auto loaded = d->m_catalog.documentWithContent(document);
        if (!loaded)
            co_return Unexpected(LibraryError::missingFile());
        document = std::move(*loaded);
    }
    co_return co_await d->m_scope(d->m_exporter.exportSubmissionDocX(std::move(document), std::move(options)));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsPDF(WritingDocument document)
{
    if (!document.isContentLoaded()) {
        auto loaded = d->m_catalog.documentWithContent(document);
        if (!loaded)
            co_return Unexpected(LibraryError::missingFile());
        document = std::move(*loaded);
    }
    co_return co_await d->m_scope(d->m_exporter.exportPDFInBackground(std::move(document)));
}

QCoro::Task<DocumentManager::ExportResult> DocumentManager::exportAsPDF()
{
    if (!d->m_open.document())
        co_return noDocument();
    co_return co_await d->m_scope(d->m_exporter.exportPDFInBackground(*d->m_open.document()));
}

} // namespace mirefell
