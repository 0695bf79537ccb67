/*
 * Applies fixed English grammar patterns to the selected part of a manuscript and turns the
 * matches into suggestions. suggestions() runs the searches first and adds two ownership checks,
 * which draw their evidence from the text around the selection. It goes on to the remaining rules
 * only if one of them has a match and the passage is recognised as English. A pattern proposes a
 * place; word lists, the position in the sentence or a lexical tagger then narrow it down.
 * Patterns and word lists are built on first use and shared read-only after that.
 */
#include "services/proofreading/NarrativeProofreadingRules.h"

#include "platform/text/IcuRegex.h"
#include "platform/text/LanguageRecognizer.h"
#include "platform/text/LexicalTagger.h"

#include <QTextBoundaryFinder>
#include <QtGlobal>

namespace mirefell {

namespace {

QSet<QString> narrativeWordSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* w : words)
        set.insert(QString::fromUtf8(w));
    return set;
}

const IcuRegex& compiledRule(const QString& pattern)
{
    // Kept for the life of the process: the rules share them across threads.
    auto* regex = new IcuRegex(pattern);
    // The patterns are fixed in this file, so one that does not compile is a programming error and
    // ends the process at its first use.
    if (!regex->isValid())
        qFatal("proofreading pattern does not compile: %s", qPrintable(pattern));
    return *regex;
}

// Stricter than \b, because accents, hyphens and both apostrophes count as part of a word. In "an
// one's" the article rule cannot take "one", since an apostrophe follows, nor "on", since a letter
// does. patterns() reads both constants, so it must not be called while statics are still being
// set up.
const QString wordGuardBefore = QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}_’'\\-])");
const QString wordGuardAfter = QStringLiteral("(?![\\p{L}\\p{M}\\p{N}_’'\\-])");

// An empty span on either side overlaps nothing, so an empty protected span shields nothing.
bool overlapsAny(TextSpan span, const std::vector<TextSpan>& protecting)
{
    for (const TextSpan& p : protecting)
        if (span.overlaps(p))
            return true;
    return false;
}

TextSpan spanOf(TextRange r)
{
    return {r.location, r.end()};
}

LocalProofreadingSuggestion narrativeGrammar(TextRange range, const QString& original, const QString& replacement,
                                             const QString& reason)
{
    // The category is the exact text that LocalProofreadingSource::preservesDialogueGrammar()
    // looks for; another spelling would slip past that guard.
    return {range, original, replacement, QStringLiteral("Grammar"), reason};
}

// The code point that ends just before `at`, or 0 when none.
char32_t codePointBefore(const QString& text, qsizetype at)
{
    if (at <= 0)
        return 0;
    // Combining marks are not skipped here, unlike in characterBefore() of
    // LocalProofreadingSource.cpp. A letter with a separate accent therefore does not count as a
    // letter before the apostrophe, just as \p{L} in the pattern would have it.
    const QChar last = text.at(at - 1);
    if (last.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), last);
    return last.unicode();
}

// The code point that starts at `at`, or 0 when none.
char32_t codePointAt(const QString& text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    const QChar first = text.at(at);
    if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(at + 1));
    return first.unicode();
}

// Group 1 of the first match of the manuscriptApostrophe pattern in `text`, found by looking
// only at apostrophes: the pattern tried at every position of a book without one (some books
// write no contractions) took longer than all the rest of a proofreading request.
std::optional<QChar> firstApostropheBetweenLetters(const QString& text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c != u'\'' && c != u'’')
            continue;
        const char32_t before = codePointBefore(text, at);
        const char32_t after = codePointAt(text, at + 1);
        // The tests against 0 cover the ends of the text, where an apostrophe has a neighbour on
        // one side only. The first hit settles the answer, even if the text later uses the other
        // style.
        if (before && after && QChar::isLetter(before) && QChar::isLetter(after))
            return QChar(c);
    }
    return std::nullopt;
}

// The first `count` characters of `text`, a character being what the reader sees as one (a
// letter with its accents, an emoji), however many code units it takes.
QString narrativeLeadingCharacters(const QString& text, int count)
{
    // A character rarely takes more than a few units: look at a stretch first, then at all.
    for (const qsizetype stretch : {qsizetype(count) * 8, text.size()}) {
        // For 2000 characters the first stretch is 16,000 units. Plain prose reaches the count at
        // unit 2000, well inside it, and is cut there. If the count is not reached, or only at the
        // very end of the stretch, the second round takes the whole text.
        const QString part = text.left(stretch);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, part);
        qsizetype end = 0;
        int taken = 0;
        while (taken < count && finder.toNextBoundary() >= 0) {
            end = finder.position();
            ++taken;
        }
        // The stretch's own end may cut a character; a count reached before it is sound.
        if (part.size() == text.size() || (taken == count && end < part.size()))
            return text.left(end);
    }
    return text;
}

} // namespace

