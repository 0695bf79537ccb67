/*
 * Converts between QUuid and its canonical text. parse is the lenient reader that the stricter and
 * normalising functions build on, so what counts as a UUID is decided there.
 */
#include "platform/Uuid.h"

namespace mirefell::Uuid {

QString canonical(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString make()
{
    return canonical(QUuid::createUuid());
}

std::optional<QUuid> parse(QStringView text)
{
    text = text.trimmed();
    // After trimming, 36 characters is the bare form and 38 the one with braces.
    if (text.size() != 36 && text.size() != 38)
        return std::nullopt;
    QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull()) {
        // The nil UUID is a valid identifier; QUuid reports it and a parse failure alike.
        static const QString nilText = QStringLiteral("00000000-0000-0000-0000-000000000000");
        QStringView bare = text.size() == 38 ? text.mid(1, 36) : text;
        if (bare.compare(nilText, Qt::CaseInsensitive) != 0)
            return std::nullopt;
    }
    return uuid;
}

std::optional<QUuid> parseExact(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    // Hyphens at 8, 13, 18 and 23 leave groups of 8, 4, 4, 4 and 12 hex digits.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    return parse(text);
}

QString normalized(QStringView text)
{
    auto uuid = parse(text);
    return uuid ? canonical(*uuid) : QString();
}

bool isCanonical(QStringView text)
{
    // Lower-case text is a UUID but not canonical, since normalized returns upper case and the
    // comparison is exact.
    return text.size() == 36 && normalized(text) == text;
}

} // namespace mirefell::Uuid
