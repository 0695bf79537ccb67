/*
 * Turns the AI's spelling reports into issues with places in the author's text. The service asks
 * about one chunk at a time, and each reply is cut to its JSON, decoded strictly and searched for
 * in the full text, because the model gives words and no positions. One reported word can thus
 * become several issues, or none when it stands nowhere as a whole word. The learned words are
 * filtered out once, after the last chunk. A thrown error leaves the analysis at once, and the
 * issues of earlier chunks go with it.
 */
#include "services/proofreading/AISpellingService.h"

#include "platform/Settings.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/proofreading/AIGrammarService.h"
#include "services/proofreading/AIIssuesReply.h"
#include "services/proofreading/CustomDictionaryManager.h"

#include <QPointer>

#include <set>

namespace mirefell {

namespace {

struct AISpellingReportedIssue {
    QString text;
    QString description;
    QStringList suggestions;
};

// A missing key or a value of the wrong type throws inside the reader, and the shared decoder
// turns that into no result. One malformed finding therefore discards the whole reply, its
// well-formed findings included.
std::optional<std::vector<AISpellingReportedIssue>> aiSpellingDecodeSpellingReply(const QString& json)
{
    return aiissues::decode<AISpellingReportedIssue>(
        json, [](const nlohmann::json& item) -> std::optional<AISpellingReportedIssue> {
            AISpellingReportedIssue issue;
            issue.text = aiissues::stringAt(item, "text");
            issue.description = aiissues::stringAt(item, "description");
            const auto& suggestions = item.at("suggestions");
            // Needed because the JSON library also lets a loop run over other values: a bare
            // string would pass as a list of one, and an object would give its values.
            if (!suggestions.is_array())
                return std::nullopt;
            for (const auto& s : suggestions)
                issue.suggestions << aiissues::string(s);
            return issue;
        });
}

// Letters, marks, digits and the straight apostrophe; half a surrogate pair is none.
bool aiSpellingIsSpellingWordUnit(QChar c)
{
    if (c.isSurrogate())
        return false;
    // Counting the apostrophe keeps a report of "don" from matching inside "don't".
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('\'');
}

} // namespace

AISpellingService::AISpellingService(ai::AIServiceManager& serviceManager, Settings& settings,
                                     std::function<QStringList()> learnedWords, QObject* parent)
    : AIProofingCheck(serviceManager, settings, parent), m_learnedWords(std::move(learnedWords))
{
}

AISpellingService& AISpellingService::shared()
{
    // Never deleted, so no destructor runs at exit. The lambda asks the dictionary anew on each
    // call, so words learned later count in the next check.
    static auto* service = new AISpellingService(ai::AIServiceManager::shared(), Settings::standard(),
                                                 [] { return CustomDictionaryManager::shared().learnedWords(); });
    return *service;
}

QCoro::Task<std::vector<WritingIssue>> AISpellingService::analyze(QString text, std::shared_ptr<AICheckRun> run)
{
    // Comes before the model lookup, so blank text gives an empty result even when no model is
    // chosen.
    if (aiissues::isBlank(text))
        co_return {};
    const AIProofingSettings choice = AIGrammarService::loadAISettings(m_context, m_settings);
    const QString model = choice.currentModel.value_or(QString()).trimmed();
    if (model.isEmpty())
        throw ai::AIServiceError(ai::AIServiceError::Kind::noModelSelected);
    run->open(m_serviceManager, choice);
    // The service can be destroyed while a request is awaited. The text and the run belong to the
    // coroutine and stay valid, but members may be touched only after this pointer has been
    // checked.
    QPointer<AISpellingService> self(this);
    const auto chunks = co_await AICheckRun::chunksOf(text);
    std::vector<WritingIssue> issues;
    for (const auto& chunk : chunks) {
        // Each request carries the instructions and its own chunk only, so the model judges a
        // chunk without the earlier ones.
        std::vector<ai::ChatMessageData> messages{
            ai::ChatMessageData(MessageRole::system, systemPrompt()),
            ai::ChatMessageData(MessageRole::user,
                                QStringLiteral("Please analyze this text and identify spelling errors:\n\n") + chunk.text)};
        ai::AIChatRequest request(std::move(messages), model, 0.2, AIGrammarService::maxReplyTokens, std::nullopt,
                                  false);
        const ai::AIChatResponse response = co_await run->chat(std::move(request));
        if (!self)
            throw ai::AIServiceError(ai::AIServiceError::Kind::cancelled);
        auto found = parseSpellingResponse(response.content, text, chunk.text, chunk.originalOffset);
        issues.insert(issues.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    // Lower-cased and composed alike, so a learned word filters a report spelt in another form.
    const auto key = [](const QString& word) { return word.toLower().normalized(QString::NormalizationForm_C); };
    std::set<QString> learned;
    // An empty function means no dictionary: nothing is filtered, and calling it would throw.
    if (m_learnedWords)
        for (const QString& word : m_learnedWords())
            learned.insert(key(word));
    // Whole words are compared: a learned "Anna" also drops "ANNA", but not "Anna's".
    std::erase_if(issues, [&](const WritingIssue& issue) { return learned.count(key(issue.word)) > 0; });
    co_return issues;
}

std::vector<WritingIssue> AISpellingService::parseSpellingResponse(const QString& reply,
                                                                                  const QString& originalText,
                                                                                  const QString& chunkText,
                                                                                  qint64 chunkOffset)
{
    const auto reported = aiSpellingDecodeSpellingReply(AIGrammarService::cutJSON(reply));
    if (!reported)
        return {};
    const qint64 windowStart = chunkOffset;
    // The end is clamped to the text: a chunk of 5000 units at 6000 in a text of 11020 would reach
    // 11050, so the window stops at 11020.
    const qint64 windowEnd = std::min<qint64>(chunkOffset + chunkText.size() + searchWindowSlack, originalText.size());
    if (windowEnd <= windowStart)
        return std::vector<WritingIssue>();
    const QStringView window = QStringView(originalText).mid(windowStart, windowEnd - windowStart);
    // A reported word is found whichever normal form it and the text were written in.
    const ProofingTextSearch search(window);
    const qint64 textLength = originalText.size();
    std::vector<WritingIssue> issues;
    for (const AISpellingReportedIssue& issue : *reported) {
        // An empty word names nothing to find, and a match without length would keep the loop
        // below from advancing.
        if (issue.text.isEmpty())
            continue;
        qsizetype from = 0;
        while (from < window.size()) {
            // Exact case is preferred through the rest of the window; other cases count only when
            // no exact match is left. For "teh" in "teh cat, Teh dog", the first pass finds 0 and
            // the second falls back to 9.
            auto match = search.find(issue.text, from, Qt::CaseSensitive);
            if (!match)
                match = search.find(issue.text, from, Qt::CaseInsensitive);
            if (!match)
                break;
            // Matches count from the window, issues from the full text: a match at 12 in a window
            // starting at 6000 lies at 6012. The neighbours are read from the full text too, so a
            // word cut by the window's end is still seen as partial.
            const qint64 location = windowStart + match->location;
            const qint64 end = location + match->length;
            const bool touchedBefore = location > 0 && aiSpellingIsSpellingWordUnit(originalText.at(location - 1));
            const bool touchedAfter = end < textLength && aiSpellingIsSpellingWordUnit(originalText.at(end));
            if (!touchedBefore && !touchedAfter)
                issues.emplace_back(WritingIssue::IssueType::spelling, WritingIssue::Range{location, match->length},
                                    issue.text, issue.suggestions, issue.description);
            // Moves on past rejected matches as well, which guarantees progress and keeps matches
            // from overlapping.
            from = match->location + match->length;
        }
    }
    return issues;
}

QString AISpellingService::systemPrompt()
{
    // The key names in this format are the ones the decoder requires, so both must change
    // together. The empty "issues" array decodes as a valid reply with no findings.
    static const QString prompt = QStringList{
        QStringLiteral("You are an expert spelling checker with deep understanding of context. Analyze the "
                       "provided text for spelling errors, including:"),
        QString(),
        QStringLiteral("- Misspelled words"),
        QStringLiteral("- Commonly confused words (their/there/they're, your/you're, its/it's, etc.)"),
        QStringLiteral("- Typos and transpositions"),
        QStringLiteral("- Missing or extra letters"),
        QStringLiteral("- Context-inappropriate word choices that appear to be spelling errors"),
        QString(),
        QStringLiteral("IMPORTANT: Only flag actual spelling errors. Do NOT flag:"),
        QStringLiteral("- Proper nouns or names (even if unusual)"),
        QStringLiteral("- Technical terms or jargon"),
        QStringLiteral("- Intentional creative spelling or stylistic choices"),
        QStringLiteral("- Words that are spelled correctly but might be grammatically incorrect"),
        QString(),
        QStringLiteral("For each spelling error found, provide:"),
        QStringLiteral("1. The exact misspelled text"),
        QStringLiteral("2. A brief description of the issue"),
        QStringLiteral("3. One or more correct spelling suggestions"),
        QString(),
        QStringLiteral("Return ONLY valid JSON in this exact format:"),
        QStringLiteral("{"),
        QStringLiteral("  \"issues\": ["),
        QStringLiteral("    {"),
        QStringLiteral("      \"text\": \"exact misspelled text\","),
        QStringLiteral("      \"description\": \"brief description\","),
        QStringLiteral("      \"suggestions\": [\"suggestion1\", \"suggestion2\"]"),
        QStringLiteral("    }"),
        QStringLiteral("  ]"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("If no spelling errors are found, return: {\"issues\": []}"),
    }.join(QLatin1Char('\n'));
    return prompt;
}

} // namespace mirefell
