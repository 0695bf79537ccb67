/*
 * Answers conformance questions by walking a constant table upwards from a type through its direct
 * parents. The public functions look the identifier up once, and conforms then recurses through
 * the parent names, so a type inherits the ancestors of each parent it lists.
 */
#include "platform/UniformType.h"

#include <QLatin1StringView>

namespace mirefell {

namespace {

// One type and up to three direct parents. Unused slots are null and the first null ends the list,
// so parents must be filled from the left.
struct TypeEntry {
    const char* identifier;
    const char* parents[3];
};

// Each type with its direct parents; conformance follows them transitively.
constexpr TypeEntry table[] = {
    {"public.item", {}},
    {"public.content", {}},
    {"public.data", {"public.item"}},
    {"public.composite-content", {"public.content"}},
    {"public.archive", {"public.data"}},
    {"public.zip-archive", {"com.pkware.zip-archive"}},
    {"com.pkware.zip-archive", {"public.archive"}},
    {"public.audiovisual-content", {"public.data", "public.content"}},
    {"public.audio", {"public.audiovisual-content"}},
    {"public.movie", {"public.audiovisual-content"}},

    {"public.image", {"public.data", "public.content"}},
    {"public.jpeg", {"public.image"}},
    {"public.png", {"public.image"}},
    {"public.tiff", {"public.image"}},
    {"com.compuserve.gif", {"public.image"}},
    {"com.microsoft.bmp", {"public.image"}},
    {"com.microsoft.ico", {"public.image"}},
    {"com.apple.icns", {"public.image"}},
    {"public.heic", {"public.heif-standard"}},
    {"public.heif", {"public.heif-standard"}},
    {"public.heif-standard", {"public.image"}},
    {"public.avif", {"public.image"}},
    {"org.webmproject.webp", {"public.image"}},
    {"public.svg-image", {"public.image", "public.xml"}},
    {"public.camera-raw-image", {"public.image"}},
    {"com.adobe.photoshop-image", {"public.image"}},
    {"com.adobe.raw-image", {"public.camera-raw-image"}},

    {"public.text", {"public.data", "public.content"}},
    {"public.plain-text", {"public.text"}},
    {"public.utf8-plain-text", {"public.plain-text"}},
    {"public.utf16-plain-text", {"public.plain-text"}},
    {"public.utf16-external-plain-text", {"public.plain-text"}},
    {"public.rtf", {"public.text"}},
    {"com.apple.rtfd", {"public.composite-content"}},
    {"public.html", {"public.text"}},
    {"public.xml", {"public.text"}},
    {"public.json", {"public.text"}},
    {"net.daringfireball.markdown", {"public.plain-text"}},
    {"public.delimited-values-text", {"public.text"}},
    {"public.comma-separated-values-text", {"public.delimited-values-text"}},
    {"public.tab-separated-values-text", {"public.delimited-values-text"}},
    {"public.source-code", {"public.plain-text"}},
    {"public.script", {"public.source-code"}},
    {"public.shell-script", {"public.script"}},
    {"public.python-script", {"public.script"}},

    {"com.adobe.pdf", {"public.data", "public.composite-content"}},
    {"org.openxmlformats.wordprocessingml.document", {"public.zip-archive", "public.composite-content"}},
    {"com.microsoft.word.doc", {"public.data", "public.composite-content"}},
    {"org.idpf.epub-container", {"public.zip-archive", "public.composite-content"}},
    {"org.oasis-open.opendocument.text", {"public.zip-archive", "public.composite-content"}},
};

// A linear scan in table order; if an identifier were listed twice, the first entry would win.
const TypeEntry* find(QStringView identifier)
{
    for (const auto& entry : table)
        if (identifier == QLatin1StringView(entry.identifier))
            return &entry;
    return nullptr;
}

// The same lookup for parent names, which the table holds as C strings.
const TypeEntry* find(const char* identifier)
{
    for (const auto& entry : table)
        if (qstrcmp(identifier, entry.identifier) == 0)
            return &entry;
    return nullptr;
}

bool conforms(const TypeEntry& entry, QStringView parent, int depth)
{
    if (parent == QLatin1StringView(entry.identifier))
        return true;
    if (depth > 16) // the table has no cycles; this only bounds a mistaken edit
        return false;
    // A failed branch does not end the search: com.adobe.pdf reaches public.content not through
    // public.data and public.item but through its second parent, public.composite-content.
    for (const char* p : entry.parents) {
        if (!p)
            break;
        const TypeEntry* next = find(p);
        // A parent listed without an entry of its own would still match by name, but lead no
        // further.
        if (next ? conforms(*next, parent, depth + 1) : parent == QLatin1StringView(p))
            return true;
    }
    return false;
}

} // namespace

bool UniformType::isKnown(QStringView identifier)
{
    return find(identifier) != nullptr;
}

bool UniformType::conformsTo(QStringView identifier, QStringView parent)
{
    // Tested before the lookup, because an identifier missing from the table must still conform to
    // itself.
    if (identifier == parent)
        return true;
    const TypeEntry* entry = find(identifier);
    return entry && conforms(*entry, parent, 0);
}

} // namespace mirefell
