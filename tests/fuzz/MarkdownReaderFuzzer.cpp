// libFuzzer target for the Markdown reader (md4c driving the attributed-text builder) and its
// writer: any input must read or fail with the decoding error, without crashing or hanging.
// What reads must write, and what is written must read back to the same characters (paragraph
// ends of every kind as line feeds).

#include "platform/text/MarkdownFormat.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto read = mirefell::MarkdownFormat::read(input);
    if (!read)
        return 0;
    const auto written = mirefell::MarkdownFormat::serialize(read->content);
    if (!written)
        std::abort();   // everything the reader makes can be saved
    const auto again = mirefell::MarkdownFormat::read(*written);
    // Paragraph ends of every kind are written as Markdown paragraphs and read back as "\n".
    QString expected = read->content.string();
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar end : {QChar(u'\r'), QChar(0x2029), QChar(0x85)})
        expected.replace(end, QChar(u'\n'));
    if (!again || again->content.string() != expected)
        std::abort();   // and reads back as the same text
    return 0;
}
