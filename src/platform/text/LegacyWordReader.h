#pragma once
// Legacy Word (.doc, Word 97-2003) files. This platform has no reader of its own for them:
// when LibreOffice is installed, the file is converted to RTF by LibreOffice running headless
// (in a private temporary folder, with a private profile kept in the cache folder and reused, one
// conversion at a time, under a time limit) and read with RtfReader, keeping the formatting. A
// document LibreOffice cannot load, or does not convert in time, costs one run of it: it is not
// tried again, and the shared profile is kept. Otherwise — or when the conversion fails — the
// text is recovered: bytes that read as RTF are taken as RTF; a compound document is scanned
// for runs of text; anything else is decoded as UTF-8 or Windows-1252. When nothing readable
// is left, the author is told to save the file as .docx.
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

    // LibreOffice's conversion; none when LibreOffice is missing, fails or runs out of time.
    static std::optional<AttributedString> convertWithLibreOffice(const QByteArray& data,
                                                                  int timeoutMs = conversionTimeoutMs);
    static QString libreOfficeExecutable();
    // The LibreOffice profile conversions share (in the application's cache folder); empty when
    // there is no cache folder.
    static QString profileFolder();

    // The text recovery, without LibreOffice.
    static Expected<AttributedString, FormatError> recoverText(const QByteArray& data);
    // Runs of UTF-16 (then single-byte) text behind the 512-byte header of a compound file.
    static QString extractTextFromOLE2(const QByteArray& data);

    static FormatError unreadableError();
};

} // namespace mirefell
