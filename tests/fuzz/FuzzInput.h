#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Fuzz bytes as reply text. The first byte chooses the reading: UTF-8 (invalid sequences become
// replacement characters) or raw UTF-16 units, which reach lone surrogates and NULs.
inline QString fuzzText(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const bool utf16 = data[0] & 1;
    ++data;
    --size;
    if (utf16)
        return QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}
