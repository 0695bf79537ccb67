/*
 * Sends prose to an AI model for a grammar check and turns the reply into issues placed at
 * positions in the original text. A check goes through runCheck() and attempt() to analyze(),
 * which reads the settings, opens the run's connection, cuts the text into chunks and sends them
 * one after another. The sentences of a chunk are numbered in the prompt; the parser uses those
 * numbers and a search by whole characters to find the place each suggestion means, and drops the
 * doubtful ones. An AICheckRun holds the connection of one check. The service keeps weak
 * references to the runs, so it can cancel them, while the coroutine keeps its own run alive.
 */
#include "services/proofreading/AIGrammarService.h"

#include "models/ai/AISettings.h"
#include "platform/Check.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "platform/text/SentenceSegmenter.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/ScopedChatBackend.h"
#include "services/proofreading/AIIssuesReply.h"

#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <map>

namespace mirefell {

namespace {

// Texts shorter than this are cut into chunks on the GUI thread; longer ones on a worker.
constexpr int aiGrammarWorkerChunkingLength = 20000;

// Counts the changes from space to non-space, so runs of spaces and leading blanks add nothing: "
// a  b" gives 2. Anything between spaces is a word, a lone dash included. The chunk limit is
// measured with this count.
qint64 aiGrammarCountWords(QStringView text)
{
    qint64 words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool space = aiissues::isBreakOrSpace(c);
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

bool aiGrammarIsLineBreak(char32_t c)
{
    // The range covers line feed, vertical tab, form feed and carriage return; the rest are next
    // line, line separator and paragraph separator.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Goes by Unicode category, so curly quotes and long dashes count as well as ASCII marks. Symbols
// such as "$" and "+" belong to other categories and do not count.
bool aiGrammarIsPunctuationScalar(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

char32_t aiGrammarFirstScalar(const QString& text)
{
    const auto scalars = text.toUcs4();
    // The 0 for an empty text is a control character by category, so it never passes for
    // punctuation. Working in UCS-4 keeps a surrogate pair together as one character.
    return scalars.isEmpty() ? 0 : scalars.first();
}

char32_t aiGrammarLastScalar(const QString& text)
{
    const auto scalars = text.toUcs4();
    return scalars.isEmpty() ? 0 : scalars.last();
}

// One item of the model's reply as it was written, not yet checked against the text. sentenceID is
// the bracketed number from the prompt, not a position.
struct GrammarSuggestion {
    qint64 sentenceID = 0;
    QString source;
    QString replacement;
    QString category;
    QString description;
};

std::optional<std::vector<GrammarSuggestion>> aiGrammarDecodeGrammarReply(const QString& json)
{
    return aiissues::decode<GrammarSuggestion>(json, [](const nlohmann::json& item) -> std::optional<GrammarSuggestion> {
        const auto& id = item.at("sentence_id");
        // An id written as "1" or 1.0 is not an integer to the JSON library, so such an item
        // yields no suggestion instead of being converted.
        if (!id.is_number_integer())
            return std::nullopt;
        GrammarSuggestion s;
        s.sentenceID = id.get<qint64>();
        s.source = aiissues::stringAt(item, "source");
        s.replacement = aiissues::stringAt(item, "replacement");
        s.category = aiissues::stringAt(item, "category");
        s.description = aiissues::stringAt(item, "description");
        return s;
    });
}

bool aiGrammarHasLineBreak(const QString& text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), aiGrammarIsLineBreak);
}

// Decides on the suggestion and its sentence alone; whether the source really occurs in the
// sentence is tested later by parse(). The empty check comes early because the later rules look at
// the first and last character.
bool aiGrammarIsValidSuggestion(const GrammarSuggestion& s, const GrammarSentence& sentence)
{
    if (!GrammarSuggestionParser::allowedCategories.count(s.category))
        return false;
    if (s.source.isEmpty() || s.replacement.isEmpty())
        return false;
    // Blanks at either end would widen the range that gets replaced, so such a suggestion is
    // refused rather than trimmed.
    if (s.source != s.source.trimmed() || s.replacement != s.replacement.trimmed())
        return false;
    if (aiGrammarHasLineBreak(s.source) || aiGrammarHasLineBreak(s.replacement))
        return false;
    // A replacement that differs only in how its accents are encoded would change nothing the
    // reader can see.
    if (ProofingTextSearch::canonicallyEqual(s.source, s.replacement))
        return false;
    if (s.description.trimmed().isEmpty())
        return false;
    // Refuses a rewrite of the whole sentence; a suggestion has to name a part of it.
    if (ProofingTextSearch::canonicallyEqual(s.source, sentence.text.trimmed()))
        return false;
    // Applies to every category, punctuation included: the source must begin and end with
    // something other than a punctuation mark.
    if (aiGrammarIsPunctuationScalar(aiGrammarFirstScalar(s.source)) || aiGrammarIsPunctuationScalar(aiGrammarLastScalar(s.source)))
        return false;
    // Here the replacement may end in a mark. "However" -> "However," passes because the
    // replacement contains a comma; the same pair under "agreement" fails the last test below.
    if (s.category == QLatin1String("punctuation"))
        return GrammarSuggestionParser::containsPunctuation(s.source)
            || GrammarSuggestionParser::containsPunctuation(s.replacement);
    return !aiGrammarIsPunctuationScalar(aiGrammarFirstScalar(s.replacement)) && !aiGrammarIsPunctuationScalar(aiGrammarLastScalar(s.replacement));
}

} // namespace

// ---- search ---------------------------------------------------------------------------------

ProofingTextSearch::ProofingTextSearch(QStringView text)
{
    // Builds a composed copy of the text and two parallel tables that lead from it back to the
    // source. For "e" + U+0301 + "a" the source starts are 0, 2, 3 and the composed starts are 0,
    // 1, 2, so a hit on the composed "é" maps to source location 0, length 2.
    const QString copy = text.toString();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, copy);
    qsizetype start = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0 && next <= copy.size();
         next = characters.toNextBoundary()) {
        m_composedStarts.push_back(m_composed.size());
        m_sourceStarts.push_back(start);
        // Composed one character at a time, so that both tables get an entry for the same
        // character even where composing changes its length.
        m_composed += QStringView(copy).mid(start, next - start).toString().normalized(QString::NormalizationForm_C);
        start = next;
    }
    // A closing entry for the end of the text. It lets find() compute the length of a match that
    // reaches the last character.
    m_composedStarts.push_back(m_composed.size());
    m_sourceStarts.push_back(copy.size());
}

