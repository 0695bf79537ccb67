#pragma once

// Parsing JSON that came from outside (model replies, stored blobs) without trusting its shape.
// The value types walk a parsed document recursively, so a document nested deeper than any
// real payload could exhaust the stack; such a document is refused before it is parsed.

#include "platform/JsonCoding.h"

#include <QByteArray>

#include <optional>

namespace mirefell::json {

// Far deeper than any record we read; shallow enough for every recursive walk.
inline constexpr int untrustedMaxDepth = 256;

// The longest line of a streamed reply: each line holds one JSON event, and no real event comes
// near this. A line is held whole until its line break arrives, so without a bound a sender
// could make it grow without end.
inline constexpr qsizetype untrustedMaxLineBytes = 16 * 1024 * 1024;

// True when arrays and objects nest deeper than maxDepth (brackets inside strings do not count).
// Linear in the size of the text; works on any bytes, valid JSON or not.
bool nestsDeeperThan(const QByteArray& bytes, int maxDepth);

// The parsed document, or nullopt when the bytes are not JSON or nest too deeply.
std::optional<Json> parseUntrusted(const QByteArray& bytes, int maxDepth = untrustedMaxDepth);

} // namespace mirefell::json
