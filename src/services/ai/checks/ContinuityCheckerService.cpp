/*
 * Looks for places where a text contradicts the loaded story profiles, in two passes: a local
 * search for colour words near a character's attributes, and a question to an AI provider whose
 * JSON reply is parsed strictly. loadProfiles has to come first, because both passes work from a
 * snapshot of those profiles copied on the GUI thread; splitting, counting and searching then run
 * on pool threads over plain copies. checkContent joins both passes, drops repeats and adds what
 * is left to the service's history. quickCheck runs the local pass alone on the calling thread and
 * leaves the history as it is.
 */
#include "services/ai/checks/ContinuityCheckerService.h"

#include "services/ai/checks/StoryCheckClient.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/story/AIReplyJson.h"

#include "models/ai/AISettings.h"
#include "models/story/EntityProfile.h"
#include "platform/Check.h"
#include "platform/text/WordCount.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace mirefell::story {

using namespace mirefell::ai;

namespace {

// A colour word counts only as a word of its own: "covered" holds no "red", "goldsmith" no "gold",
// and reporting them would call ordinary prose a continuity error.
bool containsWord(const QString& text, const QString& word, qsizetype from = 0, qsizetype to = -1)
{
    // A negative end means the whole text. The end limits where a match may finish, but the
    // neighbouring characters are read from the full text, so a longer word cut by the end of a
    // window is not taken for a colour.
    if (to < 0)
        to = text.size();
    qsizetype at = text.indexOf(word, from);
    while (at >= 0 && at + word.size() <= to) {
        const bool startsWord = at == 0 || !text.at(at - 1).isLetterOrNumber();
        const qsizetype end = at + word.size();
        const bool endsWord = end == text.size() || !text.at(end).isLetterOrNumber();
        if (startsWord && endsWord)
            return true;
        // Goes on one character after a rejected match, since a later occurrence may stand alone:
        // in "covered in red" the first "red" is inside a word and the second one counts.
        at = text.indexOf(word, at + 1);
    }
    return false;
}

// The window of 30 characters on each side of the first occurrence of `key` in `context`,
// counted in user-perceived characters: an emoji or a letter with its accent is one, and the
// window never ends inside one.
std::optional<std::pair<qsizetype, qsizetype>> windowAround(const QString& context, const QString& key)
{
    constexpr int reach = 30;
    const qsizetype at = context.indexOf(key);
    // An empty key has to be refused explicitly, because indexOf finds an empty string at position
    // 0 and the window would then cover the start of any context.
    if (key.isEmpty() || at < 0)
        return std::nullopt;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, context);
    characters.setPosition(at);
    qsizetype start = at;
    // toPreviousBoundary answers -1 when there is nothing before, which the maximum turns into 0.
    // For "eye" in "her eyes were blue" the key is at 4, so the start runs back to 0 and the end
    // runs from 7 to 18, the whole text.
    for (int i = 0; i < reach && start > 0; ++i)
        start = std::max<qsizetype>(0, characters.toPreviousBoundary());
    qsizetype end = at + key.size();
    characters.setPosition(end);
    for (int i = 0; i < reach && end < context.size(); ++i) {
        const qsizetype next = characters.toNextBoundary();
        end = next < 0 ? context.size() : next;
    }
    return std::pair{start, end};
}

// The first 100 user-perceived characters of a context, as the issue's snippet.
QString snippetOf(const QString& context)
{
    return context.left(wordcount::leadingCharactersEnd(context, 100));
}

// The first colour word in the window that the established value neither contains nor equals.
std::optional<QString> conflictingColor(const QString& context, const QString& key, const QString& established)
{
    const auto window = windowAround(context, key);
    if (!window)
        return std::nullopt;
    // Both texts must already be lower-cased, as the list is. Containment lets an established
    // "dark blue" accept "blue". When several colours conflict, the one earliest in colorWords is
    // reported, not the one earliest in the text: with "brown" established, "green or blue" gives
    // "blue".
    for (const QString& color : ContinuityCheckerService::colorWords())
        if (containsWord(context, color, window->first, window->second) && !established.contains(color))
            return color;
    return std::nullopt;
}

