/*
 * Decides from raw bytes whether a property list stays within a nesting limit. The entry point at
 * the end picks one of two scans by the leading bytes. The binary scan checks the trailer first,
 * because every later read depends on its sizes and offsets, then walks object references
 * depth-first on a heap-allocated stack. The XML scan is a single forward pass with a depth
 * counter. Both stop at the first violation and keep no state between calls.
 */
#include "platform/PropertyListSafety.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mirefell::plistsafety {

namespace {

// Does no bounds check: callers first prove that `size` bytes exist. Sizes up to 8 fit the result,
// and the bytes 01 02 give 258.
std::uint64_t bigEndian(const uchar* bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Walks the object graph from the top object with an explicit stack.
bool binaryNestingIsSafe(const QByteArray& data, int maximumNesting)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const std::uint64_t size = std::uint64_t(data.size());
    // 8 header bytes plus the 32-byte trailer. With less data, the unsigned `size - 32` below
    // would wrap around.
    if (size < 8 + 32)
        return false;
    const uchar* trailer = bytes + size - 32;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const std::uint64_t objectCount = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
    // Each test protects the arithmetic after it: `size - 32 - tableOffset` cannot wrap once
    // tableOffset is bounded, and dividing avoids the overflow that multiplying objectCount could
    // cause. With 100 bytes, a table at 50 and 2-byte offsets, (100 - 32 - 50) / 2 allows at most
    // 9 objects.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0
        || objectCount > size || top >= objectCount || tableOffset < 8 || tableOffset > size - 32
        || objectCount > (size - 32 - tableOffset) / std::uint64_t(offsetSize))
        return false;

    // Fills `refs` with the objects that one object contains. False means malformed data; true
    // with empty `refs` means a leaf or an empty container.
    auto children = [&](std::uint64_t index, std::vector<std::uint64_t>& refs) {
        refs.clear();
        const std::uint64_t offset = bigEndian(bytes + tableOffset + index * std::uint64_t(offsetSize), offsetSize);
        if (offset < 8 || offset >= tableOffset)
            return false;
        const uchar marker = bytes[offset];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true; // not a container
        std::uint64_t count = marker & 0x0F;
        std::uint64_t cursor = offset + 1;
        // A low nibble of 15 means that the count follows as an integer object, whose own low
        // nibble is the power of two of its width: 0x11 announces 2 bytes.
        if (count == 0x0F) {
            if (cursor >= tableOffset || (bytes[cursor] >> 4) != 0x1)
                return false;
            const int width = 1 << (bytes[cursor] & 0x0F);
            if (width > 8 || cursor + 1 + std::uint64_t(width) > tableOffset)
                return false;
            count = bigEndian(bytes + cursor + 1, width);
            cursor += 1 + std::uint64_t(width);
        }
        if (type == 0xD) {
            // Bounding the count before doubling keeps the multiplication from overflowing. A
            // dictionary stores a key and a value reference for each pair, so marker 0xD2 leads to
            // 4 references.
            if (count > size)
                return false;
            count *= 2;
        }
        // Also caps the reserve below, so a huge declared count cannot cause a huge allocation.
        if (count > (tableOffset - cursor) / std::uint64_t(refSize))
            return false;
        refs.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t ref = bigEndian(bytes + cursor + i * std::uint64_t(refSize), refSize);
            if (ref >= objectCount)
                return false;
            refs.push_back(ref);
        }
        return true;
    };

    // `onPath` marks objects still open above the current one, `done` those whose height is final.
    // Keeping them apart tells a cycle from an object that is merely shared.
    enum : uchar { unvisited, onPath, done };
    std::vector<uchar> state(objectCount, unvisited);
    std::vector<int> height(objectCount, 0);
    // `next` indexes the reference to visit next; `tallest` is the greatest height among the
    // children finished so far.
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> refs;
        size_t next = 0;
        int tallest = 0;
    };
    std::vector<Frame> path;
    path.push_back({top, {}, 0, 0});
    if (!children(top, path.back().refs))
        return false;
    state[top] = onPath;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.refs.size()) {
            height[frame.object] = frame.tallest + 1;
            state[frame.object] = done;
            // Copied out because pop_back destroys the frame that `frame` refers to.
            const int finished = height[frame.object];
            path.pop_back();
            if (!path.empty())
                path.back().tallest = std::max(path.back().tallest, finished);
            continue;
        }
        const std::uint64_t child = frame.refs[frame.next++];
        if (state[child] == onPath)
            return false;
        // A shared object is not walked again; its known height is added to the current path. With
        // 3 frames open and a child of height 4, the depth is 7.
        if (state[child] == done) {
            frame.tallest = std::max(frame.tallest, height[child]);
            if (int(path.size()) + height[child] > maximumNesting)
                return false;
            continue;
        }
        if (int(path.size()) + 1 > maximumNesting)
            return false;
        Frame next{child, {}, 0, 0};
        if (!children(child, next.refs))
            return false;
        state[child] = onPath;
        // May reallocate `path` and leave `frame` dangling, so the loop fetches the reference
        // again on each turn.
        path.push_back(std::move(next));
    }
    return true;
}

// Counts open <array> and <dict> elements, passing over comments, CDATA, processing
// instructions and the document type.
bool xmlNestingIsSafe(const QByteArray& data, int maximumNesting)
{
    const qsizetype size = data.size();
    int depth = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != '<')
            continue;
        const QByteArrayView rest(data.constData() + i, size - i);
        auto skipPast = [&](const char* end) {
            const qsizetype found = data.indexOf(end, i);
            // Stops on the last character of the marker, since the loop's own increment steps past
            // it. An unclosed section moves `i` to the end and finishes the scan.
            i = found < 0 ? size : found + qsizetype(std::strlen(end)) - 1;
        };
        // The comment and CDATA tests must precede the plain "<!" test, which matches both and
        // would stop at the first ">" inside them.
        if (rest.startsWith("<!--")) {
            skipPast("-->");
        } else if (rest.startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.startsWith("<?")) {
            skipPast("?>");
        } else if (rest.startsWith("<!")) {
            skipPast(">");
        } else {
            const bool closing = rest.startsWith("</");
            const qsizetype nameStart = i + (closing ? 2 : 1);
            const qsizetype end = data.indexOf('>', nameStart);
            if (end < 0)
                return true; // unterminated: the parser refuses it without going deeper
            const QByteArrayView name(data.constData() + nameStart, end - nameStart);
            // A prefix test, because `name` runs up to ">" and can include attributes or a
            // trailing slash.
            const bool container = name.startsWith("array") || name.startsWith("dict");
            const bool selfClosing = data[end - 1] == '/';
            // Clamped at zero so that stray closing tags cannot build up a negative depth and let
            // later elements nest beyond the limit.
            if (container && closing)
                depth = std::max(depth - 1, 0);
            else if (container && !selfClosing && ++depth > maximumNesting)
                return false;
            i = end;
        }
    }
    return true;
}

} // namespace

bool nestingIsSafe(const QByteArray& data, int maximumNesting)
{
    if (data.startsWith("bplist"))
        return binaryNestingIsSafe(data, maximumNesting);
    return xmlNestingIsSafe(data, maximumNesting);
}

} // namespace mirefell::plistsafety
