/*
 * Reads, migrates and writes the one shared page setup held in Settings. Stored setups are decoded
 * through decodedSetup, so a value of the wrong type or one that does not decode counts as none.
 * configuration() and restore() look for their starting setup in the same order and both end in
 * retitled(), but restore() also runs migrated(), stores the result and drops the obsolete key.
 * The object keeps only a reference to Settings, which must outlive it.
 */
#include "services/pages/PageConfigurationStore.h"

#include "platform/Settings.h"
#include "platform/preferences/PagePreferences.h"

#include <QVariantMap>

namespace mirefell {

namespace {

const QString titleSeparator = QStringLiteral(" / ");
// Begins with titleSeparator itself, so retitled() takes it off before looking for the title;
// otherwise "Smith / {page}" would pass for a book called "{page}".
const QString pageSuffix = QStringLiteral(" / {page}");

std::optional<PageConfiguration> decodedSetup(const QVariant& stored)
{
    // An absent value arrives as an invalid variant and ends here too. Without the check,
    // toByteArray() would turn a stored string or number into bytes and hand those to the decoder.
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    auto configuration = PageConfiguration::decode(stored.toByteArray());
    if (!configuration)
        return std::nullopt;
    return *configuration;
}

} // namespace

std::optional<PageConfiguration> PageConfigurationStore::stored() const
{
    return decodedSetup(PagePreferences::pageConfiguration.stored(m_settings));
}

std::optional<PageConfiguration> PageConfigurationStore::earlierDocumentConfiguration(const QString& documentID) const
{
    // Document ids are canonical upper-case UUID text; a lower-case spelling names the same one.
    const QString key = documentID.trimmed().toUpper();
    if (key.isEmpty())
        return std::nullopt;
    const QVariant all = PagePreferences::earlierDocumentPageConfigurations.stored(m_settings);
    if (all.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return decodedSetup(all.toMap().value(key));
}

PageConfiguration PageConfigurationStore::configuration(const QString& documentID, const QString& documentTitle) const
{
    std::optional<PageConfiguration> setup = stored();
    // isStored tells an absent setup from one that does not read: only an absent one falls back to
    // the document's own entry, an unreadable one gives the defaults.
    if (!setup && !PagePreferences::pageConfiguration.isStored(m_settings))
        setup = earlierDocumentConfiguration(documentID);
    return retitled(setup.value_or(PageConfiguration::defaults()), documentTitle);
}

PageConfiguration PageConfigurationStore::restore(const QString& documentID, const QString& documentTitle,
                                                  const PageConfiguration& current)
{
    std::optional<PageConfiguration> setup = stored();
    if (!setup && !PagePreferences::pageConfiguration.isStored(m_settings))
        setup = earlierDocumentConfiguration(documentID);
    // `current` goes through the migration as well, so the first restore uses up the one-time move
    // even when no setup was stored.
    const PageConfiguration restored = retitled(migrated(setup.value_or(current)), documentTitle);
    store(restored);
    if (PagePreferences::obsoletePageConfiguration.isStored(m_settings))
        PagePreferences::obsoletePageConfiguration.remove(m_settings);
    return restored;
}

void PageConfigurationStore::store(const PageConfiguration& configuration)
{
    const auto encoded = configuration.encoded();
    if (!encoded)
        return;
    // restore() calls this each time, so a setup that is already stored ends here without a write.
    if (PagePreferences::pageConfiguration.stored(m_settings) == QVariant(*encoded))
        return;
    PagePreferences::pageConfiguration.setValue(m_settings, *encoded);
}

PageConfiguration PageConfigurationStore::migrated(const PageConfiguration& configuration)
{
    if (!PagePreferences::pageNumberFooterMigrated.value(m_settings)) {
        PagePreferences::pageNumberFooterMigrated.setValue(m_settings, true);
        return configuration.movingGeneratedPageNumbersToFooter();
    }
    return configuration.removingGeneratedHeaderPageNumberWhenUsingFooter();
}

PageConfiguration PageConfigurationStore::retitled(const PageConfiguration& configuration, const QString& documentTitle)
{
    const HeaderContent& header = configuration.headerContent;
    // The submission layout's header: only its right text, hidden on the first page, the
    // surname and the title (with the page placeholder after them, or without it as earlier
    // versions could leave it).
    if (!header.leftText.isEmpty() || !header.centerText.isEmpty() || header.showOnFirstPage)
        return configuration;
    const bool numbered = header.rightText.endsWith(pageSuffix);
    const QString named = numbered ? header.rightText.chopped(pageSuffix.size()) : header.rightText;
    // The first separator ends the surname, so a title may hold one itself: "Smith / War / Peace"
    // gives split 5 and the surname "Smith". With no separator, nothing before it or nothing after
    // it, the header is left alone.
    const qsizetype split = named.indexOf(titleSeparator);
    if (split <= 0 || split + titleSeparator.size() >= named.size())
        return configuration;
    const QString surname = named.left(split);
    const HeaderContent own = HeaderContent::submissionManuscript(surname, documentTitle);
    // A header without the placeholder stays without it: the 9 characters of " / {page}" are cut
    // from the new text too.
    const QString ownRight = numbered ? own.rightText : own.rightText.chopped(pageSuffix.size());
    if (ownRight == header.rightText)
        return configuration;
    PageConfiguration copy = configuration;
    copy.headerContent.rightText = ownRight;
    return copy;
}

} // namespace mirefell
