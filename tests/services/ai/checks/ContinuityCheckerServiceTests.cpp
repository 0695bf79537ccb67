/*
 * Tests the continuity checker, which compares a passage with the looks and attributes of the
 * loaded profiles and then, for longer passages, asks an AI provider for further conflicts. A
 * local HTTP server plays the provider, so a test scripts the reply first, runs the check and then
 * inspects both the report and the request that was sent. The synchronous quick check covers the
 * local pass alone, while the full check adds deduplication, the provider's issues, a score and
 * the history. Profiles and settings live in a story store that is built anew for each test.
 */
#include "services/ai/checks/ContinuityCheckerService.h"

#include "services/story/StoryTestSupport.h"
#include "support/LocalHttpServer.h"

#include "models/ai/AISettings.h"
#include "services/ai/providers/AIServiceManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

using namespace mirefell;
using namespace mirefell::ai;
using namespace mirefell::story;
using namespace mirefell::test;

namespace continuity_checker_service_tests {

// Fixture that joins the story store with a scripted provider. Tests load profiles into a checker
// of their own, so loaded profiles and history do not leak from one checker to another.
class ContinuityCheckerTest : public StoryStoreTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, because the settings object below is created in the
        // store's context.
        StoryStoreTest::SetUp();
        manager.updateOpenAICompatibleLocalEndpoint(server.baseAddress());
        settings = context().create<AISettings>();
        settings->setProvider(AIProviderType::openAICompatibleLocal);
        settings->setModel("story-model", AIProviderType::openAICompatibleLocal);
    }

    // The standard character. "Green" carries a capital on purpose: issues must quote the stored
    // value as written, while comparison ignores case. The alias lets a provider's reply refer to
    // her by another name.
    EntityProfile* mara()
    {
        auto* p = profile("Mara");
        CharacterPhysical physical;
        physical.eyeColor = "Green";
        physical.hairColor = "black";
        p->setPhysical(physical);
        p->setAliases({"The Wren"});
        return p;
    }

    // The provider answers the chat with `content` as the assistant's text.
    void replyWith(const QString& content)
    {
        // Wraps the text in the envelope of an OpenAI-style chat completion. Routing the same path
        // again replaces the earlier reply, which lets one test script several answers in turn.
        QJsonObject message{{"role", "assistant"}, {"content", content}};
        QJsonObject choice{{"index", 0}, {"message", message}, {"finish_reason", "stop"}};
        QJsonObject body{{"model", "story-model"}, {"choices", QJsonArray{choice}}};
        server.route("/v1/chat/completions", ScriptedResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    }

    // The key is stored exactly as given, with capitals and spaces, because several tests depend
    // on how an untidy key is matched and reported. The display name alone is trimmed.
    static TrackedAttribute attribute(const QString& key, const QString& value)
    {
        TrackedAttribute a;
        a.key = key;
        a.displayName = key.trimmed();
        a.value = value;
        return a;
    }

    // The outcome of a check already started.
    static ContinuityCheckReport finish(QCoro::Task<ContinuityCheckReport> running)
    {
        // The inner coroutine captures this local by reference. That holds because waitFor does
        // not return before the coroutine has finished. An exception from the check is not caught
        // here, so use this for checks expected to succeed.
        std::optional<ContinuityCheckReport> report;
        QCoro::waitFor([&]() -> QCoro::Task<void> { report = co_await std::move(running); }());
        return std::move(*report);
    }

    // One of the two is set after a check: the report if it completed, the exception if it threw.
    struct Outcome {
        std::optional<ContinuityCheckReport> report;
        std::exception_ptr failure;
    };
    Outcome check(ContinuityCheckerService& checker, const QString& text)
    {
        Outcome outcome;
        // Runs a full check to its end on an event loop, with document, title and chapter 3 fixed.
        // The exception is kept instead of thrown on, so that a test can assert on its text.
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                auto task = checker.checkContent(text, "doc-1", "Book One", 3);
                outcome.report = co_await std::move(task);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
        }());
        return outcome;
    }

    static QStringList descriptions(const IssueList& issues)
    {
        QStringList list;
        for (const auto& issue : issues)
            list << issue->issueDescription();
        return list;
    }

    // Members are destroyed in reverse order, so the manager and its clients go before the server
    // they talk to. The settings pointer does not own its object: the store does, and a test that
    // closes the store has to stop using it.
    LocalHttpServer server;
    AIServiceManager manager{AppVariant::direct};
    AISettings* settings = nullptr;
};

