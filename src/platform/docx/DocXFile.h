#pragma once
// DocXFile: the bytes of a whole DOCX package in the form the desktop's transfer services take
// (the clipboard, drag and drop, saving to a file): one representation of the Word document type,
// the bytes handed over unchanged, offered under the name "Document.docx" whatever they hold.

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <memory>

namespace mirefell {

struct DocXFile {
    QByteArray data;

    // The uniform type of a Word document and the MIME type the desktop knows it by.
    static inline const QString contentType = QStringLiteral("org.openxmlformats.wordprocessingml.document");
    static inline const QString mimeType =
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    static inline const QString suggestedFileName = QStringLiteral("Document.docx");

    // What the transfer exports: `data` as it is.
    QByteArray exported() const { return data; }

    // The clipboard or drag payload: the bytes under the Word MIME type.
    std::unique_ptr<QMimeData> mimeData() const
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(mimeType, data);
        return mime;
    }
};

} // namespace mirefell
