/*
 * Turns a chat session into Markdown or JSON text, or into a temporary file holding one of them,
 * with ChatExportService doing the formatting and writing. Each export first passes its pointer
 * through chatToExport(), which stops a null session, and the text exports then copy the messages
 * into the service's own form. Errors the service returns as values are rethrown as
 * AssistantMessageError.
 */
#include "viewmodels/ChatSessionExport.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "services/ai/chat/AIChatTurnTypes.h"

namespace mirefell {

using namespace mirefell::ai;

namespace {

// Keeps the order of the input. The pointers are dereferenced unchecked, so the list must hold no
// null entry.
std::vector<ChatExportService::Message> chatExportMessages(const std::vector<ChatMessage*>& messages)
{
    std::vector<ChatExportService::Message> list;
    for (const ChatMessage* m : messages) {
        ChatExportService::Message e;
        e.role = m->role();
        e.content = m->content();
        e.timestamp = m->timestamp();
        // The total is derived here, so it agrees with its parts: 120 prompt and 30 completion
        // tokens give 150.
        e.tokens = m->promptTokens() + m->completionTokens();
        e.promptTokens = m->promptTokens();
        e.completionTokens = m->completionTokens();
        e.cost = m->estimatedCost();
        list.push_back(std::move(e));
    }
    return list;
}

const ChatSession& chatToExport(const ChatSession* session)
{
    if (!session)
        throw AssistantMessageError(QStringLiteral("No active chat session to export"));
    return *session;
}

} // namespace

QString ChatSessionExport::exportAsMarkdown(const ChatSession* session)
{
    const ChatSession& s = chatToExport(session);
    return ChatExportService::exportAsMarkdown(s.title(), providerDisplayName(s.provider()), s.model(), s.createdAt(),
                                               s.totalTokens(), s.totalCost(), chatExportMessages(s.sortedMessages()));
}

QString ChatSessionExport::exportAsJSON(const ChatSession* session)
{
    const ChatSession& s = chatToExport(session);
    // JSON carries the session id and the provider's raw value, where Markdown shows the display
    // name.
    auto text = ChatExportService::exportAsJSONString(s.id(), s.title(), toRaw(s.provider()), s.model(), s.createdAt(),
                                                      s.totalTokens(), s.totalCost(),
                                                      chatExportMessages(s.sortedMessages()));
    if (!text)
        throw AssistantMessageError(text.error().description());
    return *text;
}

QString ChatSessionExport::createExportFile(const ChatSession* session, ChatExportService::ExportFormat format,
                                            const QString& temporaryRoot)
{
    const ChatSession& s = chatToExport(session);
    const QString filename = ChatExportService::generateFilename(s.title(), format);
    // Every format other than JSON is written as Markdown, so a new format needs its own case
    // here.
    const QString content = format == ChatExportService::ExportFormat::json ? exportAsJSON(&s) : exportAsMarkdown(&s);
    auto path = ChatExportService::createTemporaryFile(content, filename, temporaryRoot);
    if (!path)
        throw AssistantMessageError(path.error().description());
    return *path;
}

} // namespace mirefell
