// Series chat turns against real components: the store on a temporary file, a real library
// holding a three-book series saved as files, the SQLite paragraph index on a temporary file,
// an OpenAI-compatible provider and an Ollama provider on 127.0.0.1, and an Ollama server
// standing in for the on-device model.

#include "AIAssistantTestSupport.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/editor/SqliteParagraphIndex.h"
#include "support/LibraryTestSupport.h"

#include <QSignalSpy>

namespace mirefell::test {
namespace ai_assistant_series_chat_tests {

// Builds the body of a whole, non-streamed chat completion with one choice. The usage numbers are
// parameters because tests check that they reach the saved reply, and that two tries add up, as
// with 10 and 20 prompt tokens giving 30.
QByteArray openAIReply(const QString& content, int prompt = 11, int completion = 4)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message},
                             {QStringLiteral("finish_reason"), QStringLiteral("stop")}};
    const QJsonObject body{{QStringLiteral("choices"), QJsonArray{choice}},
                           {QStringLiteral("usage"), QJsonObject{{QStringLiteral("prompt_tokens"), prompt},
                                                                 {QStringLiteral("completion_tokens"), completion}}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The same kind of answer in Ollama's shape: the message sits at the top level, and the token
// counts are prompt_eval_count and eval_count instead of a usage object. The model name in the
// body is fixed, whatever model the test has configured.
QByteArray ollamaReply(const QString& content, int prompt = 9, int completion = 3)
{
    const QJsonObject body{{QStringLiteral("model"), QStringLiteral("mistral")},
                           {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                                   {QStringLiteral("content"), content}}},
                           {QStringLiteral("done"), true},
                           {QStringLiteral("done_reason"), QStringLiteral("stop")},
                           {QStringLiteral("prompt_eval_count"), prompt},
                           {QStringLiteral("eval_count"), completion}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The smallest answer that passes the citation check: one supported claim pointing at source 1,
// the number of a passage in the prompt. It is rendered as the claim's text plus its marker, "Mara
// walks the harbour wall. [1]", so it needs a question whose search finds at least one passage.
const QString maraAnswer = QStringLiteral(
    R"({"claims":[{"kind":"supported","text":"Mara walks the harbour wall.","sources":[1]}]})");

// A client for a machine without the on-device model. Availability is refused up front, and a call
// that is made regardless fails with the matching error kind. This is the default of
// seriesAssistant, so turns go to the configured provider unless a test passes another client.
OnDeviceChatClient noOnDeviceModel()
{
    OnDeviceChatClient client;
    client.isAvailable = [] { return false; };
    client.respond = [](AIChatRequest, bool) -> QCoro::Task<AIChatResponse> {
        throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
        // Never reached, but needed: a co_return is what makes this lambda a coroutine. The throw
        // is then stored in the task and raised when the caller awaits it, instead of escaping
        // from the call itself.
        co_return AIChatResponse{};
    };
    return client;
}

// Fixture with a three-book series whose manuscripts are real files in a temporary library, next
// to a paragraph index in its own SQLite file. A test first calls seriesAssistant or assistant,
// which readies the view model, and then runs turns with ask and reads the outcome through saved,
// lastReply and error.
class SeriesChatTest : public AssistantTest {
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        DocumentManager::Options options;
        options.userDefaults = librarySettings.get();
        options.iCloudStorageEnabled = false;
        options.localDocumentsDirectoryOverride = folder.path() + QStringLiteral("/library");
        options.clock = &clock;
        // Answers at once, so no test can hang waiting for a person to decide about unsaved edits.
        options.unsavedChangesPrompt = [] { return DocumentManager::UnsavedChangesAnswer::cancel; };
        library = std::make_unique<DocumentManager>(std::move(options));
        // With auto-save on, an edited draft could reach its file by itself. The statistics test
        // depends on an edit staying unsaved until the next question is asked.
        library->setAutoSaveEnabled(false);
        index = std::make_unique<SqliteParagraphIndex>(folder.path() + QStringLiteral("/ParagraphSearch.sqlite"));

        // Has to exist before the books, because book() reads its id to link each manuscript to
        // it.
        series = context->create<WritingSeries>(QStringLiteral("Harbour Cycle"));
        // Stored out of reading order on purpose: positions 2, 3, 1.
        book(QStringLiteral("Sea Glass"), 2,
             QStringLiteral("Chapter 1\nMara found the sea glass on the shore at dawn.\nThe gulls cried."));
        book(QStringLiteral("Storm Season"), 3, QStringLiteral("Chapter 1\nThe storm broke over the bay.\nNobody slept."));
        // Created last, so Harbour Lights stays the library's current document. Tests that edit
        // the open book or set it as the chat's document count on that, so adding another book
        // after it here would change what they check.
        book(QStringLiteral("Harbour Lights"), 1,
             QStringLiteral("Chapter 1\nMara walked along the harbour wall.\nThe lanterns swayed."));
        ASSERT_TRUE(context->save());
    }

    void TearDown() override
    {
        // The view model goes first, while the library, the index and the shared device model it
        // may have worked with still exist. The library and index are fixture members and are
        // destroyed only after TearDown has returned.
        vm.reset();
        // The shared model outlives a single test. Left in place, it would carry over into the
        // next one and point at a server on a port that has closed.
        OnDeviceModel::setShared(nullptr);
        AssistantTest::TearDown();
    }

    // A book of the series saved as a file in the library.
    Manuscript* book(const QString& title, std::optional<qint64> position, const QString& text)
    {
        library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) {
            d.content = AttributedString(text);
            d.originalFormat = DocumentFormat::rtf;
        });
        library->markDocumentModified();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a pointer.
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        auto* m = context->create<Manuscript>(title);
        // This id ties the record to its saved file. A manuscript without a usable one still
        // belongs to the series, but it is not counted as linked and its text cannot be searched.
        m->documentId = Uuid::canonical(library->currentDocument()->id);
        m->seriesId = series->id();
        // May be empty. A book without a position sorts as if it had 0, ahead of Book 1.
        m->seriesOrder = position;
        return m;
    }

    // Makes the assistant and puts it in the series' chat. Call it before ask, saved or error,
    // which use vm without checking it. A client that relies on the shared on-device model also
    // needs that model installed first.
    AIAssistantViewModel& seriesAssistant(std::optional<OnDeviceChatClient> onDevice = noOnDeviceModel())
    {
        auto& a = assistant(std::move(onDevice));
        a.setCurrentSeriesId(series->id());
        return a;
    }

    // Runs one series turn to its end and returns whether it succeeded. With force set, the turn
    // goes straight to the search and no model is asked how to route it. An empty classifier
    // leaves the routing to the assistant, while a given one replaces it.
    bool ask(const QString& question, bool force = false, SeriesChatClassifier classify = {})
    {
        return runTask(vm->sendSeriesMessage(question, *library, series->id(), force, *index, std::move(classify)));
    }

    // Messages of the chat that is current now, in order, or an empty list when there is none.
    // After createNewSession or a change of series this is a different chat, so a test that needs
    // the old one keeps its own pointer to the session.
    std::vector<ChatMessage*> saved() const
    {
        return vm->currentSession() ? vm->currentSession()->sortedMessages() : std::vector<ChatMessage*>{};
    }
    ChatMessage* lastReply() const
    {
        const auto messages = saved();
        return messages.empty() ? nullptr : messages.back();
    }
    // Gives an empty string when there is no error. Where a missing error has to be told apart
    // from an empty one, the tests look at errorMessage() directly.
    QString error() const { return vm->errorMessage().value_or(QString()); }
    // Fetches the record from the same context the assistant's tests save to, and takes the first,
    // so a settings record must already exist there.
    AISettings* aiSettings() const { return context->fetch<AISettings>()->front(); }

    // The on-device model served by an Ollama server on 127.0.0.1.
    void useOnDeviceServer()
    {
        device.route(QStringLiteral("/api/tags"), ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
        auto model = std::make_shared<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
            LocalServerOnDeviceModel::ServerKind::ollama, device.baseAddress(), QStringLiteral("mistral")});
        // Short limits, in seconds, so that a server that doesn't answer fails the test quickly
        // instead of stalling the run.
        model->setProbeTimeout(0.5);
        model->setRequestTimeout(5);
        OnDeviceModel::setShared(model);
        ASSERT_EQ(runTask(OnDeviceModel::shared().probeAvailability()), OnDeviceAvailability::available);
    }

    // Declared ahead of the library, as is the clock, because the library's options hold plain
    // pointers to both. Members are destroyed in reverse order, so the library goes away before
    // either of them.
    std::unique_ptr<Settings> librarySettings = Settings::inMemory();
    ManualClock clock;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<SqliteParagraphIndex> index;
    WritingSeries* series = nullptr;
    LocalHttpServer device;
};