// Builds the issue record for one local finding, which is an attribute conflict with severity
// warning. The description reads like "Pike's eye described as 'blue' but was established as
// 'green'".
std::shared_ptr<ContinuityIssue> localIssue(const QString& entityId, const QString& entityName, const QString& attribute,
                                            const QString& found, const QString& established,
                                            const QString& fileId, const QString& fileName,
                                            std::optional<qint64> chapterNumber, qint64 line, const QString& snippet)
{
    auto issue = std::make_shared<ContinuityIssue>(ContinuityIssueType::attributeConflict, IssueSeverity::warning);
    issue->entityId = std::optional<QString>(entityId);
    issue->entityName = std::optional<QString>(entityName);
    issue->attributeKey = std::optional<QString>(attribute);
    issue->issueDescription = entityName + QStringLiteral("'s ") + attribute + QStringLiteral(" described as '")
        + found + QStringLiteral("' but was established as '") + established + QStringLiteral("'");
    issue->originalValue = established;
    issue->conflictingValue = found;
    issue->setConflictingSource(
        SourceReference(fileId, fileName, chapterNumber, std::nullopt, line, std::nullopt, snippet));
    return issue;
}

// Line feed, vertical tab, form feed, carriage return, next line, and the Unicode line and
// paragraph separators. The pattern is built once on first use, which C++ makes safe when pool
// threads reach it together.
const QRegularExpression& newlineCharacters()
{
    static const QRegularExpression pattern(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    return pattern;
}

} // namespace

// A null manager is accepted and resolved to the shared one when checkContent runs.
ContinuityCheckerService::ContinuityCheckerService(AISettings& settings, AIServiceManager* manager)
    : m_settings(settings), m_manager(manager)
{
}

// The entries must stay in lower case, since they are compared with lower-cased text. Words are
// matched whole, so related forms such as "gold" and "golden" each need an entry, and the order
// decides which of several conflicting colours is reported.
const QStringList& ContinuityCheckerService::colorWords()
{
    static const QStringList words{
        "black", "white", "red", "blue", "green", "brown", "blonde", "blond", "gray", "grey", "silver",
        "gold", "golden", "auburn", "chestnut", "hazel", "amber", "violet", "purple", "pink", "orange", "yellow",
    };
    return words;
}

void ContinuityCheckerService::loadProfiles(const std::vector<EntityProfile*>& profiles)
{
    // Each call replaces the earlier set instead of adding to it.
    m_index.clear();
    m_profiles.clear();
    // The index may be given the same profile repeatedly without harm, but a repeat in m_profiles
    // would list it twice in the prompt and search for it twice. The first place in the given
    // order is kept.
    QSet<const EntityProfile*> seen;
    for (EntityProfile* profile : profiles) {
        m_index.insert(profile->id(), profile);
        // Names and aliases are indexed in lower case because parseReply lower-cases the entity
        // name of a reply before it looks for the id.
        m_index.insert(profile->name().toLower(), profile);
        for (const QString& alias : profile->aliases())
            m_index.insert(alias.toLower(), profile);
        if (!seen.contains(profile)) {
            seen.insert(profile);
            m_profiles.push_back(profile);
        }
    }
}

