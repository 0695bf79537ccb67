// Sends one chat through the real provider manager and client, for trying a provider by hand:
//
//   mirefell-ai-probe --provider RAW --endpoint URL --model ID [--stream] [--system TEXT] PROMPT
//
// RAW is a provider's raw value ("ollama", "openai_compatible_local", "openai", "anthropic",
// "gemini"); for a cloud provider the endpoint replaces the base URL. --relay sends through the
// maker's relay at the endpoint instead. A key, if any, comes from MIREFELL_PROBE_API_KEY and is
// never printed. The reply is printed as it arrives, then "finish REASON" and
// "usage PROMPT_TOKENS COMPLETION_TOKENS"; a failure prints the error text and exits 1.

#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/AnthropicService.h"
#include "services/ai/providers/GeminiService.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "services/ai/providers/OpenAIService.h"
#include "services/ai/providers/ProxyAIService.h"

#include "platform/RawEnum.h"
#include "support/LocalHttpServer.h"
#include "support/BenchFigures.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <optional>

using namespace mirefell;
using namespace mirefell::ai;

namespace {

// Writes by length rather than as a C string, so a zero byte in the reply doesn't cut it short.
// The flush makes each streamed chunk appear as it arrives.
void out(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// The manager is held by reference and must outlive the coroutine, which main ensures by waiting
// for the result. The request is copied into the frame.
QCoro::Task<int> probe(AIServiceManager& manager, AIChatRequest request, bool streamed)
{
    QString finish = QStringLiteral("none");
    TokenUsage usage;
    try {
        if (streamed) {
            auto opening = manager.stream(request);
            auto stream = co_await std::move(opening);
            while (auto chunk = co_await stream->next()) {
                out(chunk->content);
                // A chunk may come without a finish reason or usage. The last value seen is kept,
                // not added up, and "none" with default usage is printed if no chunk brings one.
                if (chunk->finishReason)
                    finish = *chunk->finishReason;
                if (chunk->usage)
                    usage = *chunk->usage;
            }
        } else {
            auto asking = manager.chat(request);
            const auto reply = co_await std::move(asking);
            out(reply.content);
            finish = reply.finishReason.value_or(QStringLiteral("none"));
            usage = reply.usage;
        }
    } catch (...) {
        // Ends a partly printed reply on stdout before the error goes to stderr, so the two don't
        // run together on a terminal.
        out(QStringLiteral("\n"));
        std::fprintf(stderr, "%s\n", qPrintable(describeFailure(std::current_exception())));
        co_return 1;
    }
    out(QStringLiteral("\nfinish %1\nusage %2 %3\n").arg(finish).arg(usage.promptTokens).arg(usage.completionTokens));
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sends one chat to an AI provider."));
    parser.addHelpOption();
    const QCommandLineOption providerOption("provider", "Provider raw value.", "RAW");
    const QCommandLineOption endpointOption("endpoint", "Server address or base URL.", "URL");
    const QCommandLineOption modelOption("model", "Model id.", "ID");
    const QCommandLineOption streamOption("stream", "Stream the reply.");
    const QCommandLineOption systemOption("system", "System message.", "TEXT");
    const QCommandLineOption relayOption("relay", "Send through the relay service at the endpoint.");
    parser.addOptions({providerOption, endpointOption, modelOption, streamOption, systemOption, relayOption});
    parser.addPositionalArgument("PROMPT", "The message to send.");
    // A smoke run asks a local server standing in for Ollama, which answers at once.
    QStringList arguments = app.arguments();
    std::optional<test::LocalHttpServer> smokeServer; // a smoke run's only
    if (bench::smoke()) {
        // Started only now because its sockets need the application object. It is declared at
        // main's level so that it still runs when the request is sent near the end.
        smokeServer.emplace();
        // A single JSON object in Ollama's non-streaming form, which fits because the arguments
        // below leave out --stream.
        smokeServer->route(QStringLiteral("/api/chat"),
                          test::ScriptedResponse::json(R"({"model":"smoke","message":{"role":"assistant","content":"Hello."},)"
                                                       R"("done":true,"done_reason":"stop","prompt_eval_count":5,"eval_count":2})"));
        // Replaces the whole command line, so other options given along with the smoke flag have
        // no effect. The program's name stays first because the parser skips that entry.
        arguments = {arguments.value(0), QStringLiteral("--provider"), QStringLiteral("ollama"), QStringLiteral("--endpoint"),
                     smokeServer->baseAddress(), QStringLiteral("--model"), QStringLiteral("smoke"), QStringLiteral("Hello")};
    }
    // process() itself prints the message and exits for --help or an unknown option, so the code
    // below sees only options it knows.
    parser.process(arguments);

    const auto provider = fromRaw<AIProviderType>(parser.value(providerOption));
    // An unknown provider name leaves `provider` empty and ends here too. The model isn't checked:
    // without --model an empty id is sent. Exit code 2 marks wrong usage, against 1 for a failed
    // chat.
    if (!provider || parser.positionalArguments().isEmpty() || !parser.isSet(endpointOption)) {
        std::fprintf(stderr, "usage: mirefell-ai-probe --provider RAW --endpoint URL --model ID [--stream] "
                             "[--system TEXT] PROMPT\n");
        return 2;
    }
    const QString endpoint = parser.value(endpointOption);
    // A variable that is set but empty gives an empty key, which is not the same as having none.
    const std::optional<QString> key = qEnvironmentVariableIsSet("MIREFELL_PROBE_API_KEY")
                                           ? std::optional<QString>(qEnvironmentVariable("MIREFELL_PROBE_API_KEY"))
                                           : std::nullopt;
    // The coroutine reads `key` from the lambda object, so that object must live as long as any
    // call it has started.
    APIKeyProvider keyProvider = [key]() -> QCoro::Task<std::optional<QString>> { co_return key; };

    std::shared_ptr<AIServiceProtocol> client;
    // --relay wins over the provider's own client; the provider is then only passed on to the
    // relay client.
    if (parser.isSet(relayOption)) {
        client = ProxyAIService::create(*provider, QUrl(endpoint), {}, keyProvider);
    } else {
        // Every provider needs its own case: there is no default, and one left out would hand a
        // null client to the manager.
        switch (*provider) {
        // Ollama's client is created without the key provider, so the key variable has no effect
        // here unless --relay is given.
        case AIProviderType::ollama: client = OllamaService::create(endpoint); break;
        case AIProviderType::openAICompatibleLocal:
            client = OpenAICompatibleLocalService::create(endpoint, {}, keyProvider);
            break;
        case AIProviderType::openAI: client = OpenAIService::create(QUrl(endpoint), {}, keyProvider); break;
        case AIProviderType::anthropic: client = AnthropicService::create(QUrl(endpoint), {}, keyProvider); break;
        case AIProviderType::gemini: client = GeminiService::create(QUrl(endpoint), {}, keyProvider); break;
        }
    }

    AIServiceManager manager(parser.isSet(relayOption) ? AppVariant::mas : AppVariant::direct);
    // The client is registered under the same provider that is then made current, so the chat goes
    // to the one built above and to the given endpoint.
    manager.overrideService(client, *provider);
    manager.setCurrentProvider(*provider);
    manager.setCurrentModel(parser.value(modelOption));

    std::vector<ChatMessageData> messages;
    // The system message, if there is one, must come before the user's.
    if (parser.isSet(systemOption))
        messages.emplace_back(MessageRole::system, parser.value(systemOption));
    // Words of an unquoted prompt are joined with single spaces, so both quoted and unquoted
    // prompts work.
    messages.emplace_back(MessageRole::user, parser.positionalArguments().join(QLatin1Char(' ')));
    AIChatRequest request(messages, parser.value(modelOption));
    return QCoro::waitFor(probe(manager, request, parser.isSet(streamOption)));
}