const NarrativeProofreadingRules::Vocabulary& NarrativeProofreadingRules::vocabulary()
{
    // Built once, on the first call. Lookups are exact, case included: "FBI" and "European" are
    // found as written, while "Old" is not found under "old".
    static const Vocabulary v = [] {
        Vocabulary v;
        v.vowelSound = narrativeWordSet(
            {"absent", "account", "acorn", "actor", "address", "adult", "animal", "answer", "apple", "apron", "arch",
             "archway", "arm", "arrow", "artist", "ash", "axe", "egg", "elderly", "elm", "empty", "end", "engine",
             "enormous", "entrance", "envelope", "error", "even", "eye", "FBI", "heir", "heiress", "heirloom",
             "honest", "honour", "honor", "hour", "ice", "idea", "inn", "insect", "iron", "island", "item", "MRI",
             "oak", "oar", "odd", "office", "old", "onion", "opaque", "open", "orchard", "orange", "ordinary", "owl",
             "umbrella", "uncertain", "unexpected", "unfamiliar", "unknown", "unlit", "unopened", "unusual",
             "urgent"});
        // The two sets go by sound, not spelling: "hour" stands with the vowels, "one" and
        // "uniform" with the consonants. A word in both would count as a vowel, since the rules
        // ask that set first; a word in neither gets no suggestion.
        v.consonantSound = narrativeWordSet(
            {"bad",      "basket",   "bell",      "black",     "blue",       "book",    "bottle",  "box",
             "broken",   "brown",    "candle",    "car",       "chair",      "chipped", "clock",   "cold",
             "cup",      "dark",     "door",      "dry",       "European",   "flag",    "folded",  "good",
             "green",    "hall",     "hand",      "hat",       "head",       "heavy",   "high",    "horse",
             "house",    "key",      "lamp",      "large",     "letter",     "light",   "little",  "map",
             "narrow",   "new",      "once",      "one",       "one-eyed",   "one-way", "pack",    "red",
             "ring",     "room",     "saucer",    "rusty",     "sharp",      "silver",  "small",   "stone",
             "sturdy",   "table",    "thick",     "thin",      "uniform",    "unicorn", "unique",  "unit",
             "united",   "universal", "university", "USB",     "useful",     "usual",   "wet",     "white",
             "wooden",   "yellow",   "young"});
        // Words that can follow a real "there", as in "put there yesterday". The plurals among
        // them would otherwise pass for things that belong to someone.
        v.timeAndPlaceWords = narrativeWordSet(
            {"afternoons", "days", "downstairs", "evenings", "here", "home", "hours", "indoors", "later", "minutes",
             "months", "mornings", "nights", "outdoors", "outside", "overseas", "seconds", "there", "today",
             "tomorrow", "upstairs", "weeks", "years", "yesterday"});
        v.hangingLocations =
            narrativeWordSet({"above", "along", "beneath", "beside", "by", "from", "near", "on", "over", "under"});
        // Each noun goes in twice, as written and in the plural: "box" and "latch" take es, the
        // others s. The loop knows only these two endings, so a noun with an irregular plural
        // cannot simply be added here.
        const char* nouns[] = {"basket", "bell",  "bottle", "bowl", "box",   "bucket", "cart",   "chain",   "coil",
                               "crate",  "cup",   "door",   "edge", "gate",  "guard",  "handle", "hinge",   "hook",
                               "jar",    "key",   "lamp",   "lantern", "latch", "lock", "peg",    "ring",    "rope",
                               "shutter", "stairwell", "strap", "weight", "window", "wire"};
        for (const char* noun : nouns) {
            const QString word = QString::fromUtf8(noun);
            v.agreementNouns.insert(word);
            v.pluralAgreementNouns.insert(word + (word.endsWith(u'x') || word.endsWith(QLatin1String("ch"))
                                                      ? QStringLiteral("es")
                                                      : QStringLiteral("s")));
        }
        // Held in lower case, because the rules lower the matched determiner before they look it
        // up.
        v.singularDeterminers = narrativeWordSet({"a", "an", "this", "that"});
        v.pluralDeterminers = narrativeWordSet({"these", "those"});
        // Singular forms, none of them ending in s. ownershipSuggestions() strips a final s from
        // the written word and looks up the rest, so a role that itself ends in s would not be
        // found.
        v.ownershipRoles = narrativeWordSet(
            {"apprentice", "archivist", "baker", "blacksmith", "bookbinder", "bookkeeper", "captain", "carpenter",
             "clerk", "cobbler", "dyer", "glazier", "guard", "locksmith", "mapmaker", "potter", "steward", "tanner",
             "varnisher", "warden", "weaver"});
        v.ownershipItems = narrativeWordSet({"apron", "bench", "box", "cabinet", "coat", "cup", "cupboard", "desk",
                                             "horse", "lantern", "notebook", "satchel", "sword", "vat", "vise",
                                             "workbench", "worktable"});
        // These fit the capitalised shape of a name, so characterPossessives() can rule them out
        // only by list.
        v.nonNameSubjects = narrativeWordSet(
            {"All", "Another", "Any", "Anybody", "Anyone", "Anything", "Both", "Each", "Either", "Everybody",
             "Everyone", "Everything", "Few", "He", "It", "Many", "Most", "Neither", "Nobody", "None", "Nothing",
             "One", "Several", "She", "Some", "Somebody", "Someone", "Something", "Such", "That", "These", "They",
             "This", "Those", "We", "What", "Whatever", "Which", "Who", "Whoever", "You"});
        v.eyePredicates = narrativeWordSet({"sparkled", "glistened", "twinkled", "widened", "narrowed"});
        // Only the wrong forms are keys. For a verb already in the right number value() gives an
        // empty string, which the agreement rules read as nothing to suggest.
        v.singularAuxiliary = {{QStringLiteral("are"), QStringLiteral("is")},
                               {QStringLiteral("were"), QStringLiteral("was")},
                               {QStringLiteral("have"), QStringLiteral("has")}};
        v.pluralAuxiliary = {{QStringLiteral("is"), QStringLiteral("are")},
                             {QStringLiteral("was"), QStringLiteral("were")},
                             {QStringLiteral("has"), QStringLiteral("have")}};
        return v;
    }();
    return v;
}

