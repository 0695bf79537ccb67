// The AI spelling and grammar checks and AI refinement against a local server that speaks each
// provider's chat format: requests pinned byte for byte, replies decoded strictly or tolerantly
// as each check asks, long texts in chunks, failures, aborts, and the analysis service's AI
// branch through its first stage and its continuation.

#include "../ai/AITestSupport.h"

#include "models/ModelSchema.h"
#include "models/ai/AISettings.h"
#include "platform/Settings.h"
#include "platform/spelling/GrammarChecker.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/proofreading/AIGrammarService.h"
#include "services/proofreading/AISpellingService.h"
#include "services/proofreading/RefinementService.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "support/ProviderWire.h"

#include <QTest>

using namespace mirefell;
using namespace mirefell::test;

namespace ai_proofing_checks_tests {

// Builds count sentences of wordsEach copies of word, joined by single spaces with no space at the
// end; a count of 0 gives an empty string. wordsEach must be at least 1 and word must not be
// empty, because the first letter is written through w[0][0]. With the default word a sentence
// takes 5 * wordsEach units, and the space after it adds one: 7 words make 35 units, so sentences
// start 36 apart.
QString sentences(int count, int wordsEach, const QString& word = QStringLiteral("word"))
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QStringList w;
        for (int j = 0; j < wordsEach; ++j)
            w << word;
        w[0][0] = w[0][0].toUpper(); // a capital after the full stop starts a new sentence
        out << w.join(u' ') + u'.';
    }
    return out.join(u' ');
}

// Pastes its arguments into the JSON as they are, so a quote, backslash or line break in source or
// replacement would make the reply unreadable; tests that need such characters build the reply
// with json::Json instead. The three texts go into one arg() call, which fills their places in a
// single pass, so a percent sign and digit inside source is not taken for the place of the next
// argument.
QString grammarReply(int sentenceID, const QString& source, const QString& replacement,
                     const QString& category = QStringLiteral("agreement"))
{
    return QStringLiteral(R"({"issues":[{"sentence_id":%1,"source":"%2","replacement":"%3","category":"%4","description":"Fix it."}]})")
        .arg(sentenceID)
        .arg(source, replacement, category);
}

// A store with one AI settings record naming the provider and its model, and a manager whose
// clients reach the local server.
class AIProofingServices : public AIProviderTest {
protected:
    // The base class is set up first. A store that fails to open is a fatal failure here, so the
    // test body does not run with an empty container or a null record.
    void SetUp() override
    {
        AIProviderTest::SetUp();
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        record = context().create<AISettings>();
    }
    // Dereferences container, so it may be called only after SetUp has opened the store.
    store::ModelContext& context() { return container->mainContext(); }

    // Points the settings record and the manager at one provider, and can be called again to
    // switch, as the loop over the wires does. The overrides of the previous wire are cleared
    // before connect() sets up the new ones. The model is recorded under the wire's own provider,
    // so that is the entry a check finds once the record names this provider.
    void use(const ProviderWire& wire, const QString& model = QStringLiteral("checker-model"))
    {
        manager.clearServiceOverrides();
        record->setProvider(wire.provider);
        record->setModel(model, wire.provider);
        wire.connect(server, manager, *record);
    }

    std::unique_ptr<store::ModelContainer> container;
    // Created in the container's main context by SetUp and not deleted by this class.
    AISettings* record = nullptr;
    ai::AIServiceManager manager{ai::AppVariant::direct};
    // The spelling check gets these words through a callback that reads this member, so a test can
    // change the list between two checks of the same service.
    QStringList learned;
};

} // namespace ai_proofing_checks_tests

using namespace ai_proofing_checks_tests;

// ---- chunks and sentences -----------------------------------------------------------------

TEST(AIProofingChunks, CutsWholeSentencesOfAtMostTheLimit)
{
    using Chunk = AIGrammarService::TextChunk;
    // 100 sentences of 10 words are exactly 1000 words: the limit is inclusive, and the text comes
    // back as one uncut chunk.
    const QString exact = sentences(100, 10);
    EXPECT_EQ(AIGrammarService::chunkTextPreservingPositions(exact, 1000), (std::vector<Chunk>{{exact, 0}}));

    const QString over = sentences(143, 7); // 1001 words
    const auto cut = AIGrammarService::chunkTextPreservingPositions(over, 1000);
    ASSERT_EQ(cut.size(), 2u);
    // 142 sentences of 7 words fill the first chunk; the last sentence starts the second.
    EXPECT_EQ(cut[0].originalOffset, 0);
    // 142 * 7 = 994 words fit and one more sentence would make 1001, so the cut falls after
    // sentence 142. Each sentence takes 36 units with the space after it, which puts the cut at
    // 142 * 36 = 5112. The space before the cut belongs to the first chunk, so the chunks joined
    // together give back the text.
    EXPECT_EQ(cut[0].text, over.left(142 * 36));
    EXPECT_EQ(cut[1], (Chunk{over.mid(142 * 36), 142 * 36}));
    EXPECT_TRUE(cut[1].text.startsWith(QStringLiteral("Word word")));

    // A sentence longer than the limit stands alone, between the chunks of its neighbours.
    const QString shortOne = QStringLiteral("Short one here. ");
    // 1500 words are over the limit, yet the sentence is not cut inside. Its trailing space stays
    // with it: the short sentence takes 16 units and this one 7501, so the last chunk starts at 16
    // + 7501 = 7517.
    const QString longOne = sentences(1, 1500) + u' ';
    const QString text = shortOne + longOne + QStringLiteral("Short two here.");
    const auto alone = AIGrammarService::chunkTextPreservingPositions(text, 1000);
    ASSERT_EQ(alone.size(), 3u);
    EXPECT_EQ(alone[0], (Chunk{shortOne, 0}));
    EXPECT_EQ(alone[1], (Chunk{longOne, shortOne.size()}));
    EXPECT_EQ(alone[2], (Chunk{QStringLiteral("Short two here."), shortOne.size() + longOne.size()}));
}

TEST(AIProofingChunks, NumbersTheSentencesOfEachChunkFromOne)
{
    // The offset of 100 stands for a chunk that starts at unit 100 of the whole text. The first
    // sentence is 11 units plus its two spaces, so its range is 100 to 113; the second starts at
    // 113 and the third at 129. Ids start at 1 and ranges are already in whole-text units, so a
    // parsed issue needs no further shift.
    const QString chunk = QStringLiteral("He go home.  She were late!\n\nThey was there?");
    const auto numbered = AIGrammarService::makeGrammarSentences(chunk, 100);
    ASSERT_EQ(numbered.size(), 3u);
    EXPECT_EQ(numbered[0], (GrammarSentence{1, {100, 13}, QStringLiteral("He go home.  ")}));
    EXPECT_EQ(numbered[1].id, 2);
    EXPECT_EQ(numbered[1].range.location, 100 + chunk.indexOf(QStringLiteral("She")));
    EXPECT_EQ(numbered[2], (GrammarSentence{3, {100 + int(chunk.indexOf(u'T')), 15}, QStringLiteral("They was there?")}));
    // Whitespace alone makes no sentence, so there is nothing to number.
    EXPECT_TRUE(AIGrammarService::makeGrammarSentences(QStringLiteral(" \n\t "), 0).empty());
    // The numbers in brackets are the ids a reply must name in sentence_id. The first sentence
    // keeps its two spaces before the line break, and exactly two line breaks stand before [3].
    EXPECT_EQ(AIGrammarService::userMessage(numbered),
              QStringLiteral("Analyze these numbered sentences:\n\n[1] He go home.  \n[2] She were late!\n\n[3] They was there?"));
}

