#pragma once
// Small DOCX packages for tests: a document part around a body, and packages assembled from
// parts with libzip, so each test shows the one piece of WordprocessingML it is about.

#include "platform/docx/ZipPackage.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <map>

namespace mirefell::test {

inline QByteArray documentXml(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body>")
            + body + QStringLiteral("</w:body></w:document>"))
        .toUtf8();
}

// A styles part holding `styles` (w:docDefaults and w:style elements).
inline QByteArray stylesXml(const QString& styles)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">")
            + styles + QStringLiteral("</w:styles>"))
        .toUtf8();
}

inline QByteArray relationshipsXml(const QString& relationships)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">")
            + relationships + QStringLiteral("</Relationships>"))
        .toUtf8();
}

inline QString imageRelationship(const QString& id, const QString& target)
{
    return QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/image\" Target=\"%2\"/>")
        .arg(id, target);
}

inline QByteArray package(const std::map<QString, QByteArray>& parts)
{
    std::vector<ZipWriter::FileEntry> entries;
    for (const auto& [path, bytes] : parts)
        entries.push_back({path, bytes});
    return ZipWriter::write(entries).value_or(QByteArray());
}

// A package whose document part holds `body` (and the other parts given).
inline QByteArray bodyPackage(const QString& body, std::map<QString, QByteArray> parts = {})
{
    parts[QStringLiteral("word/document.xml")] = documentXml(body);
    return package(parts);
}

inline QByteArray pngImage(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One part of a package, empty when the package or the part cannot be read.
inline QByteArray packagePart(const QByteArray& package, const QString& path)
{
    auto reader = ZipReader::open(package);
    if (!reader)
        return {};
    auto found = reader->entry(path);
    if (!found)
        return {};
    QByteArray bytes;
    reader->extract(*found, 16384, [&](const char* c, qint64 n) {
        bytes.append(c, n);
        return true;
    });
    return bytes;
}

// A paragraph with one run of text.
inline QString paragraph(const QString& text, const QString& paragraphProperties = {},
                         const QString& runProperties = {})
{
    return QStringLiteral("<w:p><w:pPr>%1</w:pPr><w:r><w:rPr>%2</w:rPr><w:t xml:space=\"preserve\">%3</w:t></w:r></w:p>")
        .arg(paragraphProperties, runProperties, text);
}

} // namespace mirefell::test
