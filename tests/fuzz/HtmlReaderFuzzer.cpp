// libFuzzer target for the HTML reader (the bounding pass and Qt's HTML reader behind it): any
// input must read or fail with an error, without crashing or hanging, and what reads must be
// text that can be saved as UTF-8 and as Markdown.

#include "platform/text/HtmlFormat.h"
#include "platform/text/MarkdownFormat.h"
#include "platform/text/PlainTextFormat.h"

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
    const auto read = mirefell::HtmlFormat::read(input);
    if (read) {
        if (!mirefell::PlainTextFormat::serialize(read->content) || !mirefell::MarkdownFormat::serialize(read->content))
            std::abort();
    }
    return 0;
}
