#pragma once
// The failure of reading or writing a document format: which reader or writer failed (domain),
// a code within that domain, and the text shown to the author.

#include <QString>

namespace mirefell {

struct FormatError {
    QString domain;
    int code = 0;
    QString message;

    QString description() const { return message; }
    bool operator==(const FormatError&) const = default;

    // The file-level failures every format shares.
    static constexpr int fileReadCorruptFileCode = 259;
    static constexpr int fileWriteInapplicableStringEncodingCode = 517;

    static FormatError fileReadCorruptFile()
    {
        return {QStringLiteral("File"), fileReadCorruptFileCode,
                QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.")};
    }
    static FormatError fileWriteInapplicableStringEncoding()
    {
        return {QStringLiteral("File"), fileWriteInapplicableStringEncodingCode,
                QStringLiteral("The file couldn’t be saved using text encoding Unicode (UTF-8).")};
    }
};

} // namespace mirefell
