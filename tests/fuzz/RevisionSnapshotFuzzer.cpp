// libFuzzer target for revision snapshot files: any bytes must either decode or fail with an
// error, without crashing, hanging or reading out of bounds. What decodes must encode and
// decode again to the same fields.

#include "services/editor/RevisionSnapshotStore.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Store = mirefell::RevisionSnapshotStore;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto snapshot = Store::Snapshot::decode(input);
    if (!snapshot)
        return 0;
    const auto encoded = snapshot->encode();
    if (!encoded)
        return 0;   // e.g. a text holding NUL cannot be written back
    const auto again = Store::Snapshot::decode(*encoded);
    if (!again || again->id != snapshot->id || again->content != snapshot->content
        || again->text != snapshot->text || again->change != snapshot->change
        || again->editorPayload != snapshot->editorPayload)
        std::abort();
    return 0;
}