const QString& NarrativeProofreadingRules::characterNamePattern()
{
    // Holds no capturing group, because patterns() wraps it in group 1 and counts the owned item
    // as group 2. The apostrophes and the hyphen let a name such as O’Brien match whole.
    static const QString name =
        QStringLiteral("(?:(?:Mr\\.|Mrs\\.|Ms\\.|Dr\\.|Miss|Sir|Lady|Lord|Captain)[ \\t]+)?\\p{Lu}[\\p{L}\\p{M}’'\\-]*");
    return name;
}

const NarrativeProofreadingRules::Patterns& NarrativeProofreadingRules::patterns()
{
    // A capturing group of its own, so the determiner is group 1 in the patterns that begin with
    // it, and their nouns and verbs follow from group 2.
    static const QString determiner =
        QStringLiteral("([Aa]n?|[Tt]he|[Tt]his|[Tt]hat|[Tt]hese|[Tt]hose|[Mm]y|[Hh]is|[Hh]er|[Oo]ur|[Tt]heir)");
    // The list is positional and callers read groups by number, so neither the order nor a
    // capturing group can change here alone. Words are joined by blanks and tabs, which keeps a
    // match from crossing a line break. Look-aheads behind a noun make sure that its phrase ends
    // there: "carried heavy box." matches the second pattern, "carried heavy box lids" does not,
    // since "lids" is neither a stop nor a listed preposition.
    static const Patterns p{
        compiledRule(wordGuardBefore + QStringLiteral("([Aa]n?)[ \\t]+([\\p{L}]+(?:-\\p{L}+)*)") + wordGuardAfter),
        compiledRule(wordGuardBefore
                     + QStringLiteral("(?:brought|fetched|grabbed|carried|held|lifted|opened|closed|drew|found|took|"
                                      "put|placed|built|bought|used)[ \\t]+(chipped|dark|heavy|narrow|old|rusty|sharp|"
                                      "small|sturdy|wooden)[ \\t]+(?:bag|bottle|bowl|box|bucket|candle|chair|coat|"
                                      "crate|cup|door|envelope|key|knife|ladder|lantern|map|path|saucer|table|window)"
                                      "(?=[ \\t]*(?:[.!?]|\\z)|[ \\t]+(?:against|along|by|from|in|into|onto|on|to|"
                                      "under|with)\\b)")),
        compiledRule(wordGuardBefore + determiner
                     + QStringLiteral("[ \\t]+([a-z]+)[ \\t]+(?:of|with|from|in|on|near|behind|beside|under|outside)"
                                      "[ \\t]+(?:(?:the|an?|this|that|these|those|their|its|her|his|two|three|"
                                      "several)[ \\t]+)?(?:(?:brass|bronze|copper|glass|iron|little|old|silver|small|"
                                      "steel|wooden)[ \\t]+){0,2}([a-z]+)[ \\t]+(is|are|was|were|has|have)")
                     + wordGuardAfter),
        compiledRule(wordGuardBefore + determiner
                     + QStringLiteral("[ \\t]+(visits)[ \\t]+to[ \\t]+(?:Mr\\.|Mrs\\.|Ms\\.|Dr\\.|Miss|Sir|Lady|Lord|"
                                      "Captain)[ \\t]+\\p{Lu}[\\p{Ll}\\p{M}]+[ \\t]+(was|is|has)")
                     + wordGuardAfter),
        compiledRule(wordGuardBefore + determiner
                     + QStringLiteral("[ \\t]+(inquiries)[ \\t]+after[ \\t]+(?:her|his|their|my|our|the)[ \\t]+"
                                      "(?:sister|brother|mother|father|aunt|uncle|cousin|friend)[ \\t]+(was|is)"
                                      "(?=[ \\t]+(?:not[ \\t]+)?(?:very[ \\t]+)?(?:[a-z]+ly[ \\t]+)?answered[ \\t]*"
                                      "[.!?])")),
        compiledRule(wordGuardBefore
                     + QStringLiteral("(put|carried|hung|packed|removed|wrapped|folded|gathered|collected|grabbed)"
                                      "[ \\t]+(there)[ \\t]+([a-z]+)")
                     + wordGuardAfter + QStringLiteral("(?:[ \\t]+([a-z]+)") + wordGuardAfter + QStringLiteral(")?")),
        compiledRule(QStringLiteral("\\b(?:opened|closed|packed|lifted|held|checked|fastened|lost|took|carried)[ \\t]+"
                                    "(it['’]s|you['’]re)[ \\t]+(?:apron|bag|box|coat|collar|cup|door|handle|hat|lid|"
                                    "satchel|strap|window)(?=[ \\t]*[.!?]|[ \\t]+(?:against|along|before|by|from|in|"
                                    "into|onto|on|under|with)\\b)")),
        compiledRule(QStringLiteral("\\b([Ii]ts|[Yy]our)[ \\t]+(?:(?:already|still|almost|too|quite)[ \\t]+)?"
                                    "(?:finished|late|ready|missing|raining|empty|closed)(?=[ \\t]*[.!?])")),
        compiledRule(QStringLiteral("\\p{L}(['’])\\p{L}")),
        compiledRule(wordGuardBefore
                     + QStringLiteral("(?:[Tt]he|[Tt]his|[Tt]hat)[ \\t]+([a-z]+)[ \\t]+([a-z]+)(?=[ \\t]+(?:fell|hung|"
                                      "is|lay|remained|sagged|sat|stayed|stood|was)\\b(?![’'\\-]))")),
        compiledRule(QStringLiteral("(?:\\A|(?<=[.!?]))[ \\t]*(?:[\\p{So}\\x{FE0F}]+[ \\t]+)*(?i:(one|the only|the|"
                                    "both|two|three|four|five|several))[ \\t]+([a-z]+)[ \\t]+(owned|shared|kept|"
                                    "bought)[ \\t]+(an?|one|the|that|a single)[ \\t]+(?:(?:heavy|large|old|small|"
                                    "wooden)[ \\t]+)?([a-z]+)([ \\t]+together)?(?=\\.[ \\t])")),
        compiledRule(QStringLiteral("\\b(") + characterNamePattern()
                     + QStringLiteral(")[ \\t]+(?:owned|kept)[ \\t]+(?:an?|one|the|that|a single)[ \\t]+")
                     + QStringLiteral("(?:(?:heavy|large|old|small|wooden)[ \\t]+)?([a-z]+)(?=[.!?])")),
        compiledRule(wordGuardBefore
                     + QStringLiteral("((?:Mr\\.|Mrs\\.|Ms\\.|Dr\\.|Miss|Sir|Lady|Lord|Captain)[ \\t]+)?"
                                      "(\\p{Lu}[\\p{Ll}\\p{M}]+)[ \\t]+([a-z]+)[ \\t]+(fell|hung|is|lay|remained|"
                                      "sagged|sat|stayed|stood|was|sparkled|glistened|twinkled|widened|narrowed)\\b"
                                      "(?![’'\\-])")),
        compiledRule(QStringLiteral("\\b((?:Mr\\.|Mrs\\.|Ms\\.|Dr\\.|Miss|Sir|Lady|Lord|Captain)[ \\t]+"
                                    "\\p{Lu}[\\p{Ll}\\p{M}]+)(?=(?:['’]s\\b|[,;:!?]|\\.(?!\\p{L})|[ \\t]+(?:was|"
                                    "were|had|said|asked|replied|answered|entered|left)\\b))")),
        compiledRule(QStringLiteral("\\A[ \\t]*(?:[\\p{So}\\x{FE0F}]+[ \\t]+)+\\z")),
        compiledRule(QStringLiteral("[”\"][ \\t]+(?:[\\p{L}]+[ \\t]+){1,2}(?:said|asked|replied|whispered|called|"
                                    "shouted),[ \\t]+(?:and|but|as)[ \\t]+\\z")),
    };
    return p;
}