// Positions taken and returned are in the source text, while the search itself runs on the
// composed copy. An empty needle, or a start beyond the end of the text, finds nothing.
std::optional<TextRange> ProofingTextSearch::find(const QString& needle, qsizetype from,
                                                  Qt::CaseSensitivity sensitivity) const
{
    const QString wanted = needle.normalized(QString::NormalizationForm_C);
    if (wanted.isEmpty())
        return std::nullopt;
    const auto& starts = m_composedStarts;
    // The first character that begins at `from` or later.
    auto first = std::lower_bound(m_sourceStarts.begin(), m_sourceStarts.end(), from);
    if (first == m_sourceStarts.end())
        return std::nullopt;
    qsizetype at = starts[size_t(first - m_sourceStarts.begin())];
    while (true) {
        at = m_composed.indexOf(wanted, at, sensitivity);
        if (at < 0)
            return std::nullopt;
        // Both ends of the hit must be character starts. "x" + U+0302 has no composed form and
        // stays two units: a search for "x" hits at 0, but its end, 1, is not in the table, so the
        // search moves on.
        const auto begin = std::lower_bound(starts.begin(), starts.end(), at);
        const auto end = std::lower_bound(begin, starts.end(), at + wanted.size());
        // Only whole characters: "e" is not found in "é", whichever way it is written.
        if (*begin == at && end != starts.end() && *end == at + wanted.size()) {
            const qsizetype location = m_sourceStarts[size_t(begin - starts.begin())];
            return TextRange{int(location), int(m_sourceStarts[size_t(end - starts.begin())] - location)};
        }
        ++at;
    }
}

