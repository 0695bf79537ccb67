#pragma once
// Legacy Word (.doc, Word 97-2003) files. This platform has no reader of its own for them:
// when LibreOffice is installed, the file is converted to RTF by LibreOffice running headless
// (in a private temporary folder, with a private profile kept in the application's private cache
// folder and reused, one conversion at a time, under a time limit) and read with RtfReader, keeping the formatting. A
// document LibreOffice cannot load, or does not convert in time, costs one run of it: it is not
// tried again, and the shared profile is kept. Otherwise — or when the conversion fails — the
// text is recovered: bytes that read as RTF are taken as RTF; a compound document is scanned
// for runs of text (UTF-16 runs first, then runs of single bytes), whose paragraph marks become
// line feeds; anything else is decoded as UTF-8
// or Windows-1252. readReporting() says when only the text could be read, so the author can be
// told. When nothing readable is left, the author is told to save the file as .docx.
//
// A file that begins with the compound-file signature is read only when it really is a Word
// document: a well-formed compound file holding a "WordDocument" stream that opens with Word's
// own mark. Anything else with that beginning (noise behind the signature, a spreadsheet) is
// refused before LibreOffice or the text recovery ever see it, since both would turn its bytes
// into pages of garbage.
//
// A .doc file that holds RTF never gets here: the document codec reads it as RTF.
// Conversion runs a process and may take seconds; call it off the GUI thread where possible.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mirefell {

class LegacyWordReader {
public:
    static constexpr int conversionTimeoutMs = 60000;

    static Expected<AttributedString, FormatError> read(const QByteArray& data);

    // What read() gives, and whether the formatting was read or only the text recovered.
    struct Reading {
        enum class TextOnly { no, libreOfficeMissing, conversionFailed };
        AttributedString text;
        TextOnly textOnly = TextOnly::no;
    };
    static Expected<Reading, FormatError> readReporting(const QByteArray& data);

    // LibreOffice's conversion; none when LibreOffice is missing, fails or runs out of time.
    static std::optional<AttributedString> convertWithLibreOffice(const QByteArray& data,
                                                                  int timeoutMs = conversionTimeoutMs);
    static QString libreOfficeExecutable();
    // The LibreOffice profile conversions share, in the application's private cache folder;
    // empty when there is no cache folder.
    static QString profileFolder();

    // The text recovery, without LibreOffice.
    static Expected<AttributedString, FormatError> recoverText(const QByteArray& data);
    // Runs of UTF-16 (then single-byte) text behind the 512-byte header of a compound file.
    static QString extractTextFromOLE2(const QByteArray& data);

    // Whether `data` begins with the compound-file signature's first four bytes, as the import
    // detects a .doc file.
    static bool looksLikeCompoundFile(const QByteArray& data);
    // Whether `data` is a well-formed compound file with a Word 6-2003 "WordDocument" stream.
    static bool holdsWordDocument(const QByteArray& data);

    static FormatError unreadableError();
    // What the author is told of a file that only looks like a Word 97-2003 document.
    static FormatError notAWordDocumentError();
};

} // namespace mirefell
