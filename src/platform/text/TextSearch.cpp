#include "platform/text/TextSearch.h"

namespace mirefell {

namespace {

// One spelling for canonically equal texts, lowered by the locale's rules; composed again after
// lowering, since lowering a composed letter may leave a decomposed one.
QString searchFold(const QString& text, const QLocale& locale)
{
    return locale.toLower(text.normalized(QString::NormalizationForm_C)).normalized(QString::NormalizationForm_C);
}

} // namespace

bool localizedCaseInsensitiveContains(const QString& text, const QString& query, const QLocale& locale)
{
    if (query.isEmpty())
        return true;
    return searchFold(text, locale).contains(searchFold(query, locale), Qt::CaseInsensitive);
}

} // namespace mirefell
