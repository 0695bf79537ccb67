#pragma once
// Strict decoders for the legacy encodings that plain text and RTF use.

#include <QByteArray>
#include <QString>

#include <optional>

namespace mirefell::encodings {

// Windows code page 1252. Strict: the five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) make the decoding fail. Lenient: they map to the C1 control of that value.
std::optional<QString> decodeWindows1252Strict(const QByteArray& bytes);
QString decodeWindows1252(const QByteArray& bytes);

// The code page 1252 byte of a UTF-16 unit, or '?' when the code page has none.
unsigned char windows1252Byte(char16_t unit);

// Strict UTF-8 (no replacement characters), strict ASCII (7-bit).
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);
std::optional<QString> decodeAsciiStrict(const QByteArray& bytes);

} // namespace mirefell::encodings