// ---- direct replies ---------------------------------------------------------------------------

TEST_F(SeriesChatTest, MembershipRepliesCountLinkedBooksAndListTitlesByPosition)
{
    auto& a = seriesAssistant();
    aiSettings()->autoGenerateTitles = false;
    // The fourth book: it is in the series but its document id is no UUID, so the reply counts 4
    // books and 3 linked manuscripts. It also has no position, which tests where such a title is
    // listed.
    auto* loose = context->create<Manuscript>(QStringLiteral("Loose Pages"));
    loose->documentId = QStringLiteral("not-a-uuid");
    loose->seriesId = series->id();
    ASSERT_TRUE(context->save());
    QSignalSpy streaming(&a, &AIAssistantViewModel::isStreamingChanged);

    struct Case {
        const char* question;
        QString reply;
    };
    const QString counts = QStringLiteral("This series has 4 books. 3 books have a linked manuscript.");
    const std::vector<Case> cases = {
        {"How many books are in this series?", counts},
        {"Which books are in the series?",
         // By position with none counting as 0: the book without one comes first.
         counts + QStringLiteral("\n\n• Loose Pages\n• Harbour Lights\n• Sea Glass\n• Storm Season")},
        {"Can you see the books in this series?",
         counts + QStringLiteral(" Chat can search those manuscripts when their saved files are available. It reads "
                                 "relevant passages for each search. With Force Series Search off, it still searches "
                                 "automatically when needed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        ASSERT_TRUE(ask(QString::fromUtf8(c.question)));
        ASSERT_TRUE(lastReply());
        EXPECT_EQ(lastReply()->content(), c.reply);
        EXPECT_FALSE(lastReply()->seriesAnswerSources());
        // No model wrote the reply, so none is named on it.
        EXPECT_EQ(lastReply()->model(), std::nullopt);
    }
    EXPECT_EQ(streaming.count(), 0); // the membership reply never claims the chat
    EXPECT_EQ(server.requestCount(chatPath), 0);
    // A series chat takes its title from the first question even with automatic titles off.
    EXPECT_EQ(a.currentSession()->title(), QStringLiteral("How many books are in this series?"));
}

// Counts graphemes, not UTF-16 units. The question's first 33 characters and 30 question marks
// make 63, so the emoji is the 64th and last. A cut at 64 units would leave half a surrogate pair
// in the title.
TEST_F(SeriesChatTest, TheTitleIsTheQuestionsFirstSixtyFourGraphemes)
{
    auto& a = seriesAssistant();
    aiSettings()->autoGenerateTitles = false;
    ASSERT_TRUE(context->save());
    // 63 letters, then a wave (two UTF-16 units) and a family emoji (several code points, one
    // grapheme): the title ends with the whole wave, never half of it.
    const QString wave = QString::fromUtf8("\xF0\x9F\x8C\x8A");
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString question = QStringLiteral("How many books are in this series") + QString(30, QLatin1Char('?')) + wave
        + family + QStringLiteral(" thanks");
    ASSERT_TRUE(ask(question));
    ASSERT_TRUE(a.currentSession());
    EXPECT_EQ(a.currentSession()->title(), question.left(63) + wave);
    // A title ending inside the family keeps the whole grapheme.
    a.createNewSession();
    const QString second = QStringLiteral("How many books are in this series") + QString(30, QLatin1Char('?')) + family + wave;
    ASSERT_TRUE(ask(second));
    // The family is five code points in eight UTF-16 units but one grapheme, so this title is 71
    // units long and still 64 graphemes.
    EXPECT_EQ(a.currentSession()->title(), second.left(63) + family);
}

// These replies are worked out from the saved files without a provider, which the request count at
// the end confirms. One chat is used throughout, and each question replaces the last reply that is
// examined.
TEST_F(SeriesChatTest, StatisticsCountSavedDraftsAndOpeningsQuoteTheSavedText)
{
    seriesAssistant();
    ASSERT_TRUE(ask(QStringLiteral("How many words are in the series?")));
    const QString stats = lastReply()->content();
    // The chapter heading counts as words too: 11 for Harbour Lights, 15 for Sea Glass and 10 for
    // Storm Season make 36.
    EXPECT_TRUE(stats.startsWith(QStringLiteral("Series total — 36 words, 3 estimated pages"))) << stats.toStdString();
    EXPECT_LT(stats.indexOf(QStringLiteral("• Harbour Lights — 11 words")), stats.indexOf(QStringLiteral("• Sea Glass")));
    EXPECT_LT(stats.indexOf(QStringLiteral("• Sea Glass — 15 words")), stats.indexOf(QStringLiteral("• Storm Season")));

    ASSERT_TRUE(ask(QStringLiteral("Show me the opening of Book 2")));
    // Book 2 is found by position and not by the order of creation, in which Sea Glass was first.
    // The quote skips the "Chapter 1" heading and ends with the first paragraph.
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Opening of Sea Glass [1]\n\nMara found the sea glass on the shore at dawn."));
    auto sources = lastReply()->seriesAnswerSources();
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->citations.size(), 1u);
    EXPECT_EQ(sources->citations[0].id, 1);
    EXPECT_EQ(sources->citations[0].title, QStringLiteral("Sea Glass"));
    EXPECT_EQ(sources->question, QStringLiteral("Show me the opening of Book 2"));

    ASSERT_TRUE(ask(QStringLiteral("What are the first words of the first book?")));
    EXPECT_TRUE(lastReply()->content().startsWith(QStringLiteral("First words of Harbour Lights [1]\n\n")));

    ASSERT_TRUE(ask(QStringLiteral("Show me the opening of Book 4")));
    EXPECT_EQ(lastReply()->content(), QStringLiteral("This series does not have a Book 4."));
    ASSERT_TRUE(lastReply()->seriesAnswerSources());
    // The sources are present but hold no citation. Their presence marks the reply as a series
    // answer, while the empty list says that nothing was quoted.
    EXPECT_TRUE(lastReply()->seriesAnswerSources()->citations.empty());

    // The open book (the last one saved) edited but not saved: no stale quote.
    library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Rewritten")); });
    library->markDocumentModified();
    ASSERT_TRUE(ask(QStringLiteral("Show me the opening of Book 1")));
    EXPECT_EQ(lastReply()->content(), QStringLiteral("The saved opening of Harbour Lights is unavailable. If the draft is open "
                                                     "with edits, save it and try again."));
    EXPECT_TRUE(lastReply()->seriesAnswerSources()->citations.empty());

    // Without the on-device model a free opening request asks for a number, or goes to the search.
    ASSERT_TRUE(ask(QStringLiteral("How does it open?")));
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Try asking with a book number, such as “Show me the opening of Book 1.”"));
    EXPECT_EQ(server.requestCount(chatPath), 0);
}

// ---- search turns -----------------------------------------------------------------------------

TEST_F(SeriesChatTest, ASearchTurnSendsTheGroundedPromptAndSavesTheCheckedCitedAnswer)
{
    auto& a = seriesAssistant();
    server.route(chatPath, ScriptedResponse::json(openAIReply(maraAnswer, 120, 30)));
    QStringList progress;
    // Ends the connection when the test body ends. It is declared after progress and so destroyed
    // before it, which means the lambda can't append to a list that is gone, although the
    // assistant itself lives on until TearDown.
    QObject guard;
    QObject::connect(&a, &AIAssistantViewModel::streamingContentChanged, &guard, [&] { progress << a.streamingContent(); });

    ASSERT_TRUE(ask(QStringLiteral("Who is Mara in the series?"), true));
    EXPECT_TRUE(progress.contains(QStringLiteral("Searching series manuscripts…")));
    EXPECT_TRUE(progress.contains(QStringLiteral("Reading the retrieved passages…")));
    EXPECT_FALSE(a.isStreaming());
    // The progress texts are shown through the streaming content, so it has to be emptied once the
    // reply is saved, or the last one would stay on screen.
    EXPECT_TRUE(a.streamingContent().isEmpty());

    ASSERT_EQ(server.requestCount(chatPath), 1); // forced: no routing question
    const json::Json body = lastChatBody();
    EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.1);
    EXPECT_EQ(body["max_tokens"].get<int>(), 768); // min(4096, 4096 / 4, 768)
    EXPECT_FALSE(body.value("stream", false));
    const auto messages = lastMessages();
    // One system message and one user message: this is the chat's first turn, so there is no
    // history to send.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].second.contains(QStringLiteral("Mara walked along the harbour wall.")));
    EXPECT_TRUE(messages[1].second.contains(QStringLiteral("Mara found the sea glass")));
    // Storm Season never mentions Mara, so its text must stay out of the prompt even though the
    // book was searched.
    EXPECT_FALSE(messages[1].second.contains(QStringLiteral("storm broke")));

    const auto stored = saved();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->content(), QStringLiteral("Who is Mara in the series?"));
    // The question itself carries no manuscript text. The flag belongs to the reply, which was
    // written from retrieved passages.
    EXPECT_EQ(stored[0]->includesManuscriptContext(), false);
    ChatMessage* reply = stored[1];
    EXPECT_EQ(reply->content(), QStringLiteral("Mara walks the harbour wall. [1]"));
    EXPECT_EQ(reply->model(), QStringLiteral("local-model"));
    EXPECT_EQ(reply->includesManuscriptContext(), true);
    EXPECT_EQ(reply->promptTokens(), 120);
    EXPECT_EQ(reply->completionTokens(), 30);
    const auto sources = reply->seriesAnswerSources();
    ASSERT_TRUE(sources);
    // The prompt held passages from two books, but the answer cites source 1 alone, so the other
    // is dropped from what is stored.
    ASSERT_EQ(sources->citations.size(), 1u); // only the cited passage
    EXPECT_EQ(sources->citations[0].id, 1);
    EXPECT_EQ(sources->seriesID, series->id());
    // A local provider without a reason raises no notice.
    EXPECT_FALSE(a.chatProviderNotice());
}