// ---- the grammar reply --------------------------------------------------------------------

TEST(GrammarSuggestionParser, KeepsOnlySuggestionsThatHoldAgainstTheirSentence)
{
    // The sentences are picked for the cases below: "go" stands once in the first, "were" twice in
    // the second, and "rain" once in the third, so that the category is the only thing wrong with
    // the "rain" issue.
    const QString chunk = QStringLiteral("He go home now. They were late and were tired. However the rain fell.");
    const auto numbered = AIGrammarService::makeGrammarSentences(chunk, 0);
    const QString good = QStringLiteral(R"({"sentence_id":1,"source":"go","replacement":"goes","category":"agreement","description":" Verb agreement. "})");
    struct Case {
        const char* name;
        QString reply;
        QStringList words;
    };
    // Two kinds of failure are told apart. A reply that does not decode, because it is cut off,
    // lacks a key or has an id as text, loses everything: in "cut off" even the complete first
    // issue is gone. A reply that decodes loses just the issues that do not hold, as "one bad
    // among good" shows. Overlapping issues knock each other out: "He go" covers 0 to 5 and "go
    // home" 3 to 10, so neither is kept. "He go" and "home", at 6 to 10, share no unit, and come
    // back in text order though the reply had them reversed.
    const Case cases[] = {
        {"plain", QStringLiteral(R"({"issues":[%1]})").arg(good), {"go"}},
        {"fenced with prose", QStringLiteral("Here you are:\n```json\n{\"issues\":[%1]}\n```\nDone.").arg(good), {"go"}},
        {"cut off", QStringLiteral(R"({"issues":[%1,{"sentence_id":2,"sou)").arg(good), {}},
        {"missing key", QStringLiteral(R"({"issues":[{"sentence_id":1,"source":"go","replacement":"goes","category":"agreement"}]})"), {}},
        {"id as text", QStringLiteral(R"({"issues":[{"sentence_id":"1","source":"go","replacement":"goes","category":"agreement","description":"d"}]})"), {}},
        {"no issues key", QStringLiteral(R"({"problems":[]})"), {}},
        {"close before open", QStringLiteral("} nothing {"), {}},
        {"one bad among good",
         QStringLiteral(R"({"issues":[%1,{"sentence_id":3,"source":"rain","replacement":"rains","category":"style","description":"d"}]})").arg(good),
         {"go"}},
        {"unknown sentence", grammarReply(9, QStringLiteral("go"), QStringLiteral("goes")), {}},
        {"repeated source", grammarReply(2, QStringLiteral("were"), QStringLiteral("was")), {}},
        {"whole sentence", grammarReply(1, QStringLiteral("He go home now."), QStringLiteral("He goes home now.")), {}},
        {"overlapping",
         QStringLiteral(R"({"issues":[{"sentence_id":1,"source":"He go","replacement":"He goes","category":"agreement","description":"d"},
                        {"sentence_id":1,"source":"go home","replacement":"goes home","category":"agreement","description":"d"}]})"),
         {}},
        {"touching, sorted",
         QStringLiteral(R"({"issues":[{"sentence_id":1,"source":"home","replacement":"homeward","category":"tense","description":"d"},
                        {"sentence_id":1,"source":"He go","replacement":"He goes","category":"agreement","description":"d"}]})"),
         {"He go", "home"}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const WritingIssue& issue : GrammarSuggestionParser::parse(c.reply, numbered))
            found << issue.word;
        // The words are compared as an ordered list, so a wrong order fails as well as a wrong
        // set.
        EXPECT_EQ(found, c.words) << c.name;
    }
    const auto issues = GrammarSuggestionParser::parse(QStringLiteral(R"({"issues":[%1]})").arg(good), numbered);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].type, WritingIssue::IssueType::grammar);
    // "go" starts at unit 3 of the sentence, and the sentence at 0. The description below loses
    // its outer spaces, and the context is the sentence without the space that follows it.
    EXPECT_EQ(issues[0].range, (WritingIssue::Range{3, 2}));
    EXPECT_EQ(issues[0].suggestions, QStringList{QStringLiteral("goes")});
    EXPECT_EQ(issues[0].description, QStringLiteral("Verb agreement."));
    EXPECT_EQ(issues[0].context, QStringLiteral("He go home now."));
}

TEST(GrammarSuggestionParser, PunctuationBelongsOnlyToPunctuationFixes)
{
    // There is no comma after "However" here, so a source of "However," is not found; the comma
    // after "fell" gives it no match.
    const auto numbered = AIGrammarService::makeGrammarSentences(QStringLiteral("However the rain fell, and fell."), 0);
    struct Case {
        const char* source;
        const char* replacement;
        const char* category;
        bool kept;
    };
    // A punctuation fix may change punctuation but not letters: "However," for "However" is kept,
    // "Yet" is not. The same comma under "agreement" is dropped. A replacement with a space in
    // front or a line break at the end is dropped, as is one equal to its source. The last case
    // differs from a good issue just by its capital A, so category names are compared with regard
    // to case.
    const Case cases[] = {
        {"However", "However,", "punctuation", true},  {"However", "However,", "agreement", false},
        {"However,", "However", "punctuation", false}, {"However", "Yet", "punctuation", false},
        {"rain", " rains", "agreement", false},        {"rain", "rain", "agreement", false},
        {"rain", "rains\n", "agreement", false},       {"rain", "rains", "Agreement", false},
    };
    for (const Case& c : cases) {
        // The nested braces make an object whose "issues" is an array of one object. dump()
        // escapes the line break in "rains\n", so that case reaches the check of the replacement
        // instead of failing as unreadable JSON.
        const auto issues = GrammarSuggestionParser::parse(
            QString::fromStdString(json::Json{{"issues", {{{"sentence_id", 1}, {"source", c.source}, {"replacement", c.replacement},
                                                          {"category", c.category}, {"description", "d"}}}}}.dump()),
            numbered);
        EXPECT_EQ(issues.size() == 1, c.kept) << c.source << " -> " << c.replacement << " " << c.category;
    }
}

