#pragma once
// Text tests that decide whether a chat message needs the author's series manuscripts: whether
// a message typed in one book's chat asks about the series or another book of it, the routing
// request a model answers with SEARCH or CHAT, reading that answer, a keyword fallback when no
// model decides, and whether a message points at the passage selected in the editor.

#include "services/ai/providers/AIServiceTypes.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell::ai {

namespace SeriesChatRouting {

// Folded under the user's locale (lower case, no accents), its runs of whole characters that
// are letters or numbers joined by one space: "What’s in Book 2?" -> "what s in book 2".
QString normalizedWords(const QString& text);

bool requestsSeriesFromManuscript(const QString& question, const QStringList& otherBookTitles);
// The system message, then the user message.
std::vector<ChatMessageData> prompt(const QString& question, const std::optional<QString>& previousQuestion,
                                    bool followsSearch);
// "SEARCH" -> true, "CHAT" -> false, anything else -> none.
std::optional<bool> decision(const QString& reply);
bool referencesCurrentSelection(const QString& question);
bool fallback(const QString& question, bool followsSearch);

// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString& text, int count);

} // namespace SeriesChatRouting

} // namespace mirefell::ai
