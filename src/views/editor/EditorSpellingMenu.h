#pragma once
// The spelling help at the top of an editor's context menu: for a right-click on a word with a
// spelling underline, the checker's guesses for it (a click puts the guess in place of the word
// as one undo step), then "Add to Dictionary" (the author's custom dictionary, kept) and
// "Ignore All" (ignored in spell document 0 until the application quits, as the editor panel's
// Ignore All does). Either takes the underline from the word at once in every open editor.
// A click anywhere else leaves the menu as it is.

#include <QCoreApplication>

class QMenu;

namespace mirefell {

class CustomDictionaryManager;
class RichTextEditor;
class SpellChecker;

class EditorSpellingMenu {
    Q_DECLARE_TR_FUNCTIONS(EditorSpellingMenu)
public:
    // Guesses shown at most, best first.
    static constexpr int maximumGuesses = 5;

    // Puts the spelling items, and a separator after them, before the first item of `menu` when
    // the document position `position` lies on (or at the end of) an underlined word of
    // `editor`. False, with the menu unchanged, otherwise.
    static bool addItems(QMenu& menu, RichTextEditor& editor, int position, SpellChecker& speller,
                         CustomDictionaryManager& dictionary);
};

} // namespace mirefell
