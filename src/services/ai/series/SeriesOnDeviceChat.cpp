/*
 * Runs chat requests on the shared on-device model and returns replies in the text forms that
 * callers of a provider would read. The route function picks the task from the system message
 * first and from its flag second. A task takes the first message as instructions and builds the
 * prompt from the last message or from the whole conversation. Apart from shouldSearch, the tasks
 * measure the request with preflight before generating, so one that is too long fails before any
 * output is made. Structured results come back as JSON shaped by a schema, and the field names in
 * each schema must agree with the names its task reads.
 */
#include "services/ai/series/SeriesOnDeviceChat.h"

#include "platform/ondevice/GenerationSchema.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "services/ai/actions/LibraryActionService.h"
#include "services/ai/actions/LibraryChatRouting.h"
#include "models/ai/LibraryAction.h"
#include "services/ai/series/SeriesChatEvidence.h"

#include <algorithm>
#include <limits>

namespace mirefell::SeriesOnDeviceChat {

namespace {

using ai::AIChatRequest;
using ai::AIChatResponse;

// Token usage is reported as zero, and the model name is echoed from the request. The finish
// reason stays empty unless the caller passes one.
AIChatResponse onDeviceReply(QString content, const AIChatRequest& request, std::optional<QString> finishReason = std::nullopt)
{
    return AIChatResponse{std::move(content), ai::TokenUsage::zero(), std::move(finishReason), request.model};
}

GenerationSchema chatTaskSchema()
{
    return GenerationSchema::object({GenerationSchema::property(
        QStringLiteral("libraryTask"),
        QStringLiteral("True when the LATEST user message asks to open, create, rename, move, or reorder actual "
                       "documents or series in the app. False for writing or analyzing text."),
        GenerationSchema::boolean())});
}

GenerationSchema seriesRoutingSchema()
{
    return GenerationSchema::object({GenerationSchema::property(
        QStringLiteral("searchSeries"),
        QStringLiteral("True when the latest user request needs evidence from the series manuscripts."),
        GenerationSchema::boolean())});
}

// Any other kind, even one differing only in letter case, is an unclear question, not a bad reply.
GenerationSchema openingIntentSchema()
{
    // Both properties are required, and an unspecified book is an empty string, so
    // interpretOpening can read bookReference without testing for its presence.
    return GenerationSchema::object(
        {GenerationSchema::property(QStringLiteral("kind"), QStringLiteral("What the writer wants"),
                                    GenerationSchema::string({GenerationGuide::anyOfLeftToCaller(
                                        {QStringLiteral("opening"), QStringLiteral("firstWords"), QStringLiteral("analysis"),
                                         QStringLiteral("unclear")})})),
         GenerationSchema::property(QStringLiteral("bookReference"),
                                    QStringLiteral("Exact book reference copied from the latest question, or empty if unspecified"),
                                    GenerationSchema::string())});
}

// A claim kind outside the four is this task's to refuse (as an invalid answer), not the model's.
GenerationSchema generatedSeriesAnswerSchema()
{
    // The three names are read back one by one in the answer function; renaming one here without
    // changing it there makes the lookup throw.
    const GenerationSchema claim = GenerationSchema::object(
        {GenerationSchema::property(QStringLiteral("kind"), QStringLiteral("The kind of claim."),
                                    GenerationSchema::string({GenerationGuide::anyOfLeftToCaller(
                                        {QStringLiteral("supported"), QStringLiteral("inference"), QStringLiteral("conflict"),
                                         QStringLiteral("gap")})})),
         GenerationSchema::property(QStringLiteral("text"), QStringLiteral("One concise statement without citation markers."),
                                    GenerationSchema::string()),
         GenerationSchema::property(QStringLiteral("sources"),
                                    QStringLiteral("The numeric IDs of exact passages supporting this claim."),
                                    GenerationSchema::array(GenerationSchema::integer(), {GenerationGuide::maximumCount(8)}))});
    // At most 8 claims with at most 8 sources each bounds the list at 64 citations.
    return GenerationSchema::object({GenerationSchema::property(
        QStringLiteral("claims"), QStringLiteral("Claims that answer the series question, including conflicts or gaps."),
        GenerationSchema::array(claim, {GenerationGuide::maximumCount(8)}))});
}

GenerationSchema libraryReplySchema()
{
    using S = GenerationSchema;
    QStringList kinds;
    // The permitted kinds come from the enum's own table, so a kind added there reaches the schema
    // without an edit here.
    for (const auto& entry : EnumTable<LibraryAction::Kind>::cases)
        kinds << QString::fromLatin1(entry.raw);
    // Only kind is required. An optional property added here must also be added to
    // libraryActionsJson, which copies fields by name and drops those it does not know.
    const S action = S::object({
        S::property(QStringLiteral("kind"), QStringLiteral("The requested library operation"),
                    S::string({GenerationGuide::anyOf(kinds)})),
        S::optionalProperty(QStringLiteral("targetID"),
                            QStringLiteral("Existing target UUID copied exactly from library metadata; nil for creation"),
                            S::string()),
        S::optionalProperty(QStringLiteral("targetTitle"), QStringLiteral("Existing target title if no unique ID is available"),
                            S::string()),
        S::optionalProperty(QStringLiteral("seriesID"),
                            QStringLiteral("Destination series UUID, only for creating or moving a document into a series"),
                            S::string()),
        S::optionalProperty(QStringLiteral("seriesTitle"),
                            QStringLiteral("Destination series title if it is new or has no available ID; nil for standalone"),
                            S::string()),
        S::optionalProperty(QStringLiteral("title"), QStringLiteral("New document or series name, only for create or rename"),
                            S::string()),
        S::optionalProperty(QStringLiteral("content"),
                            QStringLiteral("Requested initial document text, only for createDocument; nil for a blank document"),
                            S::string()),
        S::optionalProperty(QStringLiteral("position"), QStringLiteral("One-based final reading position, only for reorderDocument"),
                            S::integer()),
    });
    // Both properties are required; a reply with nothing to do carries an empty actions array,
    // which converseLibrary tests for.
    return S::object({
        S::property(QStringLiteral("actions"),
                    QStringLiteral("Requested operations in dependency order. Empty only for questions, unsupported tasks, or "
                                   "ambiguity."),
                    S::array(action, {GenerationGuide::maximumCount(20)})),
        S::property(QStringLiteral("answer"),
                    QStringLiteral("A brief reply. Changes await review; never claim an operation already succeeded."),
                    S::string()),
    });
}

// A compact JSON text as the platform's serializer writes it: non-ASCII as itself, "/" escaped.
// A solidus only ever stands inside a string, so escaping it in the written text is exact.
QString compactJsonText(const json::OrderedJson& value)
{
    // The title "Ash/Ember" in an array becomes ["Ash\/Ember"], which a JSON parser reads back as
    // the same title.
    return QString::fromStdString(value.dump()).replace(u'/', QStringLiteral("\\/"));
}

OnDeviceGenerationOptions optionsOf(std::optional<double> temperature, qint64 maximumTokens)
{
    OnDeviceGenerationOptions options;
    options.temperature = temperature;
    // The limit is clamped before it is narrowed to int: 3000000000 becomes 2147483647 instead of
    // wrapping to some other number.
    options.maximumResponseTokens = int(std::min<qint64>(maximumTokens, std::numeric_limits<int>::max()));
    return options;
}

} // namespace

QString modelName() { return QStringLiteral("On-Device Model"); }

bool isAvailable()
{
    return OnDeviceModel::shared().isAvailable();
}

// An exact fit is accepted. Input and output share one context window, so the room for the reply
// must be free before generation starts.
bool fits(qint64 inputTokens, qint64 outputTokens, qint64 capacity)
{
    return capacity >= inputTokens + outputTokens + fitReserveTokens;
}

// Estimates from UTF-8 bytes: one token for each non-ASCII byte and one for every two ASCII bytes,
// rounded up. "héllo" has 2 high bytes and 4 ASCII bytes, giving 2 + (4 + 1) / 2 = 4.
qint64 estimatedTokens(const QString& fallbackText)
{
    qint64 high = 0;
    qint64 ascii = 0;
    for (const char byte : fallbackText.toUtf8()) {
        // Where char is signed, a non-ASCII byte is negative and would be counted as ASCII without
        // the cast.
        if (static_cast<unsigned char>(byte) >= 0x80)
            ++high;
        else
            ++ascii;
    }
    return high + (ascii + 1) / 2;
}

// Returns normally when the request fits and throws the overflow error when it does not. The texts
// are taken by value because the coroutine can suspend, and a reference to a caller's temporary
// might not outlive that. The model is held by reference and must outlive the call.
QCoro::Task<void> preflight(OnDeviceModel& model, QString instructions, QString prompt, QString fallbackInput,
                            qint64 output, std::optional<GenerationSchema> schema)
{
    qint64 input = 0;
    qint64 capacity = conservativeContextTokens;
    // When the model reports its context size, its own token counts are used, with the schema
    // included because it takes up context too. Otherwise capacity, text and schema all fall back
    // to fixed or estimated figures; fallbackInput is read only in that case.
    if (const auto context = model.contextSize()) {
        input += co_await model.tokenCount(instructions);
        input += co_await model.tokenCount(prompt);
        if (schema)
            input += co_await model.tokenCount(*schema);
        capacity = *context;
    } else {
        input = estimatedTokens(fallbackInput) + (schema ? schemaAllowanceTokens : 0);
    }
    if (!fits(input, output, capacity))
        throw OnDeviceChatError(OnDeviceChatError::Kind::overflow);
}

QString transcript(const std::vector<ai::ChatMessageData>& messages)
{
    QStringList entries;
    // Starts at 1 because the first message holds the instructions, which are passed to the model
    // separately. A list with only that message gives an empty transcript.
    for (std::size_t i = 1; i < messages.size(); ++i) {
        const auto& message = messages[i];
        // Any role other than user is labelled as the assistant.
        entries << (message.role == MessageRole::user ? QStringLiteral("User: ") : QStringLiteral("Assistant: "))
                       + message.content;
    }
    return entries.join(QStringLiteral("\n\n"));
}

// The yes or no from the model is turned into the word "library" or "writing", so the result
// travels as an ordinary chat reply.
QCoro::Task<AIChatResponse> classifyChatTask(AIChatRequest request)
{
    if (!isAvailable() || request.messages.empty())
        throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
    OnDeviceModel& model = OnDeviceModel::shared();
    const QString instructions = request.messages.front().content;
    const QString prompt = request.messages.back().content;
    // The schema and token limit given here must be the ones used in the call below, or the check
    // measures a different request.
    co_await preflight(model, instructions, prompt, instructions + u'\n' + prompt, request.maxTokens, chatTaskSchema());
    const json::Json value = co_await model.respond(instructions, prompt, chatTaskSchema(), optionsOf(0.0, request.maxTokens));
    const bool library = value.at("libraryTask").get<bool>();
    co_return onDeviceReply(library ? QStringLiteral("library") : QStringLiteral("writing"), request);
}

// Unlike the chat tasks, this reports an unavailable model or an empty list as an AIServiceError,
// and it makes no size check before the call.
QCoro::Task<bool> shouldSearch(std::vector<ai::ChatMessageData> messages)
{
    if (!isAvailable() || messages.empty())
        throw ai::AIServiceError(ai::AIServiceError::Kind::invalidResponse);
    // The reply is one small object with a single boolean, so 32 tokens of output are allowed.
    const json::Json value = co_await OnDeviceModel::shared().respond(
        messages.front().content, messages.back().content, seriesRoutingSchema(), optionsOf(0.0, 32));
    co_return value.at("searchSeries").get<bool>();
}

QCoro::Task<AIChatResponse> converse(AIChatRequest request)
{
    if (!isAvailable() || request.messages.empty())
        throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
    OnDeviceModel& model = OnDeviceModel::shared();
    const QString instructions = request.messages.front().content;
    const QString prompt = transcript(request.messages);
    // Plain conversation has no schema, so none is counted.
    co_await preflight(model, instructions, prompt, instructions + u'\n' + prompt, request.maxTokens, std::nullopt);
    try {
        QString text = co_await model.respond(instructions, prompt, optionsOf(request.temperature, request.maxTokens));
        co_return onDeviceReply(std::move(text), request);
    } catch (const OnDeviceModelError& error) {
        // The model can still hit its limit after preflight has passed, for instance when the size
        // was only estimated. Translating the error gives callers the same overflow kind in both
        // cases; other errors pass through unchanged.
        if (error.kind() == OnDeviceModelError::Kind::contextLimit)
            throw OnDeviceChatError(OnDeviceChatError::Kind::overflow);
        throw;
    }
}

// A JSON array keeps the titles apart whatever they contain: "Ash, Ember" stays one entry, and
// quotes or line breaks are escaped.
QString titlesJson(const QStringList& titles)
{
    json::OrderedJson array = json::OrderedJson::array();
    for (const QString& title : titles)
        array.push_back(title.toStdString());
    return compactJsonText(array);
}

// Builds its own prompt from the question and the titles, so there is no message list to check,
// only availability.
QCoro::Task<ai::SeriesOpeningIntent> interpretOpening(QString question, QStringList titles)
{
    if (!isAvailable())
        throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
    OnDeviceModel& model = OnDeviceModel::shared();
    const QString& instructions = ai::SeriesOpeningIntent::instructions();
    const QString prompt = QStringLiteral("Linked book titles in reading order:\n") + titlesJson(titles)
        + QStringLiteral("\n\nLatest question:\n") + question;
    // The 96 tokens reserved here are the same 96 allowed in the call below; change both together.
    co_await preflight(model, instructions, prompt, instructions + prompt, 96, openingIntentSchema());
    const json::Json value = co_await model.respond(instructions, prompt, openingIntentSchema(), optionsOf(0.0, 96));
    const QString kind = QString::fromStdString(value.at("kind").get<std::string>());
    const QString reference = QString::fromStdString(value.at("bookReference").get<std::string>());
    // The flag separates the two opening requests: false for "opening", true for "firstWords".
    // Both carry the book reference as the model gave it, possibly empty.
    if (kind == QStringLiteral("opening"))
        co_return ai::SeriesOpeningIntent::opening(reference, false);
    if (kind == QStringLiteral("firstWords"))
        co_return ai::SeriesOpeningIntent::opening(reference, true);
    if (kind == QStringLiteral("analysis"))
        co_return ai::SeriesOpeningIntent::analysis();
    co_return ai::SeriesOpeningIntent::unclear();
}

QCoro::Task<AIChatResponse> answer(AIChatRequest request)
{
    if (!isAvailable() || request.messages.empty())
        throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
    OnDeviceModel& model = OnDeviceModel::shared();
    const QString instructions = request.messages.front().content;
    const QString prompt = request.messages.back().content;
    const GenerationSchema schema = generatedSeriesAnswerSchema();
    co_await preflight(model, instructions, prompt, instructions + u'\n' + prompt, request.maxTokens, schema);
    // Declared outside the try block because the claims are read after it.
    json::Json generated;
    try {
        generated = co_await model.respond(instructions, prompt, schema, optionsOf(request.temperature, request.maxTokens));
    } catch (const OnDeviceModelError& error) {
        if (error.kind() == OnDeviceModelError::Kind::contextLimit)
            throw OnDeviceChatError(OnDeviceChatError::Kind::overflow);
        throw;
    }
    // Written out as the answer a provider would give, so both pass the same validation.
    SeriesChatEvidence::Answer answer;
    for (const json::Json& claim : generated.at("claims")) {
        const auto kind = SeriesChatEvidence::Answer::kindOf(QString::fromStdString(claim.at("kind").get<std::string>()));
        // One unknown kind rejects the whole answer; skipping just that claim would present a
        // partial answer as complete.
        if (!kind)
            throw ai::AIServiceError(ai::AIServiceError::Kind::invalidResponse);
        SeriesChatEvidence::Answer::Claim parsed{*kind, QString::fromStdString(claim.at("text").get<std::string>()), {}};
        // The source numbers are copied as given. Whether they name offered passages is not tested
        // here but in Answer::validated, which has the citations.
        for (const json::Json& source : claim.at("sources"))
            parsed.sources.push_back(source.get<qint64>());
        answer.claims.push_back(std::move(parsed));
    }
    co_return onDeviceReply(QString::fromUtf8(answer.toJsonText()), request);
}

// Added to the system message because actions travel in a field of their own here, not inside the
// reply text. The leading line break separates it from the instructions before it.
const QString& libraryInstructionAddition()
{
    static const QString text = QStringLiteral(
        "\nReturn the structured response. Use actions for explicit task requests, including opening a named series "
        "workspace. Only ask a question when the target or required information is actually ambiguous. Do not put action "
        "JSON in the answer field.");
    return text;
}

// Writes the actions with a fixed key order, kind first, and leaves out optional fields that are
// null or empty. An action with kind "createDocument", title "Notes", an empty seriesID and a null
// position becomes {"kind":"createDocument","title":"Notes"}.
QString libraryActionsJson(const json::Json& actions)
{
    json::OrderedJson written = json::OrderedJson::array();
    for (const json::Json& action : actions) {
        json::OrderedJson object = json::OrderedJson::object();
        object["kind"] = action.at("kind");
        for (const char* key : {"targetID", "targetTitle", "seriesID", "seriesTitle", "title", "content"}) {
            const auto found = action.find(key);
            // The type test must come before get_ref, which throws when the value is not a string.
            if (found != action.end() && found->is_string() && !found->get_ref<const std::string&>().empty())
                object[key] = *found;
        }
        // Position is handled apart from the other keys because it is a number; a value that is
        // not an integer is dropped.
        if (const auto position = action.find("position"); position != action.end() && position->is_number_integer())
            object["position"] = *position;
        written.push_back(std::move(object));
    }
    return compactJsonText(written);
}

QCoro::Task<AIChatResponse> converseLibrary(AIChatRequest request)
{
    if (!isAvailable() || request.messages.empty())
        throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
    OnDeviceModel& model = OnDeviceModel::shared();
    // The addition is joined on before preflight so that its length is counted as well.
    const QString instructions = request.messages.front().content + libraryInstructionAddition();
    const QString prompt = transcript(request.messages);
    const GenerationSchema schema = libraryReplySchema();
    co_await preflight(model, instructions, prompt, instructions + prompt, request.maxTokens, schema);
    json::Json generated;
    try {
        generated = co_await model.respond(instructions, prompt, schema, optionsOf(0.0, request.maxTokens));
    } catch (const OnDeviceModelError& error) {
        if (error.kind() == OnDeviceModelError::Kind::contextLimit)
            throw OnDeviceChatError(OnDeviceChatError::Kind::overflow);
        throw;
    }
    // The answer goes out as written; the actions are checked when the author reviews them.
    QString text = QString::fromStdString(generated.at("answer").get<std::string>());
    const json::Json& actions = generated.at("actions");
    // With no actions the reply is the answer alone, without markers. Otherwise the action block
    // follows on a new line between the start and end markers, where it can be found in the text.
    if (!actions.empty())
        text += u'\n' + LibraryAction::startMarker.toString() + libraryActionsJson(actions)
            + LibraryAction::endMarker.toString();
    co_return onDeviceReply(std::move(text), request, QStringLiteral("stop"));
}

// The system message outranks groundedAnswer: the flag matters only when neither library
// instruction text is recognised, or when there are no messages.
QCoro::Task<AIChatResponse> route(AIChatRequest request, bool groundedAnswer)
{
    if (!request.messages.empty()) {
        // This refers into the request, so it must not be read once the request has been moved
        // into a task; both branches return at that point.
        const QString& first = request.messages.front().content;
        if (first == ai::LibraryChatRouting::instructions())
            co_return co_await classifyChatTask(std::move(request));
        // A prefix is enough here, since further text may follow these instructions, while the
        // classification request above must match exactly.
        if (first.startsWith(ai::LibraryActionService::instructions()))
            co_return co_await converseLibrary(std::move(request));
    }
    if (groundedAnswer)
        co_return co_await answer(std::move(request));
    co_return co_await converse(std::move(request));
}

} // namespace mirefell::SeriesOnDeviceChat
