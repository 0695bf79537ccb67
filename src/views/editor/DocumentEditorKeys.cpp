/*
 * Turns a key press into the name of a command by searching a fixed table that is built on first
 * use. A caller first asks for the command, then can test that name to learn whether it belongs to
 * find. Nothing is posted or run from here, and a key outside the table gives no command.
 */
#include "views/editor/DocumentEditorKeys.h"

#include "services/CommandNames.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <vector>

namespace mirefell::DocumentEditorKeys {

namespace {

struct ScreenKey {
    QKeySequence sequence;
    // Holds a view, not a copy, so the characters of the name must outlive the static table.
    QLatin1String command;
};

const std::vector<ScreenKey>& screenKeys()
{
    static const std::vector<ScreenKey> keys = [] {
        std::vector<ScreenKey> k;
        const auto add = [&k](const QKeySequence& sequence, QLatin1String command) { k.push_back({sequence, command}); };
        add(QKeySequence(Qt::CTRL | Qt::Key_F), CommandNames::showFindPanel);
        add(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), CommandNames::showFindReplacePanel);
        add(QKeySequence(Qt::CTRL | Qt::Key_G), CommandNames::findNextInDocument);
        add(QKeySequence(Qt::Key_F3), CommandNames::findNextInDocument);
        add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), CommandNames::findPreviousInDocument);
        add(QKeySequence(Qt::SHIFT | Qt::Key_F3), CommandNames::findPreviousInDocument);
        add(QKeySequence(Qt::CTRL | Qt::Key_B), CommandNames::formatBold);
        add(QKeySequence(Qt::CTRL | Qt::Key_I), CommandNames::formatItalic);
        add(QKeySequence(Qt::CTRL | Qt::Key_U), CommandNames::formatUnderline);
        // Zoom in has three entries because plus may need Shift or have a key of its own, and a
        // sequence matches only with its exact modifiers.
        add(QKeySequence(Qt::CTRL | Qt::Key_Equal), CommandNames::zoomIn);
        add(QKeySequence(Qt::CTRL | Qt::Key_Plus), CommandNames::zoomIn);
        add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), CommandNames::zoomIn);
        add(QKeySequence(Qt::CTRL | Qt::Key_Minus), CommandNames::zoomOut);
        add(QKeySequence(Qt::CTRL | Qt::Key_0), CommandNames::zoomReset);
        return k;
    }();
    return keys;
}

} // namespace

std::optional<QLatin1String> command(const QKeyEvent* key)
{
    const QKeySequence pressed(key->keyCombination());
    // Ctrl with the keypad's plus carries the keypad flag and so differs from the table's entry;
    // with the flag removed it matches and gives zoomIn.
    Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const QKeySequence plain(QKeyCombination(mods, Qt::Key(key->key())));
    for (const ScreenKey& k : screenKeys())
        if (k.sequence == pressed || k.sequence == plain)
            return k.command;
    return std::nullopt;
}

bool isFindCommand(QLatin1String command)
{
    // A new find command in the table must be listed here too, or it is not counted as one.
    return command == CommandNames::showFindPanel || command == CommandNames::showFindReplacePanel ||
           command == CommandNames::findNextInDocument || command == CommandNames::findPreviousInDocument;
}

} // namespace mirefell::DocumentEditorKeys
