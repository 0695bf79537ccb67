/*
 * Keeps page setups in one settings map from document id to encoded setup, and supplies a starting
 * setup for documents without one. Ids pass through entryKey and stored values through decoded,
 * which turns anything unreadable into no setup. A lookup tries the document's own entry first and
 * otherwise derives a setup from the older shared value, without storing it. Since the map is
 * written as a whole, both storing and migrating read it, change entries and put it back.
 */
#include "services/pages/DocumentPageConfigurationStore.h"

#include "platform/Settings.h"
#include "platform/preferences/PagePreferences.h"

#include <QVariantMap>

namespace mirefell {


namespace {

// Document ids are canonical upper-case UUID text; a lower-case spelling names the same document.
QString entryKey(const QString& documentID)
{
    return documentID.trimmed().toUpper();
}

// A key missing from the map arrives as an invalid QVariant and fails the type check, so absent
// and unreadable entries give the same empty result.
std::optional<PageConfiguration> decoded(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    auto configuration = PageConfiguration::decode(stored.toByteArray());
    if (!configuration)
        return std::nullopt;
    return *configuration;
}

// Whether a header is the submission layout's generated one ("Last / Title / {page}", or the
// same without its page number) made for a book of this title.
bool isGeneratedSubmissionHeader(const HeaderContent& header)
{
    return header.leftText.isEmpty() && header.centerText.isEmpty() && !header.rightText.isEmpty()
        && header.rightText.contains(QStringLiteral(" / "));
}

bool namesTitle(const HeaderContent& header, const QString& documentTitle)
{
    const QString trimmed = documentTitle.trimmed();
    const QString title = trimmed.isEmpty() ? QStringLiteral("[Title]") : trimmed;
    // The leading separator makes the whole title count: for "Storm", the header "Smith / Storm /
    // {page}" matches, while "Smith / The Storm / {page}" does not. An untitled document is
    // matched by the placeholder "[Title]".
    const QString middle = QStringLiteral(" / ") + title;
    return header.rightText.endsWith(middle + QStringLiteral(" / {page}")) || header.rightText.endsWith(middle);
}

} // namespace

std::optional<PageConfiguration> DocumentPageConfigurationStore::storedConfiguration(const QString& documentID) const
{
    const QString key = entryKey(documentID);
    if (key.isEmpty())
        return std::nullopt;
    const QVariant all = PagePreferences::documentPageConfigurations.stored(m_settings);
    if (all.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return decoded(all.toMap().value(key));
}

PageConfiguration DocumentPageConfigurationStore::configuration(const QString& documentID,
                                                               const QString& documentTitle) const
{
    if (auto own = storedConfiguration(documentID))
        return *own;
    return startingConfiguration(decoded(PagePreferences::legacyPageConfiguration.stored(m_settings)), documentTitle);
}

void DocumentPageConfigurationStore::store(const QString& documentID, const PageConfiguration& configuration)
{
    const QString key = entryKey(documentID);
    if (key.isEmpty())
        return;
    const auto encoded = configuration.encoded();
    if (!encoded)
        return;
    const QVariant existing = PagePreferences::documentPageConfigurations.stored(m_settings);
    // The other documents' entries are carried over. A stored value that is not a map is replaced
    // by a new map holding this entry alone.
    QVariantMap all = existing.typeId() == QMetaType::QVariantMap ? existing.toMap() : QVariantMap();
    // Storing an unchanged setup writes nothing to the settings.
    if (all.value(key) == QVariant(*encoded))
        return;
    all.insert(key, *encoded);
    PagePreferences::documentPageConfigurations.setValue(m_settings, all);
}

bool DocumentPageConfigurationStore::migrateStoredConfigurationsOnce()
{
    if (PagePreferences::pageNumberFooterMigrated.value(m_settings))
        return false;
    PagePreferences::pageNumberFooterMigrated.setValue(m_settings, true);
    // Setups that do not read stay as they are: nothing is lost, and they are read as absent.
    if (const auto shared = decoded(PagePreferences::legacyPageConfiguration.stored(m_settings))) {
        if (const auto encoded = shared->movingGeneratedPageNumbersToFooter().encoded())
            PagePreferences::legacyPageConfiguration.setValue(m_settings, *encoded);
    }
    const QVariant existing = PagePreferences::documentPageConfigurations.stored(m_settings);
    if (existing.typeId() == QMetaType::QVariantMap) {
        QVariantMap all = existing.toMap();
        bool changed = false;
        // Values are assigned in place, which leaves the keys and the iterator valid. An entry
        // that does not decode, or cannot be encoded again, keeps its stored value.
        for (auto it = all.begin(); it != all.end(); ++it) {
            const auto configuration = decoded(it.value());
            if (!configuration)
                continue;
            const auto encoded = configuration->movingGeneratedPageNumbersToFooter().encoded();
            if (encoded && it.value() != QVariant(*encoded)) {
                it.value() = *encoded;
                changed = true;
            }
        }
        if (changed)
            PagePreferences::documentPageConfigurations.setValue(m_settings, all);
    }
    // True says that the migration ran in this call, even when no setup needed changing.
    return true;
}

PageConfiguration DocumentPageConfigurationStore::repairedConfiguration(const PageConfiguration& configuration)
{
    return configuration.removingGeneratedHeaderPageNumberWhenUsingFooter();
}

void DocumentPageConfigurationStore::removeObsoleteKey()
{
    if (PagePreferences::obsoletePageConfiguration.isStored(m_settings))
        PagePreferences::obsoletePageConfiguration.remove(m_settings);
}

PageConfiguration DocumentPageConfigurationStore::startingConfiguration(const std::optional<PageConfiguration>& legacy,
                                                                        const QString& documentTitle)
{
    PageConfiguration configuration = legacy.value_or(PageConfiguration::defaults());
    // Only the header is cleared; the rest of the shared setup is kept. With "Smith / Storm /
    // {page}" in it, a document titled "Storm" keeps the header and one titled "Harbour" starts
    // with an empty one. A header of any other shape is kept for every title.
    if (isGeneratedSubmissionHeader(configuration.headerContent) && !namesTitle(configuration.headerContent, documentTitle))
        configuration.headerContent = HeaderContent::empty();
    return configuration;
}

} // namespace mirefell
