#pragma once
// CanonicalDocumentContent: the canonical rich-text package of a text that carries attachments,
// kept beside a revision so the editor's text (pictures included) can be rebuilt exactly.
//
// The package is a property list (binary when written; XML is read too):
//   { "version": 1,
//     "files": [ { "name": "TXT.rtf", "data": <RTF> }, { "name": <file>, "data": <bytes> }, ... ],
//     "attachments": [ { "location": <UTF-16 offset>, "sha256": <64 hex digits>,
//                        "x": <real>, "y": <real>, "width": <real>, "height": <real> }, ... ] }
// The files are the rich-text directory of the text (RtfdDirectory): "TXT.rtf" refers to each
// attachment file by `\NeXTGraphic name`; files are sorted by name, and every attachment is
// pinned to its offset by the digest of its file and its bounds.
//
// A package is outside data: every package is checked against fixed limits (sizes, counts,
// names, dangerous RTF words, digests) before any of it reaches the RTF reader, and anything
// that breaks a rule is refused whole with `invalidPackage`. Stateless; safe on any thread.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class CanonicalDocumentContent {
public:
    static constexpr qint64 maximumPackageBytes = 33554432;   // the encoded package, and the flattened directory
    static constexpr qint64 maximumTotalFileBytes = 16777216; // the files of one package together
    static constexpr int maximumFiles = 128;
    static constexpr int maximumAttachments = 127;
    static constexpr int maximumFileNameBytes = 255;
    static constexpr double maximumCoordinate = 1000000.0;
    static constexpr qint64 packageVersion = 1;
    static inline const QString mainFileName = QStringLiteral("TXT.rtf");

    struct RichPackage {
        struct Component {
            QString name;
            QByteArray data;
            bool operator==(const Component&) const = default;
        };
        struct Attachment {
            qint64 location = 0;
            QString sha256;
            double x = 0, y = 0, width = 0, height = 0;
            bool operator==(const Attachment&) const = default;
        };

        qint64 version = packageVersion;
        std::vector<Component> files;
        std::optional<std::vector<Attachment>> attachments;

        // The binary property list; and the reading of either form (a malformed or mistyped
        // list fails with a PropertyList error, structure limits are validate()'s business).
        Expected<QByteArray, FormatError> encode() const;
        static Expected<RichPackage, FormatError> decode(const QByteArray& data);
        bool operator==(const RichPackage&) const = default;
    };

    enum class Failure { textMismatch, invalidPackage };
    static FormatError error(Failure failure);

    // None when the text carries no attachment; otherwise the verified package.
    static Expected<std::optional<QByteArray>, FormatError> encodePackage(const AttributedString& text);
    // The rich text of a revision: from the package when there is one (the RTF is not read
    // then), else from the RTF; its characters always equal `plainText`.
    static Expected<AttributedString, FormatError> decode(const QByteArray& rtfData, const QString& plainText,
                                                          const std::optional<QByteArray>& richTextPackageData);
    // `text` with its line breaks (LF, CR LF, CR) replaced by those of `plainText`; any other
    // difference is `textMismatch`.
    static Expected<AttributedString, FormatError> restoringLineEndings(const AttributedString& text,
                                                                        const QString& plainText);
    // "location:sha256:x:y:width:height" per attachment, joined with ";".
    static Expected<QString, FormatError> attachmentFingerprint(const AttributedString& text);

    // Inner steps.
    static Expected<void, FormatError> validate(const RichPackage& package);
    static Expected<AttributedString, FormatError> decodeFiles(const RichPackage& package);
};

} // namespace mirefell