std::vector<LocalProofreadingSuggestion>
NarrativeProofreadingRules::suggestions(const LocalProofreadingSource& source, const QString& text,
                                        const std::vector<TextSpan>& protecting)
{
    // `protecting` reaches only the two ownership checks. Suggestions of the other rules are not
    // tested against it here, so a caller that wants speech left alone has to filter them.
    const Patterns& p = patterns();
    const Vocabulary& v = vocabulary();
    const TextRange selection = source.range();
    const IcuRegex::Options within{selection, true, true};

    // 1. Searches, limited to the selection; only look-arounds see past it.
    const auto articles = p.article.matches(text, within);
    const auto possessions = p.possession.matches(text, within);
    const auto agreements = p.agreement.matches(text, within);
    // The two patterns number their groups alike (determiner, noun, verb), so their matches can
    // share one list and one loop.
    auto persons = p.agreementWithPersonVisits.matches(text, within);
    for (auto& m : p.agreementWithPersonInquiries.matches(text, within))
        persons.push_back(std::move(m));
    const auto missingArticles = p.missingArticle.matches(text, IcuRegex::Options{selection, true, false});
    const auto homophones = p.possessiveHomophone.matches(text, within);
    const auto contractions = p.contractionHomophone.matches(text, within);

    // 2. The apostrophe the manuscript writes.
    QString mark = QStringLiteral("’");
    // The first apostrophe between two letters sets the mark for what the rules insert, so a
    // manuscript typed with straight ones gets straight ones back. One without contractions keeps
    // the curly default.
    if (const std::optional<QChar> first = firstApostropheBetweenLetters(text))
        mark = QString(*first);

    // 3. Ownership.
    std::vector<LocalProofreadingSuggestion> result = ownershipSuggestions(text, selection, mark, protecting);
    // Both ownership checks come before the language test, so their suggestions are returned even
    // when the language cannot be told.
    for (auto& s : characterPossessives(text, source, mark, protecting))
        result.push_back(std::move(s));

    // 4. Nothing else can apply.
    if (articles.empty() && possessions.empty() && agreements.empty() && persons.empty() && missingArticles.empty()
        && homophones.empty() && contractions.empty())
        return result;

    // 5. English only.
    const QString& passage = source.text();
    // The opening of the passage speaks for all of it: a change of language after the first 2000
    // characters goes unnoticed. An undecided result counts as not English.
    const auto language = LanguageRecognizer::dominantLanguage(narrativeLeadingCharacters(passage, 2000));
    if (!language || *language != QLatin1String("en"))
        return result;

    std::vector<LocalProofreadingSuggestion> found;
    // 6. "it's" / "you're" written for a possessive.
    for (const auto& m : homophones) {
        const QString original = m.text(text, 1);
        // The pattern admits only lower-case "it's" and "you're", with either apostrophe, so the
        // first two letters are enough to tell them apart.
        const QString replacement = original.startsWith(QLatin1String("it")) ? QStringLiteral("its") : QStringLiteral("your");
        found.push_back(narrativeGrammar(m.group(1), original, replacement,
                                         QStringLiteral("Use ‘") + replacement + QStringLiteral("’ to show possession before this noun.")));
    }
    // 7. "Its" / "Your" written for "it is" / "you are".
    for (const auto& m : contractions) {
        // Only a clause opening is judged: "Its raining." is caught, "He said its raining." is
        // passed over.
        if (!startsNarrativeClause(text, m.range().location, false))
            continue;
        const QString original = m.text(text, 1);
        const bool its = original.toLower() == QLatin1String("its");
        // Cutting the last letter and adding the contracted ending keeps the capital: "Its" gives
        // "It" + mark + "s", and "Your" gives "You" + mark + "re".
        const QString replacement = original.left(original.size() - 1) + mark + (its ? QStringLiteral("s") : QStringLiteral("re"));
        found.push_back(narrativeGrammar(m.group(1), original, replacement,
                                         QStringLiteral("Use ‘") + replacement
                                             + (its ? QStringLiteral("’ for ‘it is’.") : QStringLiteral("’ for ‘you are’."))));
    }
    // 8. "a" / "an" against the sound of the next word.
    for (const auto& m : articles) {
        const QString word = m.text(text, 2);
        QString expected, sound;
        if (v.vowelSound.contains(word)) {
            expected = QStringLiteral("an");
            sound = QStringLiteral("vowel");
        } else if (v.consonantSound.contains(word)) {
            expected = QStringLiteral("a");
            sound = QStringLiteral("consonant");
        } else {
            continue;
        }
        // Nothing has tested yet whether the written article is wrong. "an hour" yields "an" again
        // and is dropped with the other no-ops at the end, while "A hour" yields "An" with its
        // capital kept.
        const QString written = m.text(text, 1);
        const QString replacement = written.startsWith(u'A') ? expected.at(0).toUpper() + expected.mid(1) : expected;
        found.push_back(narrativeGrammar(m.group(1), written, replacement,
                                         QStringLiteral("Use ‘") + expected + QStringLiteral("’ before a ") + sound
                                             + QStringLiteral(" sound.")));
    }
    // 9. Agreement through an "of" phrase.
    for (const auto& m : agreements) {
        const QString determiner = m.text(text, 1).toLower();
        const QString head = m.text(text, 2);
        const QString object = m.text(text, 3);
        const QString verb = m.text(text, 4);
        QString replacement;
        // Both cases need the head and the nearer noun to differ in number. "The box of old keys
        // are" has the head "box" and the object "keys", so "are" maps to "is". A determiner that
        // contradicts the head, as in "these box", leaves the intended number open and stops the
        // rule.
        if (v.agreementNouns.contains(head) && v.pluralAgreementNouns.contains(object)
            && !v.pluralDeterminers.contains(determiner))
            replacement = v.singularAuxiliary.value(verb);
        else if (v.pluralAgreementNouns.contains(head) && v.agreementNouns.contains(object)
                 && !v.singularDeterminers.contains(determiner))
            replacement = v.pluralAuxiliary.value(verb);
        // The phrase must open its clause, or it may be only part of the subject: in "He and the
        // box of keys are here" the plural verb is right.
        if (replacement.isEmpty() || !startsNarrativeClause(text, m.range().location, false))
            continue;
        found.push_back(narrativeGrammar(m.group(4), verb, replacement,
                                         QStringLiteral("Use ‘") + replacement + QStringLiteral("’ to agree with the subject ‘")
                                             + head + QStringLiteral("’.")));
    }
    // 10. A plural subject whose last noun is a person.
    for (const auto& m : persons) {
        if (!startsNarrativeClause(text, m.range().location, false))
            continue;
        // The nouns of both patterns are plural, so a, an, this or that in front contradicts them
        // and the match is skipped. "The visits to Mrs. Hale was" passes and gets "were".
        if (v.singularDeterminers.contains(m.text(text, 1).toLower()))
            continue;
        const QString verb = m.text(text, 3);
        const QString replacement = v.pluralAuxiliary.value(verb);
        if (replacement.isEmpty())
            continue;
        found.push_back(narrativeGrammar(m.group(3), verb, replacement,
                                         QStringLiteral("Use ‘") + replacement + QStringLiteral("’ to agree with the subject ‘")
                                             + m.text(text, 2) + QStringLiteral("’.")));
    }
    // 11. A singular countable noun handled without an article.
    for (const auto& m : missingArticles) {
        // An adjective added to the pattern also has to be in one of the sound sets, or its
        // matches end in the last branch without a suggestion. The range covers the adjective
        // alone: "heavy" becomes "a heavy", "old" becomes "an old".
        const QString adjective = m.text(text, 1);
        QString article;
        if (v.vowelSound.contains(adjective))
            article = QStringLiteral("an");
        else if (v.consonantSound.contains(adjective))
            article = QStringLiteral("a");
        else
            continue;
        found.push_back(narrativeGrammar(m.group(1), adjective, article + u' ' + adjective,
                                         QStringLiteral("Add ‘") + article + QStringLiteral("’ before this singular noun phrase.")));
    }
    // 12. "there" written for "their".
    if (!possessions.empty()) {
        LexicalTagger tagger(passage);
        const int base = selection.location;
        // The tagger holds the selected passage, not the manuscript, so `base` is taken off before
        // a lookup. A position outside the passage has no tag.
        auto tagAt = [&](TextRange r) -> std::optional<LexicalClass> {
            const int at = r.location - base;
            if (at < 0 || at >= passage.size())
                return std::nullopt;
            return tagger.tag(at);
        };
        for (const auto& m : possessions) {
            const QString first = m.text(text, 3);
            const bool hasSecond = m.has(4);
            const QString second = m.text(text, 4);
            // "Put there yesterday" and "hung there decades ago" speak of a place, so "there" is
            // right in both.
            if (v.timeAndPlaceWords.contains(first) || (hasSecond && second == QLatin1String("ago")))
                continue;
            // The thing owned is the word after "there", unless a second word follows and the
            // first is "own" or tagged as an adjective. In "packed there old coats", with "old"
            // tagged so, it is "coats".
            bool possessedIsFirst = true;
            if (hasSecond && first == QLatin1String("own"))
                possessedIsFirst = false;
            else if (hasSecond && tagAt(m.group(3)) == LexicalClass::adjective)
                possessedIsFirst = false;
            const TextRange possessedRange = possessedIsFirst ? m.group(3) : m.group(4);
            const QString possessed = possessedIsFirst ? first : second;
            // Only a word that looks plural goes on; the test for ss keeps out words such as
            // "glass".
            if (!possessed.endsWith(u's') || possessed.endsWith(QLatin1String("ss")) || v.timeAndPlaceWords.contains(possessed))
                continue;
            bool suggest = tagAt(possessedRange) == LexicalClass::noun;
            if (!suggest && possessedIsFirst && m.text(text, 1) == QLatin1String("hung") && hasSecond
                && v.hangingLocations.contains(second)) {
                // In "hung there coats on" the tagger may miss that "coats" is a noun, because the
                // wrong "there" is part of what it reads. The passage is tagged again with "their"
                // in its place. Both words have five letters, so the offsets still hold.
                QString retold = passage;
                retold.replace(m.group(2).location - base, m.group(2).length, QStringLiteral("their"));
                tagger.setText(retold);
                suggest = tagAt(possessedRange) == LexicalClass::noun;
                // The next match uses the same tagger and needs the passage as written.
                tagger.setText(passage);
            }
            if (suggest)
                found.push_back(narrativeGrammar(m.group(2), m.text(text, 2), QStringLiteral("their"),
                                                 QStringLiteral("Use ‘their’ when the following things belong to someone.")));
        }
    }

    // 13. Drop no-ops; order by location, rule order kept at equal locations.
    for (auto& s : found)
        if (s.original != s.replacement)
            result.push_back(std::move(s));
    // The ownership suggestions went into `result` first, so the stable sort puts them ahead of
    // others at the same location. They need no test for no-ops, as each of them adds an
    // apostrophe.
    sortSuggestionsByLocation(result);
    return result;
}