// A model may write a word composed ("é") where the text has it decomposed ("e" and U+0301), or
// the other way round: the two are the same text.
TEST(GrammarSuggestionParser, CanonicallyEqualSpellingsAreTheSameText)
{
    // The same five letters in two lengths: 5 units composed and 6 decomposed. That difference
    // shows which spelling a range was measured on.
    const QString composed = QStringLiteral("Mir\u00E9l");
    const QString decomposed = QStringLiteral("Mire\u0301l");
    // Numbers the sentence from offset 0, so it has id 1 and the ranges that come back are
    // positions in the sentence itself.
    const auto issuesFor = [](const QString& sentence, const QString& source, const QString& replacement) {
        return GrammarSuggestionParser::parse(
            QString::fromStdString(json::Json{{"issues", {{{"sentence_id", 1}, {"source", source.toStdString()},
                                                          {"replacement", replacement.toStdString()},
                                                          {"category", "agreement"}, {"description", "d"}}}}}.dump()),
            AIGrammarService::makeGrammarSentences(sentence, 0));
    };
    // Found in the other form, with the range the text's own spelling takes.
    auto issues = issuesFor(composed + QStringLiteral(" go home."), decomposed + QStringLiteral(" go"),
                            decomposed + QStringLiteral(" goes"));
    ASSERT_EQ(issues.size(), 1u);
    // The text has the composed name, so the match takes 5 + 3 = 8 units, although the reported
    // source is 9 long. A length taken from the report would run one unit into the next word. The
    // issue's word, in contrast, keeps the spelling of the report.
    EXPECT_EQ(issues[0].range, (WritingIssue::Range{0, 8}));
    EXPECT_EQ(issues[0].word, decomposed + QStringLiteral(" go"));
    issues = issuesFor(QStringLiteral("They ") + decomposed + QStringLiteral(" go."), composed + QStringLiteral(" go"),
                       composed + QStringLiteral(" goes"));
    ASSERT_EQ(issues.size(), 1u);
    // The other way round: the report is 8 units, but the text's decomposed name makes the match 6
    // + 3 = 9, starting after the 5 units of "They ".
    EXPECT_EQ(issues[0].range, (WritingIssue::Range{5, 9}));
    // Written once in each form, the source is not unique in its sentence.
    EXPECT_TRUE(issuesFor(composed + QStringLiteral(" go and ") + decomposed + QStringLiteral(" go."),
                          composed + QStringLiteral(" go"), composed + QStringLiteral(" goes")).empty());
    // A replacement that only spells the source another way changes nothing.
    EXPECT_TRUE(issuesFor(composed + QStringLiteral(" went home."), composed, decomposed).empty());
    // Nor is the whole sentence a source in another form.
    EXPECT_TRUE(issuesFor(composed + QStringLiteral(" go home"), decomposed + QStringLiteral(" go home"),
                          composed + QStringLiteral(" goes home")).empty());
}

// ---- the grammar check over the providers ---------------------------------------------------

TEST_F(AIProofingServices, GrammarCheckSpeaksEveryProviderFormat)
{
    const QString text = QStringLiteral("The dogs barks. It was fine.");
    for (const ProviderWire& wire : allProviderWires) {
        SCOPED_TRACE(toRaw(wire.provider).toStdString());
        // Each provider gets its own connection and an empty request log, so the count of one
        // below belongs to this provider alone. server.clear() forgets the requests but keeps the
        // routes; the refinement test further down relies on that when it clears and sends again.
        use(wire);
        server.clear();
        server.route(wire.path(QStringLiteral("checker-model")),
                     wire.reply(QStringLiteral("```json\n") + grammarReply(1, QStringLiteral("barks"), QStringLiteral("bark")) +
                                QStringLiteral("\n```")));
        AIGrammarService service(manager, *settings);
        // The check reads provider and model from the settings record through this context, so it
        // has to be set before the check starts.
        service.setModelContext(&context());
        // waitFor runs an event loop until the coroutine ends, which lets the reply arrive while
        // the test stands here.
        const auto issues = QCoro::waitFor(service.checkGrammar(text));
        EXPECT_FALSE(service.errorMessage()) << service.errorMessage().value_or(QString()).toStdString();
        ASSERT_EQ(issues.size(), 1u);
        // "barks" starts after the 9 units of "The dogs ". The reply is wrapped in a JSON fence,
        // so this also shows for each provider that the fence is taken off before decoding.
        EXPECT_EQ(issues[0].range, (WritingIssue::Range{9, 5}));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(wire.userText(server.requests().last()),
                  QStringLiteral("Analyze these numbered sentences:\n\n[1] The dogs barks. \n[2] It was fine."));
    }
    // The whole request, as a provider with the plain chat format receives it.
    use(allProviderWires[1]);
    server.clear();
    AIGrammarService service(manager, *settings);
    service.setModelContext(&context());
    QCoro::waitFor(service.checkGrammar(text));
    const auto body = json::Json::parse(server.requests().last().body.toStdString());
    EXPECT_EQ(body["model"], "checker-model");
    EXPECT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    // The prompt travels as a message with the role "system", ahead of the user's message. In the
    // spelling test below the same kind of prompt is a field of the body, because that provider's
    // format has its own place for it.
    EXPECT_EQ(QString::fromStdString(body["messages"][0]["content"].get<std::string>()), AIGrammarService::systemPrompt());
    EXPECT_EQ(body["temperature"].get<double>(), 0.0);
    EXPECT_EQ(body["max_tokens"], 2000);
    EXPECT_EQ(body["stream"], false);
    // 31 line breaks make 32 lines. The count and the ending catch a line added, lost or cut from
    // the prompt; a change inside a line passes unseen here.
    EXPECT_EQ(AIGrammarService::systemPrompt().count(u'\n'), 31);
    EXPECT_TRUE(AIGrammarService::systemPrompt().endsWith(QStringLiteral("return: {\"issues\": []}")));
}

