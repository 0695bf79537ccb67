/*
 * Checks the table of suggestion kinds against their raw texts and symbols, then the identity of a
 * suggestion. Raw texts convert both ways, and equality depends on an id made at construction, not
 * on the contents alone.
 */
#include "models/editor/WritingAnalysisResult.h"

#include <gtest/gtest.h>

using namespace mirefell;

// The five kinds in their order, each with its raw text and symbol; an unknown text is no kind.
TEST(RefinementSuggestion, KindsRawValuesAndSymbols)
{
    using T = RefinementSuggestion::RefinementType;
    const std::vector<std::tuple<T, QString, QString>> expected = {
        {T::conciseness, "Conciseness", "arrow.down.right.and.arrow.up.left"},
        {T::clarity, "Clarity", "eye"},
        {T::formality, "Formality", "person.text.rectangle"},
        {T::vocabulary, "Vocabulary", "text.book.closed"},
        {T::passiveVoice, "Passive Voice", "arrow.triangle.swap"},
    };
    // The sizes must agree first, because the loop indexes allCases by the rows of the table.
    ASSERT_EQ(allCases<T>().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [kind, raw, symbol] = expected[i];
        EXPECT_EQ(allCases<T>()[i], kind);
        EXPECT_EQ(toRaw(kind), raw);
        EXPECT_EQ(icon(kind), symbol);
        EXPECT_EQ(fromRaw<T>(raw), kind);
    }
    // Enumerator names and other letter cases are rejected; the stored text is "Passive Voice",
    // with a space and two capitals.
    for (const char* unknown : {"passiveVoice", "clarity", "", "Passive voice"})
        EXPECT_FALSE(fromRaw<T>(QString::fromLatin1(unknown))) << unknown;

    const RefinementSuggestion a(T::passiveVoice, {4, 11}, QStringLiteral("was thrown"), QStringLiteral("threw"),
                                 QStringLiteral("Active voice is more direct."));
    // Copying carries the id along, so the copy stays equal, while c repeats every argument and
    // still differs.
    const RefinementSuggestion b = a;
    const RefinementSuggestion c(T::passiveVoice, {4, 11}, a.originalText, a.suggestedText, a.explanation);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c) << "each suggestion built gets an id of its own";
    EXPECT_EQ(a.range, (WritingIssue::Range{4, 11}));
}