// ---- ownership ------------------------------------------------------------------------------

namespace {

bool isNarrativeParagraphBreak(QChar c)
{
    // U+2028 is not among them: it breaks a line but leaves the paragraph whole.
    return c == u'\n' || c == u'\r' || c == QChar(0x2029);
}

int narrativeParagraphStart(const QString& text, int location)
{
    // A location outside the text is drawn to the nearer end, and one right behind a break is
    // itself the start.
    int start = std::clamp(location, 0, int(text.size()));
    while (start > 0 && !isNarrativeParagraphBreak(text.at(start - 1)))
        --start;
    return start;
}

} // namespace

bool NarrativeProofreadingRules::startsNarrativeClause(const QString& text, int location, bool allowingLeadingSymbols)
{
    const int start = narrativeParagraphStart(text, location);
    const QString lead = text.mid(start, std::clamp(location, 0, int(text.size())) - start);
    // Only the text after the last stop in the paragraph matters for the first two tests. With "He
    // left. " in front of the location the cut falls behind the stop, the rest is blank, and the
    // clause starts here; with "He and " there is no stop, and the words left over rule it out.
    int cut = int(lead.size());
    while (cut > 0 && lead.at(cut - 1) != u'.' && lead.at(cut - 1) != u'!' && lead.at(cut - 1) != u'?')
        --cut;
    const QString clause = lead.mid(cut);
    if (clause.trimmed().isEmpty())
        return true;
    // Symbols such as emoji in front are accepted only on request. The search for named ownership
    // statements asks for it, while the places to be corrected are tested without it.
    if (allowingLeadingSymbols && patterns().decorativeClauseLead.found(clause))
        return true;
    // A clause can also open behind a speech tag. The lead "Come in," she said, and ends just as
    // the pattern requires, so "the box of keys are" after it is judged like the start of a
    // sentence.
    return patterns().joinedDialogueClause.found(lead);
}