// Five chunks go out one after another; a server error on the third fails the whole check, and
// the next check clears the message; the issues of every chunk have ranges in the whole text.
TEST_F(AIProofingServices, LongTextGoesOutInChunksAndOneFailureFailsTheCheck)
{
    // Five blocks of exactly 1000 words, so each is one chunk that opens with "He go home."
    QString text;
    // 3 + 990 + 7 = 1000 words a block, exactly the limit, so the next block's first sentence must
    // open a new chunk. With a block of any other size the chunks would drift away from the
    // blocks, and sentence 1 of a chunk would no longer be "He go home." as the scripted reply
    // assumes. A block is 5097 units long.
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral("He go home. ") + sentences(99, 10) + u' ' + sentences(1, 7) + u' ';
    use(allProviderWires[1]);
    int inFlight = 0;
    int most = 0;
    int failOn = 3;
    server.setFallback([&](const RecordedRequest&) {
        ++inFlight;
        most = std::max(most, inFlight);
        --inFlight;
        // The log gives the position of the request in the check, counted from 1. Clearing the
        // server between the two checks starts the count again.
        const int number = int(server.requests().size()); // this request is recorded already
        if (number == failOn)
            return ScriptedResponse::json(R"({"error":{"message":"overloaded"}})", 500);
        return allProviderWires[1].reply(grammarReply(1, QStringLiteral("go"), QStringLiteral("goes")));
    });
    AIGrammarService service(manager, *settings);
    service.setModelContext(&context());
    // The first two chunks each had an issue, but the failure of the third discards them, and
    // chunks four and five are not sent: three requests in all.
    EXPECT_TRUE(QCoro::waitFor(service.checkGrammar(text)).empty());
    EXPECT_EQ(server.requests().size(), 3);
    ASSERT_TRUE(service.errorMessage());
    EXPECT_TRUE(service.errorMessage()->contains(QStringLiteral("overloaded"))) << service.errorMessage()->toStdString();

    server.clear();
    // Request numbers start at 1, so 0 matches none and the second check runs through.
    failOn = 0;
    const auto issues = QCoro::waitFor(service.checkGrammar(text));
    EXPECT_FALSE(service.errorMessage());
    EXPECT_EQ(server.requests().size(), 5);
    EXPECT_EQ(most, 1);
    ASSERT_EQ(issues.size(), 5u);
    qsizetype from = 0;
    for (const WritingIssue& issue : issues) {
        // Each chunk's reply names sentence 1, so only the chunk's offset tells the five issues
        // apart: they lie at 3, 5100, 10197 and so on, 5097 apart. Starting the next search at the
        // "go" just found skips the "He go" already matched.
        const qsizetype at = text.indexOf(QStringLiteral("He go"), from) + 3;
        EXPECT_EQ(issue.range.location, at);
        from = at;
    }

    // No model recorded for the provider: nothing is sent, and the author is told why.
    record->setSelectedModels({});
    server.clear();
    EXPECT_TRUE(QCoro::waitFor(service.checkGrammar(text)).empty());
    EXPECT_EQ(service.errorMessage(), QStringLiteral("No model selected. Choose an AI model in Settings."));
    EXPECT_TRUE(server.requests().isEmpty());
    // Blank text is settled before the model is looked up: although no model is recorded, the
    // message is gone after this check and is not set again.
    EXPECT_TRUE(QCoro::waitFor(service.checkGrammar(QStringLiteral("  \n"))).empty());
    EXPECT_FALSE(service.errorMessage());
}

// The proofreading overrides win over the stored record; an unknown provider name is ignored.
TEST_F(AIProofingServices, TheProofreadingOverridesChooseProviderAndModel)
{
    record->setProvider(AIProviderType::anthropic);
    record->setModel(QStringLiteral("stored"), AIProviderType::anthropic);
    // Nothing is overridden yet, so the choice comes from the record.
    auto choice = AIGrammarService::loadAISettings(&context(), *settings);
    EXPECT_EQ(choice.provider, AIProviderType::anthropic);
    EXPECT_EQ(choice.currentModel, QStringLiteral("stored"));
    settings->setValue(QStringLiteral("AISettings.selectedProvider"), QStringLiteral("gemini"));
    // The models override is a JSON map from provider name to model. The entry for "nobody" is
    // passed over and does not spoil the one for gemini.
    settings->setValue(QStringLiteral("AISettings.selectedModelsData"), QByteArray(R"({"gemini":"g-1","nobody":"x"})"));
    choice = AIGrammarService::loadAISettings(&context(), *settings);
    EXPECT_EQ(choice.provider, AIProviderType::gemini);
    EXPECT_EQ(choice.currentModel, QStringLiteral("g-1"));
    // Provider names are matched with regard to case, so "Gemini" counts as unknown and the
    // record's provider applies again.
    settings->setValue(QStringLiteral("AISettings.selectedProvider"), QStringLiteral("Gemini"));
    EXPECT_EQ(AIGrammarService::loadAISettings(&context(), *settings).provider, AIProviderType::anthropic);
    // With neither a record nor an override the choice falls back to Ollama. The temporary
    // settings live until the end of the full expression, which covers both the call and the
    // reading of provider.
    EXPECT_EQ(AIGrammarService::loadAISettings(nullptr, Settings::inMemory().operator*()).provider, AIProviderType::ollama);
}

// ---- the spelling check -----------------------------------------------------------------------

