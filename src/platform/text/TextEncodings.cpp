/*
 * Converts between raw bytes and QString text for code page 1252, UTF-8 and ASCII. Both 1252
 * decoders run through decode1252 and differ only in how they treat a byte whose table entry is 0,
 * while windows1252Byte searches the same table in reverse. The strict functions return nullopt on
 * bad input, never partial text.
 */
#include "platform/text/TextEncodings.h"

#include <QStringDecoder>

namespace mirefell::encodings {

namespace {

// 0x80..0x9F of code page 1252; 0 marks an undefined byte.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<QString> decode1252(const QByteArray& bytes, bool strict)
{
    // One byte gives exactly one UTF-16 unit, so the size is final; the loop must write every
    // position because the buffer starts uninitialized.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char ch : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // miss the range test.
        const unsigned char b = static_cast<unsigned char>(ch);
        char16_t u = b;
        if (b >= 0x80 && b < 0xA0) {
            // For example, 0x93 reads entry 19, which is U+201C.
            u = cp1252High[b - 0x80];
            if (u == 0) {
                if (strict)
                    return std::nullopt;
                u = b;
            }
        }
        *dst++ = QChar(u);
    }
    return out;
}

} // namespace

std::optional<QString> decodeWindows1252Strict(const QByteArray& bytes)
{
    return decode1252(bytes, true);
}

QString decodeWindows1252(const QByteArray& bytes)
{
    // Dereferencing needs no check, since nullopt is returned only when strict is true.
    return *decode1252(bytes, false);
}

unsigned char windows1252Byte(char16_t unit)
{
    // U+0000 returns here, so it never reaches the search below, where it would match an undefined
    // slot.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<unsigned char>(unit);
    for (int i = 0; i < 32; ++i) {
        if (cp1252High[i] == unit)
            return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return s;
}

std::optional<QString> decodeAsciiStrict(const QByteArray& bytes)
{
    for (char ch : bytes) {
        if (static_cast<unsigned char>(ch) >= 0x80)
            return std::nullopt;
    }
    return QString::fromLatin1(bytes);
}

} // namespace mirefell::encodings
