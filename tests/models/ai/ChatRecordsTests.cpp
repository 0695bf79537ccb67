/*
 * Exercises chat sessions and their messages, first as plain objects and then through a store on
 * disk or in memory. A message is built by a constructor or factory, linked to its session, and
 * listed by it once appended; streaming text, usage and finish reason are then set on the message,
 * while the session keeps its own totals, title and cached context. Tests on time stamps set
 * updatedAt to a fixed old date first, so a later value proves a stamp. The last test alters the
 * database table directly between two uses of the same store.
 */
#include "models/ModelSchema.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContext.h"
#include "platform/store/Sqlite.h"
#include "support/StoreFile.h"
#include "support/TestFolders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {
// A date well in the past makes a fresh stamp strictly greater without any waiting, and an
// unchanged value proves that nothing was stamped. The list test also counts its minutes from
// here.
const QDateTime longAgo = QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);

// Builds an equal value on each call, so one copy can be stored and another compared with what is
// read back. The chapter is left unset on purpose of the checks on its absence.
SeriesAnswerSources sampleSources()
{
    SeriesPassageCitation cited;
    cited.id = 3;
    cited.documentID = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    cited.title = QStringLiteral("The Long Night");
    // The time ends in 250 milliseconds, so the comparisons after encoding and after reopening the
    // store also require the fraction of a second to survive.
    cited.revision = QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC);
    cited.fingerprint = QString(64, u'a');
    cited.location = 10;
    cited.length = 42;
    cited.passageDigest = QString(64, u'b');
    return {1, QStringLiteral("series-1"), QStringLiteral("How does it open?"), {cited}};
}
} // namespace