TEST(AISpellingParse, FindsReportedWordsAsWholeWordsInTheChunkWindow)
{
    // Runs the parser on one chunk of text and returns each issue's word with its place in the
    // whole text. A chunkLength of -1 takes the rest of the text from offset on.
    const auto words = [](const QString& reply, const QString& text, int chunkLength = -1, int offset = 0) {
        const QString chunk = text.mid(offset, chunkLength < 0 ? text.size() - offset : chunkLength);
        QList<std::pair<QString, qint64>> out;
        for (const WritingIssue& i : AISpellingService::parseSpellingResponse(reply, text, chunk, offset))
            out << std::make_pair(i.word, i.range.location);
        return out;
    };
    const auto reply = [](const QString& word) {
        return QStringLiteral(R"({"issues":[{"text":"%1","description":"typo","suggestions":["the"]}]})").arg(word);
    };
    using Found = QList<std::pair<QString, qint64>>;
    // With no match in the reported letter case, the search falls back to ignoring case. The word
    // returned is the reply's "teh", not the text's "Teh", so the range is the way to the text's
    // own spelling.
    EXPECT_EQ(words(reply("teh"), QStringLiteral("Teh cat sat.")), (Found{{"teh", 0}}));
    EXPECT_EQ(words(reply("teh"), QStringLiteral("Teh cat saw teh dog.")), (Found{{"teh", 12}}));
    // One report marks each place where the word stands, since the reply gives no position.
    EXPECT_EQ(words(reply("teh"), QStringLiteral("teh a teh b teh")), (Found{{"teh", 0}, {"teh", 6}, {"teh", 12}}));
    // Reports are not merged: the same word reported twice yields both of its places twice, in the
    // order of the reports.
    EXPECT_EQ(words(QStringLiteral(R"({"issues":[{"text":"ab","description":"d","suggestions":[]},{"text":"ab","description":"d","suggestions":[]}]})"),
                    QStringLiteral("ab ab")),
              (Found{{"ab", 0}, {"ab", 3}, {"ab", 0}, {"ab", 3}}));
    // The "cat" inside "concatenate" is no whole word. A straight apostrophe counts as part of the
    // word, so the "cat" of the first "cat's" at 12 is passed over; the curly apostrophe ends the
    // word, which leaves the match at 18.
    EXPECT_EQ(words(reply("cat"), QStringLiteral("concatenate cat's cat\u2019s")), (Found{{"cat", 18}}));
    // The window runs 50 units past the chunk, into the next one.
    const QString two = QStringLiteral("One wrods. ") + QStringLiteral("Then wrods again.") + QString(60, u' ') + QStringLiteral("wrods");
    // The first chunk is units 0 to 11, so its window ends at 61: it holds the words at 4 and 16
    // but not the last one at 88. The second chunk, 11 to 28, has a window up to 78 that does not
    // reach back, so it finds just the word at 16. A word close behind a chunk's end can thus be
    // found from both chunks.
    EXPECT_EQ(words(reply("wrods"), two, 11, 0), (Found{{"wrods", 4}, {"wrods", 16}}));
    EXPECT_EQ(words(reply("wrods"), two, 17, 11), (Found{{"wrods", 16}}));
    // A case-sensitive match anywhere in the window comes first: the capitalised one is passed over.
    EXPECT_EQ(words(reply("wrods"), QStringLiteral("Wrods one. Then wrods.")), (Found{{"wrods", 16}}));
    // An empty report is dropped; it would otherwise match at no particular place.
    EXPECT_TRUE(words(QStringLiteral(R"({"issues":[{"text":"","description":"d","suggestions":[]}]})"), QStringLiteral("teh")).isEmpty());
    // Canonically equal spellings are one word: a decomposed report finds the composed word, and
    // the range is the text's own; a letter alone is never found inside an accented one.
    const QString decomposed = QStringLiteral("Mire\u0301l");
    const QString both = QStringLiteral("Mir\u00E9l met ") + decomposed + QStringLiteral(".");
    EXPECT_EQ(words(reply(decomposed), both), (Found{{decomposed, 0}, {decomposed, 10}}));
    // Neither form in the text has a small m, so the search ignores both letter case and normal
    // form here. The lengths 5 and 6 are those of the text's two spellings, not of the report.
    const auto mixed = AISpellingService::parseSpellingResponse(reply(QStringLiteral("mir\u00E9l")), both, both, 0);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].range, (WritingIssue::Range{0, 5}));
    EXPECT_EQ(mixed[1].range, (WritingIssue::Range{10, 6}));
    EXPECT_TRUE(words(reply(QStringLiteral("Mire")), decomposed).isEmpty());
    // A reply that does not decode strictly yields nothing.
    for (const char* unreadable : {R"({"issues":[{"text":"teh","description":"d"}]})", R"({"issues":[{"text":"teh")",
                                   R"({"error":"model ran out of memory"})", "No misspellings here.", R"({"issues":null})"})
        EXPECT_TRUE(AISpellingService::parseSpellingResponse(QString::fromUtf8(unreadable), QStringLiteral("teh"),
                                                             QStringLiteral("teh"), 0).empty())
            << unreadable;
    // Prose around the object is skipped. An empty suggestions list is accepted, while a missing
    // one, as in the first unreadable reply above, makes the whole reply undecodable.
    const auto issues = AISpellingService::parseSpellingResponse(
        QStringLiteral(R"(Sure! {"issues":[{"text":"teh","description":"Typo.","suggestions":[]}]} Hope it helps)"),
        QStringLiteral("teh"), QStringLiteral("teh"), 0);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].suggestions.isEmpty());
    EXPECT_EQ(issues[0].description, QStringLiteral("Typo."));
    EXPECT_FALSE(issues[0].context);
}

// The provider used here takes the system prompt as a field of its own, so the user's message
// holds only the lead-in and the text, without the sentence numbers of the grammar check.
TEST_F(AIProofingServices, SpellingCheckSendsPlainChunksAndDropsLearnedWords)
{
    use(allProviderWires[3], QStringLiteral("claude-haiku-4-5")); // Anthropic, a model that takes a temperature
    const QString text = QStringLiteral("Aelric saw teh heron.");
    server.route(allProviderWires[3].path({}),
                 allProviderWires[3].reply(QStringLiteral(R"({"issues":[{"text":"aelric","description":"Unknown","suggestions":["Alaric"]},
                     {"text":"teh","description":"Typo","suggestions":["the","tech"]}]})")));
    AISpellingService service(manager, *settings, [this] { return learned; });
    service.setModelContext(&context());
    auto issues = QCoro::waitFor(service.checkSpelling(text));
    ASSERT_EQ(issues.size(), 2u);
    // The reply says "aelric" and the text "Aelric": the range covers the 6 units of the text's
    // word, while the issue keeps the reply's letter case.
    EXPECT_EQ(issues[0].range, (WritingIssue::Range{0, 6}));
    EXPECT_EQ(issues[0].word, QStringLiteral("aelric"));
    EXPECT_EQ(issues[1].suggestions, (QStringList{QStringLiteral("the"), QStringLiteral("tech")}));
    const auto body = json::Json::parse(server.requests().last().body.toStdString());
    EXPECT_EQ(QString::fromStdString(body["system"].get<std::string>()), AISpellingService::systemPrompt());
    EXPECT_EQ(body["temperature"].get<double>(), 0.2);
    EXPECT_EQ(body["max_tokens"], 2000);
    EXPECT_EQ(allProviderWires[3].userText(server.requests().last()),
              QStringLiteral("Please analyze this text and identify spelling errors:\n\n") + text);

    // The server still reports both words. The issue for the name is filtered after the reply, and
    // letter case does not matter for the filter.
    learned = {QStringLiteral("Aelric")};
    issues = QCoro::waitFor(service.checkSpelling(text));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].word, QStringLiteral("teh"));

    // A learned word filters a report written in another normal form or letter case.
    const QString accented = QStringLiteral("Mire\u0301l saw the heron.");
    server.route(allProviderWires[3].path({}),
                 allProviderWires[3].reply(QStringLiteral(R"({"issues":[{"text":"mire\u0301l","description":"Unknown","suggestions":[]}]})")));
    learned = {QStringLiteral("MIR\u00C9L")};
    EXPECT_TRUE(QCoro::waitFor(service.checkSpelling(accented)).empty());
    // The same text and reply give one issue once the list is empty, so it was the learned word
    // that held it back and not a failed search.
    learned.clear();
    EXPECT_EQ(QCoro::waitFor(service.checkSpelling(accented)).size(), 1u);

    server.route(allProviderWires[3].path({}), ScriptedResponse::json(R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})", 529));
    EXPECT_TRUE(QCoro::waitFor(service.checkSpelling(text)).empty());
    ASSERT_TRUE(service.errorMessage());

}

