#pragma once

// Whether a home-chat turn is a library task or a request for writing help: the instructions a
// model classifies the latest message with, and the reader of its one-word answer. The
// instructions are matched to the character by the on-device chat client, so they never change.

#include <QString>

#include <optional>

namespace mirefell::ai {

class LibraryChatRouting {
public:
    LibraryChatRouting() = delete;

    static const QString& instructions();
    // true: library, false: writing, absent: anything but one of the two words in any letter
    // case with white space around it.
    static std::optional<bool> parse(const QString& answer);
};

} // namespace mirefell::ai
