/*
 * Turns the bytes of a text file into a string and back. Decoding looks for signs of UTF-16, then
 * works through a fixed order of encodings; the first that reads the bytes without error wins, so
 * the order decides files that more than one would accept. Writing swaps form feeds for the marker
 * line and fails rather than replace characters that UTF-8 cannot hold.
 */
#include "platform/text/PlainTextFormat.h"

#include "platform/text/TextEncodings.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace mirefell {

const QString PlainTextFormat::pageBreakComment = QStringLiteral("<!-- mirefell: page-break -->");
const QString PlainTextFormat::pageBreakLine = QStringLiteral("\n<!-- mirefell: page-break -->\n");

FormatError PlainTextFormat::decodingError()
{
    return {QStringLiteral("DocumentImportService"), 1,
            QStringLiteral("Could not decode the text file using a supported text encoding.")};
}

// Gives candidates in order of preference, none when nothing points to UTF-16; decode still has to
// prove them.
std::vector<PlainTextFormat::Encoding> PlainTextFormat::probableUTF16Encodings(const QByteArray& data)
{
    const qsizetype n = data.size();
    if (n < 2)
        return {};
    const auto b0 = static_cast<unsigned char>(data[0]);
    const auto b1 = static_cast<unsigned char>(data[1]);
    if (b0 == 0xFE && b1 == 0xFF)
        return {Encoding::utf16, Encoding::utf16BigEndian};
    if (b0 == 0xFF && b1 == 0xFE)
        return {Encoding::utf16, Encoding::utf16LittleEndian};
    const qsizetype sample = std::min<qsizetype>(n, 64);
    int even = 0, odd = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        if (data[i] == 0)
            (i % 2 == 0 ? even : odd)++;
    }
    // Latin letters have their zero byte at odd offsets in little-endian and at even ones in
    // big-endian. "Hi" as 48 00 69 00 has a sample of 4, a threshold of 2 and two odd zeros, so
    // little-endian comes first. A full sample of 64 needs 8 zeros.
    const int threshold = sample < 16 ? 2 : int(sample / 8);
    if (odd >= threshold)
        return {Encoding::utf16LittleEndian, Encoding::utf16};
    if (even >= threshold)
        return {Encoding::utf16BigEndian, Encoding::utf16};
    return {};
}

namespace {

std::optional<QString> strictUtf16(const QByteArray& data, PlainTextFormat::Encoding encoding)
{
    using E = PlainTextFormat::Encoding;
    // UTF-16 units are two bytes, so an odd length rules it out.
    if (data.size() % 2 != 0)
        return std::nullopt;
    QStringConverter::Encoding qt = QStringConverter::Utf16;
    QByteArray bytes = data;
    if (encoding == E::utf16BigEndian) {
        qt = QStringConverter::Utf16BE;
    } else if (encoding == E::utf16LittleEndian) {
        qt = QStringConverter::Utf16LE;
    } else {
        // The generic form reads a byte-order mark and otherwise assumes big-endian.
        if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
            qt = QStringConverter::Utf16LE;
            bytes.remove(0, 2);
        } else {
            qt = QStringConverter::Utf16BE;
            if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF)
                bytes.remove(0, 2);
        }
    }
    QStringDecoder decoder(qt, QStringConverter::Flag::Stateless);
    QString s = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // Unpaired surrogates are not text.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate())
                return std::nullopt;
            // Steps over the low half of a good pair, which the next turn would take for a stray
            // one.
            ++i;
        } else if (c.isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return s;
}

} // namespace

Expected<QString, FormatError> PlainTextFormat::decode(const QByteArray& data)
{
    if (data.isEmpty())
        return QString();
    std::optional<QString> text;
    for (Encoding e : probableUTF16Encodings(data)) {
        if ((text = strictUtf16(data, e)))
            break;
    }
    // UTF-8 must come before Windows-1252, which would also accept many UTF-8 files but as wrong
    // letters: C3 A9 is "é" in UTF-8 and "é" in 1252.
    if (!text)
        text = encodings::decodeUtf8Strict(data);
    if (!text)
        text = encodings::decodeWindows1252Strict(data);
    if (!text)
        text = encodings::decodeAsciiStrict(data);
    if (!text)
        return Unexpected(decodingError());
    text->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return *text;
}

Expected<QByteArray, FormatError> PlainTextFormat::encodeUtf8Strict(const QString& text)
{
    // An unpaired surrogate has no UTF-8 form. The stateless flag makes one at the very end an
    // error too, instead of holding it for a next call.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return Unexpected(FormatError::fileWriteInapplicableStringEncoding());
    return bytes;
}

Expected<QByteArray, FormatError> PlainTextFormat::serialize(const AttributedString& text)
{
    // The replacement works on a copy, so the caller's text keeps its form feeds.
    return encodeUtf8Strict(QString(text.string()).replace(QChar(0x0C), pageBreakLine));
}

} // namespace mirefell