// Copies what the checks need from the profiles into strings and ids, so that no later step has to
// touch a record from a pool thread or after a wait. It reads the records themselves and therefore
// has to run on the GUI thread.
ContinuityCheckerService::ProfileSnapshot ContinuityCheckerService::snapshot() const
{
    MIREFELL_CHECK_GUI_THREAD();
    ProfileSnapshot snapshot;
    // A profile deleted since it was loaded is no longer part of the bible.
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        if (!it.value()->isDeleted())
            snapshot.ids.insert(it.key(), it.value()->id());

    QString& prompt = snapshot.promptProfiles;
    prompt = QStringLiteral("ESTABLISHED ENTITY PROFILES:\n\n");
    for (const EntityProfile* profile : m_profiles) {
        if (profile->isDeleted())
            continue;
        // Physical details are read for characters alone; any other entity type goes into the
        // prompt with its name, attributes and status.
        const bool character = profile->type() == EntityType::character;
        const auto physical = character ? profile->physical() : std::nullopt;
        const auto attributes = profile->attributes();

        prompt += QLatin1Char('[') + displayName(profile->type()).toUpper() + QStringLiteral("] ") + profile->name()
            + QLatin1Char('\n');
        if (physical) {
            if (physical->eyeColor)
                prompt += QStringLiteral("  - Eye Color: ") + *physical->eyeColor + QLatin1Char('\n');
            if (physical->hairColor)
                prompt += QStringLiteral("  - Hair Color: ") + *physical->hairColor + QLatin1Char('\n');
            if (physical->age)
                prompt += QStringLiteral("  - Age: ") + *physical->age + QLatin1Char('\n');
            if (physical->height)
                prompt += QStringLiteral("  - Height: ") + *physical->height + QLatin1Char('\n');
        }
        // The prompt takes the first five tracked attributes of a profile to stay short. The local
        // pass below gets the full list, so a sixth attribute can still lead to a local finding.
        for (std::size_t i = 0; i < attributes.size() && i < 5; ++i)
            prompt += QStringLiteral("  - ") + attributes[i].displayName + QStringLiteral(": ") + attributes[i].value
                + QLatin1Char('\n');
        if (profile->status() == EntityStatus::deceased)
            prompt += QStringLiteral("  - STATUS: DECEASED\n");
        prompt += QLatin1Char('\n');

        // Only named characters have looks for the local pass to check.
        if (!character || profile->name().isEmpty())
            continue;
        // The colours start out unset and stay so when the character has no physical details;
        // findConflicts then skips eyes and hair and looks at the tracked attributes alone.
        CharacterValues values{profile->id(), profile->name(), std::nullopt, std::nullopt, {}};
        if (physical) {
            values.eyeColor = physical->eyeColor;
            values.hairColor = physical->hairColor;
        }
        for (const TrackedAttribute& attribute : attributes)
            values.attributes.push_back({attribute.key, attribute.value});
        snapshot.characters.push_back(std::move(values));
    }
    return snapshot;
}

// Line numbers in local findings are positions in this list plus one, so a change of the
// separators shifts the reported lines. Empty content gives one empty line, not an empty list.
QStringList ContinuityCheckerService::linesOf(const QString& content)
{
    return content.split(newlineCharacters());
}