std::vector<LocalProofreadingSuggestion> NarrativeProofreadingRules::ownershipSuggestions(
    const QString& text, TextRange selection, const QString& mark, const std::vector<TextSpan>& protecting)
{
    const Vocabulary& v = vocabulary();
    std::vector<LocalProofreadingSuggestion> result;
    for (const auto& m : patterns().missingPossessive.matches(text, IcuRegex::Options{selection, true, true})) {
        const QString owner = m.text(text, 1);
        const QString thing = m.text(text, 2);
        // "bakers" may be a plural or a "baker's" that lacks its apostrophe. The s is cut off for
        // the lookup, and the sentences before it decide which was meant.
        const bool writtenWithS = owner.endsWith(u's');
        const QString base = writtenWithS ? owner.left(owner.size() - 1) : owner;
        if (!v.ownershipRoles.contains(base) || !v.ownershipItems.contains(thing)
            || !startsNarrativeClause(text, m.range().location, false))
            continue;
        // Without a clear count of owners there is no suggestion, since the choice between
        // "baker’s" and "bakers’" would be a guess.
        const auto plural = ownerCountIsPlural(m.range().location, base, base + u's', thing, text, protecting);
        if (!plural)
            continue;
        QString replacement, reason;
        if (*plural) {
            // Evidence for several owners does not fit a role written in the singular, so that
            // match is dropped. Otherwise "bakers" becomes "bakers’". A single owner gives
            // "baker’s" from either spelling.
            if (!writtenWithS)
                continue;
            replacement = owner + mark;
            reason = QStringLiteral("Add the apostrophe after ‘s’ because the ") + thing
                + QStringLiteral(" belongs to more than one ") + base + u'.';
        } else {
            replacement = base + mark + u's';
            reason = QStringLiteral("Use ‘") + replacement + QStringLiteral("’ to show who owns the ") + thing + u'.';
        }
        result.push_back(narrativeGrammar(m.group(1), owner, replacement, reason));
    }
    return result;
}

