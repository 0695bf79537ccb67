#pragma once
// The keys an editor screen answers itself, for its own editor and its find bar's fields (find,
// formatting, zoom), and the command each one posts to the screen's scope.

#include <QLatin1String>

#include <optional>

class QKeyEvent;

namespace mirefell::DocumentEditorKeys {

// The command of the key pressed (with or without the keypad modifier); none for other keys.
std::optional<QLatin1String> command(const QKeyEvent* key);
// The find commands: the only keys of the screen's that the find bar's fields leave to it.
bool isFindCommand(QLatin1String command);

} // namespace mirefell::DocumentEditorKeys
