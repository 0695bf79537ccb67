/*
 * Turns titles and source ids into file names that can lie side by side in one folder, and keeps
 * the list of what one export has written. A wanted name is cleaned, joined with its extension and
 * reserved per folder; a taken name gets a suffix derived from its source id, then a counter.
 * Written files are registered under object type and id, and stored relative paths are resolved
 * under a base folder.
 */
#include "services/portability/BackupNames.h"

#include <QCryptographicHash>
#include <QDir>

namespace mirefell {

namespace backupnames {

QString fold(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

bool scalarLess(const QString& a, const QString& b)
{
    // UTF-8 bytes sort as the scalar values they encode.
    return a.normalized(QString::NormalizationForm_C).toUtf8() < b.normalized(QString::NormalizationForm_C).toUtf8();
}

} // namespace backupnames

namespace {

bool isRefusedInName(char32_t c)
{
    switch (c) {
    case U'/': case U'\\': case U'?': case U'%': case U'*': case U'|': case U'"': case U'<': case U'>': case U':':
        return true;
    default:
        break;
    }
    // Control and format characters are refused as well, so an invisible zero-width joiner also
    // turns into "_".
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isTrimmedFromName(char32_t c)
{
    return c == U'.' || QChar::isSpace(c);
}

// Steps shared by base names and extensions: NFC, refused characters to "_", trimmed.
QString sanitizedPiece(const QString& text)
{
    // UCS-4 gives one element per scalar, so a character outside the basic plane is judged whole
    // and not as two surrogates.
    const QList<uint> scalars = text.normalized(QString::NormalizationForm_C).toUcs4();
    std::vector<char32_t> kept;
    kept.reserve(scalars.size());
    for (uint c : scalars)
        kept.push_back(isRefusedInName(c) ? U'_' : char32_t(c));
    // Replacing comes before trimming: "../a" becomes ".._a" and then "_a". A name of dots and
    // spaces alone ends with from == to and gives an empty string.
    std::size_t from = 0, to = kept.size();
    while (from < to && isTrimmedFromName(kept[from]))
        ++from;
    while (to > from && isTrimmedFromName(kept[to - 1]))
        --to;
    return QString::fromUcs4(kept.data() + from, qsizetype(to - from));
}

} // namespace

bool BackupFilenameAllocator::reserve(const QString& name, const QString& folder)
{
    // Folder and name are both folded, so "Draft.md" blocks "DRAFT.md" in the same folder.
    QSet<QString>& used = m_usedNamesByDirectory[backupnames::fold(folder)];
    const QString key = backupnames::fold(name);
    if (used.contains(key))
        return false;
    used.insert(key);
    return true;
}

QString BackupFilenameAllocator::sanitizedBaseName(const QString& name)
{
    const QString piece = sanitizedPiece(name);
    return piece.isEmpty() ? QStringLiteral("Untitled") : piece;
}

QString BackupFilenameAllocator::sanitizedPathExtension(const QString& extension)
{
    return sanitizedPiece(extension);
}

QString BackupFilenameAllocator::filename(const QString& base, const QString& pathExtension)
{
    return pathExtension.isEmpty() ? base : base + u'.' + pathExtension;
}

QString BackupFilenameAllocator::stableSourceSuffix(const QString& sourceID)
{
    // The first 4 digest bytes give 8 hex digits, the same for one id in every run.
    const QByteArray digest = QCryptographicHash::hash(sourceID.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(4).toHex());
}

QString BackupFilenameAllocator::allocate(const QString& folder, const QString& wantedBase, const QString& extension,
                                          const QString& sourceID)
{
    const QString base = sanitizedBaseName(wantedBase);
    const QString ext = sanitizedPathExtension(extension);
    QString name = filename(base, ext);
    if (reserve(name, folder))
        return name;
    const QString suffixed = base + QStringLiteral("--") + stableSourceSuffix(sourceID);
    name = filename(suffixed, ext);
    if (reserve(name, folder))
        return name;
    for (qint64 k = 2;; ++k) {
        name = filename(suffixed + u'-' + QString::number(k), ext);
        if (reserve(name, folder))
            return name;
    }
}

Expected<void, ExportError> BackupBuildContext::registerEntry(const QString& sourceID, const QString& objectType,
                                                              const QString& relativePath)
{
    // The NUL keeps type and id apart, so "ab" with "c" can't match "a" with "bc".
    const QString key = objectType + QChar(u'\0') + sourceID;
    if (m_registeredObjects.contains(key))
        return Unexpected(ExportError::duplicateSourceObject(objectType, sourceID));
    m_registeredObjects.insert(key);
    m_entries.push_back({sourceID, objectType, relativePath});
    return {};
}

Expected<QString, ContainedPathError> fileURL(const QString& relativePath, const QString& base)
{
    // Empty pieces vanish, a leading slash included: "/a//b" is resolved as "a/b", and "/" gives
    // the base itself.
    const QStringList pieces = relativePath.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QDir::cleanPath(base);
    return resolveContainedPath(base, pieces.join(u'/'));
}

} // namespace mirefell
