/*
 * Parses arbitrary reply text both as a finished and as an unfinished reply, and traps when the
 * actions exceed the limit or change on their way through the stored form.
 */
#include "FuzzInput.h"

#include "models/ai/LibraryAction.h"

using mirefell::LibraryAction;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString reply = fuzzText(data, size);
    for (const bool completed : {true, false}) {
        const auto result = LibraryAction::parse(reply, completed);
        if (!completed && !result)
            __builtin_trap(); // an unfinished reply never fails
        if (result) {
            if (result->actions.size() > LibraryAction::maximumActions)
                __builtin_trap();
            // The bytes must decode to an equal list, so encodeList may not lose or alter anything
            // the comparison looks at.
            const QByteArray stored = LibraryAction::encodeList(result->actions);
            const auto back = LibraryAction::decodeList(stored);
            if (!back || *back != result->actions)
                __builtin_trap();
        }
    }
    (void)LibraryAction::visibleText(reply);
    (void)LibraryAction::decodeList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