// The local pass pairs a profile's name with a feature word such as eye or hair and a colour word
// near it, then compares that colour with the stored one. The rows pin where a name, a key or a
// colour counts as found.
TEST_F(ContinuityCheckerTest, LocalChecksFindColoursNearTheNameOnWholeWords)
{
    auto* m = mara();
    // Keys are looked for as written in the lower-cased text: "Scarf" is never found.
    m->setAttributes({attribute("cloak", "light blue"), attribute("Scarf", "green")});
    auto* ann = profile("Ann");
    CharacterPhysical blank;
    // A blank colour means nothing is established, so Ann's grey eyes raise no issue. Her hair
    // does: the stored "blond" does not contain the found word "blonde".
    blank.eyeColor = "  ";
    blank.hairColor = "blond";
    ann->setPhysical(blank);
    auto* tower = profile("Tower", EntityType::location);
    Q_UNUSED(tower);
    ContinuityCheckerService checker(*settings, &manager);
    checker.loadProfiles({m, ann, tower});

    // An issue needs the found colour to be missing from the stored value, so blue agrees with
    // "light blue" and red does not. Words must match whole: "covered" holds no red, and Anna is
    // not Ann. The neighbouring lines belong to the passage searched, which is how brown eyes on
    // the line after Mara's name are found.
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"Mara's blue eyes narrowed.", {"Mara's eye described as 'blue' but was established as 'Green'"}},
        {"Mara pushed back her hair, which covered her face.", {}},
        {"Her cloak was blue.\nMara smiled.", {}}, // light blue holds blue
        {"Mara wore her red cloak.", {"Mara's cloak described as 'red' but was established as 'light blue'"}},
        {"Mara wore her red scarf.", {}},
        {"Ann's eyes were grey; her hair was blonde.", {"Ann's hair described as 'blonde' but was established as 'blond'"}},
        {"Anna had red hair and blue eyes.", {}},
        {"The Tower was black and red.", {}},
        {"First line.\nMara looked up.\nHer eyes were brown.\nLast.", {"Mara's eye described as 'brown' but was established as 'Green'"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(descriptions(checker.quickCheck(c.text, "doc-1", "Book One")), c.expected) << c.text;

    const auto issues = checker.quickCheck("Mara's blue eyes.\n\nMara's blue eyes again.", "doc-1", "Book One");
    ASSERT_EQ(issues.size(), 2u); // one per matching line, not deduplicated
    const auto& issue = *issues[0];
    EXPECT_EQ(issue.type(), ContinuityIssueType::attributeConflict);
    EXPECT_EQ(issue.severity(), IssueSeverity::warning);
    EXPECT_EQ(issue.entityId(), m->id());
    EXPECT_EQ(issue.attributeKey(), "eye");
    EXPECT_EQ(issue.originalValue(), "Green");
    EXPECT_EQ(issue.conflictingValue(), "blue");
    EXPECT_EQ(issue.conflictingSource()->lineNumber, 1);
    EXPECT_EQ(issue.conflictingSource()->textSnippet, "Mara's blue eyes. ");
    EXPECT_EQ(issues[1]->conflictingSource()->lineNumber, 3);
    // The quick check leaves no trace in the history; the full check is the one that records.
    EXPECT_TRUE(checker.getHistory().empty());
}

// The window around "eye" and the snippet count user-perceived characters: an emoji (two UTF-16
// units) or a letter with a combining accent is one character, and the snippet never ends
// inside one.
TEST_F(ContinuityCheckerTest, TheWindowAndTheSnippetCountWholeCharacters)
{
    auto* m = mara();
    ContinuityCheckerService checker(*settings, &manager);
    checker.loadProfiles({m});
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString accented = QString::fromUtf8("e\xCC\x81");
    const QString found = "Mara's eye described as 'blue' but was established as 'Green'";
    // In the first two rows a space, twenty characters and another space make the 22 between "eye"
    // and "blue". Counting UTF-16 units would give 42 and lose the match. In the third row, 5
    // characters for "blue ", 15 emoji and 8 for " Mara's " make 28.
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        // 22 characters between "eye" and "blue", 42 UTF-16 units.
        {"Mara's eye " + emoji.repeated(20) + " blue.", {found}},
        {"Mara's eye " + accented.repeated(20) + " blue.", {found}},
        // "blue" starts 28 characters before "eye".
        {"blue " + emoji.repeated(15) + " Mara's eye.", {found}},
        // 32 characters between them: out of reach.
        {"Mara's eye " + emoji.repeated(30) + " blue.", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(descriptions(checker.quickCheck(c.text, "doc-1", "Book One")), c.expected) << c.text.toStdString();

    // The snippet stops at 100 characters: 21 of text plus 79 of the 90 emoji. That is 179 UTF-16
    // units, so a cut by units would give a much shorter snippet.
    const QString line = "Mara's eye was blue. " + emoji.repeated(90); // 21 characters before the emoji
    const auto issues = checker.quickCheck(line, "doc-1", "Book One");
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0]->conflictingSource()->textSnippet, "Mara's eye was blue. " + emoji.repeated(79));
}

