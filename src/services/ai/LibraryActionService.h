#pragma once

// The library assistant's side of library actions. Its instructions open the system prompt of a
// library chat and are matched to the character by the on-device chat client, so they never
// change; the actions they ask for are read by LibraryAction::parse.

#include <QString>

namespace mirefell::ai {

class LibraryActionService {
public:
    LibraryActionService() = delete;

    static const QString& instructions();
};

} // namespace mirefell::ai
