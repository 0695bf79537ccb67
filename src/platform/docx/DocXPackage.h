#pragma once
// The package rewrite the DOCX post-processors share: every entry of a package is extracted
// into a map by path, the map is edited, and a new package is written with every path as a
// deflated file entry in ascending path order ("[Content_Types].xml" first).

#include "platform/Expected.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace mirefell {

class DocXPackage {
public:
    using Entries = std::map<QString, QByteArray>;
    using Edit = std::function<std::optional<FormatError>(Entries&)>;

    // Errors of the ZIP layer itself (bad data, CRC mismatch) are reported in this domain.
    static inline const QString zipErrorDomain = QStringLiteral("ZIP");

    // `invalidArchive` when the input is no readable archive, `writeFailed` when the output
    // cannot be made; an error the edit returns ends the rewrite unchanged.
    static Expected<QByteArray, FormatError> rewrite(const QByteArray& input, const FormatError& invalidArchive,
                                                     const FormatError& writeFailed, const Edit& edit);
    // Writes `entries` as a package in ascending path order.
    static Expected<QByteArray, FormatError> write(const Entries& entries, const FormatError& writeFailed);

    // The UTF-8 text of an entry, or none when it is missing or not valid UTF-8.
    static std::optional<QString> utf8Text(const Entries& entries, const QString& path);
};

} // namespace mirefell