// The list of books in reading order is limited to 400 characters, and the limit must not split
// one. The fourth title is built so that a surrogate pair lies exactly on that limit.
TEST_F(SeriesChatTest, TheBookContextCutsTheReadingOrderAtWholeCharacters)
{
    auto& a = seriesAssistant();
    // The open book is the last one saved: Harbour Lights (Book 1).
    a.setCurrentDocumentId(Uuid::canonical(library->currentDocument()->id));
    // "Book 1: Harbour Lights\nBook 2: Sea Glass\nBook 3: Storm Season\nBook 4: " is 70 characters,
    // so the 400th character is the wave, whose second UTF-16 unit is the 401st unit.
    const QString longTitle = QString(329, u'a') + QStringLiteral("🌊b");
    // Has a position but no file, which is enough here: the reading order is made from the
    // manuscript records, not from their text.
    auto* last = context->create<Manuscript>(longTitle);
    last->seriesId = series->id();
    last->seriesOrder = 4;
    ASSERT_TRUE(context->save());
    server.route(chatPath, ScriptedResponse::json(openAIReply(maraAnswer)));

    ASSERT_TRUE(ask(QStringLiteral("Who is Mara in the series?"), true));
    const auto messages = lastMessages();
    ASSERT_EQ(messages.size(), 2u);
    const QString& user = messages[1].second;
    EXPECT_TRUE(user.contains(QStringLiteral("Current manuscript: Book 1: Harbour Lights\nSeries reading order:\nBook 1: "
                                             "Harbour Lights\nBook 2: Sea Glass\nBook 3: Storm Season\nBook 4: ")));
    EXPECT_TRUE(user.contains(QString(329, u'a') + QStringLiteral("🌊")));
    // The "b" would be the 401st character. Together with the line before, this shows that the cut
    // comes directly after the whole wave, neither earlier nor later.
    EXPECT_FALSE(user.contains(QString(329, u'a') + QStringLiteral("🌊b")));
}

