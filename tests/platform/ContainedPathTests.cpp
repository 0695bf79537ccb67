/*
 * Runs resolveContainedPath against a real folder tree, because the link cases depend on what is
 * on disk, not on the text alone. The tree is built first: assets is the root, private lies beside
 * it, and four links inside the root point within it, out of it or at nothing. A table then pairs
 * each stored path with the expected path under the root or the expected reason for refusal, and
 * one loop checks both outcomes.
 */
#include "platform/ContainedPath.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mirefell;
using Reason = ContainedPathError::Reason;

// Stored relative paths resolve under the root; every path that would leave it is refused,
// whether by its text or by a symbolic link inside the root.
TEST(ContainedPath, ResolvesInsideTheRootAndRefusesEscapes)
{
    test::TemporaryDataFolder folder;
    const QString root = folder.filePath("assets");
    const QString outside = folder.filePath("private");
    ASSERT_TRUE(QDir().mkpath(root + "/books/one"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(test::writeFile(outside + "/secret.txt", "secret"));
    ASSERT_TRUE(QFile::link(outside, root + "/books/escape"));
    ASSERT_TRUE(QFile::link(outside + "/secret.txt", root + "/linked.txt"));
    // Nothing is ever created at the target. The link must still be refused as OutsideRoot, not
    // taken for a file that is yet to be made, as new/not/yet/there.png is.
    ASSERT_TRUE(QFile::link(folder.filePath("nowhere"), root + "/dangling"));
    ASSERT_TRUE(QFile::link(root + "/books/one", root + "/inner"));

    struct Case {
        QString path;
        std::optional<QString> resolved; // relative to the root
        // Compared only when resolved is empty, so the rows for accepted paths leave it out.
        Reason reason = Reason::Empty;
    } cases[] = {
        {"books/one/map.png", QStringLiteral("books/one/map.png")},
        {"./books//one/./cover.jpg", QStringLiteral("books/one/cover.jpg")},
        {"new/not/yet/there.png", QStringLiteral("new/not/yet/there.png")},
        {"inner/map.png", QStringLiteral("inner/map.png")},           // a link that stays inside
        {"a..b/..c", QStringLiteral("a..b/..c")},                     // dots inside names are names
        {"", std::nullopt, Reason::Empty},
        {"./", std::nullopt, Reason::Empty},
        {"/etc/passwd", std::nullopt, Reason::Absolute},
        {"\\\\server\\share", std::nullopt, Reason::Absolute},
        {"..", std::nullopt, Reason::ParentReference},
        {"../private/secret.txt", std::nullopt, Reason::ParentReference},
        {"books/../../private", std::nullopt, Reason::ParentReference},
        {"books/one/..", std::nullopt, Reason::ParentReference},
        {"books\\..\\..\\private", std::nullopt, Reason::ParentReference},
        {QStringLiteral("books/a") + QChar(0) + "b", std::nullopt, Reason::InvalidCharacter},
        {"books/escape/secret.txt", std::nullopt, Reason::OutsideRoot},
        {"books/escape", std::nullopt, Reason::OutsideRoot},
        {"linked.txt", std::nullopt, Reason::OutsideRoot},
        {"dangling", std::nullopt, Reason::OutsideRoot},
    };
    for (const auto& c : cases) {
        const auto result = resolveContainedPath(root, c.path);
        if (c.resolved) {
            ASSERT_TRUE(result) << c.path.toStdString() << ": " << result.error().description().toStdString();
            // The link's own name stays in the result: inner/map.png comes back as
            // assets/inner/map.png, not as assets/books/one/map.png.
            EXPECT_EQ(*result, QDir(root).absolutePath() + "/" + *c.resolved);
        } else {
            ASSERT_FALSE(result) << c.path.toStdString();
            EXPECT_EQ(result.error().reason, c.reason) << c.path.toStdString();
            // A refusal must also carry text that can be shown, whatever its reason.
            EXPECT_FALSE(result.error().description().isEmpty());
        }
    }

    // A root that does not exist yet still resolves plain paths.
    const auto fresh = resolveContainedPath(folder.filePath("later"), QStringLiteral("x/y.png"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(*fresh, folder.filePath("later") + "/x/y.png");
}