// Searches the lines for one character. It reads its arguments and shared constants and touches no
// record, which is what lets checkContent run it for several characters at once. The index is
// copied into each finding so that localIssues can get back to the character.
std::vector<ContinuityCheckerService::LocalFinding>
ContinuityCheckerService::findConflicts(const CharacterValues& character, std::size_t index, const QStringList& lines)
{
    std::vector<LocalFinding> findings;
    // The name on its own, not inside a longer word: no letter or digit on either side. (A
    // word boundary would never match after a name that ends in a full stop, as "Pike Jr.".)
    const QRegularExpression name(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(character.name)
                                      + QStringLiteral("(?!\\w)"),
                                  QRegularExpression::CaseInsensitiveOption
                                      | QRegularExpression::UseUnicodePropertiesOption);
    if (!name.isValid())
        return findings;
    // The colour-valued attributes with their lower-cased key and value, once for every line.
    struct Colored {
        const CharacterValues::Attribute* attribute;
        QString key;
        QString value;
    };
    // An attribute takes part when its value holds a colour word, such as "dark green". A value
    // like "six feet" has no colour to contradict, and any colour near its key would be reported.
    std::vector<Colored> colored;
    for (const auto& attribute : character.attributes) {
        const QString value = attribute.value.toLower();
        const bool colorValued = std::any_of(colorWords().begin(), colorWords().end(),
                                             [&](const QString& c) { return containsWord(value, c); });
        // The key is looked for as the author wrote it, in the lower-cased lines: a key with
        // capital letters is never found there.
        if (colorValued && !attribute.key.isEmpty())
            colored.push_back({&attribute, attribute.key, value});
    }
    // A line that names the character is read together with the lines before and after it, so
    // "Pike looked up." followed by a line about blue eyes is still caught. The first and last
    // lines have one neighbour fewer.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!name.match(lines[i]).hasMatch())
            continue;
        QStringList around;
        if (i > 0)
            around << lines[i - 1];
        around << lines[i];
        if (i + 1 < lines.size())
            around << lines[i + 1];
        const QString context = around.join(QLatin1Char(' '));
        const QString lowered = context.toLower();
        const qint64 lineNumber = i + 1;

        // A colour stored blank is one the author never set: every colour word near "eye" or
        // "hair" would conflict with it, and the report would quote an empty established value.
        const auto checkColor = [&](const QString& attribute, const std::optional<QString>& established) {
            if (!established || established->trimmed().isEmpty())
                return;
            // The search uses the lower-cased texts, while the finding keeps the established value
            // and the snippet as they were written, because the author reads those.
            if (const auto found = conflictingColor(lowered, attribute, established->toLower()))
                findings.push_back({index, attribute, *found, *established, lineNumber, snippetOf(context)});
        };
        checkColor(QStringLiteral("eye"), character.eyeColor);
        checkColor(QStringLiteral("hair"), character.hairColor);
        for (const Colored& c : colored)
            if (const auto found = conflictingColor(lowered, c.key, c.value))
                findings.push_back({index, c.attribute->key, *found, c.attribute->value, lineNumber, snippetOf(context)});
    }
    return findings;
}

// The characters must be the same list, in the same order, that the findings were made from, since
// each finding refers to its character by position. Issue records are made here, after the search,
// so the pool threads deal in plain values.
IssueList ContinuityCheckerService::localIssues(const std::vector<LocalFinding>& findings,
                                                const std::vector<CharacterValues>& characters,
                                                const QString& fileId, const QString& fileName,
                                                std::optional<qint64> chapterNumber)
{
    IssueList issues;
    issues.reserve(findings.size());
    for (const LocalFinding& f : findings) {
        const CharacterValues& character = characters[f.character];
        issues.push_back(localIssue(character.id, character.name, f.attribute, f.found, f.established, fileId,
                                    fileName, chapterNumber, f.line, f.snippet));
    }
    return issues;
}

