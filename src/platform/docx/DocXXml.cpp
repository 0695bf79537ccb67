/*
 * Turns attribute text into numbers and colours, and prepares text and readers for XML work. The
 * parsing functions return nullopt for input they refuse, so a caller can tell a missing or
 * malformed value from a real zero. No state is kept between calls.
 */
#include "platform/docx/DocXXml.h"

#include <cmath>

namespace mirefell::docxxml {

std::optional<int> integer(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-')
        i = 1;
    // A sign with no digits after it is not a number.
    if (i == text.size())
        return std::nullopt;
    // The digit scan comes before the conversion because toLongLong would accept surrounding
    // blanks.
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // Converting through 64 bits lets the int range be tested: "2147483648" converts but is
    // refused here.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

std::optional<double> number(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void prepare(QXmlStreamReader& reader)
{
    reader.setNamespaceProcessing(false);
}

bool declaresEntities(const QXmlStreamReader& reader)
{
    return reader.tokenType() == QXmlStreamReader::DTD
        && (!reader.entityDeclarations().isEmpty()
            || reader.text().contains(QLatin1String("<!ENTITY"), Qt::CaseInsensitive));
}

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size() + 16);
    // Each source character is replaced once in a single pass, so the ampersands of inserted
    // entities are not escaped again: "a<b" becomes "a&lt;b".
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

std::optional<unsigned> hexColor(QStringView text)
{
    QString digits = text.trimmed().toString();
    digits.remove(u'#');
    if (digits.size() != 6)
        return std::nullopt;
    // Reading stops at the first character that is not a hexadecimal digit.
    unsigned value = 0;
    for (QChar c : digits) {
        const int d = QStringView(&c, 1).toInt(nullptr, 16);
        const bool isHex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!isHex)
            break;
        // Each digit shifts the value by four bits: "FF8000" gives 0xFF8000, while "12G456" stops
        // at G and gives 0x12.
        value = value * 16 + unsigned(d);
    }
    return value;
}

} // namespace mirefell::docxxml
