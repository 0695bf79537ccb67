#include "services/proofreading/ProofreadingTestSupport.h"

#include "platform/JsonCoding.h"

#include <QtConcurrent>

using namespace mirefell;
using mirefell::test::selectionSource;
using mirefell::test::u16;
using mirefell::test::wholeSource;

namespace {
const QDateTime& sourceRevision()
{
    return test::proofreadingRevision();
}
} // namespace

TEST(LocalProofreadingSource, RefusesSelectionsThatCannotBeProofread)
{
    const QString text = u16(u"One line.\n \t\nTwo 🌙 lines.");
    struct Row {
        TextRange range;
        bool made;
    };
    const Row rows[] = {
        {{0, 0}, false},                  // empty
        {{9, 4}, false},                  // only white space and line breaks
        {{20, 30}, false},                // past the end
        {{-1, 3}, false},
        {{17, 1}, false},                 // ends between the halves of the moon
        {{18, 2}, false},                 // starts between them
        {{0, 9}, true},
        {{17, 3}, true},                  // the whole surrogate pair
    };
    for (const Row& row : rows)
        EXPECT_EQ(LocalProofreadingSource::make(QStringLiteral("DOC"), sourceRevision(), text, row.range).has_value(), row.made)
            << row.range.location << "+" << row.range.length;
}

TEST(LocalProofreadingSource, KeepsTheChaptersThatOverlapTheSelection)
{
    const QString text = QStringLiteral("Chapter one text. Chapter two text. Chapter three.");
    const TextRange selection{18, 17}; // "Chapter two text."
    auto chapters = [&](std::optional<std::vector<TextRange>> given) {
        return LocalProofreadingSource::make(QStringLiteral("DOC"), sourceRevision(), text, selection, given)->chapterRanges();
    };
    EXPECT_EQ(chapters(std::nullopt), (std::vector<TextRange>{{0, int(text.size())}}));
    EXPECT_TRUE(chapters(std::vector<TextRange>{}).empty());
    // Ending exactly where the selection begins does not count; one unit of overlap does.
    EXPECT_EQ(chapters(std::vector<TextRange>{{0, 18}, {0, 19}, {35, 15}, {34, 16}}),
              (std::vector<TextRange>{{0, 19}, {34, 16}}));
}

TEST(LocalProofreadingSource, MatchesOnlyTheExactDocumentRevisionAndText)
{
    const QString text = QStringLiteral("Caf\u00e9 noir. The rest of the book.");
    const auto a = LocalProofreadingSource::make(QStringLiteral("DOC"), sourceRevision(), text, {0, 10});
    const auto b = LocalProofreadingSource::make(QStringLiteral("DOC"), sourceRevision(), text, {0, 10});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(a->text(), QStringLiteral("Caf\u00e9 noir."));
    EXPECT_TRUE(a->matches(QStringLiteral("DOC"), sourceRevision(), text));
    EXPECT_TRUE(b->matches(QStringLiteral("DOC"), sourceRevision(), text));
    QString changedOutside = text;
    changedOutside[int(text.size()) - 1] = u'!';
    EXPECT_FALSE(a->matches(QStringLiteral("DOC"), sourceRevision(), changedOutside));
    EXPECT_FALSE(a->matches(QStringLiteral("DOC"), sourceRevision().addSecs(1), text));
    EXPECT_FALSE(a->matches(QStringLiteral("OTHER"), sourceRevision(), text));
    // The same look, other code units: a decomposed é.
    QString decomposed = text;
    decomposed.replace(QStringLiteral("\u00e9"), QStringLiteral("e\u0301"));
    EXPECT_FALSE(a->matchesManuscript(decomposed));
    EXPECT_TRUE(a->matchesManuscript(text));
    EXPECT_EQ(LocalProofreadingSource::changedMessage,
              QStringLiteral("The manuscript changed. Select the passage again to get current suggestions."));
}

TEST(LocalProofreadingSuggestion, CodesStrictlyWithTheRangeAsAPair)
{
    const LocalProofreadingSuggestion s{{12, 3}, QStringLiteral("teh"), QStringLiteral("the"), QStringLiteral("Spelling"),
                                        QStringLiteral("Possible spelling error.")};
    const json::OrderedJson encoded = s.toJson();
    EXPECT_EQ(encoded.dump(), R"({"range":[12,3],"original":"teh","replacement":"the","category":"Spelling","reason":"Possible spelling error."})");
    EXPECT_EQ(LocalProofreadingSuggestion::fromJson(json::Json::parse(encoded.dump())), s);
    for (const char* key : {"range", "original", "replacement", "category", "reason"}) {
        json::Json partial = json::Json::parse(encoded.dump());
        partial.erase(key);
        EXPECT_THROW(LocalProofreadingSuggestion::fromJson(partial), json::DecodingError) << key;
    }
    json::Json badRange = json::Json::parse(encoded.dump());
    badRange["range"] = json::Json::array({12});
    EXPECT_THROW(LocalProofreadingSuggestion::fromJson(badRange), json::DecodingError);
}