// A chunk whose reply does not decode gives nothing and fails nothing: the other chunks' issues
// count and no message is left.
TEST_F(AIProofingServices, AnUndecodableSpellingReplyCostsOnlyItsChunk)
{
    use(allProviderWires[1]);
    QString text;
    // 990 + 4 + 6 words make each block one full chunk. "teh" stands 5056 units into its block,
    // far beyond the 50 units a window runs on, so the chunk before cannot find it in place of the
    // chunk whose reply is unreadable.
    for (int i = 0; i < 3; ++i)
        text += sentences(99, 10) + QStringLiteral(" He saw teh barn. ") + sentences(1, 6) + u' '; // 1000 words
    int replies = 0;
    server.setFallback([&](const RecordedRequest&) {
        ++replies;
        // This reply is valid JSON but lacks the suggestions key, so it fails the strict decoding
        // rather than the request.
        if (replies == 2)
            return allProviderWires[1].reply(QStringLiteral(R"({"issues":[{"text":"teh","description":"Typo"}]})"));
        return allProviderWires[1].reply(QStringLiteral(R"({"issues":[{"text":"teh","description":"Typo","suggestions":["the"]}]})"));
    });
    AISpellingService service(manager, *settings, [] { return QStringList(); });
    service.setModelContext(&context());
    const auto issues = QCoro::waitFor(service.attempt(text));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_FALSE(service.errorMessage()) << service.errorMessage().value_or(QString()).toStdString();
    // attempt() returns an optional: a value, even an empty list, means the check went through.
    // Here it must hold a value although one of the three replies was of no use.
    ASSERT_TRUE(issues);
    std::vector<qint64> at;
    for (const WritingIssue& issue : *issues)
        at.push_back(issue.range.location);
    const qsizetype first = text.indexOf(QStringLiteral("teh"));
    const qsizetype third = text.lastIndexOf(QStringLiteral("teh"));
    // The second block's "teh" is the one missing, and the third is placed by its own chunk's
    // offset, so a lost chunk does not shift those after it.
    EXPECT_EQ(at, (std::vector<qint64>{first, third}));
}

// A check the analysis gave up on is aborted on its own connection: the provider sees the
// client hang up, and the check ends like a failed one, with the cancellation's description.
TEST_F(AIProofingServices, ACancelledCheckAbortsItsRequestAndEndsAsAFailure)
{
    use(allProviderWires[0]); // Ollama, on the check's own session
    server.route(allProviderWires[0].path({}), ScriptedResponse::stalled());
    AIGrammarService service(manager, *settings);
    service.setModelContext(&context());
    // Shared between the test and the check, so that the test can cancel from outside while the
    // check is suspended.
    auto run = std::make_shared<AICheckRun>();
    std::optional<std::vector<WritingIssue>> result;
    // The coroutine reaches its captures through this lambda object, which must therefore outlive
    // it. Calling a temporary lambda would leave the resumed coroutine with dangling references;
    // for the same reason result, service and run are declared before it.
    auto check = [&]() -> QCoro::Task<void> { result = co_await service.checkGrammar(QStringLiteral("He go home."), run); };
    auto task = check();
    // The request must have arrived before the cancel, otherwise there would be no open connection
    // to abort. The server's reply stalls, so the check cannot end by itself in the meantime.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    run->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_TRUE(result->empty());
    ASSERT_TRUE(service.errorMessage());
    EXPECT_TRUE(service.errorMessage()->contains(QStringLiteral("cancelled"))) << service.errorMessage()->toStdString();
    // Waited for separately, because the server may notice the closed connection later than the
    // check ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.abortedConnections() == 1; }, 5000));
}

// The analysis hands each stage's text to the AI check and moves the continuation's findings
// to their place in the whole draft.
TEST_F(AIProofingServices, TheAnalysisUsesTheAIGrammarCheckInBothStages)
{
    use(allProviderWires[1]);
    server.setFallback([](const RecordedRequest& request) {
        const QString user = allProviderWires[1].userText(request);
        // Every chunk's sentence that holds "he go" gets its issue.
        const QRegularExpression line(QStringLiteral("\\[(\\d+)\\] [^\\n]*he go"));
        const auto match = line.match(user);
        if (!match.hasMatch())
            return allProviderWires[1].reply(QStringLiteral(R"({"issues":[]})"));
        return allProviderWires[1].reply(grammarReply(match.captured(1).toInt(), QStringLiteral("go"), QStringLiteral("goes")));
    });
    // The filler is 22,000 words, enough to leave the last sentence to the continuation while the
    // first falls into the first stage. The two errors lie at the two ends, so each stage has one
    // to find.
    const QString text = QStringLiteral("Then he go home. ") + sentences(2200, 10) + QStringLiteral(" At last he go away.");
    SpellChecker spelling{QStringList{QStringLiteral("/usr/share/hunspell")}, settings.get()};
    QuietGrammarChecker quiet;
    WritingAnalysisService analysis(spelling, quiet, *settings);
    // With both pauses at zero the continuation does not wait between its steps, which keeps the
    // test short.
    analysis.setContinuationPauses(0, 0);
    AIGrammarService grammar(manager, *settings);
    grammar.setModelContext(&context());
    // The callback holds grammar by reference, so grammar must be alive whenever the analysis
    // calls it.
    analysis.setAIGrammarCheck([&grammar](QString t) { return grammar.attempt(std::move(t)); });
    // Has to be set before analyze(), which is where the analysis takes its AI branch.
    settings->setValue(QStringLiteral("AISettings.useAIGrammar"), true);
    const auto first = QCoro::waitFor(analysis.analyze(text));
    // analyze() returns after the first stage with just the error near the start: "go" at 8, after
    // "Then he ". The rest follows through lastAnalysis().
    ASSERT_TRUE(first.isPartialAnalysis);
    ASSERT_EQ(first.grammarIssues.size(), 1u);
    EXPECT_EQ(first.grammarIssues[0].range.location, 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !analysis.lastAnalysis()->isPartialAnalysis; }, 60000));
    // Taken only after the wait, when the finished analysis has replaced the partial one; a
    // reference taken earlier would be to the partial result.
    const auto& complete = analysis.lastAnalysis()->grammarIssues;
    ASSERT_EQ(complete.size(), 2u);
    EXPECT_EQ(complete[1].range.location, text.lastIndexOf(QStringLiteral("he go")) + 3);
    // Reads the word back through the issue's own range, which would show a continuation range
    // still counted from the start of its part.
    EXPECT_EQ(text.mid(complete[1].range.location, complete[1].range.length), QStringLiteral("go"));
}

// ---- refinement ---------------------------------------------------------------------------

TEST(RefinementPrompts, EachTypeHasItsPinnedPrompt)
{
    // The lengths pin the prompts: an edit that changes the length of one fails here and has to be
    // made on purpose.
    EXPECT_EQ(RefinementTypes::prompt(RefinementType::conciseness).size(), 824);
    EXPECT_EQ(RefinementTypes::prompt(RefinementType::clarity).size(), 797);
    EXPECT_EQ(RefinementTypes::prompt(RefinementType::formality).size(), 859);
    EXPECT_TRUE(RefinementTypes::prompt(RefinementType::clarity)
                    .endsWith(QStringLiteral("  ],\n  \"summary\": \"overall assessment of the text's clarity\"\n}")));
    EXPECT_EQ(RefinementTypes::fromRaw(QStringLiteral("formality")), RefinementType::formality);
    EXPECT_FALSE(RefinementTypes::fromRaw(QStringLiteral("Formality")));
}