// An answer is unverifiable when it isn't the expected JSON or when it cites a number that no
// passage has. Both kinds are tried here, the first followed by a good answer and the second
// repeated until the tries run out.
TEST_F(SeriesChatTest, UnverifiableAnswersAreAskedAgainWithUsageSummedThenReplacedByTheFixedText)
{
    seriesAssistant();
    // Well-formed, but there is no passage 7 in the prompt, so the claim can't be traced to a
    // text.
    const QString badNumber = QStringLiteral(R"({"claims":[{"kind":"supported","text":"Mara.","sources":[7]}]})");
    // A list of responses is served in order, one for each request. The single response further
    // down is given again for every request, so there both tries receive the same bad answer.
    server.route(chatPath, std::vector<ScriptedResponse>{ScriptedResponse::json(openAIReply(QStringLiteral("Mara is a sailor."), 10, 2)),
                                                          ScriptedResponse::json(openAIReply(maraAnswer, 20, 3))});
    ASSERT_TRUE(ask(QStringLiteral("Who is Mara in the series?"), true));
    EXPECT_EQ(server.requestCount(chatPath), 2);
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Mara walks the harbour wall. [1]"));
    // Both tries are paid for, so the reply reports 10 + 20 prompt tokens and, below, 2 + 3
    // completion tokens.
    EXPECT_EQ(lastReply()->promptTokens(), 30);
    EXPECT_EQ(lastReply()->completionTokens(), 5);

    // Drops the recorded requests along with the routes, so the next count starts from zero and is
    // 2, not 4.
    server.clear();
    server.route(chatPath, ScriptedResponse::json(openAIReply(badNumber)));
    ASSERT_TRUE(ask(QStringLiteral("Who is Mara in the series?"), true));
    EXPECT_EQ(server.requestCount(chatPath), 2); // two tries on a provider that keeps the text here
    EXPECT_EQ(lastReply()->content(), QStringLiteral("The model didn’t return a verifiable cited answer. Review the retrieved "
                                                     "passages or run the question again."));
    // No claim passed the check, so none can pick out a passage. The reply keeps them all for the
    // author to review, at least one from each of the two books that mention Mara.
    EXPECT_GE(lastReply()->seriesAnswerSources()->citations.size(), 2u); // every passage of the prompt
}

