#include "platform/FileCoordinator.h"
#include "support/TestFolders.h"
#include "support/Waiting.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using mirefell::FileCoordinator;
using mirefell::FileError;
using mirefell::test::readFile;
using mirefell::test::writeFile;

namespace {
QStringList visibleAndHiddenEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

template <class Result>
void expectFailure(const Result& result, FileError::Kind kind)
{
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, kind);
}
} // namespace

TEST(FileCoordinator, WritesReadsAndRemoves)
{
    mirefell::test::TemporaryDataFolder folder;
    FileCoordinator coordinator;
    const QString path = folder.filePath(QStringLiteral("doc.rtf"));

    auto missing = coordinator.read(path);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, FileError::Kind::NotFound);

    ASSERT_TRUE(coordinator.write(path, QByteArray("first")));
    ASSERT_TRUE(coordinator.write(path, QByteArray("second, longer")));
    auto read = coordinator.read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, QByteArray("second, longer"));
    // No temporary file is left beside the document.
    EXPECT_EQ(visibleAndHiddenEntries(folder.path()), QStringList{QStringLiteral("doc.rtf")});

    ASSERT_TRUE(coordinator.remove(path));
    EXPECT_FALSE(QFile::exists(path));
    auto again = coordinator.remove(path);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, FileError::Kind::NotFound);

    auto noFolder = coordinator.write(folder.filePath(QStringLiteral("absent/doc.rtf")), QByteArray("x"));
    ASSERT_FALSE(noFolder);
    EXPECT_EQ(noFolder.error().kind, FileError::Kind::WriteFailed);
}

// A writer that gives up leaves the earlier file exactly as it was and no debris.
TEST(FileCoordinator, AbandonedWriteKeepsThePreviousFile)
{
    mirefell::test::TemporaryDataFolder folder;
    FileCoordinator coordinator;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "the author's words"));

    auto result = coordinator.write(path, [](QIODevice& device, QString& error) {
        device.write("half of the new");
        error = QStringLiteral("encoder failed");
        return false;
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("encoder failed"));
    EXPECT_EQ(readFile(path), QByteArray("the author's words"));
    EXPECT_EQ(visibleAndHiddenEntries(folder.path()).size(), 1);
}

// Writing through a symbolic link replaces the target's contents and keeps the link and
// the target's permissions.
TEST(FileCoordinator, WriteThroughSymlinkKeepsLinkAndPermissions)
{
    mirefell::test::TemporaryDataFolder folder;
    FileCoordinator coordinator;
    const QString target = folder.filePath(QStringLiteral("real.txt"));
    const QString link = folder.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(writeFile(target, "old"));
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, permissions));
    ASSERT_TRUE(QFile::link(target, link));

    ASSERT_TRUE(coordinator.write(link, QByteArray("new")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("new"));
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(target) & ownerGroupOther, permissions & ownerGroupOther);
}

// A folder that refuses renames still gets the new bytes, by a verified copy.
TEST(FileCoordinator, RefusedRenameFallsBackToVerifiedCopy)
{
    mirefell::test::TemporaryDataFolder folder;
    FileCoordinator coordinator;
    coordinator.setRenameRefusedForTesting(true);
    const QString path = folder.filePath(QStringLiteral("synced.rtf"));
    ASSERT_TRUE(writeFile(path, "old"));
    ASSERT_TRUE(coordinator.write(path, QByteArray("replacement")));
    EXPECT_EQ(readFile(path), QByteArray("replacement"));
    EXPECT_EQ(visibleAndHiddenEntries(folder.path()), QStringList{QStringLiteral("synced.rtf")});
}

// Two threads writing one path never interleave: each writer runs alone, and the file ends
// up holding one complete version.
TEST(FileCoordinator, ConcurrentWritersToOnePathNeverInterleave)
{
    mirefell::test::TemporaryDataFolder folder;
    FileCoordinator coordinator;
    const QString path = folder.filePath(QStringLiteral("shared.txt"));
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};

    auto worker = [&](char fill) {
        for (int round = 0; round < 20; ++round) {
            auto result = coordinator.write(path, [&](QIODevice& device, QString&) {
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                for (int i = 0; i < 8; ++i) {
                    device.write(QByteArray(512, fill));
                    std::this_thread::yield();
                }
                inside.fetch_sub(1);
                return true;
            });
            EXPECT_TRUE(result);
        }
    };
    std::thread a(worker, 'a');
    std::thread b(worker, 'b');
    a.join();
    b.join();

    EXPECT_FALSE(overlapped);
    const QByteArray bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 8 * 512);
    EXPECT_TRUE(bytes == QByteArray(bytes.size(), 'a') || bytes == QByteArray(bytes.size(), 'b'));
}

