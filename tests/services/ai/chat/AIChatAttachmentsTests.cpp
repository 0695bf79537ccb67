// The manuscript attachment on its own: the newest draft handed in wins, the current chat's
// artifact is known to fit it or is stale, and a draft over the limit goes as labelled excerpts
// with a notice that says so.

#include "services/ai/AIChatPartsSupport.h"

#include "services/ai/chat/AIChatAttachments.h"
#include "services/ai/chat/AIChatText.h"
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
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.startsWith(QStringLiteral("ai-context viewmodel-update")))
            logged << m;
    });
    attachments.updateSource(draft); // prepared on a worker (a fast one may be done already)
    settle();
    attachments.updateSource(std::nullopt);
    attachments.updateSource(draft);
    settle();
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 3);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral(
        "ai-context viewmodel-update sourceChars=43 normalizedChars=41 hasFingerprint=true elapsed=")))
        << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains(QStringLiteral(" hasFingerprint=false "))) << logged[1].toStdString();
    EXPECT_EQ(attachments.status().kind, Kind::stale); // the chat holds no artifact of it yet

    attachments.refreshArtifact();
    EXPECT_EQ(attachments.status(), DocumentContextStatus::current(false));
    EXPECT_EQ(chat->documentContextArtifact(), AIChatAttachments::normalizedText(draft));
    EXPECT_EQ(chat->documentContextFingerprint(), attachments.sourceFingerprint());

    // The same draft again is known at once. A draft that differs only in white space never
    // makes the status stale, not even while it is being prepared.
    attachments.updateSource(draft);
    EXPECT_FALSE(attachments.isPreparing());
    EXPECT_EQ(attachments.status(), DocumentContextStatus::current(false));
    std::vector<DocumentContextStatus> seen;
    const auto watch = QObject::connect(&attachments, &AIChatAttachments::statusChanged,
                                        [&] { seen.push_back(attachments.status()); });
    attachments.updateSource(QStringLiteral("Mara\tkeeps the light.\r\n\r\n\r\nThe harbor\u00A0 sleeps.  "));
    EXPECT_EQ(attachments.status(), DocumentContextStatus::current(false));
    settle();
    EXPECT_EQ(attachments.status(), DocumentContextStatus::current(false));
    EXPECT_TRUE(seen.empty());
    QObject::disconnect(watch);

    // Another text makes it stale once its fingerprint is known (a short one may be known before
    // updateSource returns); the newest of two drafts handed in a row is the one attached.
    attachments.updateSource(QStringLiteral("An older draft."));
    attachments.updateSource(QStringLiteral("The newest draft."));
    settle();
    EXPECT_EQ(attachments.status().kind, Kind::stale);
    EXPECT_EQ(attachments.latestSource(QStringLiteral("An older draft.")), "The newest draft.");
    EXPECT_EQ(attachments.status().kind, Kind::stale);

    // Switched off in the settings, nothing is attached.
    settings->includeDocumentContext = false;
    attachments.refreshStatus();
    EXPECT_EQ(attachments.status().kind, Kind::unavailable);
    EXPECT_FALSE(attachments.resolvePayload(*chat, draft, false));
}

// Characters are user-perceived characters, whatever the script: clusters made by spacing marks
// (Thai and Lao SARA AM), prepended characters and CR LF count once.
TEST_F(AttachmentTest, CharactersAreCountedAsTheReaderSeesThem)
{
    const struct {
        const char* name;
        QString text;
        qint64 characters;
    } cases[] = {
        {"latin", QStringLiteral("Mara"), 4},
        {"thai sara am", QStringLiteral("\u0E01\u0E33\u0E19\u0E33"), 2},
        {"lao sara am", QStringLiteral("\u0E81\u0EB3"), 1},
        {"prepend", QStringLiteral("\u0600\u0661\u0662"), 2},
        {"cr lf", QStringLiteral("a\r\nb"), 3},
        {"combining mark", QStringLiteral("e\u0301"), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphemeText::countOf(c.text), c.characters) << c.name;

    // The attachment counts them so, and the status compares with that count.
    const QString thai = QStringLiteral("\u0E01\u0E33").repeated(10);
    const auto payload = attachments.resolvePayload(*chat, thai, false);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->sourceCharacterCount, 10);
    EXPECT_EQ(payload->artifactCharacterCount, 10);
    EXPECT_FALSE(payload->isCondensed());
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
