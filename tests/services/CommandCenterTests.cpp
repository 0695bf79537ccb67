#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/editor/EditorContentSyncBarrier.h"
#include "services/editor/PendingEditorContentSyncQuery.h"

#include "platform/Uuid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace mirefell;
using Scopes = ActiveDocumentEditorScopeStore;

namespace {

// A stand-in editor: acts only on notifications addressed to its scope, as editors do.
struct Editor {
    QString scopeID;
    QObject context;
    QStringList received;

    Editor(CommandCenter& center, QString scope) : scopeID(std::move(scope))
    {
        for (auto name : {CommandNames::formatBold, CommandNames::insertAIText})
            center.observe(name, &context, [this](const CommandNotification& n) {
                if (Scopes::matches(n, scopeID))
                    received << n.name;
            });
    }
};

// An editor that holds typed text back for a number of flushes.
struct HoldingEditor {
    QString scopeID;
    int flushesUntilPublished;
    int queries = 0;
    int flushingQueries = 0;
    QObject context;

    HoldingEditor(CommandCenter& center, QString scope, int flushes)
        : scopeID(std::move(scope)), flushesUntilPublished(flushes)
    {
        center.observe(CommandNames::queryPendingEditorContentSync, &context, [this](const CommandNotification& n) {
            auto* query = PendingEditorContentSyncQuery::from(n.object);
            if (!query || query->scopeID() != scopeID)
                return;
            ++queries;
            if (query->flush()) {
                ++flushingQueries;
                if (flushesUntilPublished > 0)
                    --flushesUntilPublished;
            }
            if (flushesUntilPublished > 0)
                query->reportPendingSync();
        });
    }
};

template <class T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

TEST(CommandNames, SeventyTwoDistinctNamesEqualToTheirText)
{
    const auto& all = CommandNames::all();
    EXPECT_EQ(all.size(), 72u);
    QSet<QString> distinct;
    for (QLatin1String name : all) {
        distinct.insert(name);
        EXPECT_TRUE(CommandNames::addressing(name).has_value()) << name.data();
    }
    EXPECT_EQ(distinct.size(), 72);
    EXPECT_EQ(QString(CommandNames::formatBold), "formatBold");
    EXPECT_EQ(CommandNames::addressing("formatBold"), CommandAddressing::scope);
    EXPECT_EQ(CommandNames::addressing("toggleSidebar"), CommandAddressing::none);
    EXPECT_EQ(CommandNames::addressing("queryPendingEditorContentSync"), CommandAddressing::query);
    EXPECT_FALSE(CommandNames::addressing("formatbold"));
}

TEST(CommandCenter, DeliversSynchronouslyToObserversOfTheNameOnly)
{
    CommandCenter center;
    QObject context;
    std::vector<CommandNotification> seen;
    center.observe(CommandNames::searchDocuments, &context, [&](const CommandNotification& n) { seen.push_back(n); });

    center.post(CommandNames::toggleSidebar);
    EXPECT_TRUE(seen.empty());
    center.post(CommandNames::searchDocuments, QVariant(), QVariantMap{{"query", "dragon"}});
    ASSERT_EQ(seen.size(), 1u);   // delivered before post returned
    EXPECT_EQ(seen[0].value("query"), "dragon");
    center.post(CommandNames::searchDocuments);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].userInfo.has_value());   // no user info at all, not an empty map

    // A post from another thread is delivered on the GUI thread before the post returns.
    Qt::HANDLE deliveredOn = nullptr;
    center.observe(CommandNames::newDocument, &context,
                   [&](const CommandNotification&) { deliveredOn = QThread::currentThreadId(); });
    std::unique_ptr<QThread> sender(QThread::create([&] { center.post(CommandNames::newDocument); }));
    sender->start();
    while (!sender->wait(5))
        QCoreApplication::processEvents();
    EXPECT_EQ(deliveredOn, QThread::currentThreadId());

    // Observers go with their context.
    { QObject shortLived;
      center.observe(CommandNames::zoomIn, &shortLived, [&](const CommandNotification& n) { seen.push_back(n); }); }
    center.post(CommandNames::zoomIn);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ActiveDocumentEditorScopeStore, OneCommandReachesExactlyOneEditor)
{
    CommandCenter center;
    Scopes scopes;
    const QString document = Uuid::make();
    Editor main(center, Scopes::mainEditorScopeID(document.toLower()));
    Editor popOutA(center, Scopes::makeDocumentWindowEditorScopeID());
    Editor popOutB(center, Scopes::makeDocumentWindowEditorScopeID());
    EXPECT_EQ(main.scopeID, "main-document-editor-" + document);
    EXPECT_NE(popOutA.scopeID, popOutB.scopeID);

    // No active editor: the command carries no object and reaches nobody.
    center.post(CommandNames::formatBold, scopes.activeNotificationObject());
    scopes.activate(popOutA.scopeID);
    center.post(CommandNames::formatBold, scopes.activeNotificationObject());
    center.post(CommandNames::insertAIText, main.scopeID, QVariantMap{{"text", "Hi"}});
    EXPECT_EQ(main.received, QStringList{"insertAIText"});
    EXPECT_EQ(popOutA.received, QStringList{"formatBold"});
    EXPECT_TRUE(popOutB.received.isEmpty());

    // Matching: only a string equal to the scope id.
    PendingEditorContentSyncQuery query(main.scopeID, true);
    EXPECT_TRUE(Scopes::matches(QVariant(main.scopeID), main.scopeID));
    EXPECT_FALSE(Scopes::matches(QVariant(main.scopeID.toUtf8()), main.scopeID)); // bytes are not a string
    EXPECT_FALSE(Scopes::matches(QVariant(), main.scopeID));
    EXPECT_FALSE(Scopes::matches(QVariant(42), QStringLiteral("42")));
    EXPECT_FALSE(Scopes::matches(QVariant::fromValue(static_cast<QObject*>(&query)), main.scopeID));
    EXPECT_FALSE(Scopes::matches(QVariant(Scopes::mainEditorPrefix), main.scopeID));   // no prefix matching
}