// Operations nest on a path the thread already holds, so read-modify-write is one section.
TEST(FileCoordinator, CoordinateNestsReadAndWrite)
{
    mirefell::test::TemporaryDataFolder folder;
    FileCoordinator coordinator;
    const QString path = folder.filePath(QStringLiteral("counter.txt"));
    ASSERT_TRUE(writeFile(path, "1"));
    auto result = coordinator.coordinate(path, [&] {
        auto current = coordinator.read(path);
        ASSERT_TRUE(current);
        ASSERT_TRUE(coordinator.write(path, QByteArray::number(current->toInt() + 1)));
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(readFile(path), QByteArray("2"));
}

// A writer process killed in the middle of its write leaves the previous bytes whole.
TEST(FileCoordinator, KilledWriterLeavesThePreviousBytesIntact)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("novel.rtf"));
    const QByteArray previous(100 * 1024, 'o');
    ASSERT_TRUE(writeFile(path, previous));

    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess child;
        child.start(QStringLiteral(MIREFELL_SLOW_WRITER), {path, QStringLiteral("n")});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(10000));
        EXPECT_TRUE(child.readAll().startsWith("started"));
        QThread::msleep(20 * attempt); // killed at a different moment of its write each time
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(readFile(path), previous) << "attempt " << attempt;
    }

    // The lock of the killed process does not block the next writer.
    FileCoordinator coordinator;
    coordinator.setLockTimeout(2000);
    ASSERT_TRUE(coordinator.write(path, QByteArray("after")));
    EXPECT_EQ(readFile(path), QByteArray("after"));
}

// A new file appears only whole, keeps the given date, and never replaces one already there.
TEST(FileCoordinator, WriteIfNewNeverReplacesAFile)
{
    mirefell::test::TemporaryDataFolder folder;
    FileCoordinator coordinator;
    const QString path = folder.filePath(QStringLiteral("copy.rtf"));
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1'600'000'000);
    ASSERT_TRUE(coordinator.writeIfNew(path, QByteArray("draft"), date));
    EXPECT_EQ(readFile(path), QByteArray("draft"));
    EXPECT_EQ(QFileInfo(path).lastModified(), date);

    expectFailure(coordinator.writeIfNew(path, QByteArray("other")), FileError::Kind::Exists);
    EXPECT_EQ(readFile(path), QByteArray("draft"));
    EXPECT_EQ(visibleAndHiddenEntries(folder.path()), QStringList{QStringLiteral("copy.rtf")});

    expectFailure(coordinator.writeIfNew(folder.filePath(QStringLiteral("absent/copy.rtf")), QByteArray("x")),
                  FileError::Kind::WriteFailed);
}

TEST(FileCoordinator, WriteIfUnchangedChecksTheBytesItReplaces)
{
    mirefell::test::TemporaryDataFolder folder;
    FileCoordinator coordinator;
    const QString path = folder.filePath(QStringLiteral("doc.rtf"));
    writeFile(path, QByteArray("old"));
    const auto sha256 = [](const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    };
    expectFailure(coordinator.writeIfUnchanged(path, QByteArray("new"), sha256("other")), FileError::Kind::Changed);
    EXPECT_EQ(readFile(path), QByteArray("old"));
    ASSERT_TRUE(coordinator.writeIfUnchanged(path, QByteArray("new"), sha256("old")));
    EXPECT_EQ(readFile(path), QByteArray("new"));
    expectFailure(coordinator.writeIfUnchanged(folder.filePath(QStringLiteral("missing.rtf")), "x", sha256("new")),
                  FileError::Kind::NotFound);
}

namespace {
// Where the coordinator keeps the lock file of a path, as other processes of ours find it.
QString lockFileOf(const QString& path)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString key = QFileInfo(path).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(base).filePath(QStringLiteral("mirefell-locks/") + QString::fromLatin1(hash.left(40))
                               + QStringLiteral(".lock"));
}
} // namespace

