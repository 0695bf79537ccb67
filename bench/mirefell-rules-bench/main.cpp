// Timing of the proofreading rules on the 200,000-word manuscript of bench/text-model, with a
// line of known errors and a dialogue exchange in every tenth paragraph. Prints "name seconds"
// lines; quote figures from the release build.
//   rules-book            every rule check with the narrative rules, chapter by chapter, one core
//   grammar-checker-book  the rule-based grammar checker walked sentence by sentence over the book
//   rules-selection       every rule check on a 2,000-character selection mid-book, chapters given
//   dialogue-spans, mask  the speech spans and the masked text of that selection
//   permits               one coverage-policy call (mean of 1,000)
// It first prints the grammar checker's precision and recall on the fixtures (GrammarAccuracy.cpp)
// and, outside a smoke run, fails when they miss their goals. "--accuracy" prints only those,
// listing each false alarm and miss.

#include "platform/spelling/SpellChecker.h"
#include "services/editor/DocumentOutlineService.h"
#include "services/proofreading/ProofreadingCoveragePolicy.h"
#include "services/proofreading/RuleGrammarChecker.h"
#include "support/ModelManuscript.h"
#include "support/BenchFigures.h"
#include "GrammarAccuracy.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace mirefell;

namespace {

template <class F>
double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

const char16_t* const errorLines[] = {
    u"The key of the doors are rusty.", u"She ate a apple.", u"They hung there coats by the door.",
    u"One of the keys were missing.", u"She opened the the door.", u"Its raining.", u"She took heavy key.",
    u"Two bakers shared a workbench. The bakers workbench sat by the oven.", u"Mr. Hale said nothing. Mr. Hales eyes narrowed.",
    u"His visits to Mr. Hale was brief.",
};

QString book()
{
    const QString plain = test::manuscript(200000).string();
    QStringList paragraphs = plain.split(u'\n');
    int n = 0;
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (paragraphs[i].size() < 200 || i % 10 != 0)
            continue;
        paragraphs[i] += u' ' + QString::fromUtf16(errorLines[n++ % int(std::size(errorLines))])
            + QString::fromUtf16(u" “Come in,” she said. ‘We’re late,’ he said, and “Wait” she said.");
    }
    return paragraphs.join(u'\n');
}