// No book mentions a lighthouse keeper, so there is nothing to ground an answer on and the
// provider isn't asked at all. Loose Pages has no document id, so it is named as unavailable and
// not as searched.
TEST_F(SeriesChatTest, NoCitationRepliesNameTheBooksSearchedAndThoseLeftOut)
{
    seriesAssistant();
    auto* loose = context->create<Manuscript>(QStringLiteral("Loose Pages"));
    loose->seriesId = series->id();
    ASSERT_TRUE(context->save());
    ASSERT_TRUE(ask(QStringLiteral("Where is the lighthouse keeper?"), true));
    EXPECT_EQ(lastReply()->content(),
              QStringLiteral("No relevant manuscript passages were found. Books searched: Harbour Lights, Sea Glass, "
                             "Storm Season.\n\nUnavailable for this answer: Loose Pages."));
    ASSERT_TRUE(lastReply()->seriesAnswerSources());
    EXPECT_TRUE(lastReply()->seriesAnswerSources()->citations.empty());
    EXPECT_EQ(server.requestCount(chatPath), 0);
}

// Without force, a turn first asks the provider whether to search. Each of the first two questions
// therefore costs two requests: one for the routing and one for the answer.
TEST_F(SeriesChatTest, RoutingAsksALocalProviderForOneWordAndFallsBackToTheKeywordRule)
{
    seriesAssistant();
    // "SEARCH" searches; an explanation falls back to the keyword rule, which chats here.
    server.route(chatPath, std::vector<ScriptedResponse>{ScriptedResponse::json(openAIReply(QStringLiteral("SEARCH"))),
                                                          ScriptedResponse::json(openAIReply(maraAnswer)),
                                                          ScriptedResponse::json(openAIReply(QStringLiteral("I think SEARCH"))),
                                                          ScriptedResponse::json(openAIReply(QStringLiteral("  Try shorter scenes.  ")))});
    ASSERT_TRUE(ask(QStringLiteral("Tell me about Mara")));
    auto requests = server.requestsTo(chatPath);
    ASSERT_EQ(requests.size(), 2);
    const json::Json routing = json::Json::parse(requests[0].body.toStdString());
    // One word is expected, so the limit is small, and a temperature of 0 keeps the decision as
    // steady as the model allows.
    EXPECT_EQ(routing["max_tokens"].get<int>(), 32);
    EXPECT_DOUBLE_EQ(routing["temperature"].get<double>(), 0.0);
    EXPECT_TRUE(QString::fromStdString(routing["messages"][0]["content"].get<std::string>())
                    .endsWith(QStringLiteral("\nReply with exactly SEARCH or CHAT.")));
    EXPECT_TRUE(lastReply()->seriesAnswerSources());

    ASSERT_TRUE(ask(QStringLiteral("Give me tips on pacing.")));
    requests = server.requestsTo(chatPath);
    // Two requests from each turn, so index 2 is the second routing question and index 3 the
    // general chat request examined below.
    ASSERT_EQ(requests.size(), 4);
    const json::Json general = json::Json::parse(requests[3].body.toStdString());
    EXPECT_DOUBLE_EQ(general["temperature"].get<double>(), 0.5);
    const QString system = QString::fromStdString(general["messages"][0]["content"].get<std::string>());
    // Fixes the length of the system prompt in UTF-8 bytes. A change to its wording has to update
    // this number as well.
    EXPECT_EQ(system.toUtf8().size(), 275);
    EXPECT_TRUE(system.endsWith(QStringLiteral("suggest using Force Series Search.")));
    // History stops at the reply that cited the books: only the question is sent after it.
    EXPECT_EQ(general["messages"].size(), 2u);
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Try shorter scenes."));
    EXPECT_FALSE(lastReply()->seriesAnswerSources());
    EXPECT_EQ(lastReply()->includesManuscriptContext(), false);

    // A caller's classifier decides instead of any model.
    server.clear();
    bool asked = false;
    // The classifier receives two messages although the chat already holds four, so the saved
    // exchange isn't handed over in full. Returning false sends the turn to general chat.
    ASSERT_TRUE(ask(QStringLiteral("Who is Mara?"), false, [&](std::vector<ChatMessageData> m) -> QCoro::Task<bool> {
        asked = m.size() == 2;
        co_return false;
    }));
    EXPECT_TRUE(asked);
    // The one request is the answer. A routing question to the provider would have made it two.
    EXPECT_EQ(server.requestCount(chatPath), 1);
}

// Ollama has its own path and body format. This checks that a series turn keeps the same bounds
// there: no streaming, and the same answer limit of 768 tokens, sent as num_predict.
TEST_F(SeriesChatTest, AnOllamaProviderIsAskedThroughTheBoundedSeriesChat)
{
    LocalHttpServer ollama;
    ollama.route(QStringLiteral("/api/tags"), ScriptedResponse::json(R"({"models":[{"name":"llama3","size":10}]})"));
    ollama.route(QStringLiteral("/api/chat"), ScriptedResponse::json(ollamaReply(maraAnswer)));
    auto* s = aiSettings();
    s->setProvider(AIProviderType::ollama);
    s->ollamaEndpoint = ollama.baseAddress();
    // The model is stored per provider type, so it has to be set for Ollama and not for the
    // provider used by the other tests.
    s->setModel(QStringLiteral("llama3"), AIProviderType::ollama);
    ASSERT_TRUE(context->save());
    seriesAssistant();
    ASSERT_TRUE(ask(QStringLiteral("Who is Mara in the series?"), true));
    ASSERT_EQ(ollama.requestCount(QStringLiteral("/api/chat")), 1);
    const json::Json body = json::Json::parse(ollama.requestsTo(QStringLiteral("/api/chat")).front().body.toStdString());
    EXPECT_FALSE(body["stream"].get<bool>());
    EXPECT_EQ(body["options"]["num_predict"].get<int>(), 768);
    // The server's body says "mistral". The reply records the configured model that was asked, not
    // the name the server sends back.
    EXPECT_EQ(lastReply()->model(), QStringLiteral("llama3"));
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Mara walks the harbour wall. [1]"));
}