TEST(ChatRecords, NewMessagesAndSessionsStartAtTheirDefaults)
{
    // Taken before the message is built; together with the clock read afterwards it brackets the
    // timestamp, so the check does not depend on the speed of the run.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    ChatMessage message(MessageRole::assistant, QStringLiteral("Hi"));
    EXPECT_EQ(message.id().size(), 36);
    EXPECT_TRUE(Uuid::isCanonical(message.id()));
    EXPECT_GE(message.timestamp(), before);
    EXPECT_LE(message.timestamp(), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(message.roleRaw(), QStringLiteral("assistant"));
    EXPECT_EQ(message.totalTokens(), 0);
    EXPECT_EQ(message.estimatedCost(), 0.0);
    // These are optional values, so the test is for absence. For includesManuscriptContext that
    // makes three states: yes, no and not recorded.
    EXPECT_FALSE(message.model() || message.finishReason() || message.includesManuscriptContext());
    EXPECT_FALSE(message.isStreaming() || message.wasCancelled());
    EXPECT_EQ(message.session(), nullptr);

    ChatSession session;
    ChatSession other;
    EXPECT_EQ(session.title(), QStringLiteral("New Chat"));
    EXPECT_EQ(session.providerRaw(), QStringLiteral("ollama"));
    EXPECT_TRUE(session.model().isEmpty());
    EXPECT_EQ(session.totalTokens(), 0);
    EXPECT_EQ(session.totalCost(), 0.0);
    EXPECT_FALSE(session.documentContextArtifact() || session.documentContextFingerprint()
                 || session.documentContextArtifactLimit() || session.documentContextUpdatedAt()
                 || session.carryForwardSummary() || session.dashboardScope() || session.manuscriptSeriesID()
                 || session.compactedFromSessionID() || session.compactedAt());
    EXPECT_FALSE(session.isTitleGenerated() || session.wasAutoCompacted() || session.isPinned() || session.isArchived());
    EXPECT_EQ(session.messageCount(), 0);
    EXPECT_TRUE(Uuid::isCanonical(session.id()));
    EXPECT_NE(session.id(), other.id());
    // The two times may be equal, but a new session must not look older in its update than in its
    // creation.
    EXPECT_GE(session.updatedAt(), session.createdAt());

    // The initialiser's message is attached to its session, which lists it once appended.
    ChatSession started(QStringLiteral("Plot"), AIProviderType::anthropic, QStringLiteral("claude"));
    EXPECT_EQ(started.providerRaw(), QStringLiteral("anthropic"));
    // Passing the session sets only the message's link here; appendMessage is the step after which
    // the count is checked. The returned owner stays in this scope while the session lists the raw
    // pointer.
    auto user = ChatMessage::userMessage(QStringLiteral("Q"), &started);
    EXPECT_EQ(user->session(), &started);
    started.updatedAt = longAgo;
    started.appendMessage(user.get());
    EXPECT_EQ(started.messageCount(), 1);
    EXPECT_EQ(started.updatedAt(), longAgo) << "appending never stamps the session";
}

TEST(ChatRecords, StoredRawValuesReadThroughTheirFallbacks)
{
    // Role names are matched exactly, so the capital in "Assistant" is enough to make it a user
    // message, as are an empty text and the unlisted "tool".
    const std::pair<QString, MessageRole> roles[] = {
        {QStringLiteral("system"), MessageRole::system}, {QStringLiteral("assistant"), MessageRole::assistant},
        {QString(), MessageRole::user}, {QStringLiteral("Assistant"), MessageRole::user},
        {QStringLiteral("tool"), MessageRole::user}};
    for (const auto& [raw, role] : roles) {
        ChatMessage m;
        m.roleRaw = raw;
        EXPECT_EQ(m.role(), role) << raw.toStdString();
        // Comparing all three predicates with the expected role shows that exactly one of them
        // holds for each raw text, fallbacks included.
        EXPECT_EQ(m.isUser(), role == MessageRole::user);
        EXPECT_EQ(m.isAssistant(), role == MessageRole::assistant);
        EXPECT_EQ(m.isSystem(), role == MessageRole::system);
    }
    const std::pair<QString, AIProviderType> providers[] = {
        {QStringLiteral("openai_compatible_local"), AIProviderType::openAICompatibleLocal},
        {QStringLiteral("Anthropic"), AIProviderType::ollama}, {QStringLiteral(" openai"), AIProviderType::ollama},
        {QString(), AIProviderType::ollama}};
    // The fallback belongs to the reading side only: after provider() has answered ollama, the raw
    // text is still the one that was stored.
    for (const auto& [raw, provider] : providers) {
        ChatSession s;
        s.providerRaw = raw;
        EXPECT_EQ(s.provider(), provider) << raw.toStdString();
        EXPECT_EQ(s.providerRaw(), raw);
    }
    ChatSession s;
    s.setProvider(AIProviderType::anthropic);
    EXPECT_EQ(s.providerRaw(), QStringLiteral("anthropic"));
}

TEST(ChatRecords, IncompleteReplyNoticeOnlyForFinishedAssistantReplies)
{
    // One row gives a message's state and the start of the notice it should produce. Only the
    // start is compared, so the rest of a notice can be reworded without touching the table.
    struct Case {
        MessageRole role;
        bool streaming;
        bool cancelled;
        std::optional<QString> reason;
        const char* notice; // start of the notice, nullptr for none
    };
    // Reasons are compared without regard to case: "STOP" counts as complete and "LENGTH" as the
    // output limit. An absent reason gives no notice, but an empty one is a reason that confirms
    // nothing. The last four rows reuse "length", which would give a notice for a finished
    // assistant reply, to show that the role, streaming or cancellation suppresses it. The text
    // "cancelled" without its flag does not.
    const Case cases[] = {
        {MessageRole::assistant, false, false, QStringLiteral("STOP"), nullptr},
        {MessageRole::assistant, false, false, QStringLiteral("End_Turn"), nullptr},
        {MessageRole::assistant, false, false, QStringLiteral("Completed"), nullptr},
        {MessageRole::assistant, false, false, std::nullopt, nullptr},
        {MessageRole::assistant, false, false, QStringLiteral("LENGTH"), "Response reached its output limit"},
        {MessageRole::assistant, false, false, QString(), "The provider did not confirm"},
        {MessageRole::assistant, false, false, QStringLiteral("cancelled"), "The provider did not confirm"},
        {MessageRole::assistant, false, false, QStringLiteral("error"), "The response was interrupted."},
        {MessageRole::user, false, false, QStringLiteral("length"), nullptr},
        {MessageRole::system, false, false, QStringLiteral("length"), nullptr},
        {MessageRole::assistant, true, false, QStringLiteral("length"), nullptr},
        {MessageRole::assistant, false, true, QStringLiteral("length"), nullptr},
    };
    for (const Case& c : cases) {
        ChatMessage m(c.role);
        // The content must not be empty, because the "error" row expects a notice that is withheld
        // when no text has arrived.
        m.content = QStringLiteral("Some of the reply");
        m.isStreaming = c.streaming;
        m.wasCancelled = c.cancelled;
        m.finishReason = c.reason;
        const auto notice = m.incompleteResponseMessage();
        // An absent reason has no text to print, so the failure label needs a substitute of its
        // own.
        const std::string label = c.reason ? c.reason->toStdString() : "(none)";
        if (!c.notice)
            EXPECT_EQ(notice, std::nullopt) << label;
        else
            EXPECT_TRUE(notice && notice->startsWith(QLatin1String(c.notice))) << label;
    }

    // A reply that failed before any text came has nothing partial to tell of; one that simply
    // ended without a completion still says so.
    ChatMessage failedEmpty(MessageRole::assistant);
    // The capital again tests that case is ignored; with "error" and no content, the same reason
    // that gave a notice in the table gives none.
    failedEmpty.finishReason = QStringLiteral("Error");
    EXPECT_EQ(failedEmpty.incompleteResponseMessage(), std::nullopt);
    ChatMessage endedEmpty(MessageRole::assistant);
    // This reason is not an error, so the missing content does not suppress the notice.
    endedEmpty.finishReason = QStringLiteral("incomplete");
    EXPECT_TRUE(endedEmpty.incompleteResponseMessage().has_value());
}

TEST(ChatRecords, ReplyStreamsFinishesOrIsCancelled)
{
    ChatSession session;
    // A streaming message starts as an empty assistant reply with its model already known; the
    // text follows in pieces.
    auto reply = ChatMessage::streamingMessage(&session, QStringLiteral("llama3"));
    EXPECT_TRUE(reply->isAssistant());
    EXPECT_TRUE(reply->isStreaming());
    EXPECT_TRUE(reply->content().isEmpty());
    EXPECT_EQ(reply->model(), QStringLiteral("llama3"));
    // Pieces are joined exactly as they come. The space in "Once upon" is the one at the end of
    // the first piece, so callers must pass white space through.
    reply->appendContent(QStringLiteral("Once "));
    reply->appendContent(QStringLiteral("upon"));
    EXPECT_EQ(reply->content(), QStringLiteral("Once upon"));

    reply->finishStreaming(QStringLiteral("length"));
    EXPECT_FALSE(reply->isStreaming());
    EXPECT_EQ(reply->finishReason(), QStringLiteral("length"));
    // Finishing again replaces the reason, and passing none clears the earlier "length" instead of
    // keeping it.
    reply->finishStreaming(std::nullopt);
    EXPECT_EQ(reply->finishReason(), std::nullopt);

    reply->setUsage(10, 5, 0.5);
    // A message's usage is replaced, not summed: the second call gives 120 + 30 = 150 tokens and a
    // cost of 0.01, where adding would give 165 and 0.51. A session's addUsage accumulates
    // instead.
    reply->setUsage(120, 30, 0.01);
    EXPECT_EQ(reply->promptTokens(), 120);
    EXPECT_EQ(reply->totalTokens(), 150);
    EXPECT_DOUBLE_EQ(reply->estimatedCost(), 0.01);

    auto cancelled = ChatMessage::streamingMessage();
    // Cancelling ends the stream and sets both the flag and the reason. The flag is what silences
    // the notice, since the reason alone would produce one.
    cancelled->markCancelled();
    EXPECT_FALSE(cancelled->isStreaming());
    EXPECT_TRUE(cancelled->wasCancelled());
    EXPECT_EQ(cancelled->finishReason(), QStringLiteral("cancelled"));
    EXPECT_EQ(cancelled->incompleteResponseMessage(), std::nullopt);
}

TEST(ChatRecords, AnswerSourcesAndLibraryActionsReadLeniently)
{
    ChatMessage m(MessageRole::assistant);
    EXPECT_EQ(m.seriesAnswerSources(), std::nullopt);
    const SeriesAnswerSources sources = sampleSources();
    m.setSeriesAnswerSources(sources);
    EXPECT_EQ(m.seriesAnswerSources(), sources);
    // This searches the raw bytes for the word, which works because neither the title nor the
    // question in the sample contains it.
    EXPECT_FALSE(m.seriesAnswerSourcesData()->contains("chapter")) << "an absent chapter is left out";
    // A label is the citation number, the title and the chapter, with a fixed phrase standing in
    // when the chapter is absent.
    EXPECT_EQ(sources.citations[0].label(), QStringLiteral("[3] The Long Night \u00B7 No chapter heading"));

    // Keys in another order and a lower-case document id still read; another version, a
    // missing digest or bytes that are not JSON read as no sources and stay stored.
    const QByteArray reordered = R"({"citations":[{"passageDigest":"d","length":2,"location":0,"fingerprint":"f",)"
                                 R"("revision":1.5,"chapter":"Chapter Two","title":"T","documentID":)"
                                 R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5f","id":1}],"question":"q","seriesID":"s","version":1})";
    m.seriesAnswerSourcesData = reordered;
    ASSERT_TRUE(m.seriesAnswerSources());
    // The document id was written in lower case and comes back in upper case, so ids can be
    // compared as plain text after reading.
    EXPECT_EQ(m.seriesAnswerSources()->citations[0].documentID, QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(m.seriesAnswerSources()->citations[0].label(), QStringLiteral("[1] T \u00B7 Chapter Two"));
    QByteArray version2 = reordered;
    // The replacement works on a copy and must match the bytes exactly; the JSON is written
    // without spaces around the colon for that.
    version2.replace("\"version\":1", "\"version\":2");
    QByteArray noDigest = reordered;
    // The comma goes with the key, so the remaining text is still valid JSON and is refused for
    // the missing digest, not for its syntax.
    noDigest.replace("\"passageDigest\":\"d\",", "");
    // The last entry is valid JSON too, but an array where an object is expected.
    for (const QByteArray& bad : {version2, noDigest, QByteArray("not json"), QByteArray("[]")}) {
        m.seriesAnswerSourcesData = bad;
        EXPECT_EQ(m.seriesAnswerSources(), std::nullopt) << bad.toStdString();
        EXPECT_EQ(m.seriesAnswerSourcesData(), bad);
    }
    // Setting no sources removes the bytes altogether, unlike the empty action list below, which
    // is stored as "[]".
    m.setSeriesAnswerSources(std::nullopt);
    EXPECT_FALSE(m.seriesAnswerSourcesData().has_value());

    EXPECT_TRUE(m.libraryActions().empty());
    m.setLibraryActions({});
    EXPECT_EQ(m.libraryActionsData(), QByteArray("[]"));
    LibraryAction rename;
    rename.kind = LibraryAction::Kind::renameDocument;
    rename.targetID = QStringLiteral("D");
    rename.title = QStringLiteral("Homecoming");
    // The second action is left at its defaults, which shows that such an entry can also be
    // written and read back without spoiling the list.
    m.setLibraryActions({rename, LibraryAction()});
    ASSERT_EQ(m.libraryActions().size(), 2u);
    EXPECT_EQ(m.libraryActions()[0], rename);
    // The kind alone does not make a readable action. The list then reads as empty, and no
    // exception or half-filled entry reaches the caller.
    m.libraryActionsData = QByteArray(R"([{"kind":"renameDocument"}])");
    EXPECT_TRUE(m.libraryActions().empty());
}

TEST(ChatRecords, SessionUsageTitleOrderAndCompactionNotice)
{
    ChatSession s;
    s.updatedAt = longAgo;
    s.addUsage(0, 0, 0);
    EXPECT_EQ(s.totalTokens(), 0);
    EXPECT_GT(s.updatedAt(), longAgo) << "even an empty usage stamps the session";
    // Session usage accumulates: prompts give 100 + 50 = 150, completions 20 + 10 = 30, and the
    // total is 180 at a cost of 0.25 + 0.5 = 0.75.
    s.addUsage(100, 20, 0.25);
    s.addUsage(50, 10, 0.5);
    EXPECT_EQ(s.totalPromptTokens(), 150);
    EXPECT_EQ(s.totalCompletionTokens(), 30);
    EXPECT_EQ(s.totalTokens(), 180);
    EXPECT_DOUBLE_EQ(s.totalCost(), 0.75);

    s.updatedAt = longAgo;
    // The title is kept as given, outer spaces and length included, so a caller that wants it
    // trimmed must do that first. The second argument is what marks it as generated.
    s.updateTitle(QStringLiteral("  A very long generated title  "), true);
    EXPECT_EQ(s.title(), QStringLiteral("  A very long generated title  "));
    EXPECT_TRUE(s.isTitleGenerated());
    EXPECT_GT(s.updatedAt(), longAgo);

    // Time order is stable: equal timestamps keep the stored order; the stored list is untouched.
    EXPECT_TRUE(s.sortedMessages().empty());
    EXPECT_EQ(s.firstUserMessage(), std::nullopt);
    const QDateTime t0 = QDateTime(QDate(2024, 3, 7), QTime(9, 0), Qt::UTC);
    // Owns the messages while the session lists raw pointers. Growth of the vector moves the
    // owners only, so the pointers returned by the helper stay valid.
    std::vector<std::unique_ptr<ChatMessage>> owned;
    auto add = [&](MessageRole role, const QString& text, const QDateTime& at) {
        owned.push_back(std::make_unique<ChatMessage>(role, text));
        owned.back()->timestamp = at;
        s.appendMessage(owned.back().get());
        return owned.back().get();
    };
    // The messages are appended out of time order on purpose: the latest comes first, and the next
    // two share the time t0.
    auto* laterUser = add(MessageRole::user, QStringLiteral("second question"), t0.addSecs(60));
    auto* system = add(MessageRole::system, QStringLiteral("rules"), t0);
    auto* firstUser = add(MessageRole::user, QStringLiteral("first question"), t0);
    auto* reply = add(MessageRole::assistant, QStringLiteral("answer"), t0.addSecs(30));
    // By time, system and firstUser tie at t0 and keep the order in which they were appended;
    // reply follows at 30 seconds and laterUser at 60.
    EXPECT_EQ(s.sortedMessages(), (std::vector<ChatMessage*>{system, firstUser, reply, laterUser}));
    EXPECT_EQ(s.messages(), (std::vector<ChatMessage*>{laterUser, system, firstUser, reply}));
    // The first question is found by time. In the stored list "second question" comes first, so a
    // plain walk through that list would give the wrong text.
    EXPECT_EQ(s.firstUserMessage(), QStringLiteral("first question"));

    ChatSession assistantOnly;
    ChatMessage only(MessageRole::assistant, QStringLiteral("hello"));
    ChatMessage rules(MessageRole::system, QStringLiteral("rules"));
    assistantOnly.appendMessage(&only);
    assistantOnly.appendMessage(&rules);
    // Without a user message the answer is no value; the assistant's and system's texts are not
    // used in its place.
    EXPECT_EQ(assistantOnly.firstUserMessage(), std::nullopt);

    // The compaction notice: a summary (spaces count) and fewer than five messages.
    struct Case {
        std::optional<QString> summary;
        bool withFifth;
        bool shown;
    };
    // The session already holds the four messages added above. The summary "x" therefore shows the
    // notice at four messages, and the last row hides it by adding a fifth.
    const Case cases[] = {
        {std::nullopt, false, false}, {QString(), false, false}, {QStringLiteral("x"), false, true},
        {QStringLiteral(" "), false, true}, {QStringLiteral("x"), true, false},
    };
    for (const Case& c : cases) {
        s.carryForwardSummary = c.summary;
        // Lives for one pass only, so it has to leave the session's list before the pass ends.
        // Removing it also brings the count back to four for any row added later.
        ChatMessage fifth;
        if (c.withFifth)
            s.appendMessage(&fifth);
        EXPECT_EQ(s.messageCount(), c.withFifth ? 5 : 4);
        EXPECT_EQ(s.shouldShowCompactionBanner(), c.shown) << (c.summary ? c.summary->toStdString() : "(none)");
        if (c.withFifth)
            s.messages.remove(&fifth);
    }
}

TEST(ChatRecords, DocumentContextCacheIsOneEntry)
{
    ChatSession s;
    s.updatedAt = longAgo;
    // The text is stored under two keys, its fingerprint and the character limit it was built
    // with. The store call also stamps the session.
    s.storeDocumentContext(QStringLiteral("context text"), QStringLiteral("fp-1"), 12000);
    EXPECT_GT(s.updatedAt(), longAgo);
    EXPECT_TRUE(s.documentContextUpdatedAt());
    EXPECT_EQ(s.reusableDocumentContext(QStringLiteral("fp-1"), 12000), QStringLiteral("context text"));
    EXPECT_EQ(s.reusableDocumentContext(QStringLiteral("fp-2"), 12000), std::nullopt);
    // Same fingerprint but another limit: a text cut for 12000 characters is not offered to a
    // caller asking for 8000.
    EXPECT_EQ(s.reusableDocumentContext(QStringLiteral("fp-1"), 8000), std::nullopt);
    // Overwrites the single entry, so the earlier text is gone although the keys are the same.
    s.storeDocumentContext(QString(), QStringLiteral("fp-1"), 12000);
    EXPECT_EQ(s.reusableDocumentContext(QStringLiteral("fp-1"), 12000), std::nullopt) << "an empty text is not reused";

    s.updatedAt = longAgo;
    // The argument decides whether clearing stamps the session. All four fields go together, so no
    // fingerprint is left that could match without its text.
    s.clearDocumentContext(false);
    EXPECT_EQ(s.updatedAt(), longAgo);
    EXPECT_FALSE(s.documentContextArtifact() || s.documentContextFingerprint() || s.documentContextArtifactLimit()
                 || s.documentContextUpdatedAt());
    // Nothing is left to clear at this point, yet asking for the stamp still gives one.
    s.clearDocumentContext(true);
    EXPECT_GT(s.updatedAt(), longAgo);
}

// A chat turn is stored and read back whole; deleting a session takes its messages with it,
// archiving keeps both.
TEST(ChatRecords, SessionsAndMessagesInTheStore)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("chat.store");
    QString keptId;
    QString deletedId;
    {
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        auto* session = context.create<ChatSession>(QStringLiteral("New Chat"), AIProviderType::openAI,
                                                    QStringLiteral("gpt-x"));
        // The ids are copied out because the object pointers are of no use once this store has
        // closed.
        keptId = session->id();
        // insert takes what the factory made and returns the pointer to use from here on. Linking,
        // inserting and appending are separate steps, so the message is appended explicitly
        // afterwards.
        auto* question = context.insert(ChatMessage::userMessage(QStringLiteral("Who is Anna?"), session));
        session->appendMessage(question);
        question->includesManuscriptContext = true;
        session->touch();
        auto* reply = context.insert(ChatMessage::streamingMessage(session, QStringLiteral("gpt-x")));
        session->appendMessage(reply);
        reply->appendContent(QStringLiteral("Anna is the ferryman's daughter."));
        // Another spelling of the output limit: it leads to the same notice as "length", as
        // checked after reopening.
        reply->finishStreaming(QStringLiteral("max_tokens"));
        reply->setUsage(120, 30, 0.002);
        // The message and the session are told separately. The session's total of 150 read back
        // below would be 300 if setUsage also passed its numbers on.
        session->addUsage(120, 30, 0.002);
        reply->setSeriesAnswerSources(sampleSources());
        session->updateTitle(QStringLiteral("Anna"), true);

        auto* doomed = context.create<ChatSession>();
        deletedId = doomed->id();
        doomed->appendMessage(context.insert(ChatMessage::userMessage(QStringLiteral("bye"), doomed)));
        // Saving first puts both sessions and all three messages in the store, so the removal that
        // follows acts on stored records and not on ones that were merely pending.
        ASSERT_TRUE(context.save());
        context.remove(doomed);
        session->isArchived = true;
        // The second save carries both the deletion and the archive flag; without it the reopened
        // store would still list two sessions.
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto& context = store->mainContext();
    auto sessions = context.fetch<ChatSession>();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 1u);
    ChatSession* session = sessions->front();
    EXPECT_EQ(session->id(), keptId);
    EXPECT_TRUE(session->isArchived());
    EXPECT_EQ(session->title(), QStringLiteral("Anna"));
    EXPECT_EQ(session->provider(), AIProviderType::openAI);
    EXPECT_EQ(session->totalTokens(), 150);
    // Three messages were saved, and only the question and the reply are left. The message of the
    // removed session was not deleted by any call of its own.
    EXPECT_EQ(*context.count<ChatMessage>(), 2) << "the deleted session's message went with it";
    const auto messages = session->sortedMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0]->isUser());
    // The link read from the store leads to the very object that the fetch returned, so the
    // comparison can be made by pointer.
    EXPECT_EQ(messages[1]->session(), session);
    EXPECT_EQ(messages[1]->content(), QStringLiteral("Anna is the ferryman's daughter."));
    EXPECT_FALSE(messages[1]->isStreaming());
    EXPECT_EQ(messages[1]->totalTokens(), 150);
    // Equality covers the whole citation, including the milliseconds of its revision and the
    // chapter that is still absent.
    EXPECT_EQ(messages[1]->seriesAnswerSources(), sampleSources());
    ASSERT_TRUE(messages[1]->incompleteResponseMessage());
    EXPECT_TRUE(messages[1]->incompleteResponseMessage()->startsWith(QLatin1String("Response reached")));
    EXPECT_EQ(messages[0]->includesManuscriptContext(), true);
    // The flag was not set on the reply, and it comes back as not recorded instead of false.
    EXPECT_EQ(messages[1]->includesManuscriptContext(), std::nullopt);
    EXPECT_EQ(session->firstUserMessage(), QStringLiteral("Who is Anna?"));
}