// One line per issue: who, what, found, established, line, snippet, chapter.
std::string summaries(const IssueList& issues)
{
    QStringList list;
    for (const auto& issue : issues) {
        const auto source = issue->conflictingSource();
        // Absent values get a visible mark, "?" or "-", and a source without a chapter prints -1,
        // so that a missing field cannot pass for an empty one. The bar separates the fields, so
        // test texts must not contain it.
        list << QStringList{issue->entityId().value_or("?"), issue->entityName().value_or("?"),
                            issue->attributeKey().value_or("?"), issue->conflictingValue(), issue->originalValue(),
                            source ? QString::number(source->lineNumber) : QString("-"),
                            source ? source->textSnippet : QString("-"),
                            source ? QString::number(source->chapterNumber.value_or(-1)) : QString("-")}
                    .join(QLatin1Char('|'));
    }
    return list.join(QLatin1Char('\n')).toStdString();
}

// The full check runs the local pass away from the caller's thread on a copy of the profiles'
// values; its issues are the very ones the synchronous pass finds, deduplicated.
TEST_F(ContinuityCheckerTest, TheFullCheckFindsTheLocalIssuesOfTheSynchronousPass)
{
    auto* m = mara();
    // Three awkward attributes: a key with a trailing space, which must still match and be
    // reported as written; a value without any colour; and an empty key. An empty string occurs in
    // every text, so if that key were searched for, its "red" would clash with the blue of the
    // second row.
    m->setAttributes({attribute("cloak ", "Dark Green"), attribute("home", "the harbour"), attribute("", "red")});
    // Names with a full stop or an apostrophe must be taken literally and still end at a word
    // boundary.
    auto* odd = profile("Dr. O'Neil");
    CharacterPhysical oddLooks;
    oddLooks.eyeColor = "grey";
    odd->setPhysical(oddLooks);
    auto* junior = profile("Pike Jr.");
    junior->setPhysical(oddLooks);
    // An empty name would likewise match anywhere. No row expects an issue for this profile,
    // although it has grey eyes on record.
    auto* unnamed = profile("");
    unnamed->setPhysical(oddLooks);
    auto* river = profile("Mara", EntityType::location); // a place by the same name has no looks to check
    river->setPhysical(oddLooks);
    ContinuityCheckerService checker(*settings, &manager);
    // Mara is listed twice, yet each row expects her issues once, so a repeated profile must not
    // double them.
    checker.loadProfiles({m, odd, junior, unnamed, river, m});
    const QString mId = m->id(), oddId = odd->id(), juniorId = junior->id();

    // Each expected line is in the format of summaries(), with the chapter the full check is
    // given. The found colour is reported in lower case while the snippet keeps the text's own
    // letters. Nearness is all that counts: "met the blue sea" is close enough to "eyes" to be
    // reported. Two mentions on the same line give one issue, mentions on different lines one
    // each.
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"MARA's BLUE eyes.", {mId + "|Mara|eye|blue|Green|1|MARA's BLUE eyes.|3"}},
        {"Her cloak was red.\nMara waited.\u2029Her hair was golden.",
         // the first colour word of the list near "hair", not the nearest; the key as written
         {mId + "|Mara|hair|red|black|2|Her cloak was red. Mara waited. Her hair was golden.|3",
          mId + "|Mara|cloak |red|Dark Green|2|Her cloak was red. Mara waited. Her hair was golden.|3"}},
        {"Dr. O'Neil rubbed his brown eyes.\nMarable had red hair.",
         {oddId + "|Dr. O'Neil|eye|red|grey|1|Dr. O'Neil rubbed his brown eyes. Marable had red hair.|3"}},
        // a name that ends in a full stop is found like any other, and not inside a longer word
        {"Pike Jr. blinked his blue eyes.\nPike Jr.s had blue eyes.",
         {juniorId + "|Pike Jr.|eye|blue|grey|1|Pike Jr. blinked his blue eyes. Pike Jr.s had blue eyes.|3"}},
        {"Mara's eyes were, as the whole valley knew, blue.", {}}, // too far from "eye"
        {"Mara's eyes, green as moss, met the blue sea.",
         {mId + "|Mara|eye|blue|Green|1|Mara's eyes, green as moss, met the blue sea.|3"}},
        {"Mara's eyes were blue. Mara's eyes were blue.\n\nMara's eyes were violet.",
         {mId + "|Mara|eye|blue|Green|1|Mara's eyes were blue. Mara's eyes were blue. |3",
          mId + "|Mara|eye|violet|Green|3| Mara's eyes were violet.|3"}},
        {"Mara's blue eyes.\nMara's blue eyes.",
         {mId + "|Mara|eye|blue|Green|1|Mara's blue eyes. Mara's blue eyes.|3",
          mId + "|Mara|eye|blue|Green|2|Mara's blue eyes. Mara's blue eyes.|3"}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto quick = checker.quickCheck(text, "doc-1", "Book One");
        // The quick check is given no chapter, so the final "|3" of each expected line becomes
        // "|-1" before comparing.
        QStringList expectedQuick = c.expected;
        for (QString& line : expectedQuick)
            line.replace(line.lastIndexOf(QLatin1Char('|')), 2, "|-1");
        EXPECT_EQ(summaries(quick), expectedQuick.join(QLatin1Char('\n')).toStdString()) << c.text;
        const auto outcome = check(checker, text);
        ASSERT_TRUE(outcome.report) << c.text;
        // Deduplicating the report a second time must change nothing, which shows that the full
        // check has already done it.
        EXPECT_EQ(summaries(outcome.report->issues), summaries(ContinuityCheckerService::deduplicateIssues(
                                                         IssueList(outcome.report->issues))))
            << c.text;
        QStringList expectedFull;
        QSet<QString> keys;
        for (const QString& line : c.expected) {
            const QStringList parts = line.split(QLatin1Char('|'));
            if (!keys.contains(parts[0] + parts[2] + parts[3])) {
                keys.insert(parts[0] + parts[2] + parts[3]);
                expectedFull << line;
            }
        }
        EXPECT_EQ(summaries(outcome.report->issues), expectedFull.join(QLatin1Char('\n')).toStdString()) << c.text;
    }
    // Every text above is shorter than the length at which the provider is asked, so the full
    // check stayed local.
    EXPECT_TRUE(server.requests().isEmpty());
}