// A lock file left by a process that is gone, empty as a kill can leave it, does not keep
// anyone out; a live holder in another process does, until it dies, whatever kills it.
TEST(FileCoordinator, OnlyALiveHolderInAnotherProcessKeepsWritersOut)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("novel.rtf"));
    ASSERT_TRUE(writeFile(path, "before"));
    const QString lock = lockFileOf(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).absolutePath()));

    FileCoordinator coordinator;
    coordinator.setLockTimeout(1500);
    ASSERT_TRUE(writeFile(lock, QByteArray())); // left behind, empty, by a killed process
    ASSERT_TRUE(coordinator.write(path, QByteArray("after a kill")));
    EXPECT_EQ(readFile(path), QByteArray("after a kill"));
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the lock file goes with its holder";

    // Another process holds the lock (flock(1) takes the same kind of lock).
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), lock, QStringLiteral("sleep"), QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(lock); }, 5000));
    // Held once a second taker is turned away.
    ASSERT_TRUE(test::pumpUntil([&] {
        QProcess taker;
        taker.start(QStringLiteral("flock"), {QStringLiteral("--nonblock"), lock, QStringLiteral("true")});
        return taker.waitForFinished(5000) && taker.exitCode() != 0;
    }));
    coordinator.setLockTimeout(300);
    expectFailure(coordinator.write(path, QByteArray("while held")), FileError::Kind::Busy);
    EXPECT_EQ(readFile(path), QByteArray("after a kill"));

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    ASSERT_TRUE(QFileInfo::exists(lock)); // the dead holder's file stays; its lock does not
    ASSERT_TRUE(coordinator.write(path, QByteArray("after the holder died")));
    EXPECT_EQ(readFile(path), QByteArray("after the holder died"));
}

// What a killed process left in the lock folder is cleared at the next start; a lock a live
// holder has stays, and so does anything that is not a lock file.
TEST(FileCoordinator, StaleLockFilesAreRemovedAndHeldOnesKept)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("novel.rtf"));
    ASSERT_TRUE(writeFile(path, "text"));
    const QString stale = lockFileOf(path);
    const QString lockFolder = QFileInfo(stale).absolutePath();
    ASSERT_TRUE(QDir().mkpath(lockFolder));
    ASSERT_TRUE(writeFile(stale, "4242\nMirefell\nhost\n")); // as a kill -9 leaves it
    const QString held = QDir(lockFolder).filePath(QStringLiteral("held.lock"));
    const QString other = QDir(lockFolder).filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(held, QByteArray()));
    ASSERT_TRUE(writeFile(other, QByteArray("not a lock")));
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(FileCoordinator::removeStaleLockFiles(), 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(other));
    ::close(holder);
    FileCoordinator coordinator;
    EXPECT_TRUE(coordinator.write(path, QByteArray("after the sweep")));
}

// A full disk is named as the system names it, whichever way the bytes were written. The folder
// is a tiny file system of its own, mounted for the test (skipped where mounting is not allowed).
TEST(FileCoordinator, AFullDiskIsReportedAsNoSpaceLeft)
{
    mirefell::test::TemporaryDataFolder folder;
    const QString mountPoint = folder.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "no permission to mount a small file system here";
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });

    const QByteArray big(256 * 1024, 'x');
    FileCoordinator coordinator;
    const QString path = QDir(mountPoint).filePath(QStringLiteral("doc.docx"));
    ASSERT_TRUE(coordinator.write(path, QByteArray("kept")));
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const auto streamed = [&big](QIODevice& device, QString& error) {
        for (int at = 0; at < big.size(); at += 4096)
            if (device.write(big.constData() + at, 4096) != 4096) {
                error = device.errorString();
                return false;
            }
        return true;
    };
    const auto whole = coordinator.write(path, big);
    const auto inPieces = coordinator.write(path, streamed);
    const auto fresh = coordinator.writeIfNew(QDir(mountPoint).filePath(QStringLiteral("new.docx")), big, {});
    for (const auto* result : {&whole, &inPieces, &fresh}) {
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error().kind, FileError::Kind::WriteFailed);
        EXPECT_EQ(result->error().message, noSpace);
    }
    EXPECT_EQ(*coordinator.read(path), QByteArray("kept"));
    EXPECT_EQ(visibleAndHiddenEntries(mountPoint), QStringList{QStringLiteral("doc.docx")});
}