TEST(ActiveDocumentEditorScopeStore, ActivateAlwaysNotifiesClearOnlyItsOwnId)
{
    Scopes scopes;
    QSignalSpy changes(&scopes, &Scopes::activeScopeIDChanged);
    scopes.clear("nobody");   // none active: nothing
    EXPECT_EQ(changes.count(), 0);
    scopes.activate("a");
    scopes.activate("a");   // already active: still announced
    EXPECT_EQ(changes.count(), 2);
    scopes.activate("b");
    scopes.clear("a");      // a window that went after another editor became active
    EXPECT_EQ(scopes.activeScopeID(), std::optional<QString>("b"));
    EXPECT_EQ(changes.count(), 3);
    scopes.clear("b");
    EXPECT_FALSE(scopes.activeScopeID());
    EXPECT_FALSE(scopes.activeNotificationObject().isValid());
    EXPECT_EQ(changes.count(), 4);
}

TEST(EditorContentSyncBarrier, WaitsAtMostThreePassesForAHeldEdit)
{
    CommandCenter center;
    struct Case {
        int flushesUntilPublished;   // how many flushing queries the editor needs
        bool expected;
        int pendingCalls;
        int settles;
    };
    // 0: holds nothing; 1: publishes at the first flush; 2: during the first wait; 9: never.
    const std::vector<Case> cases{{0, true, 0, 0}, {1, true, 0, 0}, {2, true, 1, 1}, {9, false, 3, 3}};
    for (const Case& c : cases) {
        HoldingEditor editor(center, Scopes::makeDocumentWindowEditorScopeID(), c.flushesUntilPublished);
        int pendingCalls = 0;
        int settles = 0;
        const bool result = run(EditorContentSyncBarrier::waitForPendingSync(
            editor.scopeID, [&] { ++pendingCalls; },
            [&]() -> QCoro::Task<void> { ++settles; co_return; }, center));
        EXPECT_EQ(result, c.expected) << c.flushesUntilPublished;
        EXPECT_EQ(pendingCalls, c.pendingCalls) << c.flushesUntilPublished;
        EXPECT_EQ(settles, c.settles) << c.flushesUntilPublished;
        if (c.flushesUntilPublished == 9) {   // three flushing queries and a last one that does not flush
            EXPECT_EQ(editor.flushingQueries, 3);
            EXPECT_EQ(editor.queries, 4);
        }
    }

    // Nobody answers: true at once, no pending call, no wait.
    int pendingCalls = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(run(EditorContentSyncBarrier::waitForPendingSync("document-manager-nobody", [&] { ++pendingCalls; },
                                                                 {}, center)));
    EXPECT_EQ(pendingCalls, 0);
    EXPECT_LT(clock.elapsed(), 800);

    // Without a settle hook the pass waits the fixed pause.
    HoldingEditor slow(center, Scopes::makeDocumentWindowEditorScopeID(), 2);
    clock.restart();
    EXPECT_TRUE(run(EditorContentSyncBarrier::waitForPendingSync(slow.scopeID, {}, {}, center)));
    EXPECT_GE(clock.elapsed(), 800);

    // flushPendingSync asks with flush on and does not wait.
    HoldingEditor held(center, "main-document-editor-X", 9);
    EditorContentSyncBarrier::flushPendingSync(held.scopeID, center);
    EXPECT_EQ(held.flushingQueries, 1);
}