bool ProofingTextSearch::canonicallyEqual(const QString& a, const QString& b)
{
    // The plain comparison comes first and spares the normalization when the strings are already
    // identical.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// ---- parser -------------------------------------------------------------------------------

bool GrammarSuggestionParser::containsPunctuation(const QString& text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), aiGrammarIsPunctuationScalar);
}

// Keeps a suggestion only if its number is known, it passes the validity rules, its place is
// unambiguous and it overlaps no other. A reply that cannot be decoded gives an empty list, not an
// error.
std::vector<WritingIssue> GrammarSuggestionParser::parse(const QString& reply,
                                                         const std::vector<GrammarSentence>& sentences)
{
    const auto suggestions = aiGrammarDecodeGrammarReply(AIGrammarService::cutJSON(reply));
    if (!suggestions)
        return {};
    // Holds pointers into the caller's vector, which must stay unchanged until the parse is done.
    // The numbers come from makeGrammarSentences(); a number the model made up is not found here
    // and its suggestion is skipped.
    std::map<qint64, const GrammarSentence*> byNumber;
    for (const GrammarSentence& sentence : sentences)
        byNumber.emplace(sentence.id, &sentence);
    std::vector<WritingIssue> issues;
    for (const GrammarSuggestion& s : *suggestions) {
        const auto found = byNumber.find(s.sentenceID);
        if (found == byNumber.end())
            continue;
        const GrammarSentence& sentence = *found->second;
        if (!aiGrammarIsValidSuggestion(s, sentence))
            continue;
        // Found in the sentence whichever normal form the model wrote it in, and only once.
        const ProofingTextSearch search(sentence.text);
        const auto at = search.find(s.source, 0, Qt::CaseSensitive);
        // The second search starts where the first match ends. In "He go and they go" the source
        // "go" is found twice, so nothing tells which one is meant and the suggestion is dropped.
        if (!at || search.find(s.source, at->location + at->length, Qt::CaseSensitive))
            continue;
        // The sentence range already includes the chunk's offset: a sentence at 540 with a match
        // at 7 gives 547 in the full text. This holds because sentence.text is the uncut slice;
        // trimming it before the search would shift the result.
        issues.emplace_back(WritingIssue::IssueType::grammar,
                            WritingIssue::Range{sentence.range.location + at->location, at->length}, s.source,
                            QStringList{s.replacement}, s.description.trimmed(), sentence.text.trimmed());
    }
    // Overlapping suggestions contradict each other: neither is kept. Touching ones stay.
    std::vector<WritingIssue> kept;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const auto& a = issues[i].range;
        bool overlaps = false;
        // Compares with all issues, not just those kept so far, so in a chain where A overlaps B
        // and B overlaps C all three go. Two identical suggestions also remove each other.
        for (std::size_t j = 0; j < issues.size() && !overlaps; ++j) {
            if (i == j)
                continue;
            const auto& b = issues[j].range;
            // With end positions exclusive, 10 to 15 and 15 to 18 only touch: 15 < 15 is false.
            overlaps = std::max(a.location, b.location) < std::min(a.location + a.length, b.location + b.length);
        }
        if (!overlaps)
            kept.push_back(issues[i]);
    }
    // The model may report issues in any order; sorting puts them in text order. As chunks are
    // handled front to back, the combined list of analyze() is in text order too.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const WritingIssue& a, const WritingIssue& b) { return a.range.location < b.range.location; });
    return kept;
}

// ---- connections ----------------------------------------------------------------------------

AICheckRun::AICheckRun() = default;

AICheckRun::~AICheckRun() = default;

