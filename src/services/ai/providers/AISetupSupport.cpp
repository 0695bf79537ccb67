/*
 * Turns the state of an AI provider's setup into help for the user. makeSnapshot gathers that
 * state once, from the caller's values, the key store and the connectivity manager.
 * recommendedActions, diagnosticSummary and troubleshootingNotes then work from the finished
 * snapshot alone, so they can run in any order and do no waiting. Failures are recognised in two
 * ways: by the kind of the typed provider error, and by searching the current error message for
 * known phrases. The helpers in the unnamed namespace prepare that message and hold the phrase
 * lists.
 */
#include "services/ai/providers/AISetupSupport.h"

#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/ProviderKeys.h"

#include "models/ai/AISettings.h"
#include "platform/RawEnum.h"

#include <QRegularExpression>
#include <QUrl>

#include <initializer_list>

namespace mirefell::ai {

namespace {

// Reduces a message to one line: each run of whitespace becomes a single space and the ends are
// cut off, so "  Error:\n\n  429 " gives "Error: 429". Absent text and text of nothing but
// whitespace both come back as nullopt, so callers need one test for "there is a message".
std::optional<QString> compact(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The Unicode option makes \s match spaces beyond ASCII too, such as the no-break space. Being
    // static, the pattern is built once and not for each message.
    static const QRegularExpression runs(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = *text;
    cleaned.replace(runs, QStringLiteral(" "));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

// Case and diacritics folded, then lower-cased.
QString folded(const QString& text)
{
    // Decomposition splits an accented letter into its base letter and combining marks, and the
    // loop then drops the marks: "RÉSUMÉ" ends as "resume". Without this step a precomposed "É"
    // would be one character of category letter and would keep its accent.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            stripped.append(c);
    return stripped.toCaseFolded().toLower();
}

// A plain, case-sensitive substring search. The phrases must therefore be written in lower case,
// without accents and with single spaces, because the callers pass text that has been through
// compact() and folded(). An empty text matches nothing, as no phrase in the lists is empty.
bool containsAny(const QString& text, std::initializer_list<const char*> phrases)
{
    for (const char* phrase : phrases)
        if (text.contains(QLatin1String(phrase)))
            return true;
    return false;
}

// Phrases for a refused key or missing rights. The message "Error 403: Forbidden" arrives here as
// "error 403: forbidden" and matches on the number already. This text test backs up the status
// code test in troubleshootingNotes for errors that carry no HTTP status.
bool isAuthenticationFailure(const QString& text)
{
    return containsAny(text, {"401", "403", "unauthorized", "forbidden", "invalid api key", "api key not valid",
                              "api_key_invalid", "incorrect api key", "authentication", "not authorized",
                              "permission denied"});
}

// Backs up the rateLimited error kind, for the case where the limit shows only in the wording of
// the message.
bool isRateLimitFailure(const QString& text)
{
    return containsAny(text, {"rate limit", "429", "quota exceeded", "too many requests"});
}

// The only sign of a model problem that troubleshootingNotes uses: no error kind is tested beside
// it, so a wording missing from this list yields no note about the model. Both the cloud and the
// Ollama branch call it.
bool isModelSelectionFailure(const QString& text)
{
    return containsAny(text, {"model not found", "unknown model", "no such model", "unsupported model",
                              "invalid model", "model is unavailable", "requested model"});
}

// Tested for every provider, since a prompt can be too large for a local model as well as for a
// cloud one.
bool isContextLengthFailure(const QString& text)
{
    return containsAny(text, {"context length", "maximum context", "too many tokens", "prompt is too long"});
}

bool looksLikeOllamaEndpointFailure(const QString& text)
{
    return containsAny(text, {"connection refused", "localhost:11434", "127.0.0.1:11434", "timed out",
                              "failed to connect", "could not connect to ollama"});
}

// False when the snapshot holds no provider error, so a true result also proves that
// s.providerError may be dereferenced. troubleshootingNotes relies on this when it reads the
// status code.
bool errorIs(const AISetupDiagnosticSnapshot& s, AIServiceError::Kind kind)
{
    return s.providerError && s.providerError->kind() == kind;
}

QString providerName(AIProviderType provider)
{
    return providerDisplayName(provider);
}

// The advice used when nothing more specific applies; recommendedActions falls back to it for all
// providers.
QStringList generalPair()
{
    return {QStringLiteral("Open the setup assistant and rerun validation."),
            QStringLiteral("Copy this diagnostic summary if you need support.")};
}

} // namespace

std::optional<QString> AISetupSupport::sanitizedEndpoint(const std::optional<QString>& endpoint,
                                                         AIProviderType provider)
{
    if (provider != AIProviderType::ollama || !endpoint)
        return std::nullopt;
    // Strict mode rejects malformed input where the default mode would try to repair it. An
    // address typed without a scheme, such as "localhost:11434", is read as scheme "localhost"
    // with a path, so its host is empty and the result is nullopt.
    const QUrl url(endpoint->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // An empty scheme with a host comes from input like "//localhost:11434" and is taken as http.
    // QUrl::host() returns an IPv6 address without its brackets, so they are put back: "::1" must
    // become "[::1]", or its colons would run into the one before the port.
    QString text = (url.scheme().isEmpty() ? QStringLiteral("http") : url.scheme()) + QStringLiteral("://")
        + (url.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + url.host() + QLatin1Char(']') : url.host());
    // port() is -1 when the address names none; the text then carries no port and no default is
    // filled in.
    if (url.port() >= 0)
        text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

// A coroutine that can suspend while the key is read. The values are taken by copy and outlive
// that wait, but connectivity is a reference, so the caller must keep the manager alive until the
// task has finished.
QCoro::Task<AISetupDiagnosticSnapshot> AISetupSupport::makeSnapshot(AIProviderType provider,
                                                                    std::optional<QString> selectedModelName,
                                                                    qint64 availableModelCount,
                                                                    std::optional<QString> ollamaEndpoint,
                                                                    std::optional<QString> currentErrorMessage,
                                                                    const AIConnectivityManager& connectivity)
{
    AISetupDiagnosticSnapshot snapshot;
    snapshot.provider = provider;
    snapshot.selectedModelName = selectedModelName;
    snapshot.availableModelCount = availableModelCount;
    snapshot.currentErrorMessage = currentErrorMessage;
    // Ollama is counted as having its credential without a look at the key store, so the later
    // texts do not report a missing key for it.
    if (provider == AIProviderType::ollama) {
        snapshot.hasStoredCredential = true;
    } else {
        // The task gets a name before it is awaited, which keeps the call itself out of the
        // co_await expression. Only whether a key exists goes into the snapshot; the key stays in
        // this block.
        auto read = ProviderKeys::apiKey(provider);
        const auto key = co_await std::move(read);
        snapshot.hasStoredCredential = key.has_value();
    }
    snapshot.ollamaEndpoint = sanitizedEndpoint(ollamaEndpoint, provider);
    // Everything from the connectivity manager is read after the key, with no suspension in
    // between, so network state, availability, status message and error are taken together and not
    // from both sides of the wait.
    snapshot.networkAvailable = connectivity.isNetworkAvailable();
    snapshot.providerAvailable = connectivity.isAvailable(provider);
    snapshot.providerStatusMessage = connectivity.statusMessage(provider);
    snapshot.providerError = connectivity.error(provider);
    // Looked up with find() because a provider may have no entry yet; lastChecked then stays unset
    // and the summary leaves its line out.
    const auto& statuses = connectivity.providerStatuses();
    if (const auto it = statuses.find(provider); it != statuses.end())
        snapshot.lastChecked = it->second.lastChecked;
    co_return snapshot;
}

// Picks one pair of steps; the first matching case wins, so the order is the priority. Being
// offline comes first because it makes the later causes impossible to judge, then the specific
// error kinds, then the state of the provider. An offline snapshot that also holds a noAPIKey
// error gets the reconnect advice alone.
QStringList AISetupSupport::recommendedActions(const AISetupDiagnosticSnapshot& s)
{
    if (!s.networkAvailable)
        return {QStringLiteral("Reconnect to the internet and retry the provider check."),
                QStringLiteral("If you only want offline AI, switch to Ollama and validate the local endpoint.")};
    if (errorIs(s, AIServiceError::Kind::noAPIKey))
        return {QStringLiteral("Open the setup assistant and add a valid API key for ") + providerName(s.provider)
                    + QLatin1Char('.'),
                QStringLiteral("If you already rotated your key, replace it and run validation again.")};
    // The same error kind needs different advice here: for Ollama the server is a program the user
    // starts, for the others it is a remote service tied to an account.
    if (errorIs(s, AIServiceError::Kind::providerUnavailable)) {
        if (s.provider == AIProviderType::ollama)
            return {QStringLiteral("Start the Ollama app so the local server is running."),
                    QStringLiteral("Confirm the endpoint is correct and a model has been pulled locally.")};
        return {QStringLiteral("Retry validation in the setup assistant."),
                QStringLiteral("Verify your provider account and API key are active.")};
    }
    if (errorIs(s, AIServiceError::Kind::proxyUnavailable))
        return {QStringLiteral("Retry in a moment in case the provider had a temporary outage."),
                QStringLiteral("If the issue persists, open the setup assistant and copy diagnostics for support.")};
    // Reached with no provider error or with a kind not handled above, such as rateLimited, so the
    // advice now follows from the model count or the stored credential.
    switch (s.provider) {
    case AIProviderType::openAICompatibleLocal: return generalPair();
    case AIProviderType::ollama:
        if (s.availableModelCount == 0)
            return {QStringLiteral("Run `ollama pull llama3.2` or another model, then validate again."),
                    QStringLiteral("Keep Ollama open while using Mirefell.")};
        return generalPair();
    default:
        if (s.hasStoredCredential)
            return generalPair();
        return {QStringLiteral("Add an API key for ") + providerName(s.provider) + QStringLiteral(" in the setup assistant."),
                QStringLiteral("Validate again after saving the key.")};
    }
}

// Builds plain text with one fact per line, meant to be copied for support. Network, provider,
// credential, model and count lines are always present; endpoint, errors and check time appear
// only when the snapshot has them.
QString AISetupSupport::diagnosticSummary(const AISetupDiagnosticSnapshot& s)
{
    QStringList lines{QStringLiteral("AI Setup Diagnostic Summary"),
                      QStringLiteral("Provider: ") + providerName(s.provider) + QStringLiteral(" [") + toRaw(s.provider)
                          + QLatin1Char(']'),
                      QStringLiteral("Network: ")
                          + (s.networkAvailable ? QStringLiteral("reachable") : QStringLiteral("offline or unavailable")),
                      QStringLiteral("Provider status: ") + s.providerStatusMessage};
    // A stored credential reads as "optional" for a self-hosted provider and "present" for the
    // rest.
    QString credential = QStringLiteral("missing");
    if (s.hasStoredCredential)
        credential = isSelfHosted(s.provider) ? QStringLiteral("optional") : QStringLiteral("present");
    lines << QStringLiteral("Stored credential: ") + credential;
    lines << QStringLiteral("Selected model: ") + s.selectedModelName.value_or(QStringLiteral("none"));
    lines << QStringLiteral("Available models loaded: ") + QString::number(s.availableModelCount);
    if (s.ollamaEndpoint)
        lines << QStringLiteral("Ollama endpoint: ") + *s.ollamaEndpoint;
    if (s.providerError)
        lines << QStringLiteral("Provider error: ") + s.providerError->description();
    // The message goes through compact() so that one spanning several lines cannot break the
    // layout of one fact per line. A blank message adds no line.
    if (const auto current = compact(s.currentErrorMessage))
        lines << QStringLiteral("Current app error: ") + *current;
    // Converted to UTC so that the time reads the same whatever time zone the reporting machine is
    // in.
    if (s.lastChecked)
        lines << QStringLiteral("Last checked: ") + s.lastChecked->toUTC().toString(Qt::ISODate);
    const QStringList actions = recommendedActions(s);
    if (!actions.isEmpty()) {
        // The empty string becomes a blank line in the join and sets the steps apart from the
        // facts.
        lines << QString() << QStringLiteral("Recommended next steps:");
        for (const QString& action : actions)
            lines << QStringLiteral("- ") + action;
    }
    return lines.join(QLatin1Char('\n'));
}

// Collects every explanation that fits, unlike recommendedActions, which stops at the first. The
// tests are mostly independent, so a missing key and an unreachable provider give two notes. The
// result is empty when nothing matched and there is no error message.
std::vector<AISetupTroubleshootingNote> AISetupSupport::troubleshootingNotes(const AISetupDiagnosticSnapshot& s)
{
    using Note = AISetupTroubleshootingNote;
    // Offline ends the search with a single note, since the other failures would be mere
    // consequences of it.
    if (!s.networkAvailable)
        return {Note{QStringLiteral("No network connection"),
                     QStringLiteral("Mirefell could not reach the network, so cloud providers cannot finish validation "
                                    "or load models."),
                     {QStringLiteral("Reconnect to the internet and retry validation."),
                      QStringLiteral("If you want offline AI only, switch to Ollama and validate the local endpoint "
                                     "instead.")}}};
    // Two forms of the message are kept: current, in its own spelling, for display, and text,
    // folded, for the phrase tests. Without a message text is empty and the phrase tests all fail,
    // which leaves the typed error to decide.
    const auto current = compact(s.currentErrorMessage);
    const QString text = current ? folded(*current) : QString();
    const QString name = providerName(s.provider);
    const auto model = [&](const QString& fallback) { return s.selectedModelName.value_or(fallback); };
    std::vector<Note> notes;

    if (s.provider != AIProviderType::ollama) {
        if (!s.hasStoredCredential || errorIs(s, AIServiceError::Kind::noAPIKey))
            notes.push_back({name + QStringLiteral(" needs an API key"),
                             QStringLiteral("No saved API key was available for ") + name
                                 + QStringLiteral(", so the provider check could not authenticate."),
                             {QStringLiteral("Paste a valid API key for ") + name + QLatin1Char('.'),
                              QStringLiteral("If you recently rotated the key, replace the older saved key."),
                              QStringLiteral("Validate again after saving the key.")}});
        // errorIs() stands first so that statusCode() is read only when an error exists. Only 401
        // and 403 count as a refusal of the key; a 500 of the same kind does not set this flag.
        const bool httpAuth = errorIs(s, AIServiceError::Kind::httpError)
            && (s.providerError->statusCode() == 401 || s.providerError->statusCode() == 403);
        if (httpAuth || isAuthenticationFailure(text))
            notes.push_back({name + QStringLiteral(" rejected the API key"),
                             QStringLiteral("The provider answered the request, but it was not authorized. This usually "
                                            "means the key is invalid, expired, copied incorrectly, or does not have "
                                            "access to the selected model."),
                             {QStringLiteral("Generate or copy a fresh API key from the provider dashboard."),
                              QStringLiteral("Paste it carefully without extra spaces or missing characters."),
                              QStringLiteral("If the key is valid but the model still fails, choose another model and "
                                             "validate again.")}});
        if (errorIs(s, AIServiceError::Kind::providerUnavailable) || errorIs(s, AIServiceError::Kind::proxyUnavailable))
            notes.push_back({name + QStringLiteral(" could not be reached"),
                             QStringLiteral("The provider did not complete the availability check. This can happen "
                                            "during a provider outage, DNS/network issue, or a temporary service "
                                            "interruption."),
                             {QStringLiteral("Retry validation in a moment."),
                              QStringLiteral("Confirm your network connection is stable."),
                              QStringLiteral("If the provider remains unreachable, switch models or try another "
                                             "provider.")}});
        if (errorIs(s, AIServiceError::Kind::rateLimited) || isRateLimitFailure(text))
            notes.push_back({model(QStringLiteral("the selected model")) + QStringLiteral(" is currently rate-limited"),
                             QStringLiteral("The provider accepted the request but refused to run it because your "
                                            "account, plan, or selected model hit a usage limit."),
                             {QStringLiteral("Wait a few minutes and try again."),
                              QStringLiteral("Choose a different model if your account supports it."),
                              QStringLiteral("Check the provider dashboard for quota, billing, or plan limits.")}});
        if (isModelSelectionFailure(text))
            notes.push_back({QStringLiteral("The selected cloud model is not usable"),
                             model(QStringLiteral("The selected model"))
                                 + QStringLiteral(" appeared in configuration, but it did not complete a real chat "
                                                  "request. Some models are disabled, unavailable in your account, or "
                                                  "not intended for chat completion."),
                             {QStringLiteral("Choose another model from the provider list."),
                              QStringLiteral("Validate again after changing the model."),
                              QStringLiteral("If you expected the model to work, confirm your account has access to it "
                                             "in the provider dashboard.")}});
    } else {
        // Serves twice: as the address to name when the snapshot has no usable endpoint, and as
        // the default quoted in the advice.
        const QString defaultEndpoint = AISettings::defaultOllamaEndpoint();
        if (errorIs(s, AIServiceError::Kind::providerUnavailable) || looksLikeOllamaEndpointFailure(text))
            notes.push_back({QStringLiteral("Ollama is not responding on the local endpoint"),
                             QStringLiteral("The app could not get a healthy response from Ollama at ")
                                 + s.ollamaEndpoint.value_or(defaultEndpoint)
                                 + QStringLiteral(". That usually means Ollama is not open, the endpoint is wrong, or this "
                                                  "system blocked the local connection."),
                             {QStringLiteral("Open the Ollama app so the local server starts running."),
                              QStringLiteral("Confirm the endpoint is correct. The default is ") + defaultEndpoint
                                  + QLatin1Char('.'),
                              QStringLiteral("Retry validation after Ollama shows it is ready.")}});
        // Depends on the count alone, so it can appear beside the other Ollama notes, even when
        // there is no error at all.
        if (s.availableModelCount == 0)
            notes.push_back({QStringLiteral("No Ollama models are installed yet"),
                             QStringLiteral("Mirefell can talk to Ollama, but Ollama did not return any local models to "
                                            "use for chat."),
                             {QStringLiteral("Run `ollama pull llama3.2` or another supported model in Terminal."),
                              QStringLiteral("Wait for the download to finish completely."),
                              QStringLiteral("Validate again so the wizard can reload the model list.")}});
        if (isModelSelectionFailure(text))
            notes.push_back({QStringLiteral("The selected Ollama model is not usable yet"),
                             model(QStringLiteral("the selected model"))
                                 + QStringLiteral(" did not complete a real chat request. The model name may be stale, "
                                                  "the model may not be downloaded locally, or it may not be suitable "
                                                  "for chat responses."),
                             {QStringLiteral("Choose a different Ollama model from the list."),
                              QStringLiteral("If you expected this model to work, pull it again with `ollama pull`."),
                              QStringLiteral("Run validation again after changing the model.")}});
    }
    // Applies to both branches above. The else belongs to this test: the general note is added
    // only if no specific one was found and there is a message to show, and it uses that message
    // as its explanation.
    if (errorIs(s, AIServiceError::Kind::contextLengthExceeded) || isContextLengthFailure(text))
        notes.push_back({QStringLiteral("The request exceeded the model's context limit"),
                         QStringLiteral("The provider rejected the request because the prompt was too large for the "
                                        "current model's context window."),
                         {QStringLiteral("Retry with a shorter message or less document context."),
                          QStringLiteral("Choose a model with a larger context window if one is available."),
                          QStringLiteral("Use the wizard validation flow first, then try larger prompts later in AI "
                                         "chat.")}});
    else if (notes.empty() && current)
        notes.push_back({QStringLiteral("Validation needs one more check"), *current,
                         {QStringLiteral("Rerun validation from the setup assistant."),
                          QStringLiteral("If the same failure repeats, copy diagnostics and contact support.")}});

    // Keeps the first note of each id and the order in which they were found, so the list reads
    // from credentials and connection down to context length. A note is moved only after its id
    // has been compared.
    std::vector<Note> unique;
    for (auto& note : notes)
        if (std::none_of(unique.begin(), unique.end(), [&](const Note& n) { return n.id() == note.id(); }))
            unique.push_back(std::move(note));
    return unique;
}

} // namespace mirefell::ai
