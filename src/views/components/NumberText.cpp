/*
 * Turns counts into text for the default QLocale: ICU writes the compact form and Qt the grouped
 * one. Both read that locale at each call, so a new default shows in the next text.
 */
#include "views/components/NumberText.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <memory>

namespace mirefell {

QString compactNumberText(qint64 value)
{
    // One formatter per locale name; rebuilt only when the locale changes.
    struct Cached {
        QString localeName;
        std::unique_ptr<icu::number::LocalizedNumberFormatter> formatter;
    };
    // Thread-local, so threads never share a formatter and no lock is needed.
    static thread_local Cached cached;
    const QString localeName = QLocale().bcp47Name();
    if (!cached.formatter || cached.localeName != localeName) {
        UErrorCode tagStatus = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::forLanguageTag(localeName.toStdString(), tagStatus);
        // A language tag that ICU cannot parse gives English; the name is still cached below, so
        // later calls do not parse it again.
        if (U_FAILURE(tagStatus))
            locale = icu::Locale::getEnglish();
        cached.formatter = std::make_unique<icu::number::LocalizedNumberFormatter>(
            icu::number::NumberFormatter::withLocale(locale).notation(icu::number::Notation::compactShort()));
        cached.localeName = localeName;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = cached.formatter->formatInt(value, status).toString(status);
    if (U_FAILURE(status))
        return QLocale().toString(value);
    // Both sides hold UTF-16, so the units are copied unchanged, with the length given explicitly.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString groupedNumberText(qint64 value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

} // namespace mirefell