TEST(RefinementParse, ReadsEveryToleratedShapeInItsOrder)
{
    const QString text = QStringLiteral("a b c");
    // The documented shape, with each key present. The cases below depart from it in one way or
    // another.
    const QString documented = QStringLiteral(R"({"suggestions":[{"original":"a","replacement":"A","explanation":"why"}],"summary":"ok"})");
    struct Case {
        const char* name;
        QString reply;
        QStringList pairs; // original>replacement>explanation
        QString summary;
    };
    const QString none =
        QStringLiteral("No suggestions found. Your text may already be well-written, or try again with different content.");
    // The documented keys are tried first; a missing explanation sends the reply to the looser
    // reading, which also knows other names, such as "changes" with "before" and "after", and
    // fills in "Suggested improvement" and "Analysis complete". An empty suggestions list does not
    // end the search: "changes" is still read. The strict reading keeps empty strings, the loose
    // one drops them. A number under "original" counts as present but unusable, so "text" does not
    // stand in for it; null counts as absent.
    const Case cases[] = {
        {"fenced", QStringLiteral("```json\n") + documented + QStringLiteral("\n```"), {"a>A>why"}, "ok"},
        {"braces in prose", QStringLiteral("Here: ") + documented + QStringLiteral(" Enjoy."), {"a>A>why"}, "ok"},
        {"plain fence not an object", QStringLiteral("```\nA sentence.\n```\n") + documented, {"a>A>why"}, "ok"},
        {"JSON fence in capitals", QStringLiteral("```JSON\n") + documented + QStringLiteral("\n```"), {"a>A>why"}, "ok"},
        {"missing explanation",
         QStringLiteral(R"({"suggestions":[{"original":"a","replacement":"A"},{"original":"b","replacement":"B","explanation":"e"}]})"),
         {"a>A>Suggested improvement", "b>B>e"}, "Analysis complete"},
        {"changes", QStringLiteral(R"({"changes":[{"before":"a","after":"b"}],"analysis":"ok"})"), {"a>b>Suggested improvement"}, "ok"},
        {"edits", QStringLiteral(R"({"edits":[{"from":"a","to":"b","description":"d"}],"overview":"o"})"), {"a>b>d"}, "o"},
        {"empty suggestions then changes",
         QStringLiteral(R"({"suggestions":[],"changes":[{"original":"a","replacement":"b"}]})"), {"a>b>Suggested improvement"},
         "Analysis complete"},
        {"empty strings kept strictly", QStringLiteral(R"({"suggestions":[{"original":"","replacement":"","explanation":"e"}]})"),
         {">>e"}, "Analysis complete"},
        {"empty strings dropped loosely", QStringLiteral(R"({"changes":[{"original":"","replacement":""}]})"), {}, none},
        {"number under original", QStringLiteral(R"({"edits":[{"original":5,"text":"a","to":"b"}]})"), {}, none},
        {"null as absent", QStringLiteral(R"({"suggestions":[{"original":"a","replacement":"b","explanation":null}],"summary":null})"),
         {"a>b>Suggested improvement"}, "Analysis complete"},
        {"not an object", QStringLiteral("[1, {2}]"), {}, none},
    };
    for (const Case& c : cases) {
        const RefinementResult r = RefinementService::parseResponse(c.reply, text, RefinementType::clarity);
        QStringList pairs;
        for (const auto& s : r.suggestions)
            pairs << s.original + u'>' + s.replacement + u'>' + s.explanation;
        EXPECT_EQ(pairs, c.pairs) << c.name;
        EXPECT_EQ(r.summary, c.summary) << c.name;
        EXPECT_EQ(r.analyzedText, text);
        EXPECT_EQ(r.type, RefinementType::clarity);
    }
    // A reply with no JSON in it gives no suggestions and asks the author to try again; only an
    // empty reply fails.
    for (const QString& reply : {QStringLiteral("} and then { nothing"), QStringLiteral("Nothing to say.")}) {
        const RefinementResult r = RefinementService::parseResponse(reply, text, RefinementType::clarity);
        EXPECT_TRUE(r.suggestions.empty()) << reply.toStdString();
        EXPECT_EQ(r.summary, QStringLiteral("The AI response could not be parsed. Please try again.")) << reply.toStdString();
    }
    // The failure inside the try is reached only if no exception comes, so a reply that is wrongly
    // accepted cannot pass unnoticed.
    try {
        RefinementService::parseResponse(QString(), text, RefinementType::clarity);
        ADD_FAILURE() << "an empty reply";
    } catch (const RefinementError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("The AI returned an invalid response"));
    }
}

