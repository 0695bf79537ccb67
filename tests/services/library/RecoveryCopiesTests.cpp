// Where recovery copies live: in the application's data folder beside the store, so the one
// folder the README names holds every word the application kept; copies an earlier version
// kept elsewhere are moved there and offered as before.

#include "services/library/RecoveryCopies.h"

#include "platform/AppIdentity.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(RecoveryCopies, LiveInTheDataFolderAndTakeOverCopiesKeptElsewhereBefore)
{
    test::TemporaryDataFolder folder;
    WritingDocument earlier;
    earlier.id = QUuid::createUuid();
    earlier.title = QStringLiteral("Kept by an earlier version");
    earlier.content = AttributedString(QStringLiteral("Words from before."));
    ASSERT_TRUE(RecoveryCopies(RecoveryCopies::legacyFolder()).keep(earlier, std::nullopt));

    WritingDocument now = earlier;
    now.id = QUuid::createUuid();
    now.title = QStringLiteral("Kept now");
    const auto kept = RecoveryCopies().keep(now, std::nullopt);
    ASSERT_TRUE(kept);
    EXPECT_EQ(QFileInfo(*kept).absolutePath(), QDir(AppIdentity::dataDirectory()).filePath(QStringLiteral("Recovery")));

    const std::vector<RecoveryCopies::Copy> copies = RecoveryCopies().list();
    ASSERT_EQ(copies.size(), 2u);
    for (const RecoveryCopies::Copy& copy : copies)
        EXPECT_EQ(QFileInfo(copy.path).absolutePath(), RecoveryCopies::defaultFolder()) << copy.title.toStdString();
    EXPECT_FALSE(QFileInfo::exists(RecoveryCopies::legacyFolder())) << "the old folder goes once it is empty";
}
