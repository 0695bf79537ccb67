// libFuzzer target for RtfReader: any input must either read or fail with an error, without
// crashing, hanging or reading out of bounds. What reads must also survive writing and reading
// again.

#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"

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
    const auto text = mirefell::RtfReader::read(input);
    if (text) {
        const auto again = mirefell::RtfReader::read(mirefell::RtfWriter::write(*text));
        if (!again || again->string().size() > text->string().size() * 2 + 16)
            std::abort();
    }
    return 0;
}
