// Where the caret lands when a reading stops or pauses: after the last word heard, else after
// what the engine reports as spoken, never past the end of the text.

#include "views/editor/EditorReadAloudController.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(EditorReadAloudController, TheCaretGoesAfterTheLastWordHeard)
{
    const struct {
        std::optional<TextRange> lastWord;
        qint64 spoken;
        int textLength;
        int expected;
    } cases[] = {
        {TextRange{4, 3}, 2, 40, 7},      // the word wins over the count
        {std::nullopt, 12, 40, 12},       // no word reported: the count
        {std::nullopt, -5, 40, 0},        // a count below zero starts the text
        {TextRange{38, 5}, 0, 40, 40},    // never past the end
        {std::nullopt, 90, 40, 40},
        {std::nullopt, 0, 0, 0},          // an empty text
    };
    for (const auto& c : cases) {
        const TextRange caret = EditorReadAloudController::resolvedCaretPlacementRange(c.lastWord, c.spoken, c.textLength);
        EXPECT_EQ(caret, (TextRange{c.expected, 0})) << c.spoken << " " << c.textLength;
    }
}