// A full check reads the profiles when it starts: what the author changes or deletes while it
// runs does not reach its issues, and even a store that closes meanwhile is never read again.
TEST_F(ContinuityCheckerTest, ProfilesChangedOrGoneWhileTheCheckRunsLeaveItsIssuesAlone)
{
    auto* m = mara();
    const QString mId = m->id();
    ContinuityCheckerService checker(*settings, &manager);
    checker.loadProfiles({m});

    // The check starts here and is awaited further down; everything between the two happens while
    // it is under way.
    auto running = checker.checkContent("Mara's blue eyes narrowed.", "doc-1", "Book One", 3);
    m->name = QStringLiteral("Marianne");
    CharacterPhysical changed;
    // The new eye colour is the very one in the passage. If the check read the live profile, blue
    // would agree with blue and the issue would vanish.
    changed.eyeColor = "blue";
    m->setPhysical(changed);
    context().remove(m);
    const ContinuityCheckReport changedMeanwhile = finish(std::move(running));
    EXPECT_EQ(summaries(changedMeanwhile.issues),
              (mId + "|Mara|eye|blue|Green|1|Mara's blue eyes narrowed.|3").toStdString());
    EXPECT_EQ(changedMeanwhile.result.issuesFound()[0]->issueDescription(),
              "Mara's eye described as 'blue' but was established as 'Green'");

    // The next check no longer knows the deleted profile, nor asks the provider about it.
    const auto afterDeletion = check(checker, "Marianne's green eyes narrowed. " + QString(80, QLatin1Char('.')));
    ASSERT_TRUE(afterDeletion.report);
    EXPECT_TRUE(afterDeletion.report->issues.empty());
    // The text has 112 characters, long enough for a request. None goes out because no loaded
    // profile is left to ask about.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(checker.quickCheck("Marianne's green eyes.", "doc-1", "Book One").empty());

    // The whole store goes while the local pass runs: the provider is still asked with the
    // profiles as they were, and its reply still finds the profile by its alias.
    auto* wren = mara();
    const QString wrenId = wren->id();
    // The local pass has red against grey to find, and the 118 characters of the passage below are
    // enough to bring in the provider as well.
    wren->setAttributes({attribute("cloak", "grey")});
    checker.loadProfiles({wren});
    replyWith(R"({"issues":[{"entityName":"The Wren","type":"location_conflict","severity":"error","description":"In two towns"}]})");
    auto closing = checker.checkContent("Mara's red cloak. " + QString(100, QLatin1Char('x')), "doc-1", "Book One", 3);
    // The settings belong to the store, so the fixture's pointer is cleared before the container
    // takes the object with it.
    settings = nullptr;
    container.reset();
    const ContinuityCheckReport afterClosing = finish(std::move(closing));
    ASSERT_EQ(afterClosing.issues.size(), 2u);
    // Local issues come first in the report and the provider's follow.
    EXPECT_EQ(afterClosing.issues[0]->issueDescription(), "Mara's cloak described as 'red' but was established as 'grey'");
    EXPECT_EQ(afterClosing.issues[1]->entityId(), wrenId);
    ASSERT_EQ(server.requests().size(), 1);
    const auto sent = QJsonDocument::fromJson(server.requests().last().body).object();
    // The model name was also taken when the check started, since the settings were gone by the
    // time of this request.
    EXPECT_EQ(sent["model"].toString(), "story-model");
    EXPECT_TRUE(sent["messages"].toArray().at(1).toObject().value("content").toString().startsWith(
        "ESTABLISHED ENTITY PROFILES:\n\n[CHARACTER] Mara\n  - Eye Color: Green\n  - Hair Color: black\n  - cloak: grey\n\n"));
}

