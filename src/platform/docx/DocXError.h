#pragma once
// The DOCX reader's failures. Every caller shows the description to the author unchanged.
// As a FormatError the domain is `DocXError::domain` and the code the case's number.

#include "platform/text/FormatError.h"

namespace mirefell {

struct DocXError {
    enum class Code {
        parsingFailed,
        invalidArchive,
        oldDocFormat,
        documentNotFound,
        invalidXML,
        unsupportedImage,
        documentTooLarge,
    };

    static inline const QString domain = QStringLiteral("DocXReader.DocXError");

    // `message` is the XML parser's description for parsingFailed and is ignored otherwise.
    static FormatError make(Code code, const QString& message = {})
    {
        return {domain, int(code), description(code, message)};
    }

    static bool is(const FormatError& error, Code code) { return error.domain == domain && error.code == int(code); }

    static QString description(Code code, const QString& message = {})
    {
        switch (code) {
        case Code::parsingFailed:
            return QStringLiteral("Failed to parse document: ") + message;
        case Code::invalidArchive:
            return QStringLiteral("The file is not a valid DOCX document.");
        case Code::oldDocFormat:
            return QStringLiteral("This is an older .doc format file. Please open it in Microsoft Word or Google "
                                  "Docs and save it as .docx (Word Document) format, then try importing again.");
        case Code::documentNotFound:
            return QStringLiteral("The document content could not be found in the file.");
        case Code::invalidXML:
            return QStringLiteral("The document contains invalid formatting.");
        case Code::unsupportedImage:
            return QStringLiteral("This DOCX contains a missing, external, malformed or unsupported embedded image. "
                                  "The document was not imported.");
        case Code::documentTooLarge:
            return QStringLiteral("This DOCX is too large or highly compressed to import safely. Keep the file "
                                  "under 100 MB and reduce oversized embedded content.");
        }
        return {};
    }
};

// One image part of a package that passed every check: its bytes as extracted, the last
// component of its target path, and the image type the decoder found ("png", "jpeg", ...).
struct DocXEmbeddedImage {
    QByteArray bytes;
    QString filename;
    QString fileType;
};

} // namespace mirefell