// ---- attempts ---------------------------------------------------------------------------------

TEST_F(SeriesChatTest, MissingProviderAndUnavailableModelTexts)
{
    // The on-device model now comes first and the configured provider is the fallback. The default
    // client has no such model, so each turn below begins with a failed preference.
    aiSettings()->preferConfiguredChatProvider = false;
    ASSERT_TRUE(context->save());
    auto& a = seriesAssistant();
    // The on-device model is preferred but missing, and there is a local provider: it answers
    // with the reason in the notice.
    server.route(chatPath, ScriptedResponse::json(openAIReply(QStringLiteral("Short scenes help."))));
    ASSERT_TRUE(ask(QStringLiteral("Give me tips on pacing.")));
    ASSERT_TRUE(a.chatProviderNotice());
    EXPECT_EQ(a.chatProviderNotice()->reason, QStringLiteral("On-Device Model is unavailable on this device."));

    // No configured model: nothing is sent, nothing saved, the settings are offered.
    aiSettings()->setModel(QString(), AIProviderType::openAICompatibleLocal);
    ASSERT_TRUE(context->save());
    const auto before = saved().size();
    EXPECT_FALSE(ask(QStringLiteral("Give me tips on pacing.")));
    EXPECT_EQ(error(), QStringLiteral("On-Device Model is unavailable on this device. Choose a fallback provider and model in "
                                      "AI Settings."));
    EXPECT_TRUE(a.showChatProviderSettings());
    EXPECT_EQ(saved().size(), before);

    // Quote lookup needs the on-device model.
    a.setSeriesQuoteLookup(true);
    EXPECT_FALSE(ask(QStringLiteral("Who is Mara?")));
    EXPECT_EQ(error(), QStringLiteral("On-Device Model is unavailable on this device."));
}

// The model server answered once and then stopped: the next turn finds the model gone (no cached
// "available"), and the author reads the unavailable text instead of a failed request.
TEST_F(SeriesChatTest, AModelServerThatStoppedIsUnavailableForTheNextTurn)
{
    // Held by pointer so that the server can be shut down in the middle of the test, while the
    // model that points at it stays installed.
    auto stopping = std::make_unique<LocalHttpServer>();
    stopping->route(QStringLiteral("/api/tags"), ScriptedResponse::json(R"({"models":[{"name":"mistral:latest","size":10}]})"));
    auto model = std::make_shared<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
        LocalServerOnDeviceModel::ServerKind::ollama, stopping->baseAddress(), QStringLiteral("mistral")});
    model->setProbeTimeout(0.5);
    model->setRequestTimeout(2);
    OnDeviceModel::setShared(model);
    ASSERT_EQ(runTask(OnDeviceModel::shared().probeAvailability()), OnDeviceAvailability::available);
    aiSettings()->preferConfiguredChatProvider = false;
    ASSERT_TRUE(context->save());
    // This client answers through the shared model, which is why the model is installed and probed
    // before the assistant is made.
    auto& a = seriesAssistant(OnDeviceChatClient::system());
    aiSettings()->setModel(QString(), AIProviderType::openAICompatibleLocal); // no provider to fall back on
    ASSERT_TRUE(context->save());
    EXPECT_EQ(a.chatProviderLabel(), QStringLiteral("On-Device Model · On This Device"));

    // From here the port refuses connections, although the last probe said "available". The turn
    // must check again rather than trust that result.
    stopping.reset();
    EXPECT_FALSE(ask(QStringLiteral("Give me tips on pacing.")));
    EXPECT_EQ(error(), QStringLiteral("On-Device Model is unavailable on this device. Choose a fallback provider and model in "
                                      "AI Settings."));
    EXPECT_FALSE(OnDeviceModel::shared().isAvailable());
    // The label must follow the new state too, or the author would be told that a stopped model is
    // still the one answering.
    EXPECT_NE(a.chatProviderLabel(), QStringLiteral("On-Device Model · On This Device"));
}

