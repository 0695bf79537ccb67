// libFuzzer target for DocXReader: any input must either read or fail with a DocXError, without
// crashing, hanging or growing memory past the import limits. The first byte picks what the rest
// is: a whole package, or one part (document, relationships, numbering) placed into an
// otherwise valid package, so the XML readers are reached without the ZIP layer's CRC checks.
// What reads must also survive writing and reading again.

#include "platform/docx/DocXReader.h"
#include "platform/docx/DocXWriter.h"
#include "platform/docx/ZipPackage.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace mirefell;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] % 4;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray package;
    if (mode == 0) {
        package = rest;
    } else {
        static const QByteArray document =
            "<w:document xmlns:w=\"w\" xmlns:r=\"r\"><w:body><w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/>"
            "<w:numId w:val=\"1\"/></w:numPr></w:pPr><w:hyperlink r:id=\"rId2\"><w:r><w:t>x</w:t></w:r>"
            "</w:hyperlink></w:p></w:body></w:document>";
        static const QByteArray relationships =
            "<Relationships><Relationship Id=\"rId2\" Type=\"t/hyperlink\" Target=\"https://example.org\" "
            "TargetMode=\"External\"/></Relationships>";
        static const QByteArray numbering =
            "<w:numbering><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/>"
            "</w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
        auto written = ZipWriter::write({{QStringLiteral("word/document.xml"), mode == 1 ? rest : document},
                                         {QStringLiteral("word/_rels/document.xml.rels"), mode == 2 ? rest : relationships},
                                         {QStringLiteral("word/numbering.xml"), mode == 3 ? rest : numbering}});
        if (!written)
            return 0;
        package = *written;
    }
    const auto text = DocXReader::read(package);
    if (text) {
        auto bytes = DocXWriter::write(*text);
        if (!bytes)
            std::abort();
        const auto again = DocXReader::read(*bytes);
        if (!again && !DocXError::is(again.error(), DocXError::Code::unsupportedImage))
            std::abort();
    }
    return 0;
}
