// An all-or-nothing group of changes whose save the store file refuses: what goes back, and what
// still counts as unsaved afterwards (the autosave writes whatever does).
#include "models/story/EntityProfile.h"
#include "models/writing/WritingSeries.h"
#include "services/story/StoreRollback.h"
#include "support/StoreFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace store_rollback_tests {

class StoreRollbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(path());
        ASSERT_TRUE(container);
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        other = context().create<WritingSeries>(QStringLiteral("Other"));
        mira = context().create<EntityProfile>(EntityType::character, QStringLiteral("Mira"), std::nullopt);
        mira->series = saga;
        ASSERT_TRUE(context().save());
        ASSERT_TRUE(test::execOnStoreFile(path(), "CREATE TRIGGER refuse BEFORE UPDATE ON EntityProfile "
                                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
                                                  "CREATE TRIGGER refuseNew BEFORE INSERT ON EntityProfile "
                                                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString path() const { return root.filePath(QStringLiteral("store.sqlite")); }
    // What the file holds for Mira, read by a fresh store.
    std::pair<QString, QString> storedMira()
    {
        auto reopened = test::openModelStore(path());
        for (EntityProfile* p : test::fetchAll<EntityProfile>(reopened->mainContext()))
            if (p->id() == mira->id())
                return {p->name(), p->series() ? p->series()->title() : QString()};
        return {};
    }

    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* saga = nullptr;
    WritingSeries* other = nullptr;
    EntityProfile* mira = nullptr;
};

TEST_F(StoreRollbackTest, AFailedSaveLeavesNothingPendingWhenEverythingIsBackAsSaved)
{
    story::StoreRollback rollback(context());
    rollback.keep(mira);
    mira->name = QStringLiteral("Mira Vale");
    mira->series = other;
    rollback.inserted(context().create<EntityProfile>(EntityType::character, QStringLiteral("Bo"), std::nullopt));

    const auto saved = rollback.save();
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().description().contains(QStringLiteral("disk is full")));
    EXPECT_EQ(mira->name(), QStringLiteral("Mira"));
    EXPECT_EQ(mira->series(), saga);
    EXPECT_EQ(saga->sharedProfiles(), std::vector<EntityProfile*>{mira});
    EXPECT_TRUE(other->sharedProfiles().empty());
    // Nothing is left for the autosave to retry (and fail on again).
    EXPECT_FALSE(mira->hasChanges());
    EXPECT_FALSE(context().hasChanges());

    // A later edit of the record is still tracked and written once the file takes writes.
    ASSERT_TRUE(test::execOnStoreFile(path(), "DROP TRIGGER refuse; DROP TRIGGER refuseNew"));
    mira->name = QStringLiteral("Mira Fell");
    EXPECT_TRUE(context().hasChanges());
    ASSERT_TRUE(context().save());
    EXPECT_EQ(storedMira(), std::make_pair(QStringLiteral("Mira Fell"), QStringLiteral("Saga")));
}

TEST_F(StoreRollbackTest, ChangesMadeBeforeTheGroupStayPending)
{
    mira->name = QStringLiteral("Mira Vale"); // the author's own edit, not saved yet
    story::StoreRollback rollback(context());
    rollback.keep(mira);
    mira->series = other;
    ASSERT_FALSE(rollback.save());

    EXPECT_EQ(mira->series(), saga);
    EXPECT_TRUE(mira->hasChanges());
    EXPECT_TRUE(context().hasChanges());
    ASSERT_TRUE(test::execOnStoreFile(path(), "DROP TRIGGER refuse; DROP TRIGGER refuseNew"));
    ASSERT_TRUE(context().save());
    EXPECT_EQ(storedMira(), std::make_pair(QStringLiteral("Mira Vale"), QStringLiteral("Saga")));
}

} // namespace store_rollback_tests

using namespace store_rollback_tests;
