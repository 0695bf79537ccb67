// The manuscript attachment on its own: the newest draft handed in wins, the current chat's
// artifact is known to fit it or is stale, and a draft over the limit goes as labelled excerpts
// with a notice that says so.

#include "services/ai/AIChatPartsSupport.h"

#include "services/ai/chat/AIChatAttachments.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/chat/ChatModelChoice.h"

#include <qcoro/qcorotask.h>

using namespace mirefell;
using namespace mirefell::ai;

namespace mirefell::test::chat_parts {
namespace {

class AttachmentTest : public ChatPartsTest {
protected:
    void SetUp() override
    {
        ChatPartsTest::SetUp();
        chat = addSession(QStringLiteral("Draft talk"), 1);
        ASSERT_TRUE(context->save());
        sessions.loadSessions();
        ASSERT_EQ(sessions.currentSession(), chat);
    }
    void settle() { QCoro::waitFor(attachments.settled()); }

    AIServiceManager manager{AppVariant::direct};
    ChatModelChoice models{manager};
    AIChatAttachments attachments{sessions, models};
    ChatSession* chat = nullptr;
};

using Kind = DocumentContextStatus::Kind;

TEST_F(AttachmentTest, TheNewestDraftWinsAndTheChatsArtifactFollowsIt)
{
    EXPECT_EQ(attachments.status().kind, Kind::unavailable);
    const QString draft = QStringLiteral("Mara keeps   the light.\n\nThe harbor sleeps.");
    attachments.updateSource(draft);
    EXPECT_TRUE(attachments.isPreparing());
    settle();
    EXPECT_EQ(attachments.status().kind, Kind::stale); // the chat holds no artifact of it yet

    attachments.refreshArtifact();
    EXPECT_EQ(attachments.status(), DocumentContextStatus::current(false));
    EXPECT_EQ(chat->documentContextArtifact(), AIChatAttachments::normalizedText(draft));
    EXPECT_EQ(chat->documentContextFingerprint(), attachments.sourceFingerprint());

    // The same draft again is known at once; another one makes the artifact stale at once.
    attachments.updateSource(draft);
    EXPECT_FALSE(attachments.isPreparing());
    EXPECT_EQ(attachments.status(), DocumentContextStatus::current(false));
    attachments.updateSource(QStringLiteral("An older draft."));
    EXPECT_EQ(attachments.status().kind, Kind::stale);
    attachments.updateSource(QStringLiteral("The newest draft."));
    settle();
    EXPECT_EQ(attachments.latestSource(QStringLiteral("An older draft.")), "The newest draft.");
    EXPECT_EQ(attachments.status().kind, Kind::stale);

    // Switched off in the settings, nothing is attached.
    settings->includeDocumentContext = false;
    attachments.refreshStatus();
    EXPECT_EQ(attachments.status().kind, Kind::unavailable);
    EXPECT_FALSE(attachments.resolvePayload(*chat, draft, false));
}

TEST_F(AttachmentTest, ADraftOverTheLimitGoesAsLabelledExcerptsWithANotice)
{
    settings->contextCharacterLimit = 3600;
    QString source;
    for (int i = 0; i < 800; ++i)
        source += QStringLiteral("word%1 ").arg(i % 10);
    const auto payload = attachments.resolvePayload(*chat, source, false);
    ASSERT_TRUE(payload);
    EXPECT_TRUE(payload->isCondensed());
    EXPECT_LE(payload->artifactCharacterCount, 3600);
    EXPECT_TRUE(payload->artifact.startsWith(QStringLiteral("[Beginning]\n")));
    EXPECT_EQ(chat->documentContextArtifact(), payload->artifact);
    EXPECT_EQ(attachments.status(), DocumentContextStatus::current(true));
    EXPECT_TRUE(AIChatAttachments::promptSection(*payload).contains(
        QStringLiteral("Attachment Status: Condensed manuscript excerpts are attached")));

    attachments.updateTruncationMessage(payload);
    ASSERT_TRUE(attachments.truncationMessage());
    EXPECT_TRUE(attachments.truncationMessage()->startsWith(QStringLiteral("Document context condensed from 4.8K chars to ")));
    EXPECT_TRUE(attachments.truncationMessage()->endsWith(QStringLiteral("within your current AI context limit (3.6K chars).")));

    // The stored excerpts serve the next turn of the same draft.
    chat->documentContextArtifact = QStringLiteral("[Beginning]\nkept");
    const auto again = attachments.resolvePayload(*chat, source, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->artifact, "[Beginning]\nkept");
    attachments.updateTruncationMessage(std::nullopt);
    EXPECT_FALSE(attachments.truncationMessage());
}

} // namespace
} // namespace mirefell::test::chat_parts