TEST(RefinementApplier, AppliesOnlyWhereTheAnalysedTextStillStands)
{
    // Builds a suggestion and sets its source range directly, so cases can give a range that is
    // missing or does not fit the text.
    const auto at = [](QString original, QString replacement, std::optional<TextRange> range) {
        AIRefinementSuggestion s(std::move(original), std::move(replacement), QStringLiteral("e"));
        s.sourceRange = range;
        return s;
    };
    // "aa" stands in "aaa" at 0 and, overlapping, at 1. findRange gives a place only when there is
    // exactly one, so this yields none.
    EXPECT_EQ(at("aa", "", {}).findRange(QStringLiteral("aaa")), std::nullopt);
    EXPECT_EQ(at("b", "", {}).findRange(QStringLiteral("abc")), (TextRange{1, 1}));
    EXPECT_EQ(at("", "", {}).findRange(QStringLiteral("abc")), std::nullopt);
    // Canonically equal spellings match, on whole characters; ranges stay in the text's own units.
    const struct {
        QString original;
        QString text;
        std::optional<TextRange> range;
    } spellings[] = {
        {QStringLiteral("caf\u00e9"), QStringLiteral("the cafe\u0301 door"), TextRange{4, 5}},
        {QStringLiteral("cafe\u0301"), QStringLiteral("the caf\u00e9 door"), TextRange{4, 4}},
        {QStringLiteral("cafe"), QStringLiteral("the cafe\u0301 door"), std::nullopt},
        {QStringLiteral("caf\u00e9"), QStringLiteral("caf\u00e9 and cafe\u0301"), std::nullopt},
        {QStringLiteral("\U0001F600\U0001F600"), QStringLiteral("\U0001F600\U0001F600\U0001F600"), std::nullopt},
        {QStringLiteral("\U0001F600b"), QStringLiteral("a\U0001F600b"), TextRange{1, 3}},
    };
    // An emoji is two units: three in a row hold the pair at 0 and at 2, so it is not unique,
    // while the one after "a" gives 2 + 1 = 3 units starting at 1. "cafe" is not found in the
    // accented word, because its last letter would be only part of a character.
    for (const auto& c : spellings)
        EXPECT_EQ(at(c.original, "", {}).findRange(c.text), c.range) << c.text.toStdString();

    const QString text = QStringLiteral("The very old dog slept.");
    const AIRefinementSuggestion very = at("very old", "ancient", TextRange{4, 8});
    const auto applied = RefinementSuggestionApplier::apply(very, text, AttributedString(text));
    ASSERT_TRUE(applied.applied);
    EXPECT_EQ(applied.applied->string(), QStringLiteral("The ancient dog slept."));
    // One added character at the far end is enough: the current text must equal the analysed one,
    // even where the suggestion's own words are untouched.
    EXPECT_TRUE(RefinementSuggestionApplier::apply(very, text, AttributedString(text + u'!')).isStale());
    EXPECT_TRUE(RefinementSuggestionApplier::apply(at("very old", "x", {}), text, AttributedString(text)).isStale());
    EXPECT_TRUE(RefinementSuggestionApplier::apply(at("very old", "x", TextRange{5, 8}), text, AttributedString(text)).isStale());
    // The range is right, as an "o" does stand at 9, but there is another in "dog" at 14. A
    // matching range is not enough when the original is not unique.
    EXPECT_TRUE(RefinementSuggestionApplier::apply(at("o", "x", TextRange{9, 1}), text, AttributedString(text)).isStale());

    // After 10+4 became six units: before stays, after moves by two, touching moves, overlapping is lost.
    const QString before = QStringLiteral("abcdefghijKLMNopqrstUVWXyz");
    const AIRefinementSuggestion done = at("KLMN", "klmnop", TextRange{10, 4});
    // "KLMN" at 10 to 14 becomes six units, so what lay at 14 or later now lies two units further
    // on. "UVWX" goes from 20 to 22. The new text ends in "op" and the old one goes on with "op",
    // so that suggestion has two possible places and is given up.
    const QString updated = before.left(10) + QStringLiteral("klmnop") + before.mid(14);
    struct Case {
        AIRefinementSuggestion moved;
        std::optional<TextRange> expected;
    };
    const Case cases[] = {
        {at("UVWX", "", TextRange{20, 4}), TextRange{22, 4}},
        {at("de", "", TextRange{3, 2}), TextRange{3, 2}},
        {at("op", "", TextRange{14, 2}), std::nullopt}, // "op" now occurs twice
        {at("qr", "", TextRange{16, 2}), TextRange{18, 2}},
        {at("MN", "", TextRange{12, 2}), std::nullopt},
        {at("UVWX", "", {}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefinementSuggestionApplier::rebasedRange(c.moved, done, updated), c.expected) << c.moved.original.toStdString();
    // The touching case without the repeated text: "EFGH" starts at 14, exactly where the replaced
    // range ends, which does not count as overlap. It moves by 6 - 4 = 2 to 16.
    const QString plain = QStringLiteral("0123456789abcdEFGHIJklmnopqrstuvwxyz");
    const QString plainAfter = plain.left(10) + QStringLiteral("ABCDEF") + plain.mid(14);
    const AIRefinementSuggestion touching = at("EFGH", "", TextRange{14, 4});
    EXPECT_EQ(RefinementSuggestionApplier::rebasedRange(touching, at("abcd", "ABCDEF", TextRange{10, 4}), plainAfter),
              (TextRange{16, 4}));
}

// The refinement's provider and model become the shared manager's choice, and the text goes out
// whole, however long it is.
TEST_F(AIProofingServices, RefinementSetsTheManagersChoiceAndSendsTheWholeText)
{
    use(allProviderWires[3]);
    // The manager starts on another provider and model, so the values checked after the analysis
    // can only have been set by it.
    manager.setCurrentProvider(AIProviderType::ollama);
    manager.setCurrentModel(QStringLiteral("assistant-model"));
    int providerChanges = 0;
    // Connected after the setup above, so only changes made by the service are counted.
    QObject::connect(&manager, &ai::AIServiceManager::currentProviderChanged, [&] { ++providerChanges; });
    server.route(allProviderWires[3].path({}),
                 allProviderWires[3].reply(QStringLiteral(R"({"suggestions":[{"original":"very old","replacement":"ancient","explanation":"Tighter"}],"summary":"Fine"})")));
    RefinementService service({AIProviderType::anthropic, QStringLiteral("claude-haiku-4-5")}, manager);
    const QString text = QStringLiteral("The very old dog slept.");
    const auto result = run(service.analyze(text, RefinementType::conciseness));
    ASSERT_FALSE(result.failure) << result.description().toStdString();
    ASSERT_EQ(result.value->suggestions.size(), 1u);
    // The reply carries no position; the service looks up "very old" in the analysed text and
    // stores 4 to 12, which applying the suggestion later depends on.
    EXPECT_EQ(result.value->suggestions[0].sourceRange, (TextRange{4, 8}));
    EXPECT_EQ(result.value->summary, QStringLiteral("Fine"));
    EXPECT_EQ(manager.currentProvider(), AIProviderType::anthropic);
    EXPECT_EQ(manager.currentModel(), QStringLiteral("claude-haiku-4-5"));
    EXPECT_EQ(providerChanges, 1);
    const auto body = json::Json::parse(server.requests().last().body.toStdString());
    // The model is the one given to the service, not the "checker-model" that use() wrote into the
    // settings record.
    EXPECT_EQ(body["model"], "claude-haiku-4-5");
    EXPECT_EQ(body["max_tokens"], 2048);
    EXPECT_EQ(body["temperature"].get<double>(), 0.3);
    EXPECT_EQ(QString::fromStdString(body["system"].get<std::string>()), RefinementTypes::prompt(RefinementType::conciseness));
    EXPECT_EQ(allProviderWires[3].userText(server.requests().last()),
              QStringLiteral("Please analyze this text and provide suggestions:\n\n") + text);
    // Run again: nothing changes, so observers hear nothing.
    (void)run(service.analyze(text, RefinementType::conciseness));
    EXPECT_EQ(providerChanges, 1);

    server.clear();
    // One run of 20,000 units without spaces or full stops. A single request with the same text
    // shows that nothing is cut or split on the way.
    const QString longText(20000, u'x');
    const auto whole = run(service.analyze(longText, RefinementType::conciseness));
    ASSERT_FALSE(whole.failure) << whole.description().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(allProviderWires[3].userText(server.requests().last()),
              QStringLiteral("Please analyze this text and provide suggestions:\n\n") + longText);

    // The request itself succeeds with an empty text. The exception that parsing an empty reply
    // throws arrives here as the failure's description.
    server.route(allProviderWires[3].path({}), allProviderWires[3].reply(QString()));
    const auto empty = run(service.analyze(text, RefinementType::conciseness));
    EXPECT_EQ(empty.description(), QStringLiteral("The AI returned an invalid response"));
}