// Follows one long passage through the whole check: the request as sent, the parsing of a reply
// wrapped in prose, and the merge of its issues with the local one.
TEST_F(ContinuityCheckerTest, AskTheProviderAndReadTheIssuesOfItsReply)
{
    auto* m = mara();
    ContinuityCheckerService checker(*settings, &manager);
    checker.loadProfiles({m});
    const QString passage = "Mara's blue eyes narrowed. " + QString(80, QLatin1Char('.'));
    // The JSON sits in a code fence between two sentences. Its four entries are a conflict under
    // the alias in other letter case, a repeat of the local issue, one without a description, and
    // one with an unknown type, an unknown field and no entity.
    replyWith("Here is what I found:\n```json\n"
              R"({"issues":[{"entityName":"the wren","type":"age_discrepancy","severity":"ERROR","description":"Too old","lineApprox":1,"conflictingValue":"90"},
                           {"entityName":"Mara","type":"attribute_conflict","attributeKey":"eye","description":"repeat","conflictingValue":"blue"},
                           {"entityName":"Nobody","type":"bogus","severity":"warning"},
                           {"type":"bogus","description":"Odd","unknown":true}],"notes":"ok"})"
              "\n```\nHope this helps.");
    const auto outcome = check(checker, passage);
    ASSERT_FALSE(outcome.failure);
    const auto& result = outcome.report->result;
    // Three remain: the local issue, the age conflict and "Odd". The repeat gives way to the local
    // issue, whose wording is kept, and the entry without a description is left out.
    ASSERT_EQ(result.issuesFound().size(), 3u);
    EXPECT_EQ(result.issuesFound()[0]->issueDescription(), "Mara's eye described as 'blue' but was established as 'Green'");
    const auto* aged = result.issuesFound()[1];
    EXPECT_EQ(aged->type(), ContinuityIssueType::ageDiscrepancy);
    EXPECT_EQ(aged->severity(), IssueSeverity::error);
    EXPECT_EQ(aged->entityId(), m->id()); // found by its alias
    EXPECT_EQ(aged->originalValue(), "");
    EXPECT_EQ(aged->conflictingSource()->chapterNumber, 3);
    // An unknown type becomes other and a missing severity becomes info. This entry gave no line,
    // so it has no source either.
    EXPECT_EQ(result.issuesFound()[2]->type(), ContinuityIssueType::other);
    EXPECT_EQ(result.issuesFound()[2]->severity(), IssueSeverity::info);
    EXPECT_FALSE(result.issuesFound()[2]->conflictingSource());
    // Each warning costs 5 points, each error 10 and each info 1, which leaves 84.
    EXPECT_EQ(result.overallScore(), 100 - 5 - 10 - 1);
    EXPECT_EQ(result.filesChecked(), QStringList{"Book One"});
    EXPECT_EQ(checker.getHistory().size(), 3u);

    const auto sent = QJsonDocument::fromJson(server.requests().last().body).object();
    EXPECT_EQ(sent["model"].toString(), "story-model");
    EXPECT_EQ(sent["max_tokens"].toInt(), 2000);
    EXPECT_DOUBLE_EQ(sent["temperature"].toDouble(), 0.3);
    const auto messages = sent["messages"].toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]["content"].toString(), ContinuityCheckerService::systemPrompt());
    // Pins the length of the system prompt, so any edit to its text has to change this number too.
    EXPECT_EQ(ContinuityCheckerService::systemPrompt().size(), 1369);
    EXPECT_EQ(messages[1]["content"].toString(),
              "ESTABLISHED ENTITY PROFILES:\n\n[CHARACTER] Mara\n  - Eye Color: Green\n  - Hair Color: black\n\n"
              "\n\n---\n\nTEXT TO CHECK (from Book One, Chapter 3):\n\n" + passage
                  + "\n\n---\n\nFind any continuity issues where the text contradicts the established profiles above.");
}