void AICheckRun::cancel()
{
    m_cancelled = true;
    // There is a backend only once open() has run, hence the test. Invalidating it is what ends a
    // request under way.
    if (m_backend)
        m_backend->invalidate();
}

// Must run before chat(), which uses the backend without testing it. Only the two providers named
// here take an endpoint from the settings; for the others it stays empty.
void AICheckRun::open(ai::AIServiceManager& manager, const AIProofingSettings& choice)
{
    QString endpoint;
    if (choice.provider == AIProviderType::ollama)
        endpoint = choice.ollamaEndpoint;
    else if (choice.provider == AIProviderType::openAICompatibleLocal)
        endpoint = choice.openAICompatibleLocalEndpoint;
    m_backend = manager.seriesService(choice.provider, endpoint);
}

QCoro::Task<ai::AIChatResponse> AICheckRun::chat(ai::AIChatRequest request)
{
    // The client stays alive while its request runs, even when the run ends meanwhile. A
    // cancelled run's connection refuses and aborts its requests: they end with the cancellation
    // error, which fails the check like any other.
    std::shared_ptr<ai::AIServiceProtocol> client = m_backend->service();
    co_return co_await client->chat(std::move(request));
}

QCoro::Task<std::vector<AIGrammarService::TextChunk>> AICheckRun::chunksOf(QString text)
{
    if (text.size() < aiGrammarWorkerChunkingLength)
        co_return AIGrammarService::chunkTextPreservingPositions(text, AIGrammarService::maxWordsPerChunk);
    // The lambda holds its own copy of the text, so the worker shares no variable with the
    // coroutine. Awaiting the future leaves the GUI thread free while a long text is being cut.
    auto work = QtConcurrent::run(QThreadPool::globalInstance(), [text] {
        return AIGrammarService::chunkTextPreservingPositions(text, AIGrammarService::maxWordsPerChunk);
    });
    co_return co_await work;
}

// The list keeps only a weak reference, so the caller must hold the returned pointer for as long
// as the check runs.
std::shared_ptr<AICheckRun> AICheckRun::start(std::vector<std::weak_ptr<AICheckRun>>& running)
{
    auto run = std::make_shared<AICheckRun>();
    track(running, run);
    return run;
}

void AICheckRun::track(std::vector<std::weak_ptr<AICheckRun>>& running, const std::shared_ptr<AICheckRun>& run)
{
    // Finished runs are cleared out whenever a new one is added, which keeps the list from growing
    // with every check.
    std::erase_if(running, [](const std::weak_ptr<AICheckRun>& r) { return r.expired(); });
    running.push_back(run);
}

void AICheckRun::cancelAll(std::vector<std::weak_ptr<AICheckRun>>& running)
{
    for (const auto& weak : running)
        if (auto run = weak.lock())
            run->cancel();
    running.clear();
}

// ---- service --------------------------------------------------------------------------------

AIProofingCheck::AIProofingCheck(ai::AIServiceManager& serviceManager, Settings& settings, QObject* parent)
    : QObject(parent), m_serviceManager(serviceManager), m_settings(settings)
{
}

AIProofingCheck::~AIProofingCheck()
{
    // A check can still be suspended when the service goes away. Cancelling ends its request, and
    // the QPointer tests in the coroutines keep them from touching the destroyed object
    // afterwards.
    cancelRunningChecks();
}

void AIProofingCheck::setErrorMessage(std::optional<QString> message)
{
    // Setting the same message again sends no signal, so listeners hear of real changes only.
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
}

void AIProofingCheck::cancelRunningChecks()
{
    MIREFELL_CHECK_GUI_THREAD();
    AICheckRun::cancelAll(m_running);
}

// Turns a failure into an empty list. A caller that must tell "no issues" from "check failed"
// needs attempt(), which gives nullopt on failure, or the error message.
QCoro::Task<std::vector<WritingIssue>> AIProofingCheck::runCheck(QString text, std::shared_ptr<AICheckRun> run)
{
    auto check = attempt(std::move(text), std::move(run));
    co_return (co_await std::move(check)).value_or(std::vector<WritingIssue>());
}