// Two turns with the on-device model preferred: one that fits its budget and is answered there,
// and one that doesn't fit and goes to the provider with the reason in a notice.
TEST_F(SeriesChatTest, TheOnDeviceModelAnswersAndATooLargeRequestHandsOverToTheProvider)
{
    useOnDeviceServer();
    aiSettings()->preferConfiguredChatProvider = false;
    ASSERT_TRUE(context->save());
    auto& a = seriesAssistant(OnDeviceChatClient::system());
    device.route(QStringLiteral("/api/chat"), ScriptedResponse::json(ollamaReply(maraAnswer)));
    ASSERT_TRUE(ask(QStringLiteral("Who is Mara in the series?"), true));
    EXPECT_EQ(lastReply()->model(), QStringLiteral("On-Device Model"));
    EXPECT_EQ(lastReply()->content(), QStringLiteral("Mara walks the harbour wall. [1]"));
    const json::Json sent = json::Json::parse(device.requestsTo(QStringLiteral("/api/chat")).back().body.toStdString());
    // The device gets a smaller answer limit than the 768 tokens a provider gets.
    EXPECT_EQ(sent["options"]["num_predict"].get<int>(), 512);
    EXPECT_FALSE(a.chatProviderNotice());
    EXPECT_EQ(server.requestCount(chatPath), 0);

    // A passage longer than the device's budget but within the provider's.
    // (No chapter heading, so no short neighbour comes with it.)
    book(QStringLiteral("Long Tide"), 4,
         QStringLiteral("The keeper ") + QStringLiteral("waited ").repeated(500) + QStringLiteral("for the lighthouse keeper."));
    ASSERT_TRUE(context->save());
    server.route(chatPath, ScriptedResponse::json(openAIReply(
                               QStringLiteral(R"({"claims":[{"kind":"supported","text":"He waited.","sources":[1]}]})"))));
    QStringList progress;
    QObject guard;
    QObject::connect(&a, &AIAssistantViewModel::streamingContentChanged, &guard, [&] { progress << a.streamingContent(); });
    // Taken before the turn and compared after it. An unchanged count shows that the size is
    // judged before sending, not learned from a request the device refused.
    const int deviceCalls = device.requestCount(QStringLiteral("/api/chat"));
    a.createNewSession(); // no earlier question to widen the search
    ASSERT_TRUE(ask(QStringLiteral("Where is the lighthouse keeper?"), true));
    EXPECT_TRUE(progress.contains(QStringLiteral("Searching series manuscripts…")));
    EXPECT_EQ(device.requestCount(QStringLiteral("/api/chat")), deviceCalls);
    ASSERT_TRUE(a.chatProviderNotice());
    EXPECT_EQ(a.chatProviderNotice()->reason, QStringLiteral("This request is too large for On-Device Model."));
    EXPECT_EQ(lastReply()->model(), QStringLiteral("local-model"));
    EXPECT_EQ(lastReply()->content(), QStringLiteral("He waited. [1]"));
}