TEST(ChatRecords, SessionListsByChatNewestFirst)
{
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    context.setAutosaveInterval(0);
    // Creates a session for one kind of chat. The time is assigned last, after the other fields,
    // so the order in the lists rests on the given minutes alone.
    auto make = [&](const QString& title, std::optional<QString> scope, std::optional<QString> series, int minutes) {
        auto* s = context.create<ChatSession>(title);
        s->dashboardScope = scope;
        s->manuscriptSeriesID = series;
        s->updatedAt = longAgo.addSecs(minutes * 60);
        return s;
    };
    auto* homeOld = make(QStringLiteral("home old"), ChatSession::homeScope(), std::nullopt, 1);
    auto* homeNew = make(QStringLiteral("home new"), ChatSession::homeScope(), std::nullopt, 2);
    // At minute 3 this would head the home list if archived sessions were included.
    make(QStringLiteral("home archived"), ChatSession::homeScope(), std::nullopt, 3)->isArchived = true;
    auto* document = make(QStringLiteral("document"), std::nullopt, std::nullopt, 4);
    auto* saga = make(QStringLiteral("saga"), std::nullopt, QStringLiteral("S1"), 5);
    make(QStringLiteral("other saga"), std::nullopt, QStringLiteral("S2"), 6);

    // Returns the sessions themselves, so the lists below are compared by identity and order and
    // two equal titles could not be confused.
    auto titles = [&](const ChatSession::ListScope& scope) { return *ChatSession::listed(context, scope); };
    EXPECT_EQ(titles(ChatSession::ListScope::homeChat()), (std::vector<ChatSession*>{homeNew, homeOld}));
    // Asking for no series means sessions with neither a series nor a dashboard scope. The home
    // sessions have no series either, yet they stay out.
    EXPECT_EQ(titles(ChatSession::ListScope::chat(std::nullopt)), (std::vector<ChatSession*>{document}));
    EXPECT_EQ(titles(ChatSession::ListScope::chat(QStringLiteral("S1"))), (std::vector<ChatSession*>{saga}));

    // The new sessions lie at minutes 10 to 109. With the two earlier ones, 102 unarchived home
    // sessions qualify, enough to reach the limit.
    for (int i = 0; i < 100; ++i)
        make(QStringLiteral("more"), ChatSession::homeScope(), std::nullopt, 10 + i);
    const auto home = titles(ChatSession::ListScope::homeChat());
    EXPECT_EQ(home.size(), std::size_t(ChatSession::listLimit));
    // The newest session, at minute 109, comes first, so the limit is applied after sorting and
    // cuts off the oldest ones.
    EXPECT_EQ(home.front()->updatedAt(), longAgo.addSecs((10 + 99) * 60));
}

