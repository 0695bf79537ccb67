/*
 * Maps each export format to its fixed strings and display text, totals the worldbuilding records
 * and turns an export error into a sentence for the user. Raw values, extensions and icon names
 * are plain literals, the same in every language, while descriptions and error sentences are
 * looked up in the "DataPortability" translation context. Parsing a raw value reuses the format
 * list and the raw strings, so the two directions cannot drift apart.
 */
#include "services/portability/DataPortabilityTypes.h"

namespace mirefell {

namespace portableexportformat {

std::vector<PortableExportFormat> allCases()
{
    // A format left out of this list can't be parsed by fromRaw, even if rawValue has a string for
    // it.
    return {PortableExportFormat::markdown, PortableExportFormat::json, PortableExportFormat::fullBackup};
}

QString rawValue(PortableExportFormat format)
{
    switch (format) {
    case PortableExportFormat::markdown: return QStringLiteral("Markdown");
    case PortableExportFormat::json: return QStringLiteral("JSON");
    case PortableExportFormat::fullBackup: return QStringLiteral("Full Backup");
    }
    // Reached only by a value outside the named cases. With no default label, compilers can warn
    // when a new format is not handled.
    return {};
}

// The match is exact and case-sensitive: "JSON" gives json, while "json" gives nullopt.
std::optional<PortableExportFormat> fromRaw(const QString& raw)
{
    for (PortableExportFormat format : allCases())
        if (rawValue(format) == raw)
            return format;
    return std::nullopt;
}

QString fileExtension(PortableExportFormat format)
{
    switch (format) {
    case PortableExportFormat::markdown: return QStringLiteral("md");
    case PortableExportFormat::json: return QStringLiteral("json");
    case PortableExportFormat::fullBackup: return QStringLiteral("zip");
    }
    return {};
}

QString description(PortableExportFormat format)
{
    switch (format) {
    case PortableExportFormat::markdown:
        return QCoreApplication::translate("DataPortability", "Obsidian-compatible Markdown files");
    case PortableExportFormat::json:
        return QCoreApplication::translate("DataPortability", "Portable JSON data for all Mirefell content");
    case PortableExportFormat::fullBackup:
        return QCoreApplication::translate("DataPortability", "Complete project archive with all data");
    }
    return {};
}

QString icon(PortableExportFormat format)
{
    switch (format) {
    case PortableExportFormat::markdown: return QStringLiteral("doc.text");
    case PortableExportFormat::json: return QStringLiteral("curlybraces");
    case PortableExportFormat::fullBackup: return QStringLiteral("archivebox");
    }
    return {};
}

} // namespace portableexportformat

// Counts records across all the collections summed here; connections count as records too, so 2
// cultures and 1 connection give 3.
qint64 WorldbuildingPortabilityData::totalCount() const
{
    return qint64(worldSettings.size() + magicSystems.size() + cultures.size() + religions.size() + factions.size()
                  + regions.size() + eras.size() + technologies.size() + loreEntries.size() + languages.size()
                  + species.size() + connections.size());
}

QString ExportError::description() const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("DataPortability", text); };
    // Here the text is already the whole message, so the kind is ignored. Otherwise it is at most
    // a detail, such as an asset's name, put into the sentence.
    if (ownMessage)
        return text;
    switch (kind) {
    case Kind::missingAsset:
        return tr("The backup could not find the local asset \"%1\".").arg(text);
    case Kind::duplicateSourceObject:
        // Passing both values in one arg call keeps a "%2" inside the first from being replaced by
        // the second.
        return tr("The backup contains duplicate %1 data for source %2.").arg(objectType, sourceID);
    case Kind::destinationAlreadyExists:
        return tr("A backup named \"%1\" already exists. It was not replaced.").arg(text);
    case Kind::archiveVerificationFailed:
        return tr("The backup archive could not be verified: ") + text;
    case Kind::noData:
        return tr("No data to export");
    case Kind::failedToCreateArchive:
        return tr("Failed to create export archive");
    case Kind::failedToWriteFile:
        return tr("Failed to write export file");
    case Kind::modelContextUnavailable:
        return tr("Database unavailable");
    }
    return {};
}

} // namespace mirefell
