/*
 * Checks that a write given an expected hash goes through only if the file still holds that
 * content, so a change made elsewhere isn't overwritten.
 */
#include "services/library/LibraryFiles.h"
#include "platform/FileCoordinator.h"
#include "support/TestFolders.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(LibraryFiles, HashGuardedWriteReplacesOnlyTheExpectedContent)
{
    test::TemporaryDataFolder root;
    FileCoordinator coordinator;
    const LibraryFiles files(coordinator);
    const QString path = root.filePath(QStringLiteral("sub/folder/file.rtf"));
    ASSERT_TRUE(files.write("old", path)); // creates the folders
    const QString hash = LibraryFiles::contentHash("old");
    // Pins the form of the hash, 64 lowercase hex digits, since hashes are compared as text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(hash).hasMatch());

    auto refused = files.write("new", path, LibraryFiles::contentHash("other"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LibraryError::Kind::historyChanged);
    EXPECT_EQ(test::readFile(path), "old");
    EXPECT_TRUE(files.write("new", path, hash));
    EXPECT_EQ(test::readFile(path), "new");
    // A missing file can't match an expected hash, so the write fails; removing a missing file
    // counts as success.
    EXPECT_FALSE(files.write("x", root.filePath(QStringLiteral("missing.rtf")), hash));
    EXPECT_TRUE(files.remove(root.filePath(QStringLiteral("missing.rtf"))));
    EXPECT_EQ(*files.read(path), QByteArray("new"));
}