std::vector<TextRange> chaptersOf(const QString& text)
{
    std::vector<int> starts{0};
    for (const auto& item : DocumentOutlineService::outlineItems(AttributedString(text))) {
        int s = item.range.location;
        while (s > 0 && text.at(s - 1) != u'\n')
            --s;
        if (s > starts.back())
            starts.push_back(s);
    }
    std::vector<TextRange> chapters;
    for (size_t i = 0; i < starts.size(); ++i)
        chapters.push_back({starts[i], (i + 1 < starts.size() ? starts[i + 1] : int(text.size())) - starts[i]});
    return chapters;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    const bool accuracyOnly = argc > 1 && qstrcmp(argv[1], "--accuracy") == 0;
    const bool accuracyMet = bench::grammarAccuracyMeetsGoals(accuracyOnly);
    if (accuracyOnly)
        return accuracyMet ? 0 : 1;
    const QString text = book();
    const std::vector<TextRange> chapters = chaptersOf(text);
    SpellChecker spelling(SpellChecker::defaultDictionaryFolders(), nullptr);
    spelling.setLanguage(QStringLiteral("en_US"));
    spelling.preload();
    spelling.guesses(QStringLiteral("teh")); // the guesser is a second dictionary, read on first use
    // Warm: the checker's verdicts, ICU's break rules, WordNet's tables, the compiled patterns.
    {
        const auto warm = LocalProofreadingSource::make(QStringLiteral("DOC"), QDateTime(), text, chapters.front(),
                                                        std::vector<TextRange>{chapters.front()});
        RuleGrammarChecker::sourceFindings(*warm, {}, &spelling);
        // A found misspelling reads the sentence rules and the language tables once per thread.
        const QString slip = QStringLiteral("She opened teh door. One of the keys were gone.");
        RuleGrammarChecker::sourceFindings(*LocalProofreadingSource::make(QStringLiteral("DOC"), QDateTime(), slip,
                                                                          {0, int(slip.size())}),
                                           {}, &spelling);
    }

    size_t bookFindings = 0;
    const double rulesBook = timed([&] {
        for (const TextRange& chapter : chapters) {
            const auto source = LocalProofreadingSource::make(QStringLiteral("DOC"), QDateTime(), text, chapter,
                                                              std::vector<TextRange>{chapter});
            if (source)
                bookFindings += RuleGrammarChecker::sourceFindings(*source, {}, &spelling).size();
        }
    });

    if (qEnvironmentVariableIsSet("MIREFELL_RULES_BREAKDOWN")) {
        double spellingTime = 0, sentenceTime = 0, narrativeTime = 0;
        for (const TextRange& chapter : chapters) {
            const auto source = LocalProofreadingSource::make(QStringLiteral("DOC"), QDateTime(), text, chapter,
                                                              std::vector<TextRange>{chapter});
            if (!source)
                continue;
            spellingTime += timed([&] { source->spellingSuggestions({}, {}, &spelling); });
            sentenceTime += timed([&] {
                source->dialoguePunctuationSuggestions();
                source->singularOneAgreementSuggestions();
                source->repeatedArticleSuggestions();
            });
            narrativeTime += timed([&] { source->narrativeMechanicsSuggestions(); });
        }
        std::fprintf(stderr, "book: spelling %.3f sentence checks %.3f narrative %.3f\n", spellingTime, sentenceTime,
                     narrativeTime);
    }
    size_t checkerFindings = 0;
    const double checkerBook = timed([&] {
        RuleGrammarChecker checker;
        int offset = 0;
        while (offset < text.size()) {
            const GrammarFinding finding = checker.checkGrammar(text, offset);
            if (!finding.found())
                break;
            checkerFindings += finding.details.size();
            offset = std::max(offset + 1, finding.sentenceRange.end());
        }
    });

    // Mid-book, around a paragraph with errors and dialogue so every check has work.
    const int middle = int(text.indexOf(QString::fromUtf16(u"“Come in,”"), int(text.size()) / 2)) - 1000;
    const TextRange selection{middle, 2000};
    std::vector<TextRange> around;
    for (const TextRange& c : chapters)
        if (c.location < selection.end() && selection.location < c.end())
            around.push_back(c);
    const auto source = LocalProofreadingSource::make(QStringLiteral("DOC"), QDateTime(), text, selection, around);
    if (!source) {
        std::fprintf(stderr, "no source for the selection\n");
        return 1;
    }
    size_t selectionFindings = 0;
    // The first run meets the selection's misspellings for the first time: Hunspell's guessing
    // for an unseen word takes tens of milliseconds, then the checker keeps its guesses.
    const double rulesSelectionFirst =
        timed([&] { selectionFindings = RuleGrammarChecker::sourceFindings(*source, {}, &spelling).size(); });
    const double rulesSelection =
        timed([&] { selectionFindings = RuleGrammarChecker::sourceFindings(*source, {}, &spelling).size(); });
    size_t spans = 0;
    const double dialogueSpans = timed([&] { spans = source->dialogueSpansForSelection().size(); });
    bool masked = false;
    const double mask = timed([&] { masked = source->maskingQuotedSpeech().has_value(); });

    // An article inserted before a word of the selection, with every check on.
    const int word = int(source->text().indexOf(QStringLiteral(" lanterns "))) + 1;
    const LocalProofreadingSuggestion article{{selection.location + word, 8}, QStringLiteral("lanterns"),
                                              QStringLiteral("a lanterns"), QStringLiteral("Grammar"), {}};
    int permitted = 0;
    const double permits = timed([&] {
        for (int i = 0; i < bench::sized(1000, 10); ++i)
            permitted += ProofreadingCoveragePolicy::permits(article, *source, true, true, true) ? 1 : 0;
    }) / bench::sized(1000, 10);

    std::printf("rules-book %.4f\ngrammar-checker-book %.4f\nrules-selection %.5f\nrules-selection-first %.5f\n"
                "dialogue-spans %.5f\nmask %.5f\npermits %.6f\n",
                rulesBook, checkerBook, rulesSelection, rulesSelectionFirst, dialogueSpans, mask, permits);
    std::fprintf(stderr, "units %lld, chapters %zu, book findings %zu, checker findings %zu, selection findings %zu, "
                         "spans %zu, masked %d, permitted %d\n",
                 qint64(text.size()), chapters.size(), bookFindings, checkerFindings, selectionFindings, spans,
                 int(masked), permitted);
    if (!accuracyMet && !bench::smoke()) {
        std::fprintf(stderr, "the grammar checker misses its precision or recall goal\n");
        return 1;
    }
    return 0;
}