// A failed turn saves neither question nor reply, shows an error and releases the chat. The
// settings are offered when a change there can help, as with a bad endpoint, but not for a rate
// limit.
TEST_F(SeriesChatTest, ProviderFailuresShowTheirTextAndOfferTheSettingsOnlyForConfiguration)
{
    auto& a = seriesAssistant();
    // An empty text means the wording isn't compared, just that there is some error text.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QString text;
        bool offersSettings;
    };
    const std::vector<Case> cases = {
        {"rate limited",
         [&] { server.route(chatPath, ScriptedResponse::json(R"({"error":{"message":"slow down"}})", 429)); },
         QString(), false},
        {"unusable endpoint",
         [&] { aiSettings()->openAICompatibleLocalEndpoint = QStringLiteral("ftp://127.0.0.1"); },
         QStringLiteral("Invalid URL configuration"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setups add up: the 429 route is still in place during the second case. It plays no
        // part there, because the endpoint's scheme is rejected before a request is made.
        c.setUp();
        const auto before = saved().size();
        EXPECT_FALSE(ask(QStringLiteral("Who is Mara in the series?"), true));
        EXPECT_FALSE(error().isEmpty());
        if (!c.text.isEmpty()) {
            EXPECT_EQ(error(), c.text);
        }
        EXPECT_EQ(a.showChatProviderSettings(), c.offersSettings);
        EXPECT_EQ(saved().size(), before);
        EXPECT_FALSE(a.isStreaming());
    }
}

// The model picks the book while the turn waits, and the series can change meanwhile. The turn
// compares the reading order before and after: new numbers in the same order are fine, another
// order makes the turn fail.
TEST_F(SeriesChatTest, AnOpeningReadOnTheDeviceIsCheckedAgainstTheReadingOrderBeforeItIsSaved)
{
    OnDeviceChatClient client = noOnDeviceModel();
    // Available for interpreting openings, while respond still throws. The test passes because an
    // opening is quoted from the saved file and the model never has to write a reply.
    client.isAvailable = [] { return true; };
    // Read by the callback through a reference, so setting it between questions changes what
    // happens during the next one.
    enum class Meanwhile { nothing, renumber, reorder } meanwhile = Meanwhile::nothing;
    QStringList titlesSeen;
    client.interpretOpening = [&](QString, QStringList titles) -> QCoro::Task<SeriesOpeningIntent> {
        titlesSeen = titles;
        // The result is kept in a named variable so that the list outlives the loop that walks it.
        const auto manuscripts = context->fetch<Manuscript>();
        for (Manuscript* m : *manuscripts) {
            // Renumbering keeps the order (1, 2, 3 become 10, 20, 30); moving Storm Season to
            // the front changes it.
            if (meanwhile == Meanwhile::renumber && m->seriesOrder())
                m->seriesOrder = *m->seriesOrder() * 10;
            if (meanwhile == Meanwhile::reorder && m->title() == QStringLiteral("Storm Season"))
                m->seriesOrder = 0;
        }
        co_return SeriesOpeningIntent::opening(QStringLiteral("Sea Glass"), false);
    };
    seriesAssistant(client);
    const QString opening = QStringLiteral("Opening of Sea Glass [1]\n\nMara found the sea glass on the shore at dawn.");
    ASSERT_TRUE(ask(QStringLiteral("How does Sea Glass begin?")));
    EXPECT_EQ(titlesSeen, (QStringList{QStringLiteral("Harbour Lights"), QStringLiteral("Sea Glass"), QStringLiteral("Storm Season")}));
    EXPECT_EQ(lastReply()->content(), opening);

    meanwhile = Meanwhile::renumber;
    auto before = saved().size();
    EXPECT_TRUE(ask(QStringLiteral("How does Sea Glass begin?")));
    EXPECT_EQ(error(), QString());
    // A question and a reply: renumbering alone doesn't cost the author the turn.
    EXPECT_EQ(saved().size(), before + 2);
    EXPECT_EQ(lastReply()->content(), opening);

    meanwhile = Meanwhile::reorder;
    before = saved().size();
    EXPECT_FALSE(ask(QStringLiteral("How does Sea Glass begin?")));
    EXPECT_EQ(error(), QStringLiteral("The series reading order changed. Send again to look up the current opening."));
    EXPECT_EQ(saved().size(), before);
}

// ---- superseded turns and failed saves --------------------------------------------------------

TEST_F(SeriesChatTest, ATurnThatLosesTheChatMidwaySavesNothingAndLeavesTheNewerStateAlone)
{
    struct Case {
        const char* name;
        std::function<void(AIAssistantViewModel&)> change;
    };
    const std::vector<Case> cases = {
        {"stop", [](AIAssistantViewModel& a) { a.cancelStreaming(); }},
        {"new chat", [](AIAssistantViewModel& a) { a.createNewSession(); }},
        {"other series",
         [this](AIAssistantViewModel& a) {
             auto* other = context->create<WritingSeries>(QStringLiteral("Other"));
             a.setCurrentSeriesId(other->id());
         }},
        {"other model",
         [this](AIAssistantViewModel&) {
             aiSettings()->setModel(QStringLiteral("other-model"), AIProviderType::openAICompatibleLocal);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives every case the same start, whichever setting an earlier one changed. The series is
        // put back by seriesAssistant just below.
        aiSettings()->setModel(QStringLiteral("local-model"), AIProviderType::openAICompatibleLocal);
        auto& a = seriesAssistant();
        a.createNewSession();
        // Kept because the change may make another chat current, and the abandoned one has to be
        // checked for leftovers as well.
        ChatSession* first = a.currentSession();
        // The change happens while the provider is being asked.
        server.setFallback([&](const RecordedRequest&) {
            c.change(a);
            return ScriptedResponse::json(openAIReply(maraAnswer));
        });
        EXPECT_FALSE(ask(QStringLiteral("Who is Mara in the series?"), true));
        EXPECT_TRUE(first->sortedMessages().empty());
        // A change of series may leave no current chat, and then there is nothing more to check.
        if (a.currentSession()) {
            EXPECT_TRUE(a.currentSession()->sortedMessages().empty());
        }
        EXPECT_FALSE(a.errorMessage());
        EXPECT_FALSE(a.isStreaming());
        // The fallback refers to this round's case and assistant, so it is removed before they go
        // out of scope.
        server.setFallback({});
    }
}

// The question and reply are added in memory before the store accepts them. If the save fails they
// have to be taken out again, or the next save of anything else would write them.
TEST_F(SeriesChatTest, AFailedSaveLeavesNeitherQuestionNorReplyForTheNextSave)
{
    auto& a = seriesAssistant();
    server.route(chatPath, ScriptedResponse::json(openAIReply(maraAnswer)));
    a.createNewSession();
    ChatSession* session = a.currentSession();
    // Set directly in the database file, so that the store's own INSERT is refused with a known
    // message. Other tables are not affected.
    ASSERT_TRUE(execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE INSERT ON ChatMessage "
                                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    EXPECT_FALSE(ask(QStringLiteral("Who is Mara in the series?"), true));
    EXPECT_TRUE(error().contains(QStringLiteral("disk is full"))) << error().toStdString();
    EXPECT_TRUE(session->sortedMessages().empty());
    // The first question had also given the chat its title, so that change is undone together with
    // the messages.
    EXPECT_EQ(session->title(), ChatSession::defaultTitle());
    EXPECT_FALSE(context->hasChanges());

    // The membership reply undoes its inserts the same way.
    EXPECT_FALSE(ask(QStringLiteral("How many books are in this series?")));
    EXPECT_TRUE(session->sortedMessages().empty());
    EXPECT_FALSE(context->hasChanges());
}

// ---- a book's chat hands series questions over ------------------------------------------------

TEST_F(SeriesChatTest, ABooksChatHandsSeriesQuestionsToSeriesChatInItsOrderOfTests)
{
    auto& a = assistant(noOnDeviceModel());
    // The open book is the last one saved: Harbour Lights (Book 1).
    a.setCurrentDocumentId(Uuid::canonical(library->currentDocument()->id));
    // Streamed requests are document chat; whole ones come from series chat.
    server.setFallback([](const RecordedRequest& r) {
        // The two chats differ in how they ask, so the request body tells them apart. The match is
        // on exact bytes and depends on JSON without a space after the colon.
        if (r.body.contains("\"stream\":true"))
            return streamedReply({QStringLiteral("A document reply.")});
        return ScriptedResponse::json(openAIReply(maraAnswer));
    });
    struct Case {
        const char* text;
        bool series;
    };
    const std::vector<Case> cases = {
        {"How many words are in the series?", true},
        {"How many words are in Sea Glass?", true},
        {"How many words are in Harbour Lights?", false}, // the open book itself
        {"How many books are in this series?", true},
        {"Show me the opening of Book 2", true},
        {"How does the series begin?", true},
        {"Does this scene contradict book 2?", true},
        {"Tighten this paragraph.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(runTask(a.sendMessage(QString::fromUtf8(c.text), std::nullopt, false, library.get(), std::nullopt,
                                          index.get())));
        // Document chat streams its reply, so the test waits for the assistant to be idle before
        // it reads the last message or asks again.
        ASSERT_TRUE(waitIdle());
        // Anything other than the fixed document reply must have come from series chat, whether it
        // was computed directly or written by the provider.
        EXPECT_EQ(lastReply()->content() != QStringLiteral("A document reply."), c.series) << lastReply()->content().toStdString();
    }
    // Without the library, a book's chat stays in document chat.
    ASSERT_TRUE(runTask(a.sendMessage(QStringLiteral("How many books are in this series?"))));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lastReply()->content(), QStringLiteral("A document reply."));
}

} // namespace ai_assistant_series_chat_tests

using namespace ai_assistant_series_chat_tests;
} // namespace mirefell::test