// Reads the paragraph up to `location` for statements of who owns the item. The answer is true for
// several owners and false for one. It is empty when accepted statements disagree, when there are
// none, or when none stands directly in front of the location.
std::optional<bool> NarrativeProofreadingRules::ownerCountIsPlural(int location, const QString& singular,
                                                                   const QString& plural, const QString& item,
                                                                   const QString& text,
                                                                   const std::vector<TextSpan>& protecting)
{
    const int start = narrativeParagraphStart(text, location);
    const QString lead = text.mid(start, std::clamp(location, 0, int(text.size())) - start);
    QSet<bool> seen;
    std::optional<bool> immediate;
    for (const auto& m : patterns().ownershipStatement.matches(lead)) {
        const QString quantifier = m.text(lead, 1).toLower();
        bool isPlural = false;
        QString expected;
        // "The" fits both numbers, so the noun itself decides. The other quantifiers fix the
        // number, and a noun that does not agree with it makes the statement unusable.
        if (quantifier == QLatin1String("the")) {
            isPlural = m.text(lead, 2) == plural;
            expected = isPlural ? plural : singular;
        } else if (quantifier == QLatin1String("one") || quantifier == QLatin1String("the only")) {
            isPlural = false;
            expected = singular;
        } else {
            isPlural = true;
            expected = plural;
        }
        if (m.text(lead, 2) != expected || m.text(lead, 5) != item)
            continue;
        // Match positions count from the start of the paragraph, protected spans from the start of
        // the text, hence the shift by `start`.
        if (overlapsAny({m.range().location + start, m.range().end() + start}, protecting))
            continue;
        const QString verb = m.text(lead, 3);
        const QString article = m.text(lead, 4);
        const bool together = m.has(6);
        bool accepted = false;
        // "Two weavers owned a bench" may mean one bench each, so a plural has to show that the
        // thing is held in common: by "shared", by "owned the" or "owned that", or by "together"
        // after bought or owned. A single owner must have owned or kept it, without "together".
        if (isPlural)
            accepted = verb == QLatin1String("shared")
                || (verb == QLatin1String("owned") && (article == QLatin1String("the") || article == QLatin1String("that")))
                || (together && (verb == QLatin1String("bought") || verb == QLatin1String("owned")));
        else
            accepted = !together && (verb == QLatin1String("owned") || verb == QLatin1String("kept"));
        if (!accepted)
            continue;
        seen.insert(isPlural);
        const QString after = lead.mid(m.range().end());
        int a = 0, b = int(after.size());
        while (a < b && (after.at(a) == u' ' || after.at(a) == u'\t'))
            ++a;
        while (b > a && (after.at(b - 1) == u' ' || after.at(b - 1) == u'\t'))
            --b;
        // Only the full stop is left, so this statement directly precedes the location. In "Two
        // weavers shared a bench. The weavers bench stood" the rest of the lead is ". ", trimmed
        // to ".", and `immediate` becomes true.
        if (after.mid(a, b - a) == QLatin1String("."))
            immediate = isPlural;
    }
    // An earlier "One weaver owned a bench." in the same paragraph would put both values into
    // `seen`, and the answer would be withheld although the nearest statement is clear.
    if (seen.size() == 1 && immediate)
        return immediate;
    return std::nullopt;
}

