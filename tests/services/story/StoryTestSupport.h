/*
 * Gives each test a fresh in-memory store and makes records in its main context. SetUp has to open
 * the container before any helper runs, because context() dereferences it. The helpers share one
 * counter, so each record they make is stamped one second after the one before, whatever its kind.
 */
#pragma once

// An in-memory store with the application's schema and helpers that make story-bible records.

#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace mirefell::test {

class StoryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        // A failed open ends SetUp here with container still null; GoogleTest then skips the test
        // body, so nothing dereferences it.
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        context().setAutosaveInterval(0);
    }
    store::ModelContext& context() { return container->mainContext(); }

    EntityProfile* profile(const QString& name, EntityType type = EntityType::character)
    {
        auto* p = context().create<EntityProfile>(type, name);
        // Incremented before use: the first record gets 12:00:01, the second 12:00:02, so stamps
        // never tie by accident.
        p->updatedAt = base.addSecs(++clock);
        return p;
    }
    EntityRelationship* relate(EntityProfile* source, EntityProfile* target,
                               RelationshipType type = RelationshipType::friend_, bool bidirectional = false)
    {
        auto* r = context().create<EntityRelationship>(source, target, type, std::nullopt, std::nullopt, bidirectional);
        r->updatedAt = base.addSecs(++clock);
        return r;
    }
    TimelineEvent* event(const QString& title, double position)
    {
        auto* e = context().create<TimelineEvent>(title, StoryEventType::battle);
        e->timelinePosition = position;
        e->updatedAt = base.addSecs(++clock);
        return e;
    }

    std::unique_ptr<store::ModelContainer> container;
    QDateTime base = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    int clock = 0;
};

} // namespace mirefell::test
