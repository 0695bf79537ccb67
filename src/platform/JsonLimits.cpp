/*
 * Tracks bracket depth in a single loop over the raw bytes, without recursion, and parses only
 * input that passes.
 */
#include "platform/JsonLimits.h"

namespace mirefell::json {

bool nestsDeeperThan(const QByteArray& bytes, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            // An escaped quote must not end the string, or brackets after it would count.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth equal to maxDepth passes: with 2, [[1]] is accepted, [[[1]]] refused.
            if (++depth > maxDepth)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

std::optional<Json> parseUntrusted(const QByteArray& bytes, int maxDepth)
{
    if (nestsDeeperThan(bytes, maxDepth))
        return std::nullopt;
    return parse(bytes);
}

} // namespace mirefell::json
