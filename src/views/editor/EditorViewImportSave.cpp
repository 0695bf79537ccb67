// The editor view's first save of a document imported from DOCX: the text goes once, as RTF,
// into the user's documents folder under a time-stamped name that takes the first free counter,
// written atomically. The library's catalog and its own stored copy are left alone; only its
// save status tells the author (saving, then imported for 2 s, then the neutral state), and a
// failure is shown in the "Export Error" alert with the import flags kept for the next view.

#include "views/editor/EditorView.h"

#include "platform/Uuid.h"
#include "platform/text/FormatError.h"
#include "platform/text/RtfWriter.h"
#include "services/library/DocumentManager.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

namespace mirefell {

namespace {

constexpr int importedStatusMilliseconds = 2000;

FormatError noDocumentsFolder()
{
    return {QStringLiteral("Lorvane"), 1, QStringLiteral("Could not access documents directory")};
}

} // namespace

QString EditorView::importedDocumentPath(const QString& folder, const QDateTime& when)
{
    const QString stamp = QLocale::system().toString(when, QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("Imported Document %1.rtf").arg(stamp));
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("Imported Document %1 (%2).rtf").arg(stamp).arg(n));
    return path;
}

void EditorView::setLibrarySaveStatus(SaveStatus status, const AnimationCurve& curve)
{
    m_saveStatusCurve = curve;
    m_library.setSaveStatus(status);
    m_saveStatusCurve.reset();
}

void EditorView::saveImportedDocumentToLocalStorage()
{
    // Each change of the status here fades the toolbar's status to its new look: 0.2 s, and
    // 0.3 s back to the neutral state.
    setLibrarySaveStatus(SaveStatus::saving, AnimationCurve::easeInOut(0.2));
    // The write follows on the event loop, so the author sees "Saving..." first.
    QTimer::singleShot(0, this, [this] {
        const QString folder = m_documentsFolder
                                   ? m_documentsFolder()
                                   : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        std::optional<FormatError> failure;
        QString path;
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            failure = noDocumentsFolder();
        } else {
            path = importedDocumentPath(folder, m_now ? m_now() : QDateTime::currentDateTime());
            const auto& document = m_library.currentDocument();
            const QByteArray rtf = RtfWriter::write(document ? document->content : AttributedString());
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.commit())
                failure = FormatError{QStringLiteral("File"), int(file.error()), file.errorString()};
        }
        if (failure) {
            showExportError(importedDocumentFailure + failure->description());
            setLibrarySaveStatus(SaveStatus::idle, AnimationCurve::easeInOut(0.2));
            return;
        }
        m_importedFilePath = path;
        const QString id = m_documentID;
        if (const auto& document = m_library.currentDocument(); document && Uuid::canonical(document->id) == id)
            m_library.editCurrentDocument([](WritingDocument& d) {
                d.needsInitialSave = false;
                d.wasImportedFromDocX = false;
            });
        setLibrarySaveStatus(SaveStatus::imported, AnimationCurve::easeInOut(0.2));
        // The neutral state comes back after 2 s whatever the status has become by then, also
        // when the view has closed meanwhile.
        QPointer<DocumentManager> library(&m_library);
        QPointer<EditorView> self(this);
        QTimer::singleShot(importedStatusMilliseconds, &m_library, [library, self] {
            if (self)
                self->setLibrarySaveStatus(SaveStatus::idle, AnimationCurve::easeInOut(0.3));
            else if (library)
                library->setSaveStatus(SaveStatus::idle);
        });
    });
}

void EditorView::showExportError(const QString& message)
{
    m_exportErrorMessage = message;
    if (m_exportErrorAlert)
        m_exportErrorAlert->deleteLater();
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Export Error"), message, QMessageBox::NoButton, this);
    alert->addButton(tr("OK"), QMessageBox::RejectRole);
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_exportErrorAlert = alert;
    alert->open();
}

} // namespace mirefell
