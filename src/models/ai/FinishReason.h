#pragma once

// How a streamed reply ended, as providers report it.

#include <QString>
#include <QStringView>

#include <optional>

namespace mirefell {

// "stop", "end_turn", "stop_sequence" and "completed", in any letter case: the reply ended
// normally. Every other reported reason means it may be incomplete.
bool isNormalFinishReason(QStringView reason);

// A reply counts as completed normally when the stream ended without a reason or with a
// normal one.
bool isNormallyCompleted(const std::optional<QString>& reason);

// The notice shown under a finished reply for its finish reason; none for a normal reason.
// Whether the notice applies at all (an assistant reply, no longer streaming, not cancelled,
// with a reason) is the message's to decide.
std::optional<QString> incompleteResponseNotice(QStringView reason);

} // namespace mirefell
