#include "views/ai/AIChatFormatting.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace mirefell {

QString formatCurrency(double amount)
{
    if (amount == 0 || !std::isfinite(amount))
        return QString();
    // Round to four fraction digits, then drop trailing zeros down to the currency's two.
    const double rounded = std::round(amount * 10000.0) / 10000.0;
    const QString digits = QString::number(std::fabs(rounded), 'f', 4);
    int decimals = 4;
    while (decimals > 2 && digits.at(digits.size() - 1 - (4 - decimals)) == QLatin1Char('0'))
        --decimals;
    return QLocale().toCurrencyString(rounded, QStringLiteral("$"), decimals);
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
