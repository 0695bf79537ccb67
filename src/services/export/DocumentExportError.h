#pragma once
// Why an export failed, in the words shown to the author.

#include <QCoreApplication>
#include <QString>

namespace mirefell {

struct DocumentExportError {
    enum class Kind {
        epubGenerationFailed, // "ePUB generation failed: " + message
        noContent,            // "No content to export"
        failedToCreateFile,   // "Failed to create export file"
        unsupportedFormat,    // "This export format is not supported"
        fileSystem,           // the file system's own message
        other,                // another service's message (DOCX writer, narration)
        cancelled,            // a silent stop
    };
    Kind kind = Kind::other;
    QString message;

    static DocumentExportError of(Kind kind, QString message = {}) { return {kind, std::move(message)}; }
    bool isCancellation() const { return kind == Kind::cancelled; }
    bool operator==(const DocumentExportError&) const = default;

    QString description() const
    {
        const auto tr = [](const char* text) { return QCoreApplication::translate("DocumentExportService", text); };
        switch (kind) {
        case Kind::epubGenerationFailed: return tr("ePUB generation failed: ") + message;
        case Kind::noContent: return tr("No content to export");
        case Kind::failedToCreateFile: return tr("Failed to create export file");
        case Kind::unsupportedFormat: return tr("This export format is not supported");
        case Kind::cancelled: return tr("The export was cancelled.");
        case Kind::fileSystem:
        case Kind::other: break;
        }
        return message;
    }
};

} // namespace mirefell