// A message stores exactly its fifteen properties, the session as its link. A store written by
// a version that kept a sixteenth column (the failure of an unanswered message) still opens,
// reads its messages, with what that column held left alone, and takes new messages.
TEST(ChatRecords, AMessageStoresItsFifteenPropertiesAndAStoreWithAnOldColumnStillOpens)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.sqlite"));
    {
        auto container = test::openModelStore(path);
        ASSERT_TRUE(container);
        auto& context = container->mainContext();
        auto* session = context.create<ChatSession>(QStringLiteral("Harbor"));
        auto* question = context.insert(ChatMessage::userMessage(QStringLiteral("Who is Anna?")));
        // The factory was given no session here; appending is what ties the message to it before
        // the save.
        session->appendMessage(question);
        ASSERT_TRUE(context.save());
    }
    store::SqliteError error;
    // Reads the table's column names over a connection of its own, opened on each call and
    // released on return, so it sees the file as it is then. If the file cannot be opened the list
    // is empty and the comparison fails.
    const auto columns = [&] {
        QStringList names;
        auto db = store::Database::open(path, store::Database::Mode::ReadWriteCreate, &error);
        if (!db)
            return names;
        store::Statement info = db->prepare(QStringLiteral("PRAGMA table_info(\"ChatMessage\")"), &error);
        // In the rows of table_info, column 0 is the position and column 1 the name.
        while (info.isValid() && info.step())
            names << info.columnText(1);
        return names;
    };
    // Sixteen names: the row key _pk and the fifteen properties. Lists compare in order, so moving
    // a column fails the test as well as adding or dropping one.
    const QStringList fifteen{"_pk", "id", "roleRaw", "content", "timestamp", "promptTokens", "completionTokens",
                              "estimatedCost", "session", "model", "seriesAnswerSourcesData", "libraryActionsData",
                              "includesManuscriptContext", "isStreaming", "wasCancelled", "finishReason"};
    ASSERT_EQ(columns(), fifteen);
    {
        auto db = store::Database::open(path, store::Database::Mode::ReadWriteCreate, &error);
        ASSERT_TRUE(db) << error.message.toStdString();
        // Gives the current table the extra column and fills it for the one message stored so far,
        // which imitates the older store. This runs in its own block, so the connection is gone
        // before the store opens again.
        ASSERT_TRUE(db->exec(QStringLiteral("ALTER TABLE \"ChatMessage\" ADD COLUMN \"failureDescription\" TEXT;"
                                            "UPDATE \"ChatMessage\" SET \"failureDescription\" = 'HTTP error 429'"),
                             &error))
            << error.message.toStdString();
    }
    // The first run reads the altered store and adds a reply; the second proves that the reply was
    // really written. The expected count is therefore run + 1: one message, then two.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto container = test::openModelStore(path);
        ASSERT_TRUE(container);
        auto& context = container->mainContext();
        const auto sessions = context.fetch<ChatSession>();
        ASSERT_TRUE(sessions && sessions->size() == 1);
        ChatSession* session = sessions->front();
        const auto messages = session->sortedMessages();
        ASSERT_EQ(messages.size(), std::size_t(run + 1));
        EXPECT_EQ(messages.front()->content(), QStringLiteral("Who is Anna?"));
        EXPECT_TRUE(messages.front()->isUser());
        if (run == 0) {
            auto* reply = context.insert(ChatMessage::assistantMessage(QStringLiteral("A ferrywoman.")));
            session->appendMessage(reply);
            // The insert has to succeed although the table holds a column that the record type
            // does not have.
            ASSERT_TRUE(context.save());
        } else {
            EXPECT_EQ(messages.back()->content(), QStringLiteral("A ferrywoman."));
        }
    }
    // The old column stays as it was; the store adds nothing to it.
    EXPECT_EQ(columns(), fifteen + QStringList{"failureDescription"});
}
