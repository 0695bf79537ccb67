// The quote lookup's textual checks, and its model requests against a local model server speaking
// the Ollama and the OpenAI-compatible formats.
#include "services/ai/AITestSupport.h"

#include "platform/JsonCoding.h"
#include "platform/text/LexicalTagger.h"
#include "services/ai/providers/LocalServerOnDeviceModel.h"
#include "services/ai/series/SeriesQuoteLookup.h"

#include <QLoggingCategory>

using namespace mirefell;
using namespace mirefell::test;
namespace Q = mirefell::SeriesQuoteLookup;

namespace series_quote_lookup_tests {

using Server = LocalServerOnDeviceModel::ServerKind;

// A prompt with citations 1..count, an excerpt for each given text, a system and a user message.
SeriesChatEvidence::Prompt quotePrompt(int count, const std::map<qint64, QString>& excerpts = {}, bool withUser = true)
{
    // The user message can be left out to test prompts without a question. The excerpts are
    // independent of the citations, so a citation may have none, as number 6 does in some tests.
    SeriesChatEvidence::Prompt prompt;
    prompt.messages.push_back({MessageRole::system, QStringLiteral("Answer from the evidence.")});
    if (withUser)
        prompt.messages.push_back({MessageRole::user, QStringLiteral("Question: Did Lee lift the bridge?\n\n[1] Tide")});
    // The ids start at 1, so a 0 from a model was never offered.
    for (int id = 1; id <= count; ++id) {
        SeriesPassageCitation citation;
        citation.id = id;
        citation.title = QStringLiteral("Tide");
        prompt.citations.push_back(citation);
    }
    prompt.excerpts = excerpts;
    return prompt;
}

// Fixture for the lookups against the scripted server. They ask the shared model several times in
// a row, so tests script a list of replies, one per expected request, and then read the sent
// bodies back in the same order. useServer may be called again within a test to start afresh.
class SeriesQuoteLookupTest : public AIProviderTest {
protected:
    void TearDown() override
    {
        // The shared model goes first, before the base class takes down what the fixture rests on.
        OnDeviceModel::setShared(nullptr);
        AIProviderTest::TearDown();
    }
    void useServer(Server kind)
    {
        // Also resets the recorded requests, which lets a test count from zero after each call.
        // Clearing must come before the listing route is added.
        server.clear();
        server.route(kind == Server::ollama ? "/api/tags" : "/v1/models",
                     ScriptedResponse::json(kind == Server::ollama
                                                ? QByteArray(R"({"models":[{"name":"mistral:latest","size":10}]})")
                                                : QByteArray(R"({"object":"list","data":[{"id":"qwen2.5-7b","object":"model"}]})")));
        auto model = std::make_shared<LocalServerOnDeviceModel>(LocalServerOnDeviceModel::Choice{
            kind, server.baseAddress(), kind == Server::ollama ? QStringLiteral("mistral") : QStringLiteral("qwen2.5-7b")});
        model->setProbeTimeout(0.5);
        model->setRequestTimeout(2);
        // The probe below asks the shared model, so it has to be set by then.
        OnDeviceModel::setShared(model);
        // Ends this helper only; the calling test goes on.
        ASSERT_EQ(run(OnDeviceModel::shared().probeAvailability()).value, OnDeviceAvailability::available);
    }
    static QString chatPath(Server kind)
    {
        return kind == Server::ollama ? QStringLiteral("/api/chat") : QStringLiteral("/v1/chat/completions");
    }
    // Unlike a bare body this is the finished response, ready for a route. The content may be JSON
    // for a structured request or a plain word such as MATCH.
    static ScriptedResponse reply(Server kind, const QByteArray& content)
    {
        // Gives a quoted and escaped JSON string, so quotes and line feeds inside the content do
        // not break the envelope around it.
        const std::string text = json::Json(content.toStdString()).dump();
        if (kind == Server::ollama)
            return ScriptedResponse::json(QByteArray("{\"model\":\"mistral\",\"message\":{\"role\":\"assistant\",\"content\":")
                                          + text.c_str() + "},\"done\":true,\"done_reason\":\"stop\"}");
        return ScriptedResponse::json(QByteArray("{\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":")
                                      + text.c_str() + "},\"finish_reason\":\"stop\"}]}");
    }
    // The chat requests in the order they were sent, so index 0 is the first question put to the
    // model. The probe has its own path and is not among them.
    std::vector<json::Json> bodies(Server kind) const
    {
        std::vector<json::Json> all;
        for (const auto& sent : server.requestsTo(chatPath(kind)))
            all.push_back(json::Json::parse(sent.body.toStdString()));
        return all;
    }
    static json::Json tokenLimit(Server kind, const json::Json& body)
    {
        return kind == Server::ollama ? body["options"]["num_predict"] : body["max_tokens"];
    }
    // A null result means that no temperature was sent, which the tests tell apart from a
    // temperature of 0. The key is looked for before it is read.
    static json::Json temperatureOf(Server kind, const json::Json& body)
    {
        if (kind == Server::ollama)
            return body["options"].contains("temperature") ? body["options"]["temperature"] : json::Json();
        return body.contains("temperature") ? body["temperature"] : json::Json();
    }
    // Index 0 is the system message with the instructions, index 1 the user message with the
    // material.
    static QString messageText(const json::Json& body, int index)
    {
        return QString::fromStdString(body["messages"][index]["content"].get<std::string>());
    }
};

// The checks in this suite are textual and ask no model, so they run without the fixture.
TEST(SeriesQuoteLookupText, ProposedFactsAndInstructionTexts)
{
    struct Case {
        const char* question;
        bool proposes;
    };
    // A question that can be answered yes or no proposes a fact; one that asks what or who does
    // not. An opening such as "Can you tell me" is passed over, so the words after it decide,
    // whatever the letter case. "is that right?" at the end of a statement counts too, even
    // without the question mark. Leading dots and spaces do not matter.
    for (const Case& c : {Case{"Did Lee lift the bridge after the whistle?", true},
                          Case{"Can you tell me what Lee lifted?", false},
                          Case{"COULD YOU PLEASE SHOW ME WHO came?", false},
                          Case{"Can you check whether Lee lifted the bridge?", true},
                          Case{"I thought Lee left at dawn, is that right?", true},
                          Case{"Lee left at dawn, was that true", true},
                          Case{"What did Lee open?", false},
                          Case{"Didn't Lee open it?", false},
                          Case{"  ... were they there?", true},
                          Case{"", false}})
        EXPECT_EQ(Q::checksProposedFact(QString::fromUtf8(c.question)), c.proposes) << c.question;

    const QString counter = Q::counterevidenceInstructions();
    // Pins the exact text by length. The UTF-8 size is ten bytes more than the number of
    // characters, so the text holds characters beyond ASCII, and replacing one by an ASCII
    // look-alike changes the second number.
    EXPECT_EQ(counter.size(), 911);
    EXPECT_EQ(counter.toUtf8().size(), 921);
    EXPECT_FALSE(counter.endsWith(u'\n'));
    EXPECT_TRUE(Q::affirmingInstructions().contains(QStringLiteral("A \"what did someone do\" question")));
    const QByteArray schema = Q::selectionSchema().jsonSchemaText();
    EXPECT_NE(schema.indexOf("\"maxItems\":12"), -1);
    // The assessment is declared before the verdict. A model that fills the fields in order then
    // writes down its reasoning before it commits to yes or no.
    EXPECT_LT(schema.indexOf("evidenceAssessment"), schema.indexOf("hasDirectEvidence"));
}

TEST(SeriesQuoteLookupText, NormalisedWordsAndTimingOrders)
{
    // Lemmas come from the WordNet tables. Without them the comparisons below would fail with
    // misleading differences, so the test stops here and names the package.
    ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet tables missing (package wordnet-base)";
    // Lower-cased lemmas of the shared tagger, articles dropped.
    EXPECT_EQ(Q::normalizedWords(QStringLiteral("The Bridges were LIFTED")).section(u' ', -1), QStringLiteral("lift"));
    EXPECT_FALSE(Q::normalizedWords(QStringLiteral("The Bridges were LIFTED")).contains(QStringLiteral("the")));
    // Articles alone, like punctuation alone, leave an empty text. The timing check relies on this
    // to notice a marker without substance.
    EXPECT_EQ(Q::normalizedWords(QStringLiteral("A an THE")), QString());
    EXPECT_EQ(Q::normalizedWords(QStringLiteral(" ,. ")), QString());

    // matchingOrders takes the action and the marker already normalised and compares them with the
    // words of the text, so both must come from the same function.
    const QString action = Q::normalizedWords(QStringLiteral("Lee lift the bridge"));
    const QString marker = Q::normalizedWords(QStringLiteral("the whistle"));
    ASSERT_EQ(action, QStringLiteral("lee lift bridge"));
    ASSERT_EQ(marker, QStringLiteral("whistle"));
    using Orders = std::set<Q::TimingOrder>;
    struct Case {
        const char* text;
        bool isQuestion;
        Orders orders;
    };
    // Action and marker must be linked by the timing word within one sentence, in either order;
    // two sentences side by side give nothing. A question has to end with the marker, so ", as
    // Hana said" rules it out, while a statement may go on, as with "and then slept". A text that
    // states two orders yields both.
    for (const Case& c : {
             Case{"Did Lee lift the bridge after the whistle?", true, {Q::TimingOrder::after}},
             Case{"Did Lee lift the bridge after the whistle, as Hana said?", true, {}},
             Case{"Did Lee lift the bridge before the whistle? Or did Lee lift the bridge after the whistle?", true,
                  {Q::TimingOrder::before, Q::TimingOrder::after}},
             Case{"After the whistle, Lee lifted the bridge.", false, {Q::TimingOrder::after}},
             Case{"Lee lifted the bridge. The whistle had blown.", false, {}},
             Case{"Lee lifted the bridge before the whistle; after the whistle Lee lifted the bridge", false,
                  {Q::TimingOrder::before, Q::TimingOrder::after}},
             Case{"Lee lifted the bridge during the whistle and then slept.", false, {Q::TimingOrder::during}},
         })
        EXPECT_EQ(Q::matchingOrders(QString::fromUtf8(c.text), c.isQuestion, action, marker), c.orders) << c.text;
}

// The function has two results, the set it returns and a line on standard output for numbers that
// were not offered.
TEST(SeriesQuoteLookupText, InventedNumbersAreDroppedAndWrittenToStandardOutput)
{
    const auto prompt = quotePrompt(5);
    // Capturing has to start before the first call, and it covers both calls below.
    testing::internal::CaptureStdout();
    // With citations 1 to 5 just the 2 remains, and its repeat vanishes in the set.
    EXPECT_EQ(Q::validIDs({2, 9, 2, 9, 12, 0}, prompt), (std::set<qint64>{2}));
    EXPECT_EQ(Q::validIDs({}, prompt), std::set<qint64>{});
    // The dropped numbers are sorted and named once, although 9 came twice. There is a single line
    // for two calls, so an empty list writes nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QUOTE INVALID IDS [0, 9, 12]\n");
}

// Runs both selections on one prompt and checks what they make of the model's numbers and what
// they send. The replies are scripted in the order of the three calls.
TEST_F(SeriesQuoteLookupTest, SelectionsReadTheModelsIDsAndAskWithTheirOwnOptions)
{
    for (const Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        useServer(kind);
        server.route(chatPath(kind),
                     std::vector<ScriptedResponse>{
                         reply(kind, R"({"evidenceAssessment":"x","hasDirectEvidence":false,"passageIDs":[1,2]})"),
                         reply(kind, R"({"evidenceAssessment":"x","hasDirectEvidence":true,"passageIDs":[3,40]})"),
                         reply(kind, R"({"comparison":"y","passageIDs":[4,4,7]})")});
        const auto prompt = quotePrompt(5);
        auto none = run(Q::selectAffirmingPassages(prompt));
        ASSERT_TRUE(none.value) << none.description().toStdString();
        // hasDirectEvidence is false, so the passages 1 and 2 are discarded although both are
        // valid citations.
        EXPECT_TRUE(none.value->empty());
        auto affirmed = run(Q::selectAffirmingPassages(prompt));
        ASSERT_TRUE(affirmed.value) << affirmed.description().toStdString();
        // Number 40 lies beyond the five citations and is dropped, the valid 3 stays.
        EXPECT_EQ(*affirmed.value, (std::set<qint64>{3}));
        auto countered = run(Q::selectCounterevidence(prompt));
        ASSERT_TRUE(countered.value) << countered.description().toStdString();
        // The repeated 4 counts once and the 7 was not offered.
        EXPECT_EQ(*countered.value, (std::set<qint64>{4}));

        const auto sent = bodies(kind);
        ASSERT_EQ(sent.size(), 3u);
        // Only as much as the instructions are long is compared, as further text may follow them
        // in the system message.
        EXPECT_EQ(messageText(sent[1], 0).left(Q::affirmingInstructions().size()), Q::affirmingInstructions());
        EXPECT_TRUE(messageText(sent[1], 1).startsWith(QStringLiteral("Question: Did Lee lift the bridge?")));
        EXPECT_EQ(messageText(sent[2], 0).left(Q::counterevidenceInstructions().size()), Q::counterevidenceInstructions());
        for (const auto& body : sent) {
            // Both selections ask for at most 224 tokens and leave the temperature to the server.
            EXPECT_EQ(tokenLimit(kind, body).get<int>(), 224);
            EXPECT_TRUE(temperatureOf(kind, body).is_null()) << body.dump();
        }
        EXPECT_NE(sent[2].dump().find("\"maxItems\":12"), std::string::npos);
    }
}

// Covers the wording that reaches the author, which must be the same for both ways a reply can
// miss its structure.
TEST_F(SeriesQuoteLookupTest, AReplyThatDoesNotFitItsStructureIsToldInPlainWords)
{
    // The model leaves out a field the structure asks for, or answers with no JSON at all: the
    // author reads what happened and what to do, not the decoder's path and error number.
    const QString told = QStringLiteral("The On-Device Model's answer was incomplete or not in the expected form, so it "
                                        "could not be used. Try again, or choose another model in Settings > AI.");
    for (const Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        useServer(kind);
        // The first content is valid JSON without the "comparison" field, the second is no JSON.
        for (const QByteArray& content : {QByteArray(R"({"passageIDs":[1]})"), QByteArray("Passage 1 disagrees.")}) {
            server.route(chatPath(kind), reply(kind, content));
            auto failed = run(Q::selectCounterevidence(quotePrompt(3)));
            ASSERT_FALSE(failed.value) << content.constData();
            EXPECT_EQ(failed.description(), told) << content.constData();
        }
    }
}

TEST_F(SeriesQuoteLookupTest, SelectionsWithoutCitationsOrWithoutTheUserMessage)
{
    useServer(Server::ollama);
    // Three citations but no question, so there is something to choose from and nothing to ask.
    const auto systemOnly = quotePrompt(3, {}, false);
    // Both functions have the same signature, so one loop over their pointers holds them to the
    // same rules.
    for (auto* select : {&Q::selectAffirmingPassages, &Q::selectCounterevidence}) {
        auto failed = run((*select)(systemOnly));
        EXPECT_FALSE(failed.value);
        EXPECT_EQ(failed.description(), QStringLiteral("Invalid response from AI provider"));
        // This prompt lacks the user message as well, yet it succeeds with an empty set: having no
        // citations is settled first and is not an error.
        auto empty = run((*select)(quotePrompt(0, {}, false)));
        ASSERT_TRUE(empty.value);
        EXPECT_TRUE(empty.value->empty());
    }
    // Neither case costs a request; both are decided before the model is asked.
    EXPECT_EQ(server.requestCount(chatPath(Server::ollama)), 0);
}

// Follows the timing check through its steps. The model splits the question into an action and a
// marker, the textual check picks the excerpts that state an order between them, and the model
// then says for each such excerpt whether it asserts the action.
TEST_F(SeriesQuoteLookupTest, ExplicitTimingEvidence)
{
    ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet tables missing (package wordnet-base)";
    const QString question = QStringLiteral("Did Lee lift the bridge after the whistle?");
    // The model's split of the question. Normalised, these are "lee lift bridge" and "whistle".
    const QByteArray proposition = R"({"action":"Lee lift the bridge","marker":"the whistle"})";
    // Excerpt 2 has both parts in separate sentences and so states no order. Excerpt 4 has the
    // right order but as a question, which only the model can judge.
    const std::map<qint64, QString> excerpts{
        {1, QStringLiteral("After the whistle, Lee lifted the bridge.")},
        {2, QStringLiteral("Lee lifted the bridge. The whistle had blown.")},
        {3, QStringLiteral("Lee lifted the bridge before the whistle.")},
        {4, QStringLiteral("Did Lee lift the bridge after the whistle? Nobody knew.")},
        {5, QStringLiteral("Lee lifted the bridge during the whistle.")},
    };
    for (const Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        useServer(kind);
        // Candidates 1, 3 and 4 (a during passage is no candidate for an after question): the
        // opposite order is asserted and so is counterevidence; the question in 4 is not.
        server.route(chatPath(kind), std::vector<ScriptedResponse>{reply(kind, proposition), reply(kind, R"({"asserted":true})"),
                                                                   reply(kind, R"({"asserted":true})"),
                                                                   reply(kind, R"({"asserted":false})")});
        auto found = run(Q::explicitTimingEvidence(quotePrompt(6, excerpts), question));
        ASSERT_TRUE(found.value) << found.description().toStdString();
        ASSERT_TRUE(*found.value);
        // The members are the passages to use, those among them that contradict, and whether a
        // passage went unchecked. Passage 3 says "before" where the question says "after", so it
        // stands in both sets.
        EXPECT_EQ(**found.value, (Q::Selection{{1, 3}, {3}, false}));

        const auto sent = bodies(kind);
        // One request for the split and one for each of the three candidates. Excerpts 2 and 5
        // cost none.
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(messageText(sent[0], 1), question);
        EXPECT_EQ(tokenLimit(kind, sent[0]).get<int>(), 120);
        EXPECT_EQ(temperatureOf(kind, sent[0]).get<double>(), 0.0);
        EXPECT_EQ(messageText(sent[1], 1),
                  QStringLiteral("Action:\nLee lift the bridge\n\nExcerpt:\nAfter the whistle, Lee lifted the bridge."));
        // Cut at line feeds, the message has "Action:", the action, an empty line and "Excerpt:"
        // as parts 0 to 3, so the excerpt starts at part 4.
        EXPECT_EQ(messageText(sent[3], 1).section(u'\n', 4), excerpts.at(4));
        // Starts at 1 because request 0 is the split with its larger limit of 120 tokens.
        for (std::size_t i = 1; i < sent.size(); ++i) {
            EXPECT_EQ(tokenLimit(kind, sent[i]).get<int>(), 32);
            EXPECT_EQ(temperatureOf(kind, sent[i]).get<double>(), 0.0);
        }
    }
}

// Each case stops at a different step, and the number of requests tells at which one.
TEST_F(SeriesQuoteLookupTest, TimingQuestionsItCannotSettle)
{
    ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet tables missing (package wordnet-base)";
    const std::map<qint64, QString> excerpts{{1, QStringLiteral("After the whistle, Lee lifted the bridge.")}};
    const QByteArray proposition = R"({"action":"Lee lift the bridge","marker":"the whistle"})";
    struct Case {
        const char* name;
        QString question;
        int citations;
        std::vector<QByteArray> replies;
        int requests;
    };
    const Server kind = Server::ollama;
    // No request is made without citations or without a timing word; "afterwards" does not count
    // as "after". One is made when the marker "the" normalises to nothing or the question goes on
    // past the marker. Two are made when the single candidate is asked about and not asserted.
    for (const Case& c : {
             Case{"no citations", QStringLiteral("Did Lee lift the bridge after the whistle?"), 0, {}, 0},
             Case{"no timing word", QStringLiteral("Did Lee lift the bridge afterwards?"), 1, {}, 0},
             Case{"empty marker", QStringLiteral("Did Lee lift the bridge AFTER the whistle?"), 1,
                  {R"({"action":"Lee lift the bridge","marker":"the"})"}, 1},
             Case{"not at the end", QStringLiteral("Did Lee lift the bridge after the whistle, as Hana said?"), 1, {proposition}, 1},
             Case{"never asserted", QStringLiteral("Did Lee lift the bridge after the whistle?"), 1,
                  {proposition, R"({"asserted":false})"}, 2},
         }) {
        SCOPED_TRACE(c.name);
        useServer(kind);
        std::vector<ScriptedResponse> replies;
        for (const QByteArray& content : c.replies)
            replies.push_back(reply(kind, content));
        // Cases that expect no request leave the chat path without a script.
        if (!replies.empty())
            server.route(chatPath(kind), replies);
        auto found = run(Q::explicitTimingEvidence(quotePrompt(c.citations, excerpts), c.question));
        ASSERT_TRUE(found.value) << found.description().toStdString();
        // Success without a finding: the outer value is present, the optional inside it empty. The
        // caller can thus tell "not settled" from a failure and go on by other means.
        EXPECT_FALSE(*found.value);
        EXPECT_EQ(server.requestCount(chatPath(kind)), c.requests);
    }

    // A failing request ends the check with its failure; a cancelled task asks nothing more.
    useServer(kind);
    // The split succeeds and the request about the candidate gets the server error, so the failure
    // comes from the second step.
    server.route(chatPath(kind), std::vector<ScriptedResponse>{reply(kind, proposition), ScriptedResponse::json("{\"error\":\"boom\"}", 500)});
    auto failed = run(Q::explicitTimingEvidence(quotePrompt(1, excerpts), QStringLiteral("Did Lee lift the bridge after the whistle?")));
    EXPECT_FALSE(failed.value);
    // Starts the count again from zero for the cancelled run.
    useServer(kind);
    server.route(chatPath(kind), reply(kind, proposition));
    auto cancel = std::make_shared<CancelFlag>();
    // Set before the lookup starts, so it is seen at the first point where the lookup looks at the
    // flag.
    cancel->cancelled = true;
    auto cancelled = run(Q::explicitTimingEvidence(quotePrompt(1, excerpts),
                                                   QStringLiteral("Did Lee lift the bridge after the whistle?"), cancel));
    EXPECT_FALSE(cancelled.value);
    // One request at most: the split may or may not go out, but no candidate is asked about
    // afterwards.
    EXPECT_LE(server.requestCount(chatPath(kind)), 1);
}

// namedOccasion finds the event a question places its action in; exactEvidence checks that a
// quotation really stands in the passage.
TEST(SeriesQuoteLookupText, NamedOccasionsAndExactEvidence)
{
    struct Case {
        const char* question;
        std::optional<const char*> label;
    };
    // The label follows "during" and ends at the question mark, or at the comma when the question
    // opens with it. It keeps its letter case and its article. Text after a label at the end, such
    // as ", and why?", rules it out. "which" and "what" ask for the occasion and do not name it.
    for (const Case& c : {Case{"What did Lee do during roll call?", "roll call"},
                          Case{"During the evening muster, what did Hana open?", "the evening muster"},
                          Case{"What did Lee do during roll call, and why?", std::nullopt},
                          Case{"DURING ROLL CALL, what did Lee move?", "ROLL CALL"},
                          Case{"What happened during which storm?", std::nullopt},
                          Case{"During what meeting did Iva leave?", std::nullopt},
                          Case{"During what\u00A0meeting did Iva leave?", std::nullopt}, // a no-break space splits too
                          Case{"What did Lee do during   ?", std::nullopt},
                          Case{"What did Lee do?", std::nullopt}}) {
        const QString question = QString::fromUtf8(c.question);
        const auto found = Q::namedOccasion(question);
        // Fatal, so that the label is compared only when both sides agree that there is one.
        ASSERT_EQ(found.has_value(), c.label.has_value()) << c.question;
        if (found) {
            EXPECT_EQ(found->label, QString::fromUtf8(*c.label)) << c.question;
            // Start and length point into the question as it was given and may take in surrounding
            // spaces, hence the trimming. They have to be right because the label is later
            // replaced in place.
            EXPECT_EQ(question.mid(found->labelStart, found->labelLength).trimmed(), found->label) << c.question;
        }
    }
    const auto rollCall = Q::namedOccasion(QStringLiteral("What did Lee do during roll call?"));
    ASSERT_TRUE(rollCall);
    // "What did Lee do during " has 23 characters, so the label starts at 23. Its length 9 covers
    // "roll call" without the question mark.
    EXPECT_EQ(rollCall->labelStart, 23);
    EXPECT_EQ(rollCall->labelLength, 9);

    const Q::QuoteOpenAnswer spaced{QStringLiteral("He fixed it."), QStringLiteral("  fixed the latch \n")};
    // White space around the evidence is removed before the search, and the trimmed form is
    // returned.
    EXPECT_EQ(spaced.exactEvidence(QStringLiteral("Lee fixed the latch.")), QStringLiteral("fixed the latch"));
    // The search is case-sensitive; "Fixed" is not the quoted "fixed".
    EXPECT_FALSE(spaced.exactEvidence(QStringLiteral("Lee Fixed the latch.")));
    // Blank evidence counts as none. An empty text is contained in any passage and would otherwise
    // pass as proof.
    EXPECT_FALSE((Q::QuoteOpenAnswer{QStringLiteral("x"), QStringLiteral(" ")}.exactEvidence(QStringLiteral("x"))));
}

TEST(SeriesQuoteLookupText, OccasionsNamedInWholeWords)
{
    ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet tables missing (package wordnet-base)";
    // Extra words around the label do not matter, as long as its words stand there together.
    EXPECT_TRUE(Q::occasionIsNamed(QStringLiteral("roll call"), QStringLiteral("They gathered for the roll call at dawn.")));
    // "call" inside "recall" is not a word of its own and does not count.
    EXPECT_FALSE(Q::occasionIsNamed(QStringLiteral("call"), QStringLiteral("a recall notice")));
    EXPECT_FALSE(Q::occasionIsNamed(QString(), QStringLiteral("a recall notice")));
}

// Two steps: the model first decides in a plain word, then quotes the wording from the passage.
// Either step can end without a result, which is a success with an empty value and not a failure.
TEST_F(SeriesQuoteLookupTest, OccasionMatchingAcceptsOnlyAnExactMatchAndVerbatimWording)
{
    const Server kind = Server::openAICompatibleLocal;
    const QString passage = QStringLiteral("Taking attendance at dusk. Lee moved the bench.");
    struct Case {
        const char* decision;
        const char* wording;
        std::optional<const char*> result;
        int requests;
    };
    // The decision is trimmed but otherwise compared exactly, so "Match" and "MATCH." stop after
    // one request. In the first case the decision is accepted, but the wording starts with a small
    // "t" where the passage has a capital and is rejected. In the second it is verbatim, and its
    // full stop is removed from the result.
    for (const Case& c : {Case{" \nMATCH\n ", "taking attendance at dusk.", std::nullopt, 2},
                          Case{"MATCH", "Taking attendance at dusk.", "Taking attendance at dusk", 2},
                          Case{"MATCH", "  ", std::nullopt, 2},
                          Case{"NO MATCH", "", std::nullopt, 1},
                          Case{"Match", "", std::nullopt, 1},
                          Case{"MATCH.", "", std::nullopt, 1}}) {
        SCOPED_TRACE(c.decision);
        useServer(kind);
        json::Json wording = {{"wording", c.wording}};
        // The reply with the wording is scripted in each case, though only an accepted decision
        // leads to a request for it.
        server.route(chatPath(kind), std::vector<ScriptedResponse>{reply(kind, c.decision),
                                                                   reply(kind, QByteArray::fromStdString(wording.dump()))});
        auto found = run(Q::matchingOccasion(QStringLiteral("evening roll call"), passage));
        ASSERT_TRUE(found.value) << found.description().toStdString();
        EXPECT_EQ(found.value->has_value(), c.result.has_value());
        if (c.result && *found.value) {
            EXPECT_EQ(**found.value, QString::fromUtf8(*c.result));
        }
        const auto sent = bodies(kind);
        ASSERT_EQ(int(sent.size()), c.requests);
        // The label and the passage are given under headings, the passage unshortened.
        EXPECT_EQ(messageText(sent[0], 1), QStringLiteral("Requested event:\nevening roll call\n\nSource passage:\n") + passage);
        EXPECT_EQ(tokenLimit(kind, sent[0]).get<int>(), 14);
        // The decision is asked for as plain text, so no reply structure is sent with it. The
        // wording is the structured step.
        EXPECT_FALSE(sent[0].contains("response_format"));
        if (sent.size() > 1) {
            EXPECT_EQ(tokenLimit(kind, sent[1]).get<int>(), 150);
            EXPECT_EQ(temperatureOf(kind, sent[1]).get<double>(), 0.0);
        }
    }
}

// An open question is put to each different passage text in turn: the model answers from the
// passage, and a second request verifies that answer. Citations with the same text share one
// result.
TEST_F(SeriesQuoteLookupTest, OpenAnswersAreJudgedOncePerPassageText)
{
    for (const Server kind : {Server::ollama, Server::openAICompatibleLocal}) {
        SCOPED_TRACE(kind == Server::ollama ? "ollama" : "openai");
        useServer(kind);
        const std::map<qint64, QString> excerpts{
            {1, QStringLiteral("Lee moved the bench.")}, {2, QStringLiteral("Iva slept.")},
            {3, QStringLiteral("Lee moved the bench.")}, {4, QStringLiteral("Hana moved the bench.")},
            {5, QStringLiteral("Nobody moved.")}};
        // 1: answered and verified; 2: " not stated, sadly" (no verification); 4: verification
        // says no; 5: blank. 3 shares 1's text; 6 has no excerpt.
        server.route(chatPath(kind),
                     std::vector<ScriptedResponse>{
                         reply(kind, R"({"answer":"Lee moved the bench.","evidence":"moved the bench"})"),
                         reply(kind, R"({"comparison":"same","directlyAnswers":true})"),
                         reply(kind, R"({"answer":"  NOT STATED, sadly ","evidence":""})"),
                         reply(kind, R"({"answer":"Hana did.","evidence":"Hana shifted"})"),
                         reply(kind, R"({"comparison":"other","directlyAnswers":false})"),
                         reply(kind, R"({"answer":" \n ","evidence":""})")});
        // Longer than the 400 characters of the previous question that are sent, so the shortening
        // shows.
        const QString previous = QStringLiteral("x").repeated(1000);
        // The question asks who, so it proposes no fact and takes the path of open answers. "Could
        // you please tell me" is removed before it is sent.
        auto found = run(Q::select(quotePrompt(6, excerpts), QStringLiteral("Could you please tell me who moved the bench?"), previous));
        ASSERT_TRUE(found.value) << found.description().toStdString();
        // Passage 3 is chosen on the strength of passage 1's result, without a request of its own.
        EXPECT_EQ(*found.value, (Q::Selection{{1, 3}, {}, false}));

        const auto sent = bodies(kind);
        // Two requests each for the texts of passages 1 and 4, one each for 2 and 5, which give no
        // answer to verify: 2 + 1 + 2 + 1 = 6.
        ASSERT_EQ(sent.size(), 6u);
        const QString context = QStringLiteral("Question:\nwho moved the bench?\n\nPrevious question:\n") + previous.left(400);
        EXPECT_EQ(messageText(sent[0], 1), context + QStringLiteral("\n\nPassage:\nLee moved the bench."));
        EXPECT_EQ(tokenLimit(kind, sent[0]).get<int>(), 200);
        EXPECT_EQ(temperatureOf(kind, sent[0]).get<double>(), 0.0);
        // The evidence "moved the bench" stands word for word in the passage and is shown to the
        // verification as a block of its own.
        EXPECT_EQ(messageText(sent[1], 1),
                  context + QStringLiteral("\n\nProposed answer:\nLee moved the bench.\n\nPossible evidence:\nmoved the "
                                           "bench\n\nFull passage:\nLee moved the bench."));
        EXPECT_EQ(tokenLimit(kind, sent[1]).get<int>(), 140);
        // Evidence not in the passage: no possible-evidence block.
        EXPECT_EQ(messageText(sent[4], 1),
                  context + QStringLiteral("\n\nProposed answer:\nHana did.\n\nFull passage:\nHana moved the bench."));
    }
}

// A refusal concerns one passage and leaves the others open, so the lookup goes on and marks its
// result. Other failures would strike the next passage as well and end it.
TEST_F(SeriesQuoteLookupTest, ARefusedPassageIsUncheckedAndOtherFailuresEndTheLookup)
{
    const Server kind = Server::openAICompatibleLocal;
    useServer(kind);
    // A refusal can come in two shapes: a refusal text beside a null content, or an empty content
    // with the finish reason content_filter. Both are treated alike.
    const QByteArray refused = R"({"choices":[{"index":0,"message":{"role":"assistant","content":null,"refusal":"No."},"finish_reason":"stop"}]})";
    const QByteArray filtered = R"({"choices":[{"index":0,"message":{"role":"assistant","content":""},"finish_reason":"content_filter"}]})";
    // Passages 1 and 3 share the text "A.", so the refusal of the first holds for the third.
    const std::map<qint64, QString> excerpts{{1, QStringLiteral("A.")}, {2, QStringLiteral("B.")}, {3, QStringLiteral("A.")},
                                             {4, QStringLiteral("C.")}};
    server.route(chatPath(kind), std::vector<ScriptedResponse>{ScriptedResponse::json(refused), ScriptedResponse::json(filtered),
                                                               reply(kind, R"({"answer":"C.","evidence":"C"})"),
                                                               reply(kind, R"({"comparison":"","directlyAnswers":true})")});
    auto found = run(Q::select(quotePrompt(4, excerpts), QStringLiteral("Who left?"), std::nullopt));
    ASSERT_TRUE(found.value) << found.description().toStdString();
    // Passage 4 is selected in spite of the refusals, and the last member tells the caller that
    // not everything was checked.
    EXPECT_EQ(*found.value, (Q::Selection{{4}, {}, true}));
    // One refused request each for "A." and "B.", then the answer and its verification for "C.".
    EXPECT_EQ(server.requestCount(chatPath(kind)), 4);
    // Without a previous question its heading is left out altogether; an empty one, in the next
    // test, keeps the heading.
    EXPECT_EQ(messageText(bodies(kind)[0], 1), QStringLiteral("Question:\nWho left?\n\nPassage:\nA."));

    useServer(kind);
    server.route(chatPath(kind), ScriptedResponse::json("{\"error\":\"busy\"}", 500));
    EXPECT_FALSE(run(Q::select(quotePrompt(2, excerpts), QStringLiteral("Who left?"), std::nullopt)).value);
    // The error on passage 1 ends the lookup before passage 2 is asked about.
    EXPECT_EQ(server.requestCount(chatPath(kind)), 1);

    auto empty = run(Q::select(quotePrompt(0), QStringLiteral("Who left?"), std::nullopt));
    ASSERT_TRUE(empty.value);
    // Without citations the result is a default selection, which is also not marked as unchecked.
    EXPECT_EQ(*empty.value, Q::Selection{});

    auto cancel = std::make_shared<CancelFlag>();
    cancel->cancelled = true;
    // A cancelled lookup ends as a failure, so an empty selection cannot be mistaken for a
    // completed one.
    EXPECT_FALSE(run(Q::select(quotePrompt(2, excerpts), QStringLiteral("Who left?"), std::nullopt, cancel)).value);
}

// When the question names an occasion, a passage has to belong to it before it may answer. A
// passage that names the occasion itself goes straight to the answer; for the others
// matchingOccasion decides first.
TEST_F(SeriesQuoteLookupTest, AnOccasionTheQuestionNamesIsMatchedBeforeTheAnswer)
{
    ASSERT_TRUE(LexicalTagger::isAvailable()) << "WordNet tables missing (package wordnet-base)";
    const Server kind = Server::ollama;
    useServer(kind);
    // The first excerpt contains "roll call", the second describes it in other words, and the
    // third has nothing to do with it.
    const std::map<qint64, QString> excerpts{{1, QStringLiteral("At the roll call Lee moved the bench.")},
                                             {2, QStringLiteral("At daybreak the names were called. Lee moved the cart.")},
                                             {3, QStringLiteral("Lee ate lunch.")}};
    server.route(chatPath(kind),
                 std::vector<ScriptedResponse>{reply(kind, R"({"answer":"Moved the bench.","evidence":"moved the bench"})"),
                                               reply(kind, R"({"comparison":"","directlyAnswers":true})"),
                                               reply(kind, "MATCH"),
                                               reply(kind, R"({"wording":"At daybreak the names were called."})"),
                                               reply(kind, R"({"answer":"Moved the cart.","evidence":"moved the cart"})"),
                                               reply(kind, R"({"comparison":"","directlyAnswers":true})"),
                                               reply(kind, "NO MATCH")});
    auto found = run(Q::select(quotePrompt(3, excerpts), QStringLiteral("What did Lee do during roll call?"), QString()));
    ASSERT_TRUE(found.value) << found.description().toStdString();
    // Passage 3 is left out after NO MATCH and gets no request for an answer.
    EXPECT_EQ(*found.value, (Q::Selection{{1, 2}, {}, false}));
    const auto sent = bodies(kind);
    // Two requests for passage 1, four for passage 2 (decision, wording, answer, verification) and
    // one for passage 3 make 7.
    ASSERT_EQ(sent.size(), 7u);
    // The question goes out unchanged, since passage 1 uses the same name for the occasion. The
    // empty previous question leaves its heading with an empty line.
    EXPECT_EQ(messageText(sent[0], 1),
              QStringLiteral("Question:\nWhat did Lee do during roll call?\n\nPrevious question:\n\n\nPassage:\n") + excerpts.at(1));
    // For passage 2 the label "roll call" gives way to the passage's own wording, in typographic
    // quotes and without its full stop, so the model meets words that it can find in the passage.
    EXPECT_EQ(messageText(sent[4], 1),
              QStringLiteral("Question:\nWhat did Lee do during the occasion described as \u201CAt daybreak the names were "
                             "called\u201D?\n\nPrevious question:\n\n\nPassage:\n")
                  + excerpts.at(2));
}

// The question has no timing word, so the timing check ends without a request and both selections
// run, the affirming one first.
TEST_F(SeriesQuoteLookupTest, AProposedFactUsesBothSelectionsWhenTheTimingCheckFindsNothing)
{
    const Server kind = Server::ollama;
    useServer(kind);
    server.route(chatPath(kind),
                 std::vector<ScriptedResponse>{reply(kind, R"({"evidenceAssessment":"","hasDirectEvidence":true,"passageIDs":[1,2]})"),
                                               reply(kind, R"({"comparison":"","passageIDs":[2,3]})")});
    auto found = run(Q::select(quotePrompt(3), QStringLiteral("Can you tell me if Lee was there?"), QStringLiteral("earlier")));
    ASSERT_TRUE(found.value) << found.description().toStdString();
    // The first set joins both selections, {1,2} and {2,3}, so that contradicting passages are
    // shown too. The second keeps the counterevidence by itself; passage 2 was named by both and
    // stays in it.
    EXPECT_EQ(*found.value, (Q::Selection{{1, 2, 3}, {2, 3}, false}));
    const auto sent = bodies(kind);
    ASSERT_EQ(sent.size(), 2u);
    // The openings of the two instruction texts are enough to show which selection was asked
    // first.
    EXPECT_EQ(messageText(sent[0], 0).left(30), Q::affirmingInstructions().left(30));
    EXPECT_EQ(messageText(sent[1], 0).left(30), Q::counterevidenceInstructions().left(30));
}

} // namespace series_quote_lookup_tests

using namespace series_quote_lookup_tests;
