#include "services/pages/DocumentPageConfigurationStore.h"

#include "platform/Settings.h"

#include <QVariantMap>

namespace mirefell {

const QString DocumentPageConfigurationStore::documentsKey = QStringLiteral("documentPageConfigurationData");
const QString DocumentPageConfigurationStore::legacyKey = QStringLiteral("pageConfigurationData");
const QString DocumentPageConfigurationStore::obsoleteKey = QStringLiteral("pageConfiguration");
const QString DocumentPageConfigurationStore::footerMigrationKey = QStringLiteral("pageNumberFooterMigration20260504");

namespace {

// Document ids are canonical upper-case UUID text; a lower-case spelling names the same document.
QString entryKey(const QString& documentID)
{
    return documentID.trimmed().toUpper();
}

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
    const QString middle = QStringLiteral(" / ") + title;
    return header.rightText.endsWith(middle + QStringLiteral(" / {page}")) || header.rightText.endsWith(middle);
}

} // namespace

std::optional<PageConfiguration> DocumentPageConfigurationStore::storedConfiguration(const QString& documentID) const
{
    const QString key = entryKey(documentID);
    if (key.isEmpty())
        return std::nullopt;
    const QVariant all = m_settings.object(documentsKey);
    if (all.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return decoded(all.toMap().value(key));
}

PageConfiguration DocumentPageConfigurationStore::configuration(const QString& documentID,
                                                               const QString& documentTitle) const
{
    if (auto own = storedConfiguration(documentID))
        return *own;
    return startingConfiguration(decoded(m_settings.object(legacyKey)), documentTitle);
}

void DocumentPageConfigurationStore::store(const QString& documentID, const PageConfiguration& configuration)
{
    const QString key = entryKey(documentID);
    if (key.isEmpty())
        return;
    const auto encoded = configuration.encoded();
    if (!encoded)
        return;
    const QVariant existing = m_settings.object(documentsKey);
    QVariantMap all = existing.typeId() == QMetaType::QVariantMap ? existing.toMap() : QVariantMap();
    if (all.value(key) == QVariant(*encoded))
        return;
    all.insert(key, *encoded);
    m_settings.setValue(documentsKey, all);
}

bool DocumentPageConfigurationStore::migrateStoredConfigurationsOnce()
{
    if (m_settings.value<bool>(footerMigrationKey, false))
        return false;
    m_settings.setValue(footerMigrationKey, true);
    // Setups that do not read stay as they are: nothing is lost, and they are read as absent.
    if (const auto shared = decoded(m_settings.object(legacyKey))) {
        if (const auto encoded = shared->movingGeneratedPageNumbersToFooter().encoded())
            m_settings.setValue(legacyKey, *encoded);
    }
    const QVariant existing = m_settings.object(documentsKey);
    if (existing.typeId() == QMetaType::QVariantMap) {
        QVariantMap all = existing.toMap();
        bool changed = false;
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
            m_settings.setValue(documentsKey, all);
    }
    return true;
}

PageConfiguration DocumentPageConfigurationStore::repairedConfiguration(const PageConfiguration& configuration)
{
    return configuration.removingGeneratedHeaderPageNumberWhenUsingFooter();
}

void DocumentPageConfigurationStore::removeObsoleteKey()
{
    if (m_settings.contains(obsoleteKey))
        m_settings.remove(obsoleteKey);
}

PageConfiguration DocumentPageConfigurationStore::startingConfiguration(const std::optional<PageConfiguration>& legacy,
                                                                        const QString& documentTitle)
{
    PageConfiguration configuration = legacy.value_or(PageConfiguration::defaults());
    if (isGeneratedSubmissionHeader(configuration.headerContent) && !namesTitle(configuration.headerContent, documentTitle))
        configuration.headerContent = HeaderContent::empty();
    return configuration;
}

} // namespace mirefell
