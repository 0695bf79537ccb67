/*
 * Supplies the fixed prompt that has a model sort a chat message, and turns the model's reply into
 * an optional bool. The two functions depend on each other only through two words: the ones the
 * prompt demands are the ones parse compares with, so changing either word means changing both
 * places. No state is kept beyond the prompt text.
 */
#include "services/ai/actions/LibraryChatRouting.h"

#include <QStringList>

namespace mirefell::ai {

const QString& LibraryChatRouting::instructions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each comma starts a new line of the prompt; adjacent literals inside one
    // QStringLiteral join into a single line.
    static const QString text = QStringList{
        QStringLiteral("Route the LATEST USER MESSAGE to one of two application tools. Output exactly library or writing."),
        QStringLiteral("Choose library when the user wants the APP to open, create, name, rename, move, or reorder a "
                       "document, book, or series. This includes creating a document with initial text."),
        QStringLiteral("Choose writing when the user wants prose, story ideas, text editing, analysis, summaries, or "
                       "information about manuscript contents. Creating a character or an outline as text is writing."),
        QStringLiteral("Examples:"),
        QStringLiteral("User: Create a standalone document named Conversation Review with initial text The harbor is "
                       "quiet. -> library"),
        QStringLiteral("User: Open book 1 in the Lighthouse book series. -> library"),
        QStringLiteral("User: Rename that to Harbor. -> library"),
        QStringLiteral("User: Put it second in that series. -> library"),
        QStringLiteral("User: Write a paragraph about a harbor. -> writing"),
        QStringLiteral("User: Now rewrite the opening paragraph. -> writing"),
        QStringLiteral("User: Create a character for this book. -> writing"),
        QStringLiteral("Use earlier messages only to resolve references in the latest message. Do not answer the "
                       "message or carry out an action. If unclear, choose writing for clarification."),
    }.join(QLatin1Char('\n'));
    return text;
}

std::optional<bool> LibraryChatRouting::parse(const QString& answer)
{
    // Only the bare word counts: a full stop, quotes, markup or a sentence around it make the
    // answer unreadable, and the chat then asks the author to rephrase instead of guessing.
    const QString word = answer.trimmed().toLower();
    // " Library\n" gives true, while "library." falls through to no value. Callers must test for a
    // value first: false means writing, not failure.
    if (word == QStringLiteral("library"))
        return true;
    if (word == QStringLiteral("writing"))
        return false;
    return std::nullopt;
}

} // namespace mirefell::ai
