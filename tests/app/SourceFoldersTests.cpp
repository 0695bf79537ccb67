// The source tree's folders form a hierarchy: the build's layers already stop an include that
// points up a layer, and this check stops two folders of one layer from leaning on each other,
// which would make neither movable or testable without the other.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace source_folders_tests {

// For every folder of the source tree, the folders its files include, each with one include
// that shows it.
QMap<QString, QMap<QString, QString>> folderIncludes(const QDir& root)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QMap<QString, QMap<QString, QString>> edges;
    QDirIterator files(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QString folder = root.relativeFilePath(QFileInfo(path).path());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QString named = match.next().captured(1);
            // Quoted includes are found beside the file first, then from the tree's root.
            QString target = QFileInfo(path).dir().filePath(named);
            if (!QFileInfo::exists(target))
                target = root.filePath(named);
            if (!QFileInfo::exists(target))
                continue;
            const QString targetFolder = root.relativeFilePath(QFileInfo(target).path());
            if (targetFolder != folder && !edges[folder].contains(targetFolder))
                edges[folder][targetFolder] = root.relativeFilePath(path) + QStringLiteral(" includes ") + named;
        }
    }
    return edges;
}

TEST(SourceFolders, NoTwoFoldersIncludeEachOther)
{
    const QDir root(QStringLiteral(MIREFELL_SOURCE_DIR));
    ASSERT_TRUE(root.exists(QStringLiteral("app/main.cpp"))) << root.path().toStdString();
    const auto edges = folderIncludes(root);
    EXPECT_GT(edges.size(), 20); // the walk found the tree
    QStringList pairs;
    for (auto from = edges.begin(); from != edges.end(); ++from)
        for (auto to = from->begin(); to != from->end(); ++to)
            if (from.key() < to.key() && edges.value(to.key()).contains(from.key()))
                pairs << to.value() + QStringLiteral(", and ") + edges[to.key()][from.key()];
    EXPECT_TRUE(pairs.isEmpty()) << pairs.join(QLatin1Char('\n')).toStdString();
}

} // namespace source_folders_tests
