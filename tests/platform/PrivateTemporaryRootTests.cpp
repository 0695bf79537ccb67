#include "platform/PrivateFolder.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mirefell;

namespace {

int folderMode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Points the system's temporary folder at a fresh folder while it lives.
struct TemporaryFolderScope {
    QTemporaryDir folder;
    QByteArray saved = qgetenv("TMPDIR");
    TemporaryFolderScope() { qputenv("TMPDIR", QFile::encodeName(folder.path())); }
    ~TemporaryFolderScope() { saved.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", saved); }
    QString filePath(const QString& name) const { return folder.filePath(name); }
};

} // namespace

// The start empties the program's temporary folder of what an earlier run left there, and closes
// it to others; it follows no link out of it and keeps what lies behind one.
TEST(PrivateTemporaryRoot, TheClaimEmptiesWhatAnEarlierRunLeft)
{
    TemporaryFolderScope tmp;
    const QString root = privateTemporaryRootPath();
    ASSERT_EQ(QFileInfo(root).absolutePath(), QFileInfo(tmp.folder.path()).absoluteFilePath());
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Mirefell_DocumentExport_A")));
    ASSERT_TRUE(QFile::setPermissions(root, QFileDevice::Permissions(0x7755)));
    ASSERT_TRUE(test::writeFile(root + QStringLiteral("/Mirefell_DocumentExport_A/Book.pdf"), "%PDF-1.7"));
    ASSERT_TRUE(test::writeFile(root + QStringLiteral("/.partial"), "words"));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("kept"))));
    ASSERT_TRUE(test::writeFile(tmp.filePath(QStringLiteral("kept/notes.txt")), "the author's own"));
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("kept")), root + QStringLiteral("/link")));

    ASSERT_TRUE(claimPrivateTemporaryRoot());
    EXPECT_EQ(folderMode(root), 0700);
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".instance.lock")});
    EXPECT_EQ(test::readFile(tmp.filePath(QStringLiteral("kept/notes.txt"))), "the author's own");

    // New temporary copies are made in it, private from the start.
    const QString folder = createPrivateTemporaryFolder(QStringLiteral("Mirefell_PDFSave_"));
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).absolutePath(), root);
    EXPECT_EQ(folderMode(folder), 0700);
}

// A folder another running process holds is left as it is; once that process is gone, the
// next claim empties it.
TEST(PrivateTemporaryRoot, AFolderInUseByAnotherRunningProcessIsLeftAlone)
{
    TemporaryFolderScope tmp;
    const QString root = privateTemporaryRoot();
    ASSERT_FALSE(root.isEmpty());
    QProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
    });
    // The lock as a running instance writes it: its process id, its name, its host.
    ASSERT_TRUE(test::writeFile(root + QStringLiteral("/.instance.lock"),
                                QByteArray::number(holder.processId()) + "\nsleep\n"
                                    + QSysInfo::machineHostName().toUtf8() + '\n'));
    const QString inUse = root + QStringLiteral("/Mirefell-Import-A/document.doc");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(inUse).absolutePath()));
    ASSERT_TRUE(test::writeFile(inUse, "a manuscript"));

    EXPECT_FALSE(claimPrivateTemporaryRoot());
    EXPECT_TRUE(QFileInfo::exists(inUse));

    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(claimPrivateTemporaryRoot());
    EXPECT_FALSE(QFileInfo::exists(inUse));
}

// A link, or another account's folder, in the folder's place is never written to nor emptied.
TEST(PrivateTemporaryRoot, ALinkInItsPlaceIsNeitherUsedNorEmptied)
{
    TemporaryFolderScope tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("elsewhere"))));
    ASSERT_TRUE(test::writeFile(tmp.filePath(QStringLiteral("elsewhere/notes.txt")), "someone's"));
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("elsewhere")), privateTemporaryRootPath()));

    EXPECT_TRUE(privateTemporaryRoot().isEmpty());
    EXPECT_TRUE(createPrivateTemporaryFolder(QStringLiteral("Mirefell_DocumentExport_")).isEmpty());
    EXPECT_FALSE(claimPrivateTemporaryRoot());
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("elsewhere"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("notes.txt")});
}
