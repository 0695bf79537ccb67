#include "platform/ContainedPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace mirefell {

QString ContainedPathError::description() const
{
    switch (reason) {
    case Reason::Empty:
        return QCoreApplication::translate("ContainedPath", "The stored file path is empty.");
    case Reason::Absolute:
        return QCoreApplication::translate("ContainedPath", "The stored file path \"%1\" is not relative to its folder.").arg(path);
    case Reason::ParentReference:
        return QCoreApplication::translate("ContainedPath", "The stored file path \"%1\" leads out of its folder.").arg(path);
    case Reason::InvalidCharacter:
        return QCoreApplication::translate("ContainedPath", "The stored file path \"%1\" contains an invalid character.").arg(path);
    case Reason::OutsideRoot:
        return QCoreApplication::translate("ContainedPath", "The stored file path \"%1\" points outside its folder.").arg(path);
    }
    return {};
}

namespace {

bool isInside(const QString& canonicalRoot, const QString& canonicalPath)
{
    if (canonicalPath == canonicalRoot)
        return true;
    const QString prefix = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

} // namespace

Expected<QString, ContainedPathError> resolveContainedPath(const QString& root, const QString& relativePath)
{
    auto refuse = [&](ContainedPathError::Reason reason) {
        return Unexpected(ContainedPathError{reason, relativePath});
    };
    if (relativePath.contains(QChar(0)))
        return refuse(ContainedPathError::Reason::InvalidCharacter);
    if (relativePath.startsWith(QLatin1Char('/')) || relativePath.startsWith(QLatin1Char('\\')))
        return refuse(ContainedPathError::Reason::Absolute);

    // Both separators split; a plain replace and split is far cheaper than a pattern, and this
    // runs for every asset a screen lists.
    QString separated = relativePath;
    separated.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    for (const QString& part : separated.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return refuse(ContainedPathError::Reason::ParentReference);
        if (part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty())
        return refuse(ContainedPathError::Reason::Empty);

    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    const QString resolved = cleanRoot + QLatin1Char('/') + parts.join(QLatin1Char('/'));

    // Symbolic links: every part that exists on disk (or is a link, even a dangling one) must
    // resolve inside the root. Parts that do not exist yet cannot lead anywhere.
    // The canonical form of the parts walked so far is kept: a part that is not a link lies
    // where its name says, under the canonical folder above it, so only links are resolved.
    const QString canonicalRoot = QFileInfo(cleanRoot).canonicalFilePath();
    QString walked = cleanRoot;
    QString canonicalWalked = canonicalRoot;
    for (const QString& part : parts) {
        walked += QLatin1Char('/') + part;
        const QFileInfo info(walked);
        const bool isLink = info.isSymLink();
        if (!isLink && !info.exists())
            break;
        const QString canonical = isLink || canonicalWalked.isEmpty() ? info.canonicalFilePath()
                                                                      : canonicalWalked + QLatin1Char('/') + part;
        if (canonical.isEmpty() || canonicalRoot.isEmpty() || !isInside(canonicalRoot, canonical))
            return refuse(ContainedPathError::Reason::OutsideRoot);
        canonicalWalked = canonical;
    }
    return resolved;
}

} // namespace mirefell
