#include "views/editor/EditorSpellingMenu.h"

#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace mirefell {

namespace {

// The document's text over `range` when it lies inside one paragraph; empty otherwise.
QString spellingMenuWordAt(const QTextDocument& document, TextRange range)
{
    if (range.location < 0 || range.length <= 0 || range.end() > document.characterCount() - 1)
        return {};
    const QTextBlock block = document.findBlock(range.location);
    const int local = range.location - block.position();
    if (local + range.length > block.text().size())
        return {};
    return block.text().mid(local, range.length);
}

} // namespace

bool EditorSpellingMenu::addItems(QMenu& menu, RichTextEditor& editor, int position, SpellChecker& speller,
                                  CustomDictionaryManager& dictionary)
{
    const auto& marks = editor.misspelledRanges();
    const auto mark = std::find_if(marks.begin(), marks.end(), [position](const TextRange& r) {
        return r.location <= position && position <= r.end();
    });
    if (mark == marks.end())
        return false;
    const TextRange range = *mark;
    const QString word = spellingMenuWordAt(*editor.document(), range);
    if (word.isEmpty())
        return false;

    QAction* first = menu.actions().value(0);
    const auto insert = [&](QAction* action) { menu.insertAction(first, action); };
    const bool editable = !editor.textView()->isReadOnly();
    QPointer<RichTextEditor> target(&editor);

    const QStringList guesses = speller.spellingGuesses(word).mid(0, maximumGuesses);
    for (const QString& guess : guesses) {
        auto* action = new QAction(guess, &menu);
        action->setObjectName(QStringLiteral("spellingGuessAction"));
        action->setEnabled(editable);
        QObject::connect(action, &QAction::triggered, &editor, [target, range, word, guess] {
            if (!target || target->textView()->isReadOnly())
                return;
            // The text may have changed while the menu was open: only the word clicked is replaced.
            if (spellingMenuWordAt(*target->document(), range) != word)
                return;
            target->setSelectedRange(range);
            target->replaceSelectionWithText(guess);
            // A guess as long as the word reads to the editor like a change of format, which
            // keeps marks; the guess is spelled right, so its mark goes now.
            std::vector<TextRange> kept = target->misspelledRanges();
            const TextRange replaced{range.location, int(guess.size())};
            std::erase_if(kept, [&](const TextRange& r) {
                return r.location < replaced.end() && replaced.location < r.end();
            });
            target->setMisspelledRanges(std::move(kept));
        });
        insert(action);
    }
    if (guesses.isEmpty()) {
        auto* none = new QAction(tr("No Guesses Found"), &menu);
        none->setObjectName(QStringLiteral("spellingNoGuessesAction"));
        none->setEnabled(false);
        insert(none);
    }
    menu.insertSeparator(first);

    auto* learn = new QAction(tr("Add to Dictionary"), &menu);
    learn->setObjectName(QStringLiteral("spellingAddToDictionaryAction"));
    QObject::connect(learn, &QAction::triggered, &editor, [&speller, &dictionary, word] {
        // As the panel's Add to Dictionary: the dictionary keeps the word (unless it lists it
        // in other letters already) and the checker learns it as written either way.
        dictionary.learnWord(word);
        speller.learnWord(word);
    });
    insert(learn);

    auto* ignore = new QAction(tr("Ignore All"), &menu);
    ignore->setObjectName(QStringLiteral("spellingIgnoreAllAction"));
    QObject::connect(ignore, &QAction::triggered, &editor, [&speller, word] { speller.ignoreWord(word, 0); });
    insert(ignore);
    if (first)
        menu.insertSeparator(first);
    return true;
}

} // namespace mirefell