TEST(QuotedSpeech, FindsDoubleQuotedSpans)
{
    struct Row {
        const char16_t* text;
        std::vector<TextSpan> spans;
    };
    const Row rows[] = {
        // Nested curly quotations make one span.
        {u"“outer “inner” still outer” after", {{1, 26}}},
        // Straight speech over two paragraphs, reopened by a straight quote.
        {u"\"First part\n\"second part\" done", {{1, 24}}},
        // Unclosed to the end.
        {u"He said, “Wait", {{10, 14}}},
        {u"“A,” she said. “B.”", {{1, 3}, {16, 18}}},
        {u"No speech at all.", {}},
        // The other kind of mark inside a span neither opens nor closes one.
        {u"“Curly \"straight\" on” then \"plain “curly” inside\" end", {{1, 20}, {28, 48}}},
        // A closing mark in narration is no speech; an opening mark last opens an empty span.
        {u"Closing ” alone, then “open", {{23, 27}}},
        {u"At the end “", {{12, 12}}},
        {u"Two \"a\" and \"b\"\n“c”", {{5, 6}, {13, 14}, {17, 18}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LocalProofreadingSource::quotedSpans(u16(row.text)), row.spans) << QString::fromUtf16(row.text).toStdString();
}

TEST(QuotedSpeech, FindsTheSingleQuotedVoice)
{
    struct Row {
        const char16_t* text;
        std::optional<QChar> continuing;
        std::optional<QuotedVoice> voice;
    };
    const Row rows[] = {
        // From after the first ‘ to the last closing ’; the apostrophe of don’t never closes.
        {u"‘Yes,’ she said, and later ‘No, don’t.’ Then", std::nullopt, QuotedVoice{{1, 38}, std::nullopt}},
        {u"the dogs’ bowls", std::nullopt, std::nullopt},        // after a letter: elision
        {u"a ‘ lone mark", std::nullopt, std::nullopt},         // followed by a space
        {u"‘Open and on", std::nullopt, QuotedVoice{{1, 12}, QChar(0x2019)}},
        {u"still talking,’ he said.", QChar(0x2019), QuotedVoice{{0, 14}, std::nullopt}},
        {u"", QChar(0x2019), QuotedVoice{{0, 0}, QChar(0x2019)}},
        {u"", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LocalProofreadingSource::singleQuotedVoice(u16(row.text), row.continuing), row.voice)
            << QString::fromUtf16(row.text).toStdString();
}

TEST(QuotedSpeech, ChangedRangesAndDialogueRewrites)
{
    // Only an inserted comma: an empty range at the comma.
    EXPECT_EQ(LocalProofreadingSource::changedRange({QStringLiteral("said “"), QStringLiteral("said, “"), {}, {}}, 10),
              (TextSpan{14, 14}));
    const std::vector<TextSpan> speech{{1, 20}};
    struct Row {
        const char* original;
        const char* replacement;
        int location;
        bool rewrites;
    };
    const Row rows[] = {
        {"she said", "she says", 5, true},   // a word inside the quotation
        {"she said", "she said,", 5, false}, // punctuation only
        {"she said", "she says", 30, false}, // outside every quotation
        {"she said", "she says", 5, true},
        // A letter keeps its combining accent: dropping the accents rewrites the word.
        {"her re\xCC\x81sume\xCC\x81", "her resume", 5, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LocalProofreadingSource::rewritesDialogue(
                      {QString::fromUtf8(row.original), QString::fromUtf8(row.replacement), {}, {}}, row.location, speech),
                  row.rewrites)
            << row.original << " -> " << row.replacement << " at " << row.location;
    EXPECT_FALSE(LocalProofreadingSource::rewritesDialogue({QStringLiteral("a"), QStringLiteral("b"), {}, {}}, 5, {}));

    const auto commas = LocalProofreadingSource::taggedDialogueCommas(u16(u"“Come in,” she said. “Go,” said Mara."));
    ASSERT_EQ(commas.size(), 2u);
    EXPECT_EQ(commas[0].anchor, u16(u",” she said"));
    EXPECT_EQ(commas[0].location, 8);
    EXPECT_EQ(commas[1].anchor, u16(u",” said Mara"));
}

TEST(QuotedSpeech, NarrationEvidenceLiesOutsideQuotations)
{
    const auto source = wholeSource(u16(u"The dog barked. “The dogs ran,” she said."));
    EXPECT_TRUE(source.isUnquotedEvidence({4, 3}));
    EXPECT_FALSE(source.isUnquotedEvidence({17, 3})); // starts inside the quotation
    EXPECT_FALSE(source.isUnquotedEvidence({4, 0}));
    EXPECT_FALSE(source.isUnquotedEvidence({-1, 2}));
    EXPECT_FALSE(source.isUnquotedEvidence({40, 10}));
    const auto single = wholeSource(u16(u"The dog barked. ‘The dogs ran,’ she said."));
    EXPECT_TRUE(single.isUnquotedEvidence({4, 3}));
    EXPECT_FALSE(single.isUnquotedEvidence({21, 4}));
}

TEST(QuotedSpeech, MasksDoubleQuotedSpeechInTheSelection)
{
    struct Row {
        const char16_t* manuscript;
        const char16_t* selected;
        std::optional<QString> masked;
    };
    const Row rows[] = {
        {u"“Hello, Mara,” she said. “Come in.”", u"“Hello, Mara,” she said. “Come in.”",
         u16(u"“[QUOTE],” she said. “[QUOTE].”")},
        {u"She said nothing at all.", u"She said nothing at all.", std::nullopt},
        {u"He waited. “…” Nothing.", u"He waited. “…” Nothing.", std::nullopt},
        // The quotation opened before the selection.
        {u"“We should go now before the rain,” he said.", u"go now before the rain,” he said.",
         u16(u"[QUOTE],” he said.")},
        // Two paragraphs of one speech, the second reopened.
        {u"“First of it.\n“Second of it.” Done.", u"“First of it.\n“Second of it.” Done.",
         u16(u"“[QUOTE].\n“[QUOTE].” Done.")},
        // A nested quotation goes with its speech.
        {u"“He said “no” to me,” she said.", u"“He said “no” to me,” she said.", u16(u"“[QUOTE],” she said.")},
        // Single-quoted speech is not masked.
        {u"‘Hello,’ she said.", u"‘Hello,’ she said.", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto source = selectionSource(u16(row.manuscript), u16(row.selected));
        EXPECT_EQ(source.maskingQuotedSpeech(), row.masked) << QString::fromUtf16(row.manuscript).toStdString();
    }
}

TEST(QuotedSpeech, DialogueSpansReachBackToTheChapter)
{
    const QString text = u16(u"“Early,” he said.\nChapter two\n“Inside,” she said.\n‘Open voice\nstill going,’ he said.\nThe selected line.");
    const int chapterStart = int(text.indexOf(QStringLiteral("Chapter two")));
    const std::vector<TextRange> chapters{{chapterStart, int(text.size()) - chapterStart}};
    const auto source = selectionSource(text, QStringLiteral("The selected line."), chapters);
    const auto spans = source.dialogueSpansForSelection();
    // The quotation that ends before the chapter is left out; the one inside it stays, and the
    // single-quoted voice carries over its paragraph break.
    const int inside = int(text.indexOf(u16(u"Inside")));
    const int open = int(text.indexOf(QStringLiteral("Open voice")));
    const int still = int(text.indexOf(QStringLiteral("still going")));
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0], (TextSpan{inside, inside + 7}));
    EXPECT_EQ(spans[1].lower, open);
    EXPECT_EQ(spans[2], (TextSpan{still, still + 12}));
    // Without chapters only what ends after the selection start counts.
    EXPECT_TRUE(selectionSource(text, QStringLiteral("The selected line."), std::vector<TextRange>{})
                    .dialogueSpansForSelection()
                    .empty());
}

TEST(QuotedSpeech, TheSpanWalkAnswersAlikeFromSeveralThreads)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += u16(u"‘Go on,’ he said. “Wait,” she said. It’s late.\n");
    const auto source = selectionSource(text, QStringLiteral("It’s late."));
    auto run = [&] { return source.dialogueSpansForSelection(); };
    auto a = QtConcurrent::run(run);
    auto b = QtConcurrent::run(run);
    EXPECT_EQ(a.result(), b.result());
    EXPECT_EQ(a.result(), run());
}