// The check asks the server its settings name, also when the shared clients still aim at the
// default address (no chat has read the settings since launch).
TEST_F(ContinuityCheckerTest, TheCheckAsksTheLocalServerItsSettingsName)
{
    // Both local providers run the same scenario. They differ in path and in the shape of the
    // reply, which is why each row brings its own body.
    auto* m = mara();
    const QString issues = R"({"issues":[{"entityName":"Mara","type":"other","severity":"error","description":"Seen twice"}]})";
    const struct {
        AIProviderType provider;
        const char* path;
        QByteArray reply;
    } cases[] = {
        {AIProviderType::ollama, "/api/chat",
         QJsonDocument(QJsonObject{{"model", "story-model"},
                                   {"message", QJsonObject{{"role", "assistant"}, {"content", issues}}},
                                   {"done", true}})
             .toJson(QJsonDocument::Compact)},
        {AIProviderType::openAICompatibleLocal, "/v1/chat/completions",
         QJsonDocument(QJsonObject{{"model", "story-model"},
                                   {"choices", QJsonArray{QJsonObject{
                                                   {"index", 0},
                                                   {"message", QJsonObject{{"role", "assistant"}, {"content", issues}}},
                                                   {"finish_reason", "stop"}}}}})
             .toJson(QJsonDocument::Compact)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toRaw(c.provider).toStdString());
        // Unlike the fixture's manager, this one has not been told the server's address. The
        // request can reach the server only if the check passes on the endpoint from the settings.
        AIServiceManager fresh{AppVariant::direct}; // its local clients at their defaults
        settings->setProvider(c.provider);
        settings->setModel("story-model", c.provider);
        settings->ollamaEndpoint = server.baseAddress();
        settings->openAICompatibleLocalEndpoint = server.baseAddress();
        server.route(QString::fromLatin1(c.path), ScriptedResponse::json(c.reply));
        // The server keeps its requests across the rounds, so the count is taken as a difference.
        const qsizetype before = server.requests().size();
        ContinuityCheckerService checker(*settings, &fresh);
        checker.loadProfiles({m});
        // No eye, hair or colour is mentioned, so the single issue expected below has to come from
        // the provider.
        const auto outcome = check(checker, "Mara walked along the harbour wall at dusk. " + QString(80, QLatin1Char('.')));
        ASSERT_FALSE(outcome.failure);
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().last().path, QString::fromLatin1(c.path));
        const auto found = outcome.report->result.issuesFound();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front()->issueDescription(), "Seen twice");
    }
}

