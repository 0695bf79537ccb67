#pragma once
// The export of an open chat: its messages as Markdown or JSON, or as a temporary file named after
// the chat for the share menu. Each throws AssistantMessageError "No active chat session to
// export" when there is no chat, and the export's own failure otherwise.

#include "services/ai/chat/ChatExportService.h"

namespace mirefell {

class ChatSession;

struct ChatSessionExport {
    static QString exportAsMarkdown(const ChatSession* session);
    static QString exportAsJSON(const ChatSession* session);
    static QString createExportFile(const ChatSession* session, ai::ChatExportService::ExportFormat format,
                                    const QString& temporaryRoot = QString());
};

} // namespace mirefell
