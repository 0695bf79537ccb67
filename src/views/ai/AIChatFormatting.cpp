#include "views/ai/AIChatFormatting.h"

#include <QLocale>
#include <unicode/unum.h>
#include <QRegularExpression>

#include <cmath>

namespace mirefell {

QString formatCurrency(double amount)
{
    if (amount == 0 || !std::isfinite(amount))
        return QString();
    // The currency style of the author's locale for US dollars, named by their code: "$0.0123"
    // in the United States, "US$12.34" in Britain, "12,34 $" in Germany. The style keeps its two
    // fraction digits and shows up to four, so a fraction of a cent stays visible.
    const QByteArray locale = QLocale().name().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_CURRENCY, nullptr, 0, locale.constData(), nullptr, &status);
    if (U_FAILURE(status) || !format)
        return QString();
    static const UChar usd[] = {u'U', u'S', u'D', 0};
    unum_setTextAttribute(format, UNUM_CURRENCY_CODE, usd, 3, &status);
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, 4);
    UChar buffer[64];
    const int32_t length = U_SUCCESS(status) ? unum_formatDouble(format, amount, buffer, 64, nullptr, &status) : 0;
    unum_close(format);
    if (U_FAILURE(status) || length <= 0)
        return QString();
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

QString shortMessageTime(const QDateTime& timestamp)
{
    // The locale's short time, without seconds even where that format carries them.
    // A chat shows many times at once: the pattern is compiled once.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(timestamp.toLocalTime().time(), format.trimmed());
}

} // namespace mirefell
