/*
 * Exercises the parts of the assistant chat that need no network: the router that sends a message
 * to the library tool or the writing tool, the memory of which chat session is open where, and the
 * prompt of the library assistant. Prompts are pinned by line count and a few literal lines, so
 * rewording one means updating these numbers. The session store is static and shared by the whole
 * process, so its test has to put it back as it found it.
 */
#include "services/ai/chat/ChatSessionSelection.h"
#include "services/ai/actions/LibraryActionService.h"
#include "services/ai/actions/LibraryChatRouting.h"

#include "models/ai/LibraryAction.h"

#include <gtest/gtest.h>

using namespace mirefell::ai;

TEST(LibraryChatRouting, InstructionsAreFixedAndOnlyTheBareWordIsRead)
{
    const QStringList lines = LibraryChatRouting::instructions().split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Route the LATEST USER MESSAGE to one of two application tools. Output exactly library or writing.");
    EXPECT_EQ(lines[10], "User: Create a character for this book. -> writing");
    EXPECT_FALSE(LibraryChatRouting::instructions().endsWith('\n'));

    // True stands for library, false for writing, and nullopt for an answer that names neither.
    // Surrounding white space (U+2028 included) and letter case are forgiven, but one extra
    // character is not: "library." gives nullopt.
    const struct {
        const char* answer;
        std::optional<bool> library;
    } cases[] = {
        {"library", true}, {"  LIBRARY\n", true}, {"\n\nLiBrArY \u2028", true}, {"Writing", false},
        {"\twriting ", false}, {"WRITING\r\n", false},
        {"library.", std::nullopt}, {"Writing.", std::nullopt}, {"\"writing\"", std::nullopt},
        {"**Library**", std::nullopt}, {"Library. The author wants the app to rename a book.", std::nullopt},
        {"I choose library", std::nullopt}, {"lib rary", std::nullopt}, {"Hmm.", std::nullopt},
        {"", std::nullopt}, {" \n ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryChatRouting::parse(QString::fromUtf8(c.answer)), c.library) << c.answer;
}

TEST(ChatSessionSelection, ResolvesAndRemembersPerPlace)
{
    // The arguments are the remembered id, the ids that exist, and whether to fall back to the
    // first of them. A vanished "gone" gives "a" with the fallback and nothing without it.
    EXPECT_EQ(ChatSessionSelectionResolver::resolveSelection(QString("a"), {}, true), std::nullopt);
    EXPECT_EQ(ChatSessionSelectionResolver::resolveSelection(QString("b"), {"a", "b"}, false), "b");
    EXPECT_EQ(ChatSessionSelectionResolver::resolveSelection(QString("gone"), {"a", "b"}, true), "a");
    EXPECT_EQ(ChatSessionSelectionResolver::resolveSelection(QString("gone"), {"a", "b"}, false), std::nullopt);
    EXPECT_EQ(ChatSessionSelectionResolver::resolveSelection(std::nullopt, {"a"}, true), "a");

    ChatSessionSelectionStore::setDashboardSessionID(QString("home"));
    ChatSessionSelectionStore::setSessionForSeries("S1", QString("x"));
    ChatSessionSelectionStore::setSessionForSeries("S2", QString("y"));
    EXPECT_EQ(ChatSessionSelectionStore::dashboardSessionID(), "home");
    EXPECT_EQ(ChatSessionSelectionStore::sessionForSeries("S1"), "x");
    EXPECT_EQ(ChatSessionSelectionStore::sessionForSeries("S2"), "y");
    // Setting nullopt removes the key instead of storing an empty entry.
    ChatSessionSelectionStore::setSessionForSeries("S1", std::nullopt);
    EXPECT_FALSE(ChatSessionSelectionStore::currentSessionBySeries().contains("S1"));
    // The current session is kept apart: it is still unset although the dashboard and S2 hold one.
    EXPECT_EQ(ChatSessionSelectionStore::currentSessionID(), std::nullopt);
    // Static state outlives the test, so both places are emptied for whichever test runs next.
    ChatSessionSelectionStore::setDashboardSessionID(std::nullopt);
    ChatSessionSelectionStore::setCurrentSessionBySeries({});
}

TEST(LibraryActionService, InstructionsTeachTheBlockTheReaderAccepts)
{
    const QString& text = LibraryActionService::instructions();
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[0], "You are the Mirefell library assistant. Help start writing projects and organize the library.");
    EXPECT_EQ(lines[15], QString::fromUtf8("For example, given a series with id S and title Harbor, \u201COpen the series Harbor\u201D means:"));
    EXPECT_FALSE(text.endsWith('\n'));
    // Each example block is one the reply reader takes.
    for (const int at : {16, 18}) {
        // The prose ahead of the block must survive as visible text, while the block itself is cut
        // out and yields one action.
        const auto parsed = mirefell::LibraryAction::parse("Sure.\n" + lines[at], true);
        ASSERT_TRUE(parsed) << lines[at].toStdString();
        ASSERT_EQ(parsed->actions.size(), 1u);
        EXPECT_EQ(parsed->visibleText, "Sure.");
    }
}