// Takes its own snapshot and so belongs on the GUI thread, where it blocks until every character
// has been searched. Repeats stay in the result: a colour found around two lines that name the
// character gives two issues.
IssueList ContinuityCheckerService::quickCheck(const QString& content, const QString& fileId,
                                               const QString& fileName) const
{
    const ProfileSnapshot profiles = snapshot();
    const QStringList lines = linesOf(content);
    std::vector<LocalFinding> findings;
    for (std::size_t index = 0; index < profiles.characters.size(); ++index) {
        auto found = findConflicts(profiles.characters[index], index, lines);
        findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return localIssues(findings, profiles.characters, fileId, fileName, std::nullopt);
}

// The JSON keys and the severity words asked for here are the ones parseReply reads. A key renamed
// on one side alone would make its value count as absent, and without "issues" the whole reply is
// rejected.
QString ContinuityCheckerService::systemPrompt()
{
    return QStringLiteral(R"(You are an expert story editor checking for continuity errors. Analyze the provided text against the established entity profiles.

Look for:
1. ATTRIBUTE CONFLICTS - Physical descriptions that contradict established details (eye color, hair, age, etc.)
2. TIMELINE CONFLICTS - Events that couldn't happen in the established order
3. LOCATION CONFLICTS - Characters being in impossible places
4. RELATIONSHIP CONFLICTS - Relationship descriptions that contradict earlier ones
5. DEATH RESURRECTION - Characters appearing after established death
6. NAME INCONSISTENCIES - Names or titles spelled/used differently
7. AGE DISCREPANCIES - Ages that don't add up over time

For each issue found, provide:
- The entity name
- The type of conflict
- Severity: "error" (definite mistake), "warning" (likely mistake), "info" (might be intentional)
- Description of the conflict
- The original established value
- The conflicting new value
- Approximate line number if possible

Return ONLY valid JSON:
{
  "issues": [
    {
      "entityName": "Character Name",
      "type": "attribute_conflict",
      "severity": "warning",
      "attributeKey": "eye_color",
      "description": "Eye color changed from green to blue",
      "originalValue": "green",
      "conflictingValue": "blue",
      "lineApprox": 45
    }
  ],
  "notes": "Any general observations about continuity"
})");
}

// Takes a fresh snapshot and so needs the GUI thread; performAICheck goes straight to promptFor
// with the text copied before its wait.
QString ContinuityCheckerService::userPrompt(const QString& content, const QString& fileName,
                                             std::optional<qint64> chapterNumber) const
{
    return promptFor(snapshot().promptProfiles, content, fileName, chapterNumber);
}

// A text without a chapter number is announced to the model as "Chapter 0".
QString ContinuityCheckerService::promptFor(const QString& promptProfiles, const QString& content,
                                            const QString& fileName, std::optional<qint64> chapterNumber)
{
    return promptProfiles + QStringLiteral("\n\n---\n\nTEXT TO CHECK (from ") + fileName + QStringLiteral(", Chapter ")
        + QString::number(chapterNumber.value_or(0)) + QStringLiteral("):\n\n") + content
        + QStringLiteral("\n\n---\n\nFind any continuity issues where the text contradicts the established profiles above.");
}

// Answers nothing when the reply cannot be used as a report, and an empty list when the report
// holds no issues; checkContent depends on that difference. Entries are first all read and only
// then turned into issues, so a spoilt reply creates no records.
std::optional<IssueList> ContinuityCheckerService::parseReply(const QString& reply, const QHash<QString, QString>& ids,
                                                              const QString& fileId, const QString& fileName,
                                                              std::optional<qint64> chapterNumber)
{
    const auto object = replyObject(reply);
    if (!object)
        return std::nullopt;
    // Only a report is an answer: an "issues" list, empty when the model found nothing. A reply
    // without one (an error object, some other JSON) checked nothing and must not read as the
    // all-clear.
    const QJsonValue listed = object->value(QStringLiteral("issues"));
    if (!listed.isArray())
        return std::nullopt;
    // A key of the wrong type spoils the whole reply, as a strict decoder would have it.
    const auto optionalText = [](const QJsonObject& o, const char* key, bool& ok) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        // The flag is only ever lowered, so one test after the fields of an entry covers all of
        // them. An absent or null key leaves it alone and simply gives no value.
        if (!v.isString())
            ok = false;
        return v.toString();
    };
    bool ok = true;
    if (const QJsonValue notes = object->value(QStringLiteral("notes")); !notes.isUndefined() && !notes.isNull()
                                                                         && !notes.isString())
        return std::nullopt;
    struct Parsed {
        std::optional<QString> entityName, type, severity, attributeKey, description, originalValue, conflictingValue;
        std::optional<qint64> lineApprox;
    };
    std::vector<Parsed> parsed;
    for (const QJsonValue value : object->value(QStringLiteral("issues")).toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject o = value.toObject();
        Parsed p;
        p.entityName = optionalText(o, "entityName", ok);
        p.type = optionalText(o, "type", ok);
        p.severity = optionalText(o, "severity", ok);
        p.attributeKey = optionalText(o, "attributeKey", ok);
        p.description = optionalText(o, "description", ok);
        p.originalValue = optionalText(o, "originalValue", ok);
        p.conflictingValue = optionalText(o, "conflictingValue", ok);
        const QJsonValue line = o.value(QStringLiteral("lineApprox"));
        if (!line.isUndefined() && !line.isNull()) {
            // A line number has to be a whole JSON number: 45 and 45.0 pass, while 45.5 or the
            // string "45" rejects the reply. The limit of 9.0e15 lies below 2^53, up to which a
            // double holds every whole number exactly, so the conversion to qint64 loses nothing.
            const double number = line.toDouble(std::nan(""));
            if (!line.isDouble() || std::floor(number) != number || std::abs(number) > 9.0e15)
                return std::nullopt;
            p.lineApprox = qint64(number);
        }
        if (!ok)
            return std::nullopt;
        parsed.push_back(std::move(p));
    }

    IssueList issues;
    for (const Parsed& p : parsed) {
        // An entry without a description has nothing to show the author and is left out, but its
        // fields were still checked above and can reject the reply.
        if (!p.description)
            continue;
        // Unknown words are softened instead of rejected: an unrecognised type becomes "other",
        // and a severity that is missing or unknown becomes info, so "Error" counts as an error
        // and "critical" as info.
        const auto type = p.type ? fromRaw<ContinuityIssueType>(*p.type) : std::nullopt;
        const QString severityText = p.severity.value_or(QString()).toLower();
        const IssueSeverity severity = severityText == QLatin1String("error")   ? IssueSeverity::error
                                     : severityText == QLatin1String("warning") ? IssueSeverity::warning
                                                                                : IssueSeverity::info;
        auto issue = std::make_shared<ContinuityIssue>(type.value_or(ContinuityIssueType::other), severity);
        issue->entityName = p.entityName;
        issue->attributeKey = p.attributeKey;
        issue->issueDescription = *p.description;
        issue->originalValue = p.originalValue.value_or(QString());
        issue->conflictingValue = p.conflictingValue.value_or(QString());
        // Without a line number the issue gets no source here, not even the file name.
        if (p.lineApprox)
            issue->setConflictingSource(
                SourceReference(fileId, fileName, chapterNumber, std::nullopt, *p.lineApprox, std::nullopt, QString()));
        // The name may be any indexed name or alias in any letter case. When it matches none, the
        // issue keeps the name and has no entity id.
        if (p.entityName)
            if (const auto id = ids.constFind(p.entityName->toLower()); id != ids.cend())
                issue->entityId = std::optional<QString>(*id);
        issues.push_back(std::move(issue));
    }
    return issues;
}

