/*
 * Checks that a record exists only while one of its fields differs from its default, so setting
 * the last changed field back removes it. The predicate that returns true for whatever it gets
 * serves as the probe for any record at all.
 */
#include "services/library/DocumentEntry.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(DocumentEntriesTest, ARecordLivesOnlyWhileItHoldsSomething)
{
    DocumentEntries entries;
    const QUuid id = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    EXPECT_FALSE(entries.any([](const DocumentEntry&) { return true; }));
    EXPECT_EQ(entries[id].activeWrites, 0); // an unknown document has an empty record

    entries.setLoadedContentHash(id, QStringLiteral("abc"));
    entries.edit(id, [](DocumentEntry& e) { e.restorePhase = RestorePhase::preparing; });
    entries.edit(other, [](DocumentEntry& e) { e.cloudDeleted = true; });
    EXPECT_EQ(entries.loadedContentHash(id), QStringLiteral("abc"));
    EXPECT_TRUE(entries.isRestoreInProgress(id));
    EXPECT_TRUE(entries.isDeletedAnywhere(other));
    // The second document has a record as well, but with its restore phase at the default, so the
    // filter passes it over.
    EXPECT_EQ(entries.idsWhere([](const DocumentEntry& e) { return e.isRestoreInProgress(); }), QSet<QUuid>{id});

    // Each field keeps a record alive on its own; once all are back to their defaults it goes.
    entries.setLoadedContentHash(id, std::nullopt);
    // Clearing the hash must leave the phase set through edit untouched.
    EXPECT_TRUE(entries.any([](const DocumentEntry& e) { return e.restorePhase == RestorePhase::preparing; }));
    entries.edit(id, [](DocumentEntry& e) { e.restorePhase = RestorePhase::none; });
    // The first id is gone, and the other stays for its flag alone.
    EXPECT_EQ(entries.idsWhere([](const DocumentEntry&) { return true; }), QSet<QUuid>{other});
    entries.edit(other, [](DocumentEntry& e) { e.cloudDeleted = false; });
    EXPECT_FALSE(entries.any([](const DocumentEntry&) { return true; }));
}
