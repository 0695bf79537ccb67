#pragma once
// Brings one file the author chose (in the import dialog, on the command line or from a file
// manager) into the library: reads and converts it off the GUI thread, leaves the current
// document safely, stores the new document, opens it and shows its workspace. A failure that
// concerns the file is reported once through importFailed, in the author's words, and leaves
// the library as it was. What the author should know of a draft that did open (what its file
// cannot keep, what could not be read) is told in the window's banner as news.

#include "models/writing/DocumentCodec.h"
#include "models/writing/WritingDocument.h"
#include "platform/TaskScope.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace mirefell {

class CommandCenter;
class DocumentManager;

class FileImportEntry : public QObject {
    Q_OBJECT
public:
    // The largest file the readers take (a DOCX package may unpack to this much); a bigger file
    // is refused before a byte of it is read.
    static constexpr qint64 maximumFileBytes = documentcodec::maximumFileBytes;

    explicit FileImportEntry(DocumentManager& library, CommandCenter& commands, QObject* parent = nullptr);

    // The name filter of the import dialog: the documents the readers take.
    static QString fileDialogFilter();

    // The dialog's outcome: the chosen files (only the first is imported). No file, as when the
    // author cancels, only clears the pending series attachment. True when the document was
    // stored and opened.
    QCoro::Task<bool> handleFileImport(QStringList chosenFiles);

    bool isImporting() const { return m_importing > 0; }
    // True while a chosen file is being read and converted: one file is read at a time, and the
    // import dialog is not offered again until the read has ended.
    bool isReading() const { return m_reading > 0; }

    // What the "Import Error" alert says: the reader's own text for a rejected DOCX file, else
    // "Failed to import document: " and the reason.
    struct ReadOutcome {
        std::optional<WritingDocument> document;
        QByteArray bytes; // what the library stores as the draft's first file
        QString errorMessage;
    };
    // Reads and converts one file; safe on any thread.
    static ReadOutcome readAndConvert(const QString& path);

signals:
    void importFailed(const QString& message);
    void isImportingChanged(bool importing);

private:
    QCoro::Task<bool> importFile(QString path);
    void clearPendingSeries();

    DocumentManager& m_library;
    CommandCenter& m_commands;
    int m_importing = 0;
    int m_reading = 0;
    TaskScope m_scope;
};

} // namespace mirefell