IssueList ContinuityCheckerService::deduplicateIssues(const IssueList& issues)
{
    QSet<QString> seen;
    IssueList kept;
    for (const auto& issue : issues) {
        const QString key = issue->entityId().value_or(QString()) + QLatin1Char('-')
            + issue->attributeKey().value_or(QString()) + QLatin1Char('-') + issue->conflictingValue();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.push_back(issue);
    }
    return kept;
}

// The arguments are taken by value because the coroutine goes on after its caller's expressions
// have ended. A failure of the provider is not caught here and passes through checkContent to
// whoever awaits the check.
QCoro::Task<std::optional<IssueList>> ContinuityCheckerService::performAICheck(QString content, QString fileId, QString fileName,
                                                                std::optional<qint64> chapterNumber,
                                                                std::shared_ptr<AIServiceProtocol> client, QString model,
                                                                QString promptProfiles, QHash<QString, QString> ids)
{
    std::vector<ChatMessageData> messages{
        ChatMessageData(MessageRole::system, systemPrompt()),
        ChatMessageData(MessageRole::user, promptFor(promptProfiles, content, fileName, chapterNumber))};
    const AIChatRequest request(std::move(messages), model, 0.3, 2000, std::nullopt, false);
    auto chat = client->chat(request);
    // The request and the client live in this coroutine's frame, so both last until the reply has
    // arrived.
    const AIChatResponse reply = co_await std::move(chat);
    co_return parseReply(reply.content, ids, fileId, fileName, chapterNumber);
}