// A reply that cannot be read does not fail the check. The report keeps what the local pass found
// and raises a flag, so that the caller can tell an unreadable answer from a clean one.
TEST_F(ContinuityCheckerTest, UnusableRepliesKeepTheLocalIssues)
{
    auto* m = mara();
    ContinuityCheckerService checker(*settings, &manager);
    checker.loadProfiles({m});
    const QString passage = "Mara's blue eyes narrowed. " + QString(80, QLatin1Char('.'));
    // One badly typed field spoils the whole reply: a line given as text or as 1.5 is refused
    // along with its issue. A missing or null issues list counts as unreadable too, since it does
    // not say that nothing was found.
    const char* replies[] = {
        R"({"issues":[{"description":"cut off",)",                              // truncated
        "```JSON\n{\"issues\":[{\"description\":\"x\"}]}\n```",                // language named in capitals
        R"({"issues":[{"description":"x","lineApprox":"12"}]})",                 // wrong type
        R"({"issues":[{"description":"x","lineApprox":1.5}]})",
        "I could not find any problems.",                                        // prose only
        R"({"notes":"nothing"})",                                                // no report
        R"({"error":"model ran out of memory while reading the chapter"})",
        R"({"issues":null})",
    };
    for (const char* reply : replies) {
        replyWith(QString::fromUtf8(reply));
        const auto outcome = check(checker, passage);
        ASSERT_FALSE(outcome.failure) << reply;
        EXPECT_EQ(outcome.report->result.issuesFound().size(), 1u) << reply;
        EXPECT_TRUE(outcome.report->aiReplyUnreadable) << reply;
    }
    // An empty list is a proper answer and leaves the flag down.
    replyWith(QStringLiteral(R"({"issues":[]})"));
    EXPECT_FALSE(check(checker, passage).report->aiReplyUnreadable);
}