QCoro::Task<std::optional<std::vector<WritingIssue>>> AIProofingCheck::attempt(QString text,
                                                                               std::shared_ptr<AICheckRun> run)
{
    // The runs under way and the message are plain members: a check from another thread would
    // race the cancellation of the ones running here.
    MIREFELL_CHECK_GUI_THREAD();
    // Clears the message of an earlier check, so that one present afterwards does not come from a
    // check before this one.
    setErrorMessage(std::nullopt);
    // A caller may hand in its own run in order to cancel just this check; without one a new run
    // is made. Either way it is listed, so cancelRunningChecks() reaches it.
    if (run)
        AICheckRun::track(m_running, run);
    else
        run = AICheckRun::start(m_running);
    // Taken before the first suspension, while the object surely exists. After the await, "this"
    // may be gone and only this pointer can tell.
    QPointer<AIProofingCheck> self(this);
    std::exception_ptr failure;
    try {
        co_return co_await analyze(std::move(text), run);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the service destroyed there is nowhere to put a message, so the check ends as an empty
    // result, not as nullopt.
    if (!self)
        co_return std::vector<WritingIssue>();
    setErrorMessage(ai::describeFailure(failure));
    co_return std::nullopt;
}

AIGrammarService::AIGrammarService(ai::AIServiceManager& serviceManager, Settings& settings, QObject* parent)
    : AIProofingCheck(serviceManager, settings, parent)
{
}

AIGrammarService& AIGrammarService::shared()
{
    // Never deleted, so its destructor does not run at program exit, when other shared objects may
    // already be gone.
    static auto* service = new AIGrammarService(ai::AIServiceManager::shared(), Settings::standard());
    return *service;
}

// Failures leave as exceptions for attempt() to catch. One failing chunk ends the whole check, and
// issues found in earlier chunks are lost with it.
QCoro::Task<std::vector<WritingIssue>> AIGrammarService::analyze(QString text, std::shared_ptr<AICheckRun> run)
{
    // Comes before the model check, so a blank text gives no issues rather than an error, even
    // with no model chosen.
    if (aiissues::isBlank(text))
        co_return {};
    // Read afresh for each check, so a changed provider or model counts from the next check on,
    // while all chunks of this one use the same choice.
    const AIProofingSettings choice = loadAISettings(m_context, m_settings);
    const QString model = choice.currentModel.value_or(QString()).trimmed();
    if (model.isEmpty())
        throw ai::AIServiceError(ai::AIServiceError::Kind::noModelSelected);
    run->open(m_serviceManager, choice);
    QPointer<AIGrammarService> self(this);
    const std::vector<TextChunk> chunks = co_await AICheckRun::chunksOf(text);
    std::vector<WritingIssue> issues;
    for (const TextChunk& chunk : chunks) {
        const std::vector<GrammarSentence> sentences = makeGrammarSentences(chunk.text, chunk.originalOffset);
        std::vector<ai::ChatMessageData> messages{ai::ChatMessageData(MessageRole::system, systemPrompt()),
                                                  ai::ChatMessageData(MessageRole::user, userMessage(sentences))};
        ai::AIChatRequest request(std::move(messages), model, 0, maxReplyTokens, std::nullopt, false);
        const ai::AIChatResponse response = co_await run->chat(std::move(request));
        // The service may have been destroyed during the request. The exception ends the loop, and
        // attempt() then finds its own pointer empty and sets no message.
        if (!self)
            throw ai::AIServiceError(ai::AIServiceError::Kind::cancelled);
        auto found = GrammarSuggestionParser::parse(response.content, sentences);
        issues.insert(issues.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    co_return issues;
}

namespace {
// A fresh record with the defaults that takes the provider and model choice, the two server
// addresses and Ollama's window from the stored settings; none stored leaves the defaults. The
// user-default keys do not keep the choice in step with the settings, so the stored record is
// where the author's choice is; the addresses are those the assistant's own clients use.
void takeStoredChoice(AISettings& fresh, store::ModelContext* context)
{
    if (context) {
        // The first test is for a lookup that worked, the second for a record that was found. If
        // either fails, the defaults stay.
        if (auto stored = AISettings::stored(*context); stored && *stored) {
            const AISettings& record = **stored;
            fresh.selectedProvider = record.selectedProvider();
            fresh.selectedModelsData = record.selectedModelsData();
            fresh.ollamaEndpoint = record.ollamaEndpoint();
            fresh.openAICompatibleLocalEndpoint = record.openAICompatibleLocalEndpoint();
            fresh.ollamaContextTokens = record.ollamaContextTokens();
        }
    }
}

// Copies the choice into a plain value, so a check can keep it across its suspensions without
// holding on to a settings record.
AIProofingSettings proofingChoice(const AISettings& record)
{
    AIProofingSettings choice;
    choice.provider = record.provider();
    choice.currentModel = record.currentModel();
    choice.ollamaEndpoint = record.ollamaEndpoint();
    choice.openAICompatibleLocalEndpoint = record.openAICompatibleLocalEndpoint();
    choice.ollamaContextTokens = record.ollamaContextTokens();
    return choice;
}
} // namespace

AIProofingSettings AIGrammarService::loadAISettings(store::ModelContext* context, const Settings& settings)
{
    AISettings fresh;
    takeStoredChoice(fresh, context);
    // Applied last, so a value set in the user defaults wins over the stored record.
    // storedAISettings() leaves this step out.
    fresh.applyUserDefaultOverrides(settings);
    return proofingChoice(fresh);
}

AIProofingSettings AIGrammarService::storedAISettings(store::ModelContext* context)
{
    AISettings fresh;
    takeStoredChoice(fresh, context);
    return proofingChoice(fresh);
}

// Packs whole sentences into chunks, each with its offset in the full text. A text within the
// limit, or one in which no sentences are found, comes back as a single chunk at offset 0.
std::vector<AIGrammarService::TextChunk> AIGrammarService::chunkTextPreservingPositions(const QString& text,
                                                                                        int maxWords)
{
    if (aiGrammarCountWords(text) <= maxWords)
        return {TextChunk{text, 0}};
    const QList<TextRange> sentences = SentenceSegmenter::sentences(text);
    if (sentences.isEmpty())
        return {TextChunk{text, 0}};
    std::vector<TextChunk> chunks;
    qint64 start = 0;
    qint64 end = 0;
    qint64 words = 0;
    for (const TextRange& sentence : sentences) {
        const qint64 n = aiGrammarCountWords(QStringView(text).mid(sentence.location, sentence.length));
        // With a limit of 100 and sentences of 60, 30 and 20 words, the third would make 110, so a
        // chunk of 90 is closed and the next starts at 20. The test for words > 0 prevents an
        // empty chunk: a sentence longer than the limit gets a chunk that exceeds it.
        if (words > 0 && words + n > maxWords) {
            chunks.push_back(TextChunk{text.mid(start, end - start), start});
            start = sentence.location;
            words = n;
        } else {
            words += n;
        }
        end = sentence.end();
    }
    // The last chunk runs to the end of the text, not just to the end of the last sentence. A
    // blank remainder is not sent.
    if (start < text.size() && !aiissues::isBlank(QStringView(text).mid(start)))
        chunks.push_back(TextChunk{text.mid(start), start});
    if (chunks.empty())
        return {TextChunk{text, 0}};
    return chunks;
}

std::vector<GrammarSentence> AIGrammarService::makeGrammarSentences(const QString& chunk, qint64 offset)
{
    std::vector<GrammarSentence> sentences;
    for (const TextRange& range : SentenceSegmenter::sentences(chunk)) {
        const QString sentence = chunk.mid(range.location, range.length);
        if (aiissues::isBlank(sentence))
            continue;
        // The number is taken from the list's size, not the loop, so skipped blanks leave no gaps:
        // 1, 2, 3. The range is moved by the chunk's offset, while the text stays untrimmed to
        // match it.
        sentences.push_back(
            GrammarSentence{int(sentences.size()) + 1, TextRange{int(range.location + offset), range.length}, sentence});
    }
    // If the segmenter yields nothing usable, the whole chunk stands as sentence 1, so its text is
    // still checked.
    if (sentences.empty() && !aiissues::isBlank(chunk))
        sentences.push_back(GrammarSentence{1, TextRange{int(offset), int(chunk.size())}, chunk});
    return sentences;
}

// Strips whatever the model wrote around the object, such as an introduction or a code fence:
// 'Sure: {"issues": []} Done' becomes '{"issues": []}'. A reply that lacks either brace is passed
// on whole.
QString AIGrammarService::cutJSON(const QString& reply)
{
    const qsizetype open = reply.indexOf(QLatin1Char('{'));
    const qsizetype close = reply.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0)
        return reply;
    // A "}" only before the first "{" leaves nothing to decode.
    if (close < open)
        return QString();
    return reply.mid(open, close - open + 1);
}

QString AIGrammarService::userMessage(const std::vector<GrammarSentence>& sentences)
{
    QStringList lines;
    lines.reserve(qsizetype(sentences.size()));
    for (const GrammarSentence& sentence : sentences)
        lines << QStringLiteral("[%1] %2").arg(sentence.id).arg(sentence.text);
    return QStringLiteral("Analyze these numbered sentences:\n\n") + lines.join(QLatin1Char('\n'));
}

QString AIGrammarService::systemPrompt()
{
    // Built once and shared by all requests. The JSON keys shown in it are the ones
    // aiGrammarDecodeGrammarReply() reads, and the category names are compared with
    // allowedCategories, so a change here has to be made there as well.
    static const QString prompt = QStringList{
        QStringLiteral("You are a conservative grammar and punctuation checker. Report only clear,"),
        QStringLiteral("objective errors: subject-verb agreement, verb tense, pronoun agreement,"),
        QStringLiteral("sentence fragments, run-ons, and punctuation mistakes."),
        QString(),
        QStringLiteral("Do not make stylistic edits. Do not comment on word choice, tone, clarity,"),
        QStringLiteral("awkward phrasing, redundancy, imagery, or sentence preference. If an edit is"),
        QStringLiteral("debatable, return no issue."),
        QString(),
        QStringLiteral("Every issue must identify exactly one supplied sentence and one exact,"),
        QStringLiteral("non-empty substring from that sentence. Give one minimal replacement only."),
        QStringLiteral("Never return a source or replacement with leading/trailing whitespace. Never"),
        QStringLiteral("return a prose fragment that begins or ends with punctuation. For punctuation,"),
        QStringLiteral("target the smallest word or punctuation mark needed (for example,"),
        QStringLiteral("\"However\" -> \"However,\"). Do not return overlapping issues."),
        QString(),
        QStringLiteral("Return ONLY valid JSON in this exact format:"),
        QStringLiteral("{"),
        QStringLiteral("  \"issues\": ["),
        QStringLiteral("    {"),
        QStringLiteral("      \"sentence_id\": 1,"),
        QStringLiteral("      \"source\": \"exact substring from the named sentence\","),
        QStringLiteral("      \"replacement\": \"one minimal correction\","),
        QStringLiteral("      \"category\": \"agreement\","),
        QStringLiteral("      \"description\": \"brief description\""),
        QStringLiteral("    }"),
        QStringLiteral("  ]"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("Allowed category values are exactly: agreement, tense, pronoun, fragment,"),
        QStringLiteral("run_on, punctuation."),
        QString(),
        QStringLiteral("If no issues are found, return: {\"issues\": []}"),
    }.join(QLatin1Char('\n'));
    return prompt;
}

} // namespace mirefell