QCoro::Task<ContinuityCheckReport> ContinuityCheckerService::checkContent(QString content, QString fileId,
                                                                          QString fileName,
                                                                          std::optional<qint64> chapterNumber)
{
    // Everything read of the store is read now, on this thread; from here on the check works on
    // these copies, whatever happens to the records while it waits.
    ProfileSnapshot profiles = snapshot();
    // The client too: the provider of these settings, at the server they name.
    auto client = storyCheckClient(m_manager ? *m_manager : AIServiceManager::shared(), m_settings);
    const QString model = storyCheckModel(m_settings);
    // With no profile loaded there is nothing to compare the text with, so the provider is not
    // asked. The test comes first in the expression below, which also spares the character count.
    const bool askProvider = !profiles.ids.isEmpty();

    // Counting a whole book's characters is no small job either: it runs beside the local pass.
    QFuture<bool> longEnough = QtConcurrent::run([content, askProvider] {
        return askProvider && wordcount::textStats(content).characterCount >= aiCheckMinimumLength;
    });
    // The characters are checked side by side; their findings come back in the order loaded.
    QFuture<QStringList> splitting = QtConcurrent::run([content] { return linesOf(content); });
    // The lines are held once and shared by the passes as a constant list, so no pass needs its
    // own copy and none can change what another reads.
    const auto lines = std::make_shared<const QStringList>(co_await std::move(splitting));
    QList<std::size_t> indices;
    for (std::size_t index = 0; index < profiles.characters.size(); ++index)
        indices.append(index);
    // Positions are mapped instead of the characters themselves because each finding has to carry
    // the position. The characters are captured by copy, so the passes do not depend on this
    // frame's snapshot, part of which is moved away later.
    QFuture<std::vector<LocalFinding>> passes = QtConcurrent::mapped(
        indices, [characters = profiles.characters, lines](std::size_t index) {
            return findConflicts(characters[index], index, *lines);
        });
    co_await QFuture<void>(passes); // the results are many: awaited as a whole, then read
    // The report keeps the first issue of each kind only, and the local issues come first: a
    // repeat found here is dropped before it costs an issue record on this thread.
    std::vector<LocalFinding> findings;
    QSet<QString> seen;
    for (const std::vector<LocalFinding>& found : passes.results())
        for (const LocalFinding& f : found) {
            // This is the key of deduplicateIssues written for a finding: character id, attribute,
            // colour found, as in "id-eye-blue". The two have to change together, or this early
            // pass would drop findings that the later one would keep.
            const QString key = profiles.characters[f.character].id + QLatin1Char('-') + f.attribute
                + QLatin1Char('-') + f.found;
            if (!seen.contains(key)) {
                seen.insert(key);
                findings.push_back(f);
            }
        }
    // The count was started before the local pass and is awaited after it, so the two overlap.
    const bool askNow = co_await std::move(longEnough);

    IssueList all = localIssues(findings, profiles.characters, fileId, fileName, chapterNumber);
    bool unreadable = false;
    if (askNow) {
        auto check = performAICheck(content, fileId, fileName, chapterNumber, std::move(client), model,
                                    std::move(profiles.promptProfiles), std::move(profiles.ids));
        const std::optional<IssueList> found = co_await std::move(check);
        // A reply that could not be read does not discard the local issues; the report carries
        // them with the unreadable flag set. An exception from the provider is different: it ends
        // the check without a report.
        if (found)
            all.insert(all.end(), found->begin(), found->end());
        else
            unreadable = true;
    }
    // The local issues stand before the provider's in the list, so where both have the same key
    // the local one, with its snippet, is kept.
    IssueList issues = deduplicateIssues(all);
    std::vector<ContinuityIssue*> pointers;
    for (const auto& issue : issues) {
        pointers.push_back(issue.get());
        // The history is extended after the last wait, so a check that ended with an exception
        // leaves nothing in it. The history shares ownership of the issues with the report, while
        // the plain pointers are only passed on to make the result.
        m_history.push_back(issue);
    }
    ContinuityCheckReport report{
        ContinuityCheckResult::make(QDateTime::currentDateTimeUtc(), QStringList{fileName}, pointers), issues,
        unreadable};
    co_return report;
}

} // namespace mirefell::story
