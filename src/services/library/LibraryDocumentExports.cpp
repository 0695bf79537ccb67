/*
 * Runs document exports as coroutines that hand the work to the exporter and pass its result back
 * unchanged. Exports of the open document ask for it at call time and fail with the noDocument
 * error when there is none. Exports of a given document first go through withContent, which
 * fetches missing text from the catalog. The exporter calls are awaited through the shared
 * m_scope, which ties them to this object's lifetime.
 */
#include "services/library/LibraryDocumentExports.h"

#include "platform/Check.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/OpenDocument.h"

namespace mirefell {

namespace {
Unexpected<LibraryError> noOpenDocument()
{
    return Unexpected(LibraryError::fromDocument(DocumentError::noDocument));
}
} // namespace

LibraryDocumentExports::LibraryDocumentExports(LibraryExporter& exporter, LibraryCatalogStore& catalog,
                                               OpenDocument& open)
    : m_exporter(exporter), m_catalog(catalog), m_open(open)
{
}

// A document whose text is loaded comes back as given, without asking the catalog, so unsaved text
// in it is what gets exported.
std::optional<WritingDocument> LibraryDocumentExports::withContent(WritingDocument document)
{
    MIREFELL_CHECK_GUI_THREAD();
    if (document.isContentLoaded())
        return document;
    return m_catalog.documentWithContent(document);
}

QCoro::Task<LibraryDocumentExports::ExportResult> LibraryDocumentExports::exportAsDocX()
{
    if (!m_open.document())
        co_return noOpenDocument();
    co_return co_await m_scope(m_exporter.exportDocX(*m_open.document()));
}

QCoro::Task<LibraryDocumentExports::ExportResult> LibraryDocumentExports::exportAsRTF()
{
    if (!m_open.document())
        co_return noOpenDocument();
    co_return co_await m_scope(m_exporter.exportRTF(*m_open.document()));
}

QCoro::Task<LibraryDocumentExports::ExportResult> LibraryDocumentExports::exportAsSubmissionDocX(
    std::optional<ManuscriptSubmissionOptions> options)
{
    if (!m_open.document())
        co_return noOpenDocument();
    // Passes a copy of the open document to the overload for a given one, so this path also runs
    // withContent, unlike the other exports of the open document.
    co_return co_await m_scope(exportAsSubmissionDocX(*m_open.document(), std::move(options)));
}

// Not a coroutine itself: it fills the options and returns the other overload's task, which holds
// its own copy of them.
QCoro::Task<LibraryDocumentExports::ExportResult> LibraryDocumentExports::exportAsSubmissionDocX(
    std::optional<QString> authorLastName, bool includeTitlePage, bool appendTheEnd)
{
    ManuscriptSubmissionOptions options;
    // No name and an empty name both end up as an empty string here.
    options.authorLastName = authorLastName.value_or(QString());
    options.includeTitlePage = includeTitlePage;
    options.appendTheEnd = appendTheEnd;
    options.wordCountMode = ManuscriptSubmissionWordCountMode::approximate;
    return exportAsSubmissionDocX(std::optional<ManuscriptSubmissionOptions>(options));
}

QCoro::Task<LibraryDocumentExports::ExportResult> LibraryDocumentExports::exportAsPDF()
{
    if (!m_open.document())
        co_return noOpenDocument();
    co_return co_await m_scope(m_exporter.exportPDFInBackground(*m_open.document()));
}

QCoro::Task<LibraryDocumentExports::ExportResult> LibraryDocumentExports::exportAsSubmissionDocX(
    WritingDocument document, std::optional<ManuscriptSubmissionOptions> options)
{
    auto loaded = withContent(std::move(document));
    // Stops before the exporter is called, so a document whose text cannot be had gives
    // missingFile rather than an empty export.
    if (!loaded)
        co_return Unexpected(LibraryError::missingFile());
    co_return co_await m_scope(m_exporter.exportSubmissionDocX(std::move(*loaded), std::move(options)));
}

QCoro::Task<LibraryDocumentExports::ExportResult> LibraryDocumentExports::exportAsPDF(WritingDocument document)
{
    auto loaded = withContent(std::move(document));
    if (!loaded)
        co_return Unexpected(LibraryError::missingFile());
    co_return co_await m_scope(m_exporter.exportPDFInBackground(std::move(*loaded)));
}

} // namespace mirefell