// Covers when the provider is asked at all and what its failure does. The order matters, because
// the final request count adds up over the whole test.
TEST_F(ContinuityCheckerTest, ShortTextsSkipTheProviderAndItsFailuresEndTheCheck)
{
    ContinuityCheckerService checker(*settings, &manager);
    auto empty = check(checker, QString(300, QLatin1Char('x')));
    ASSERT_TRUE(empty.report);
    EXPECT_EQ(empty.report->result.overallScore(), 100); // nothing loaded: no request
    EXPECT_TRUE(server.requests().isEmpty());

    checker.loadProfiles({mara()});
    replyWith(R"({"issues":[]})");
    // The limit lies between these two calls: 100 characters stay local, 101 are sent.
    check(checker, QString(100, QLatin1Char('x')));
    EXPECT_TRUE(server.requests().isEmpty());
    check(checker, QString(101, QLatin1Char('x')));
    EXPECT_EQ(server.requests().size(), 1);

    server.route("/v1/chat/completions", ScriptedResponse::json("{}", 500));
    // Starts from an empty history, so that the check below shows a failed run records nothing,
    // not even the local issue about the blue eyes.
    checker.clearHistory();
    const auto failed = check(checker, "Mara's blue eyes. " + QString(100, QLatin1Char('x')));
    EXPECT_TRUE(describeFailure(failed.failure).startsWith("HTTP error 500")) << describeFailure(failed.failure).toStdString();
    EXPECT_TRUE(checker.getHistory().empty());

    // No model chosen for the provider: the check asks for gpt-4o.
    replyWith(R"({"issues":[]})");
    settings->setSelectedModels({});
    const auto unset = check(checker, QString(120, QLatin1Char('x')));
    ASSERT_FALSE(unset.failure) << describeFailure(unset.failure).toStdString();
    // The three are the 101 character text, the one answered with status 500 and this one, so the
    // failed request was not repeated.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(QJsonDocument::fromJson(server.requests().last().body).object()["model"].toString(), "gpt-4o");
}

// Deduplication works within one check. The history adds up over checks and has no upper bound
// that 600 entries would reach.
TEST_F(ContinuityCheckerTest, TheHistoryKeepsEveryCheckUntilCleared)
{
    ContinuityCheckerService checker(*settings, &manager);
    checker.loadProfiles({mara()});
    // Short enough for the local checks alone; every line repeats the same two conflicts.
    const QString text = QStringLiteral("Mara had blue eyes.\nMara had red hair.\nMara had blue eyes.");
    const auto first = check(checker, text);
    ASSERT_TRUE(first.report);
    EXPECT_EQ(first.report->issues.size(), 2u); // deduplicated
    EXPECT_EQ(checker.getHistory().size(), 2u);
    // Rounds 1 to 299 and the first check make 300, each adding 2 issues.
    for (int round = 1; round < 300; ++round)
        check(checker, text);
    ASSERT_EQ(checker.getHistory().size(), 600u);
    // The elements are pointers, so this asks for the very issue of the first report, not merely
    // for an equal one.
    EXPECT_EQ(checker.getHistory().front(), first.report->issues.front()); // the oldest is still there
    EXPECT_TRUE(server.requests().isEmpty());
    checker.clearHistory();
    EXPECT_TRUE(checker.getHistory().empty());
}

} // namespace continuity_checker_service_tests

using namespace continuity_checker_service_tests;