std::vector<LocalProofreadingSuggestion> NarrativeProofreadingRules::characterPossessives(
    const QString& text, const LocalProofreadingSource& selection, const QString& mark,
    const std::vector<TextSpan>& protecting)
{
    const Vocabulary& v = vocabulary();
    const Patterns& p = patterns();
    std::vector<LocalProofreadingSuggestion> result;
    const TextRange selected = selection.range();
    // Places to correct come from the selection, evidence from the whole chapter, including text
    // behind the place. Evidence does not pass from one chapter to the next, so each starts with
    // empty sets.
    for (const TextRange& chapter : selection.chapterRanges()) {
        const int windowStart = std::max(chapter.location, selected.location);
        const int windowEnd = std::min(chapter.end(), selected.end());
        // A name must stand inside the selection, so a chapter the selection does not reach has
        // no candidate: searching it would cost a pass over the whole book on every request.
        if (windowStart >= windowEnd)
            continue;
        const IcuRegex::Options inChapter{chapter, true, true};
        std::vector<IcuRegex::Match> candidates;
        for (auto& m : p.namedPossessive.matches(text, inChapter)) {
            // Only the name has to lie in the selection, because only the name is replaced; the
            // title before it and the verb behind it serve as context.
            const TextRange name = m.group(2);
            if (name.location < windowStart || name.end() > windowEnd)
                continue;
            if (overlapsAny(spanOf(m.range()), protecting) || !startsNarrativeClause(text, m.range().location, false))
                continue;
            candidates.push_back(std::move(m));
        }
        if (candidates.empty())
            continue;
        // Maps an item to the names said to own or keep one in this chapter. It is filled only
        // when there are candidates, which spares the two evidence searches otherwise.
        QHash<QString, QSet<QString>> owners;
        for (const auto& m : p.namedOwnershipStatement.matches(text, inChapter)) {
            if (overlapsAny(spanOf(m.range()), protecting) || !startsNarrativeClause(text, m.range().location, true))
                continue;
            owners[m.text(text, 2)].insert(m.text(text, 1));
        }
        // Collects titled names from places that show where the name ends: before 's, punctuation
        // or one of a few verbs. "Mrs. Hales eyes" is no such place, so a candidate does not vouch
        // for itself.
        QSet<QString> titled;
        for (const auto& m : p.titledCharacter.matches(text, inChapter))
            if (!overlapsAny(spanOf(m.range()), protecting))
                titled.insert(m.text(text, 1));
        for (const auto& m : candidates) {
            const QString name = m.text(text, 2);
            // The title keeps the blanks behind it, so title + name equals the full name in the
            // evidence sets only when both were spaced alike.
            const QString title = m.has(1) ? m.text(text, 1) : QString();
            const QString thing = m.text(text, 3);
            const QString verb = m.text(text, 4);
            const QString fullName = title + name;
            if (v.nonNameSubjects.contains(name))
                continue;
            QString base;
            const bool endsWithS = name.endsWith(u's');
            // After "Anna kept a satchel." the owners of "satchel" are {"Anna"}, and "Anna satchel
            // lay" gets "Anna’s". A second owner in the chapter makes the sets differ, and nothing
            // is suggested. A name ending in s does not qualify here.
            if (!endsWithS && v.ownershipItems.contains(thing) && owners.value(thing) == QSet<QString>{fullName}) {
                base = name;
            } else if (!title.isEmpty() && thing == QLatin1String("eyes") && v.eyePredicates.contains(verb)) {
                // "Mrs. Hales eyes widened" is read as Hale without the apostrophe, provided "Mrs.
                // Hale" is among the titled names. If "Mrs. Hales" is there too, the name may
                // really end in s, and the match is left alone.
                const QString candidate = endsWithS ? name.left(name.size() - 1) : name;
                if (!titled.contains(title + candidate))
                    continue;
                if (endsWithS && titled.contains(fullName))
                    continue;
                base = candidate;
            } else {
                continue;
            }
            // Built on `base`, so "Hales" turns into "Hale’s" and not "Hales’s". The title stays
            // outside the replaced range.
            const QString replacement = base + mark + u's';
            result.push_back(narrativeGrammar(m.group(2), name, replacement,
                                              QStringLiteral("Use ‘") + replacement + QStringLiteral("’ to show that the ")
                                                  + thing + QStringLiteral(" belongs to ") + title + base + u'.'));
        }
    }
    return result;
}

} // namespace mirefell
