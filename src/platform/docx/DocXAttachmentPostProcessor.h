#pragma once
// Carries a draft's inline images into its DOCX package. The writer is given the text without
// attachments, so each picture's U+FFFC placeholder ends up inside a text element of
// "word/document.xml"; this checks every image against safety limits, adds it as a media part
// "word/media/mf-<token>-<i>.<ext>" with a relationship and a content-type override, and
// replaces the placeholders, in order, by inline DrawingML pictures.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>

#include <vector>

namespace mirefell {

class DocXAttachmentPostProcessor {
public:
    struct Image {
        QByteArray bytes;
        QString name;
        QString ext;
        QString mime;
        qint64 width = 0;   // EMU
        qint64 height = 0;  // EMU
    };

    enum class Failure { unsupported, invalidArchive, placeholderMismatch };
    static inline const QString errorDomain = QStringLiteral("DocXAttachmentPostProcessor.Failure");
    static FormatError error(Failure failure);

    static constexpr int maxImages = 127;
    static constexpr qint64 maxImageBytes = 16777216;
    static constexpr qint64 maxTotalImageBytes = 33554432;
    static constexpr int maxPixelSide = 16384;
    static constexpr qint64 maxPixelArea = 64000000;
    static constexpr double maxDisplayPoints = 1000000;
    static constexpr int maxPackageEntries = 1000;
    static constexpr qint64 maxEntryBytes = 33554432;
    static constexpr qint64 maxExtractedBytes = 134217728;

    static Expected<std::vector<Image>, FormatError> images(const AttributedString& text);
    static Expected<AttributedString, FormatError> writerInput(const AttributedString& text);
    static Expected<QByteArray, FormatError> apply(const QByteArray& package, const AttributedString& source);

    // Rewrites "word/document.xml", putting drawings[i] at the i-th placeholder.
    static Expected<QByteArray, FormatError> rewrite(const QByteArray& documentXML, const QStringList& drawings);
    static QString drawingXML(const Image& image, int index, const QString& relationshipId);
};

} // namespace mirefell
