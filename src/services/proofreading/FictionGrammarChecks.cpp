#include "services/proofreading/FictionGrammarChecks.h"

#include "platform/text/LanguageRecognizer.h"
#include "platform/text/LexicalTagger.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace mirefell::FictionGrammarChecks {

namespace {

using WordSet = QSet<QString>;

WordSet wordSet(std::initializer_list<const char*> words)
{
    WordSet set;
    for (const char* w : words)
        set.insert(QString::fromLatin1(w));
    return set;
}

QString fictionTr(const char* text)
{
    return QCoreApplication::translate("FictionGrammarChecks", text);
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

// Letters, digits and marks; an apostrophe or a hyphen between two letters stays in the word
// ("don't", "one-eyed"), so "so-called" is never read as "so".
bool isWordCharacter(const QString& text, int index, int begin, int end)
{
    const QChar c = text.at(index);
    if (c.isLetterOrNumber() || c.isMark())
        return true;
    if (!isApostrophe(c) && c != u'-')
        return false;
    return index > begin && index + 1 < end && text.at(index - 1).isLetter() && text.at(index + 1).isLetter();
}

struct Word {
    int start = 0;
    int end = 0;
    QString text;
    QString key; // lower case, straight apostrophes
    bool capitalised = false;
    bool initialism = false; // two or more capitals and nothing else: "FBI", "USB"
    bool hasDigit = false;
    bool speech = false;
};

enum class Sound { vowel, consonant, unknown };

Sound soundOf(QString key)
{
    // A possessive sounds as its word does: "an hour's walk".
    if (key.endsWith(QLatin1String("'s")))
        key.chop(2);
    if (key.isEmpty())
        return Sound::unknown;
    const QChar first = key.front();
    if (first.unicode() > 127 || !first.isLetter())
        return Sound::unknown;
    static const WordSet silentH = wordSet({"hour", "hours", "hourly", "hourglass", "honest", "honestly", "honesty",
                                            "honour", "honours", "honourable", "honourably", "honoured", "honor",
                                            "honors", "honorable", "honorably", "honorary", "honored", "heir", "heirs",
                                            "heiress", "heirloom", "heirlooms"});
    // Older and regional usage takes either article before these.
    static const WordSet eitherH = wordSet({"herb", "herbs", "herbal", "herbalist", "historic", "historical", "hotel",
                                            "hotels", "homage", "hereditary", "heroic", "hysterical", "humble",
                                            "habitual", "hypothesis", "horrific", "hallucination", "hallucinatory", "historian",
                                            "historians", "hotelier", "hoteliers", "hypothetical", "heroine"});
    if (first == u'h') {
        if (silentH.contains(key))
            return Sound::vowel;
        return eitherH.contains(key) ? Sound::unknown : Sound::consonant;
    }
    if (first == u'x')
        return key.startsWith(QLatin1String("x-")) ? Sound::vowel : Sound::consonant;
    if (!QStringLiteral("aeiou").contains(first))
        return Sound::consonant;
    // Vowel letters spoken with a consonant first: "one", "once", "European", "ewe", "unit",
    // "usual", "unanimous".
    static const WordSet wun = wordSet({"one", "ones", "once", "oneself"});
    if (wun.contains(key) || key.startsWith(QLatin1String("one-")))
        return Sound::consonant;
    if (key.startsWith(QLatin1String("eu")) || key.startsWith(QLatin1String("ewe")))
        return Sound::consonant;
    if (key.startsWith(QLatin1String("uni"))) {
        // "uninvited", "unimportant", "unidentified" are "un-" words.
        if (key.size() > 3 && QStringLiteral("nmd").contains(key.at(3)))
            return Sound::vowel;
        return Sound::consonant;
    }
    if (key.startsWith(QLatin1String("unanim")))
        return Sound::consonant;
    if (first == u'u' && key.size() >= 3 && QStringLiteral("bgkrstv").contains(key.at(1))
        && QStringLiteral("aeiou").contains(key.at(2)))
        return Sound::consonant;
    if (key.startsWith(QLatin1String("ouija")))
        return Sound::consonant;
    return Sound::vowel;
}

QString withCaseOf(const QString& original, QString replacement)
{
    if (!original.isEmpty() && original.front().isUpper() && !replacement.isEmpty())
        replacement[0] = replacement.at(0).toUpper();
    return replacement;
}

class ParagraphChecks {
public:
    ParagraphChecks(const QString& text, TextRange paragraph, const std::vector<TextSpan>& speech, QChar apostrophe)
        : m_text(text), m_paragraph(paragraph), m_apostrophe(apostrophe)
    {
        split(speech);
    }

    std::vector<LocalProofreadingSuggestion> run()
    {
        const int n = int(m_words.size());
        for (int i = 0; i < n; ++i) {
            const size_t before = m_found.size();
            checkDoubledWord(i);
            if (m_found.size() == before)
                checkArticle(i);
            if (m_found.size() == before)
                checkItsAndIts(i);
            if (m_found.size() == before)
                checkTheirThereTheyre(i);
            if (m_found.size() == before)
                checkYourYoure(i);
            if (m_found.size() == before)
                checkWhoseWhos(i);
            if (m_found.size() == before)
                checkThenThan(i);
            if (m_found.size() == before)
                checkModalOf(i);
            if (m_found.size() == before)
                checkToToo(i);
            if (m_found.size() == before)
                checkOfPhraseAgreement(i);
            if (m_found.size() == before)
                checkMissingArticle(i);
        }
        if (!m_found.empty() && !isEnglish())
            m_found.clear();
        std::stable_sort(m_found.begin(), m_found.end(),
                         [](const auto& a, const auto& b) { return a.range.location < b.range.location; });
        return std::move(m_found);
    }

private:
    void split(const std::vector<TextSpan>& speech)
    {
        const int begin = m_paragraph.location;
        const int end = m_paragraph.end();
        int i = begin;
        while (i < end) {
            if (!isWordCharacter(m_text, i, begin, end) || isApostrophe(m_text.at(i)) || m_text.at(i) == u'-') {
                ++i;
                continue;
            }
            Word w;
            w.start = i;
            while (i < end && isWordCharacter(m_text, i, begin, end))
                ++i;
            w.end = i;
            w.text = m_text.mid(w.start, w.end - w.start);
            w.key = w.text.toLower();
            w.key.replace(QChar(0x2019), u'\'');
            w.capitalised = w.text.front().isUpper();
            int capitals = 0;
            bool other = false;
            for (const QChar c : w.text) {
                if (c.isUpper())
                    ++capitals;
                else
                    other = true;
                w.hasDigit |= c.isDigit();
            }
            w.initialism = capitals >= 2 && !other;
            w.speech = insideSpeech(speech, w.start);
            m_words.push_back(std::move(w));
        }
    }

    static bool insideSpeech(const std::vector<TextSpan>& speech, int position)
    {
        auto it = std::upper_bound(speech.cbegin(), speech.cend(), position,
                                   [](int p, const TextSpan& s) { return p < s.lower; });
        // Spans are ordered by start; a nested or overlapping one sits just before.
        for (int back = 0; back < 2 && it != speech.cbegin(); ++back) {
            --it;
            if (it->lower <= position && position < it->upper)
                return true;
        }
        return false;
    }

    const Word* word(int i) const { return i >= 0 && i < int(m_words.size()) ? &m_words[size_t(i)] : nullptr; }
    QString key(int i) const { return i >= 0 && i < int(m_words.size()) ? m_words[size_t(i)].key : QString(); }

    QStringView gapBefore(int i) const
    {
        const int from = i > 0 ? m_words[size_t(i - 1)].end : m_paragraph.location;
        const int to = i < int(m_words.size()) ? m_words[size_t(i)].start : m_paragraph.end();
        return QStringView(m_text).mid(from, to - from);
    }

    // Only spaces or tabs between the word and the one before.
    bool plainGap(int i) const
    {
        if (i <= 0 || i >= int(m_words.size()))
            return false;
        const QStringView gap = gapBefore(i);
        if (gap.isEmpty())
            return false;
        return std::all_of(gap.begin(), gap.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    }

    // The words from `from` to `to` follow each other with only spaces between them.
    bool plainRun(int from, int to) const
    {
        for (int i = from + 1; i <= to; ++i)
            if (!plainGap(i))
                return false;
        return true;
    }

    // The word starts a sentence: the paragraph's first, or after a full stop, a question or
    // exclamation mark, an ellipsis or an opening quotation mark.
    bool sentenceStart(int i) const
    {
        const QStringView gap = gapBefore(i);
        if (i == 0)
            return std::none_of(gap.begin(), gap.end(), [](QChar c) { return c.isLetterOrNumber(); });
        for (const QChar c : gap)
            if (QStringView(u".!?\u2026\u201c\"\u2018").contains(c))
                return true;
        return false;
    }

    // Punctuation (or the paragraph's end) closes the clause right after the word.
    bool stopAfter(int i) const
    {
        const QStringView gap = gapBefore(i + 1);
        if (i + 1 >= int(m_words.size()))
            return true;
        for (const QChar c : gap)
            if (QStringView(u".,!?;:\u2026\u2014\u2013)\"\u201d").contains(c))
                return true;
        return false;
    }

    std::optional<LexicalClass> tagOf(int i)
    {
        if (!m_tagger)
            m_tagger.emplace(m_text.mid(m_paragraph.location, m_paragraph.length));
        return m_tagger->tag(m_words[size_t(i)].start - m_paragraph.location);
    }

    bool isEnglish() const
    {
        const QString sample = m_text.mid(m_paragraph.location, std::min(m_paragraph.length, 2000));
        const auto guess = LanguageRecognizer::topHypothesis(sample);
        // Short lines are often beyond a reliable guess; only a confident other language silences.
        return !guess || guess->probability <= 0 || guess->language == QLatin1String("en");
    }

    void add(int from, int to, const QString& replacement, const QString& reason)
    {
        const int start = m_words[size_t(from)].start;
        const int end = m_words[size_t(to)].end;
        const QString original = m_text.mid(start, end - start);
        if (original == replacement)
            return;
        m_found.push_back({TextRange{start, end - start}, original, replacement, QStringLiteral("Grammar"), reason});
    }

    QString contraction(const QString& head, const char* tail) const
    {
        return head + m_apostrophe + QLatin1String(tail);
    }

    // "The the rain", "walked to to the end": a word written twice. Words that fiction doubles
    // on purpose ("had had", "that that", "no, no", "well well") are left alone, and so is
    // speech, where a speaker may stammer, except for the small words nobody stresses twice.
    void checkDoubledWord(int i)
    {
        const Word& w = m_words[size_t(i)];
        const Word* next = word(i + 1);
        if (!next || !plainGap(i + 1) || next->key != w.key || next->capitalised || w.hasDigit)
            return;
        static const WordSet meant = wordSet(
            {"had", "that", "is", "do", "bye", "well", "now", "there", "no", "yes", "very", "so", "ha", "ho", "hee",
             "tut", "chop", "knock", "blah", "yeah", "far", "long", "many", "round", "really", "never", "boo", "hear",
             "dum", "la", "oh", "ah", "oh", "night", "come", "quick", "go", "run", "baa", "moo", "woof", "tick",
             "tock", "cluck", "bang", "boom", "clip", "drip", "ding", "dong", "pom", "rat", "tap", "yum", "hush",
             "sh", "shh", "there", "again", "more", "on", "please", "wait", "help", "stop", "no", "not", "back",
             "down", "up", "out", "away", "faster", "higher", "closer", "harder", "louder", "deeper", "little"});
        if (meant.contains(w.key))
            return;
        static const WordSet small = wordSet({"the", "a", "an", "to", "of", "in", "for", "at", "with", "from", "by",
                                              "into", "and", "or", "but", "as", "is", "was", "his", "her", "my",
                                              "their", "our", "your", "its"});
        if ((w.speech || next->speech) && !small.contains(w.key))
            return;
        // A capital may be a name ("Will will come"); only a small word opening a sentence is
        // surely written twice ("The the").
        if (w.capitalised && !(sentenceStart(i) && small.contains(w.key)))
            return;
        add(i, i + 1, w.text,
            fictionTr("Possible repeated word. Remove the adjacent duplicate if the repetition is unintended."));
    }

    // "a apple", "an car": the article alone, as the narrative rules report it, so the two
    // findings of one slip are told once (the checker widens a one-letter finding to its word).
    void checkArticle(int i)
    {
        const Word& w = m_words[size_t(i)];
        if ((w.key != QLatin1String("a") && w.key != QLatin1String("an")) || w.text == QLatin1String("AN"))
            return;
        // A capital "A" inside a sentence is a letter or a name ("Plan A", "Block A").
        if (w.text == QLatin1String("A") && !sentenceStart(i))
            return;
        const Word* next = word(i + 1);
        if (!next || !plainGap(i + 1) || next->initialism || next->hasDigit || next->text.size() < 2)
            return;
        // Words that an article does not govern: archaic "an" for "if" ("an it please you"),
        // and foreign phrases.
        static const WordSet ungoverned = wordSet({"i", "it", "is", "in", "if", "or", "of", "on", "as", "at", "an", "and",
                                                   "am", "are", "us", "up", "oh", "ah", "eh", "he", "she", "ye", "thou",
                                                   "you", "we", "they", "the", "his", "her", "my", "me", "our", "un",
                                                   "une", "en", "el", "la", "le", "les", "outrance", "over", "uno",
                                                   "una", "este", "esta", "ella", "ellos", "ellas", "otro", "otra",
                                                   "usted", "ogni", "ora", "uh", "um", "er", "erm", "uhm", "ahem",
                                                   "ooh", "aah", "ugh", "urgh", "ow", "ouch", "oi", "hmm", "huh"});
        if (ungoverned.contains(next->key))
            return;
        // A stammer ("a a-apple", "an h-house") is speech caught in the act, not a choice of article.
        if (const qsizetype dash = next->key.indexOf(u'-'); dash > 0 && dash <= 2
            && next->key.mid(dash + 1).startsWith(next->key.left(dash)))
            return;
        const Sound sound = soundOf(next->key);
        if (w.key == QLatin1String("a") && sound == Sound::vowel)
            add(i, i, withCaseOf(w.text, QStringLiteral("an")),
                fictionTr("Use \u2018an\u2019 before a vowel sound."));
        else if (w.key == QLatin1String("an") && sound == Sound::consonant)
            add(i, i, withCaseOf(w.text, QStringLiteral("a")),
                fictionTr("Use \u2018a\u2019 before a consonant sound."));
    }

    // ---- what the next words are --------------------------------------------------------------

    static bool canBe(const QString& k, LexicalClass c) { return !LexicalTagger::lemmas(k, c).isEmpty(); }

    // A word that can only name a thing: WordNet lists it as a noun and never as a describing
    // word or an adverb ("coat", "horse", "step"; not "welcome", "home", "right").
    // `verbTagged` lets a word the tagger took for a verb count ("it's handle", "who's turn"),
    // where the word before can only be a contraction the tagger does not read as a possessive.
    bool thingWord(int j, bool verbTagged = false)
    {
        const Word* w = word(j);
        if (!w || w->capitalised || w->hasDigit || w->key.contains(u'\'') || w->key.size() < 2)
            return false;
        static const WordSet notThings = wordSet(
            {"own", "mine", "yours", "hers", "ours", "theirs", "his", "it", "one", "ones", "everything", "nothing",
             "something", "anything", "all", "both", "each", "either", "neither", "none", "half", "more", "most",
             "less", "least", "lot", "lots", "other", "others", "same", "such", "way", "kind", "sort", "being"});
        if (notThings.contains(w->key) || w->key.endsWith(QLatin1String("ing")))
            return false;
        // The tagger keeps the small words apart ("was", "at" are nouns to WordNet too).
        return canBe(w->key, LexicalClass::noun) && !canBe(w->key, LexicalClass::adjective)
            && !canBe(w->key, LexicalClass::adverb)
            && (tagOf(j) == LexicalClass::noun || (verbTagged && tagOf(j) == LexicalClass::verb && !finiteForm(w->key)));
    }

    // Auxiliaries and inflected verbs: never a thing after a possessive.
    static bool finiteForm(const QString& k)
    {
        static const WordSet auxiliaries = wordSet({"is", "are", "was", "were", "be", "been", "am", "has", "have",
                                                    "had", "do", "does", "did", "will", "would", "shall", "should",
                                                    "can", "could", "may", "might", "must"});
        if (auxiliaries.contains(k))
            return true;
        const QStringList verbs = LexicalTagger::lemmas(k, LexicalClass::verb);
        return !verbs.isEmpty() && !verbs.contains(k) && !k.endsWith(u's');
    }

    // The word is used to describe: tagged so, or a describing word WordNet cannot take for a
    // thing ("clear", "brave" in "its clear", "your brave").
    bool describingWord(int j)
    {
        const QString& k = key(j);
        if (k == QLatin1String("own") || k == QLatin1String("only") || notNounWords().contains(k))
            return false;
        return tagOf(j) == LexicalClass::adjective
            || (canBe(k, LexicalClass::adjective) && !canBe(k, LexicalClass::noun));
    }

    // One noun, or one describing word and its noun: "paw", "best clerk".
    bool nounPhraseAt(int j)
    {
        const Word* w = word(j);
        if (!w || !plainGap(j) || w->capitalised)
            return false;
        if (thingWord(j, true) || (tagOf(j) == LexicalClass::noun && !canBe(w->key, LexicalClass::adjective)
                             && !w->key.endsWith(QLatin1String("ing"))))
            return !notNounWords().contains(w->key);
        return word(j + 1) && plainGap(j + 1) && tagOf(j) == LexicalClass::adjective && !notNounWords().contains(w->key)
            && (thingWord(j + 1, true) || tagOf(j + 1) == LexicalClass::noun) && !m_words[size_t(j + 1)].capitalised;
    }

    static const WordSet& notNounWords()
    {
        static const WordSet set = wordSet({"been", "not", "all", "so", "too", "very", "just", "only", "a", "an",
                                            "the", "no", "never", "always", "still", "time", "own", "also", "ever",
                                            "almost", "quite", "rather", "really", "like", "about", "over", "up",
                                            "down", "out", "off", "in", "on", "here", "there", "now", "then",
                                            "well", "what", "who", "how", "why", "that", "this", "more", "less",
                                            "one", "nothing", "something", "everything", "anything", "enough"});
        return set;
    }

    // Nouns that stand well enough after "you're", "they're": "you're family", "they're trouble".
    static const WordSet& predicateNouns()
    {
        static const WordSet set = wordSet({"family", "trouble", "history", "toast", "man", "woman", "kin", "blood",
                                            "dinner", "home", "next", "welcome", "fine", "bait", "meat", "company",
                                            "luck", "magic", "hell", "heaven", "proof", "friends", "twins",
                                            "brothers", "sisters", "cousins", "neighbours", "neighbors", "mates",
                                            "partners", "strangers", "enemies", "equals", "quits", "even", "kids",
                                            "children", "people", "men", "women", "soldiers", "gentlemen", "ladies"});
        return set;
    }

    // Participles without the -ed ending, and the describing words a short "it is" predicate
    // most often ends on, which WordNet also lists as things ("it's over", "it's cold").
    static bool isShortPredicate(const QString& k)
    {
        static const WordSet irregular = wordSet({"gone", "done", "broken", "finished", "over", "lost", "stolen",
                                                  "taken", "given", "forgotten", "frozen", "begun", "torn", "worn",
                                                  "shut", "spoilt", "spoiled", "ruined", "locked", "closed", "open",
                                                  "empty", "dead", "ready", "true", "late", "cold", "dark",
                                                  "fine", "alright", "okay", "all", "raining", "snowing", "no"});
        return irregular.contains(k);
    }

    // A finite verb follows within the clause: "its roaring could be heard", "their coming
    // caused a stir", where the word before it names a thing.
    bool finiteVerbAhead(int from)
    {
        static const WordSet finite = wordSet({"is", "are", "was", "were", "has", "have", "had", "will", "would",
                                               "shall", "should", "can", "could", "may", "might", "must", "did",
                                               "does", "do", "isn't", "wasn't", "weren't", "aren't", "hasn't",
                                               "hadn't", "won't", "wouldn't", "couldn't", "didn't", "doesn't"});
        for (int k = from; k < from + 8 && word(k); ++k) {
            if (k > from && !plainGap(k))
                return false;
            const Word& w = m_words[size_t(k)];
            if (finite.contains(w.key))
                return true;
            if (!w.key.endsWith(QLatin1String("ing")) && key(k - 1) != QLatin1String("to") && !w.capitalised
                && tagOf(k) == LexicalClass::verb && canBe(w.key, LexicalClass::verb)
                && LexicalTagger::lemmas(w.key, LexicalClass::verb).front() != w.key)
                return true;
            if (stopAfter(k))
                return false;
        }
        return false;
    }

    // What ends a short predicate: the clause's end, an adverb or a particle, with no verb of
    // its own after ("it's raining again", "they're late now", "it's true what they say").
    bool predicateEndsAfter(int j)
    {
        if (stopAfter(j))
            return true;
        if (!plainGap(j + 1) || !word(j + 1))
            return false;
        static const WordSet tails = wordSet({"again", "now", "already", "today", "tonight", "yet", "enough",
                                              "outside", "too", "what", "to", "in", "out", "up", "down", "off",
                                              "here", "there", "by", "at", "for", "about", "on", "all", "so",
                                              "anyway", "though", "after", "with", "from", "this", "that",
                                              "how", "why", "who", "when", "where", "if"});
        const QString& k = key(j + 1);
        if (!tails.contains(k) && tagOf(j + 1) != LexicalClass::adverb)
            return false;
        // A clause of its own may follow, with its own verb: "it's clear what happened".
        static const WordSet clauses = wordSet({"what", "that", "to", "how", "why", "who", "when", "where", "if"});
        return clauses.contains(k) || !finiteVerbAhead(j + 1);
    }

    // The word may open a clause with its own subject: a sentence's start, after a comma or a
    // dash, or after a word that introduces what is said or thought.
    bool opensClause(int i) const
    {
        if (sentenceStart(i))
            return true;
        if (i == 0)
            return false;
        const QStringView gap = gapBefore(i);
        for (const QChar c : gap)
            if (QStringView(u",;:\u2014\u2013").contains(c))
                return true;
        static const WordSet openers = wordSet(
            {"think", "thought", "thinks", "know", "knew", "knows", "hope", "hoped", "guess", "bet", "suppose",
             "believe", "reckon", "reckoned", "said", "says", "say", "sure", "because", "if", "when", "while", "that",
             "and", "but", "so", "as", "until", "unless", "though", "although", "maybe", "perhaps", "afraid",
             "swear", "promise", "since", "once", "whether", "why", "how", "wish", "feel", "felt", "means", "mean",
             "realise", "realize", "realised", "realized", "suspect", "seems", "seemed", "or", "then", "now",
             "where", "cause", "'cause", "course", "glad", "sorry", "told", "tell", "hear", "heard", "see", "guess"});
        return plainGap(i) && openers.contains(key(i - 1));
    }

    void addItIs(int i, const QString& reasonFor)
    {
        const QString replacement = contraction(m_words[size_t(i)].text.left(2), "s");
        add(i, i, replacement, fictionTr(reasonFor == QLatin1String("has") ? "Use \u2018%1\u2019 for \u2018it has\u2019."
                                                                          : "Use \u2018%1\u2019 for \u2018it is\u2019.")
                                    .arg(replacement));
    }

    // "it's own", "on it's side", "licked it's paw", "its a", "its raining", "I think its broken"
    void checkItsAndIts(int i)
    {
        const Word& w = m_words[size_t(i)];
        const Word* next = word(i + 1);
        if (!next || !plainGap(i + 1))
            return;
        if (w.key == QLatin1String("it's")) {
            static const WordSet prepositions = wordSet({"of", "in", "on", "from", "with", "into", "onto", "by", "at",
                                                         "upon", "under", "across", "through", "along", "against",
                                                         "toward", "towards", "beneath", "inside", "within"});
            bool possessive = next->key == QLatin1String("own");
            if (!possessive && prepositions.contains(key(i - 1)) && plainGap(i) && !next->capitalised)
                possessive = !notNounWords().contains(next->key) && tagOf(i + 1) == LexicalClass::noun;
            // The object of a verb: "licked it's paw", "lost it's best clerk". Verbs that
            // introduce what is said or thought take a clause instead ("said it's time").
            if (!possessive && i > 0 && plainGap(i) && !opensClause(i) && !m_words[size_t(i - 1)].capitalised) {
                static const WordSet clauseVerbs = wordSet(
                    {"is", "was", "are", "were", "be", "been", "am", "do", "does", "did", "has", "have", "had",
                     "will", "would", "shall", "should", "can", "could", "may", "might", "must", "found", "find",
                     "finds", "admit", "admitted", "agree", "agreed", "decided", "insist", "insisted", "claimed",
                     "noticed", "pretend", "pretended", "figure", "figured", "knows", "understand", "understood",
                     "remember", "remembered", "forget", "forgot", "bet", "swore", "wished", "hoped", "guessed",
                     "supposed", "believed", "thought", "meant", "sensed", "decide", "doubt", "doubted", "notice",
                     "warned", "promised", "explained", "replied", "answered", "whispered", "shouted", "cried",
                     "muttered", "added", "called", "wrote", "read", "showed", "shows", "proves", "proved"});
                const Word& before = m_words[size_t(i - 1)];
                possessive = !clauseVerbs.contains(before.key) && tagOf(i - 1) == LexicalClass::verb
                    && !before.key.endsWith(QLatin1String("ing")) && nounPhraseAt(i + 1);
            }
            if (possessive)
                add(i, i, withCaseOf(w.text, QStringLiteral("its")),
                    fictionTr("Use \u2018its\u2019 to show possession before this noun."));
            return;
        }
        if (w.key != QLatin1String("its"))
            return;
        static const WordSet itIs = wordSet({"a", "an", "the", "not", "going", "gonna", "getting", "nothing", "alright",
                                             "okay", "been"});
        if (itIs.contains(next->key)) {
            addItIs(i, next->key == QLatin1String("been") ? QStringLiteral("has") : QStringLiteral("is"));
            return;
        }
        // "its" as the subject of its own short predicate: "Its raining again", "I think its
        // broken", "Its true what they say". A thing of its own follows the possessive instead
        // ("its winding course", "its roaring could be heard", "its broken handle").
        if (next->capitalised || !opensClause(i))
            return;
        const QString& k = next->key;
        const bool verbal = (k.endsWith(QLatin1String("ing")) && k.size() > 4 && canBe(k, LexicalClass::verb))
            || (k.endsWith(QLatin1String("ed")) && k.size() > 4 && canBe(k, LexicalClass::verb)) || isShortPredicate(k);
        const bool describing = describingWord(i + 1);
        if (!verbal && !describing)
            return;
        // "Its getting dark.", "Its getting late again"
        bool ends = predicateEndsAfter(i + 1);
        if (!ends && verbal && k.endsWith(QLatin1String("ing")) && word(i + 2) && plainGap(i + 2)
            && canBe(key(i + 2), LexicalClass::adjective) && !canBe(key(i + 2), LexicalClass::noun))
            ends = predicateEndsAfter(i + 2);
        if (ends)
            addItIs(i, k == QLatin1String("gone") || k == QLatin1String("got") ? QStringLiteral("has") : QStringLiteral("is"));
    }

    static const WordSet& belongings()
    {
        static const WordSet set = wordSet(
            {"own", "heads", "hands", "eyes", "faces", "shoulders", "arms", "feet", "legs", "knees", "fingers", "lips",
             "mouths", "backs", "voices", "hearts", "lives", "names", "coats", "hats", "cloaks", "boots", "shoes", "bags",
             "packs", "swords", "horses", "weapons", "children", "sons", "daughters", "parents", "wives", "husbands",
             "families", "friends", "minds", "mother", "father", "house", "homes", "belongings", "clothes"});
        return set;
    }

    static const WordSet& beForms()
    {
        static const WordSet set = wordSet({"is", "are", "was", "were", "isn't", "aren't", "wasn't", "weren't"});
        return set;
    }

    // The noun a possessive would stand before: listed belongings, or a word that can only
    // name a thing.
    bool ownedAt(int j, bool afterContraction = false)
    {
        const Word* w = word(j);
        if (!w || !plainGap(j) || w->capitalised)
            return false;
        if (belongings().contains(w->key))
            return true;
        static const WordSet existing = wordSet(
            {"lay", "stood", "stands", "lies", "lived", "lives", "came", "comes", "goes", "went", "remains",
             "remained", "seems", "seemed", "appears", "appeared", "exists", "existed", "hung", "rose", "sat", "ran",
             "grew", "followed", "arose", "began", "burst", "flew", "fell", "sprang", "walked", "rode", "waited",
             "echoed", "stretched", "loomed", "towered", "rises", "rise", "used", "once", "again", "too", "also",
             "only", "just", "still", "yet", "now", "then", "being", "ensued", "followed", "sounded", "arrived"});
        if (existing.contains(w->key) || notNounWords().contains(w->key))
            return false;
        return thingWord(j, afterContraction) || (tagOf(j) == LexicalClass::noun && !canBe(w->key, LexicalClass::adjective)
                                && !w->key.endsWith(QLatin1String("ing")));
    }

    // A noun that names one thing: "car", "house" (not "cars", nor "sheep").
    bool singularNoun(int j) const
    {
        const QString& k = key(j);
        const QStringList nouns = LexicalTagger::lemmas(k, LexicalClass::noun);
        if (!nouns.contains(k))
            return false;
        return !(k.endsWith(u's') && std::any_of(nouns.cbegin(), nouns.cend(), [&](const QString& n) { return n.size() < k.size(); }));
    }

    void addTheyAre(int i)
    {
        add(i, i, contraction(withCaseOf(m_words[size_t(i)].text, QStringLiteral("they")), "re"),
            fictionTr("Use \u2018they\u2019re\u2019 for \u2018they are\u2019."));
    }

    // "their is", "their going to see", "there own", "they're hats", "over their."
    void checkTheirThereTheyre(int i)
    {
        const Word& w = m_words[size_t(i)];
        const bool their = w.key == QLatin1String("their");
        const bool there = w.key == QLatin1String("there");
        const bool theyre = w.key == QLatin1String("they're");
        if (!their && !there && !theyre)
            return;
        const QString useThere = fictionTr("Use \u2018there\u2019 to say where something is or that it exists.");
        const QString useTheir = fictionTr("Use \u2018their\u2019 when the following things belong to someone.");
        static const WordSet places = wordSet({"over", "out", "in", "up", "down", "back", "here", "from", "under"});
        if ((their || theyre) && places.contains(key(i - 1)) && plainGap(i) && stopAfter(i)) {
            add(i, i, withCaseOf(w.text, QStringLiteral("there")), useThere);
            return;
        }
        const Word* next = word(i + 1);
        if (!next || !plainGap(i + 1))
            return;
        if (their || theyre) {
            static const WordSet modals = wordSet({"has", "had", "will", "would", "must", "might", "could", "may"});
            const bool exists = beForms().contains(next->key)
                || (modals.contains(next->key) && plainGap(i + 2)
                    && (key(i + 2) == QLatin1String("be") || key(i + 2) == QLatin1String("been")));
            if (exists) {
                add(i, i, withCaseOf(w.text, QStringLiteral("there")), useThere);
                return;
            }
        }
        if (their || there) {
            // "their going to see", "there going to miss", "their not ready", "their coming up
            // the lane", "their late again": a gerund or a thing of theirs has a verb of its own
            // after it ("their going was sudden", "their coming caused a stir").
            bool theyAre = false;
            if (next->key == QLatin1String("gonna"))
                theyAre = true;
            else if (next->key == QLatin1String("going") && key(i + 2) == QLatin1String("to") && plainRun(i + 1, i + 3)
                     && word(i + 3) && tagOf(i + 3) == LexicalClass::verb)
                theyAre = true;
            else if (their && next->key == QLatin1String("not") && plainRun(i + 1, i + 2) && word(i + 2)) {
                static const WordSet after = wordSet({"a", "an", "the", "here", "there", "home", "yet", "going"});
                theyAre = after.contains(key(i + 2)) || tagOf(i + 2) == LexicalClass::adjective
                    // "Their not coming back tonight", but "their not knowing was a mercy"
                    || (opensClause(i) && key(i + 2).endsWith(QLatin1String("ing")) && !finiteVerbAhead(i + 3));
            } else if (opensClause(i) && !next->capitalised && next->key != QLatin1String("being")) {
                const QString& k = next->key;
                if (k.endsWith(QLatin1String("ing")) && k.size() > 4 && canBe(k, LexicalClass::verb))
                    theyAre = !finiteVerbAhead(i + 2) && !(word(i + 2) && plainGap(i + 2) && nounPhraseAt(i + 2));
                else if (their && describingWord(i + 1))
                    theyAre = predicateEndsAfter(i + 1);
            }
            if (theyAre) {
                addTheyAre(i);
                return;
            }
            if (their)
                return;
        }
        if (theyre) {
            // "they're car broke down": a possessive before one thing; several things must be
            // followed by their verb ("they're twins", but "they're shoes were muddy").
            if (!ownedAt(i + 1, true) || predicateNouns().contains(next->key))
                return;
            const bool one = singularNoun(i + 1);
            if (!one && !belongings().contains(next->key)
                && !(word(i + 2) && plainGap(i + 2) && (beForms().contains(key(i + 2)) || finiteVerbAhead(i + 2))))
                return;
            add(i, i, withCaseOf(w.text, QStringLiteral("their")), useTheir);
            return;
        }
        if (!ownedAt(i + 1))
            return;
        // "Were there children", "out there hands reached": there of place or existence.
        static const WordSet before = wordSet({"is", "are", "was", "were", "be", "been", "isn't", "aren't", "wasn't",
                                               "weren't", "out", "over", "up", "down", "in", "back", "here",
                                               "from", "to", "right", "under", "near", "around", "somewhere",
                                               "anywhere", "nowhere", "everywhere", "and", "then", "but", "get",
                                               "got", "go", "went", "there", "stay", "stayed", "live", "lived",
                                               "work", "worked", "sit", "sat", "stand", "stood", "stop", "stopped"});
        if (before.contains(key(i - 1)) || (i > 0 && !plainGap(i) && !sentenceStart(i)))
            return;
        // Fiction sets scenes with "there" before a verb that a noun could also spell ("There
        // lay", "There came"); only a word that follows as a thing of theirs counts.
        if (!belongings().contains(next->key) && word(i + 2) && plainGap(i + 2) && key(i + 2) != QLatin1String("and")
            && tagOf(i + 2) == LexicalClass::noun && !finiteVerbAhead(i + 2))
            return;
        add(i, i, withCaseOf(w.text, QStringLiteral("their")), useTheir);
    }

    // "your welcome.", "your a fool", "you're own", "is this you're coat", "I hope your happy"
    void checkYourYoure(int i)
    {
        const Word& w = m_words[size_t(i)];
        const Word* next = word(i + 1);
        if (!next || !plainGap(i + 1))
            return;
        if (w.key == QLatin1String("your")) {
            static const WordSet always = wordSet({"a", "an", "the", "gonna", "kidding", "joking", "lying", "so", "too"});
            static const WordSet closing = wordSet({"welcome", "right", "wrong", "late", "sure", "mad", "crazy", "sorry"});
            static const WordSet closingTails = wordSet({"again", "now", "today", "tonight", "enough", "already"});
            bool youAre = always.contains(next->key)
                || (closing.contains(next->key) && sentenceStart(i)
                    && (stopAfter(i + 1) || (plainGap(i + 2) && closingTails.contains(key(i + 2)) && stopAfter(i + 2))));
            if (!youAre && next->key == QLatin1String("going") && key(i + 2) == QLatin1String("to")
                && plainRun(i + 1, i + 3) && word(i + 3))
                youAre = tagOf(i + 3) == LexicalClass::verb;
            if (!youAre && next->key == QLatin1String("not") && plainRun(i + 1, i + 2) && word(i + 2)) {
                static const WordSet after = wordSet({"a", "an", "the", "here", "going", "listening"});
                // "your not telling me" after a verb of knowing reads "you are"; elsewhere it may
                // be a gerund ("your not telling me hurt").
                static const WordSet knowing = wordSet({"know", "knew", "think", "hope", "bet", "guess", "sure",
                                                        "if", "because", "said", "see", "swear"});
                youAre = after.contains(key(i + 2)) || tagOf(i + 2) == LexicalClass::adjective
                    || (key(i + 2).endsWith(QLatin1String("ing")) && knowing.contains(key(i - 1)) && plainGap(i));
            }
            // "I hope your happy now": a describing word alone, closing a clause that "your"
            // opens.
            if (!youAre && !next->capitalised && opensClause(i) && describingWord(i + 1))
                youAre = predicateEndsAfter(i + 1);
            if (youAre)
                add(i, i, contraction(withCaseOf(w.text, QStringLiteral("you")), "re"),
                    fictionTr("Use \u2018you\u2019re\u2019 for \u2018you are\u2019."));
            return;
        }
        if (w.key != QLatin1String("you're"))
            return;
        static const WordSet yours = wordSet({"own", "mother", "father", "sister", "brother", "son", "daughter", "wife",
                                              "husband", "friend", "house", "room", "hands", "eyes", "face", "hair",
                                              "name", "life", "heart", "coat", "hat", "horse", "sword", "mum", "dad",
                                              "mom", "ma", "pa"});
        QString owned = next->key;
        if (owned.endsWith(QLatin1String("'s")))
            owned.chop(2);
        // Any other thing: one of them ("you're step"), or several with their verb after.
        bool possessive = yours.contains(owned);
        if (!possessive && !predicateNouns().contains(owned) && ownedAt(i + 1, true))
            possessive = singularNoun(i + 1)
                || (word(i + 2) && plainGap(i + 2) && (beForms().contains(key(i + 2)) || finiteVerbAhead(i + 2)));
        if (possessive)
            add(i, i, withCaseOf(w.text, QStringLiteral("your")),
                fictionTr("Use \u2018your\u2019 to show possession before this noun."));
    }

    // "Whose there?", "the man who's horse went lame"
    void checkWhoseWhos(int i)
    {
        const Word& w = m_words[size_t(i)];
        const Word* next = word(i + 1);
        if (!next || !plainGap(i + 1))
            return;
        if (w.key == QLatin1String("whose")) {
            static const WordSet whoIs = wordSet({"a", "an", "the", "not", "been", "going", "gonna", "coming", "got"});
            static const WordSet placeWords = wordSet({"there", "here", "next", "that", "this", "it"});
            if (whoIs.contains(next->key) || (placeWords.contains(next->key) && stopAfter(i + 1)))
                add(i, i, contraction(withCaseOf(w.text, QStringLiteral("who")), "s"),
                    fictionTr("Use \u2018who\u2019s\u2019 for \u2018who is\u2019."));
            return;
        }
        if (w.key != QLatin1String("who's"))
            return;
        static const WordSet standalone = wordSet({"boss", "who", "next", "there", "here", "home", "it", "in", "out"});
        if (standalone.contains(next->key) || !ownedAt(i + 1, true) || !word(i + 2) || !plainGap(i + 2))
            return;
        if (beForms().contains(key(i + 2)) || finiteVerbAhead(i + 2))
            add(i, i, withCaseOf(w.text, QStringLiteral("whose")),
                fictionTr("Use \u2018whose\u2019 to show possession before this noun."));
    }

    bool isComparative(int i) const
    {
        const QString& k = m_words[size_t(i)].key;
        static const WordSet listed = wordSet({"more", "less", "fewer", "rather", "better", "worse", "further",
                                               "farther", "elder", "lesser"});
        if (listed.contains(k))
            return true;
        if (k == QLatin1String("other")) {
            // "the other then turned away"
            static const WordSet determiners = wordSet({"the", "an", "each", "every", "one", "some", "any", "no"});
            return !determiners.contains(key(i - 1));
        }
        static const WordSet notComparatives = wordSet({"ever", "never", "after", "under", "over", "together",
                                                        "whether", "either", "neither", "hither", "thither",
                                                        "later", "sooner", "earlier", "water", "former", "latter",
                                                        "upper", "inner", "outer", "utter", "proper", "bitter",
                                                        "sober", "tender", "slender", "clever", "eager", "super"});
        if (k.size() < 5 || !k.endsWith(QLatin1String("er")) || notComparatives.contains(k)
            || m_words[size_t(i)].capitalised)
            return false;
        for (const LexicalClass c : {LexicalClass::adjective, LexicalClass::adverb})
            for (const QString& lemma : LexicalTagger::lemmas(k, c))
                if (lemma != k)
                    return true;
        return false;
    }

    // "taller then his father", "rather then wait"
    void checkThenThan(int i)
    {
        const Word& w = m_words[size_t(i)];
        if (w.key != QLatin1String("then") || i == 0 || !plainGap(i))
            return;
        // The comparative may stand a few words back: "rather walk then wait", "more letters then
        // I could count".
        bool comparison = isComparative(i - 1);
        for (int back = 2; !comparison && back <= 3 && i - back >= 0 && plainGap(i - back + 1); ++back) {
            const QString& k = m_words[size_t(i - back)].key;
            comparison = k == QLatin1String("rather") || k == QLatin1String("more") || k == QLatin1String("less")
                || k == QLatin1String("fewer");
        }
        if (!comparison)
            return;
        for (int ahead = i + 1; ahead <= i + 4 && ahead < int(m_words.size()); ++ahead)
            if (m_words[size_t(ahead)].key == QLatin1String("than"))
                return;
        const Word* next = word(i + 1);
        if (!next || !plainGap(i + 1))
            return;
        // What follows "than" in a comparison; "then" of time takes other words ("better then,
        // before the war", "happier then in the old days").
        static const WordSet compared = wordSet(
            {"ever", "usual", "expected", "anyone", "anybody", "anything", "anywhere", "everyone", "everybody",
             "everything", "nothing", "nobody", "most", "all", "i", "he", "she", "we", "they", "you", "me", "him",
             "her", "us", "them", "a", "an", "the", "his", "my", "our", "their", "its", "your", "this", "that", "these",
             "those", "any", "some", "one", "two", "three", "four", "five", "ten", "half", "twice", "it", "wait",
             "i'd", "he'd", "she'd", "we'd", "they'd", "you'd", "i'm", "he's", "she's", "it's", "you're", "they're",
             "we're", "i've", "last", "yesterday", "mine", "yours", "hers", "ours", "theirs", "usually", "six", "seven",
             "eight", "nine", "eleven", "twelve", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty",
             "ninety", "hundred", "dozen", "a", "walk", "go", "stay", "die", "live", "wait"});
        // "would rather starve then beg": after "rather", a plain verb is the other choice.
        const bool ratherChoice = std::any_of(m_words.begin() + std::max(0, i - 3), m_words.begin() + i,
                                              [](const Word& b) { return b.key == QLatin1String("rather"); })
            && !next->capitalised && !next->key.endsWith(QLatin1String("ing")) && !next->key.endsWith(QLatin1String("ed"))
            && LexicalTagger::lemmas(next->key, LexicalClass::verb).contains(next->key);
        if (!compared.contains(next->key) && !(next->capitalised && !next->initialism) && !next->hasDigit && !ratherChoice)
            return;
        add(i, i, withCaseOf(w.text, QStringLiteral("than")), fictionTr("Use \u2018than\u2019 to make a comparison."));
    }

    // "It was to late", "far to many": "to" where a degree is meant. An infinitive after "was
    // to" takes a plain verb ("was to blame", "was to marry"), never a describing word.
    void checkToToo(int i)
    {
        const Word& w = m_words[size_t(i)];
        if (w.key != QLatin1String("to") || i == 0 || !plainRun(i - 1, i + 1) || !word(i + 1))
            return;
        static const WordSet linking = wordSet({"is", "was", "were", "are", "am", "be", "been", "being", "it's",
                                                "that's", "seemed", "seems", "felt", "feels", "looked", "looks",
                                                "grew", "got", "far", "way", "much"});
        const Word& next = m_words[size_t(i + 1)];
        if (!linking.contains(key(i - 1)) || next.capitalised || next.hasDigit)
            return;
        const QString& k = next.key;
        const bool describing = canBe(k, LexicalClass::adjective) && !canBe(k, LexicalClass::noun)
            && (!canBe(k, LexicalClass::verb) || k.endsWith(QLatin1String("ed")));
        static const WordSet degree = wordSet({"many", "much", "few", "little", "late", "early", "soon", "often",
                                               "long", "far", "well", "bad", "good"});
        if (!describing && !degree.contains(k))
            return;
        // The degree is its own phrase: the clause ends, or goes on with "to", "for", "by" or "now".
        static const WordSet after = wordSet({"to", "for", "by", "now", "and", "but", "even", "already", "anyway"});
        // "far to many" needs nothing after it; "to little avail", "to good purpose" stand.
        if (!stopAfter(i + 1) && !(plainGap(i + 2) && after.contains(key(i + 2))) && k != QLatin1String("many"))
            return;
        add(i, i, withCaseOf(w.text, QStringLiteral("too")), fictionTr("Use ‘too’ to mean ‘more than enough’."));
    }

    // "could of known"
    void checkModalOf(int i)
    {
        static const WordSet modals = wordSet({"could", "should", "would", "must", "might"});
        const Word& w = m_words[size_t(i)];
        if (!modals.contains(w.key) || key(i + 1) != QLatin1String("of") || !plainRun(i, i + 2)
            || !word(i + 2))
            return;
        // "could of course", "the best she could of the lot"
        static const WordSet notVerbs = wordSet({"course", "the", "a", "an", "his", "her", "their", "my", "our",
                                                 "your", "its", "them", "him", "us", "me", "it", "this", "that",
                                                 "these", "those", "which", "whom", "all", "any", "some", "what"});
        if (notVerbs.contains(key(i + 2)) || m_words[size_t(i + 2)].capitalised)
            return;
        add(i, i + 1, w.text + m_text.mid(w.end, m_words[size_t(i + 1)].start - w.end) + QStringLiteral("have"),
            fictionTr("Use \u2018have\u2019 after \u2018%1\u2019, not \u2018of\u2019.").arg(w.key));
    }

    enum class Number { singular, plural, unknown };

    Number numberOfHead(const QString& k) const
    {
        // Heads that count or share out what follows take the verb of the "of" phrase: "a number
        // of men were", "the rest of the salt was", "the three of them were".
        static const WordSet sharing = wordSet(
            {"number", "lot", "lots", "couple", "pair", "handful", "host", "majority", "minority", "rest", "remainder",
             "half", "third", "quarter", "part", "portion", "proportion", "percentage", "percent", "fraction", "share",
             "bulk", "plenty", "variety", "kind", "sort", "type", "kinds", "sorts", "types", "series", "set", "dozen",
             "dozens", "score", "scores", "hundred", "hundreds", "thousand", "thousands", "million", "millions",
             "total", "group", "crowd", "band", "crew", "team", "family", "staff", "flock", "herd", "pack", "gang",
             "swarm", "troop", "army", "company", "party", "committee", "council", "body", "range", "mass", "whole",
             "best", "worst", "most", "least", "first", "last", "one", "two", "three", "four", "five", "six", "seven",
             "eight", "nine", "ten", "both", "all", "none", "each", "either", "neither", "poor", "rich", "young", "old",
             "dead", "living", "wounded", "sick", "elderly", "faithful", "wicked", "brave", "blind", "likes", "remains",
             "sheep", "deer", "fish", "salmon", "trout", "aircraft", "offspring", "species", "moose", "swine", "bison",
             "cod", "means", "news", "physics", "mathematics", "politics", "ethics", "economics", "measles", "lens",
             "summons", "corps", "chaos", "gallows", "barracks", "headquarters", "crossroads", "works", "odds",
             "weeks", "years", "days", "hours", "months", "miles", "minutes", "seconds", "pounds", "dollars", "nights",
             "decades", "centuries", "yards", "feet", "inches", "leagues", "acres", "tons", "gallons", "shillings",
             "pence", "coins", "generations", "ages", "lifetimes", "seasons", "winters", "summers"});
        if (sharing.contains(k))
            return Number::unknown;
        static const WordSet irregular = wordSet({"men", "women", "children", "people", "teeth", "mice", "geese",
                                                  "oxen", "police", "cattle", "folk", "gentlemen", "townsfolk",
                                                  "kinsmen", "brethren", "lice", "dice"});
        if (irregular.contains(k))
            return Number::plural;
        const QStringList nouns = LexicalTagger::lemmas(k, LexicalClass::noun);
        if (nouns.isEmpty())
            return Number::unknown;
        if (k.endsWith(u's')) {
            if (k.endsWith(QLatin1String("ss")) || k.endsWith(QLatin1String("us")) || k.endsWith(QLatin1String("is")))
                return nouns.contains(k) ? Number::singular : Number::unknown;
            // Plural when a shorter base form is listed ("windows" is also a name of its own, but
            // "window" is there); a noun that is only its own base form ("news", "lens") says nothing.
            return std::any_of(nouns.cbegin(), nouns.cend(), [&](const QString& n) { return n.size() < k.size(); })
                ? Number::plural
                : Number::unknown;
        }
        if (k.endsWith(QLatin1String("men")))
            return Number::plural;
        return nouns.contains(k) ? Number::singular : Number::unknown;
    }

    // "The crates of salt was stacked"
    void checkOfPhraseAgreement(int i)
    {
        const Word& w = m_words[size_t(i)];
        static const WordSet determiners = wordSet({"the", "these", "those", "his", "her", "their", "my", "our", "your",
                                                    "its", "a", "an", "this", "that", "every", "each", "another", "two",
                                                    "three", "four", "five", "several", "many", "both"});
        if (w.speech || !determiners.contains(w.key) || !sentenceStart(i))
            return;
        int head = i + 1;
        if (!word(head) || !plainGap(head))
            return;
        // One describing word may stand before the head noun: "The old crates of salt".
        static const WordSet prepositions = wordSet({"of", "from", "to", "in", "on", "at", "near", "behind", "beside",
                                                     "under", "inside", "outside", "above", "below", "beyond", "along",
                                                     "for", "about", "across", "around", "by", "beneath"});
        if (!prepositions.contains(key(head + 1)) && word(head + 1) && plainGap(head + 1)
            && tagOf(head) == LexicalClass::adjective)
            ++head;
        if (!prepositions.contains(key(head + 1)) || !plainRun(i, head + 1) || m_words[size_t(head)].capitalised)
            return;
        // The verb right after the "of" phrase, within a few words and before any clause or list.
        static const WordSet singularVerbs = wordSet({"is", "was", "has", "isn't", "wasn't", "hasn't"});
        static const WordSet pluralVerbs = wordSet({"are", "were", "have", "aren't", "weren't", "haven't"});
        static const WordSet breaks = wordSet({"and", "or", "nor", "who", "whom", "whose", "which", "that", "where",
                                               "when", "with", "but", "as", "than", "i", "he", "she", "we", "they",
                                               "you", "it", "there", "to", "what"});
        int verb = -1;
        for (int k = head + 2; k <= head + 6 && k < int(m_words.size()); ++k) {
            if (!plainGap(k))
                return;
            const QString& wk = m_words[size_t(k)].key;
            if (singularVerbs.contains(wk) || pluralVerbs.contains(wk)) {
                verb = k;
                break;
            }
            if (breaks.contains(wk) || wk.contains(u'\''))
                return;
        }
        if (verb < head + 3)
            return;
        const Number number = numberOfHead(m_words[size_t(head)].key);
        static const WordSet singularDeterminers = wordSet({"a", "an", "this", "that", "every", "each", "another"});
        static const WordSet pluralDeterminers = wordSet({"these", "those", "two", "three", "four", "five", "several",
                                                          "many", "both"});
        const QString& v = m_words[size_t(verb)].key;
        static const QHash<QString, QString> toPlural{{"is", "are"}, {"was", "were"}, {"has", "have"},
                                                      {"isn't", "aren't"}, {"wasn't", "weren't"}, {"hasn't", "haven't"}};
        static const QHash<QString, QString> toSingular{{"are", "is"}, {"were", "was"}, {"have", "has"},
                                                        {"aren't", "isn't"}, {"weren't", "wasn't"}, {"haven't", "hasn't"}};
        QString replacement;
        if (number == Number::plural && singularVerbs.contains(v) && !singularDeterminers.contains(w.key))
            replacement = toPlural.value(v);
        else if (number == Number::singular && pluralVerbs.contains(v) && !pluralDeterminers.contains(w.key))
            replacement = toSingular.value(v);
        if (replacement.isEmpty())
            return;
        replacement.replace(u'\'', m_apostrophe);
        add(verb, verb, withCaseOf(m_words[size_t(verb)].text, replacement),
            fictionTr("Use \u2018%1\u2019 to agree with the subject \u2018%2\u2019.")
                .arg(replacement, m_words[size_t(head)].text));
    }

    // "She opened door.", "He lifted heavy lantern from the hook."
    void checkMissingArticle(int i)
    {
        const Word& w = m_words[size_t(i)];
        static const WordSet handling = wordSet(
            {"opened", "closed", "shut", "unlocked", "locked", "took", "grabbed", "seized", "held", "lifted",
             "carried", "found", "dropped", "lit", "raised", "bought", "sold", "stole", "fetched", "brought", "pushed",
             "pulled", "kicked", "threw", "tossed", "built", "placed", "hid", "wore", "polished", "mended", "filled",
             "emptied", "unwrapped", "wrapped", "snatched", "clutched", "gripped", "packed", "unpacked",
             "sharpened", "examined", "studied", "wrote", "signed", "sealed"});
        // Verbs that take a bare noun in set phrases ("drew sword", "passed water") but want an
        // article before a described thing: "drew long knife".
        static const WordSet handlingDescribed = wordSet(
            {"drew", "handed", "passed", "hung",
             "laid", "rolled", "dragged", "hauled", "pocketed", "loaded", "carved", "painted", "baked", "borrowed",
             "rented", "lent", "owned", "fixed", "repaired", "smashed", "cracked", "tore", "unfolded", "folded",
             "tied", "untied", "fastened", "swung", "brandished", "wielded", "hoisted", "planted", "cleaned",
             "washed", "lowered", "unrolled", "unsheathed", "buried", "dug"});
        // The verb first: it is the rarest part of the shape, and the subject test may ask the tagger.
        const auto handles = [&](const QString& k) { return handling.contains(k) || handlingDescribed.contains(k); };
        if (w.speech || !(handles(key(i + 1)) || handles(key(i + 2))))
            return;
        static const WordSet pronouns = wordSet({"he", "she", "they", "i", "we", "you"});
        static const WordSet notNames = wordSet({"then", "and", "but", "so", "now", "later", "soon", "finally", "slowly",
                                                 "quickly", "again", "still", "once", "someone", "somebody", "nobody",
                                                 "everyone", "it", "this", "that", "who", "one"});
        static const WordSet determiners = wordSet({"the", "his", "her", "their", "my", "our", "that", "this"});
        const bool subject = pronouns.contains(w.key)
            || (w.capitalised && !w.initialism && !notNames.contains(w.key) && !w.key.contains(u'\''))
            || (i > 0 && !w.capitalised && determiners.contains(key(i - 1)) && plainGap(i)
                && !m_words[size_t(i - 1)].speech && (tagOf(i) == LexicalClass::noun || canBe(w.key, LexicalClass::noun)));
        if (!subject)
            return;
        int verb = i + 1;
        if (word(verb) && key(verb).endsWith(QLatin1String("ly")) && plainGap(verb) && tagOf(verb) == LexicalClass::adverb)
            ++verb;
        if (!word(verb) || !plainRun(i, verb) || !handles(key(verb)))
            return;
        static const WordSet things = wordSet(
            {"door", "window", "gate", "key", "knife", "sword", "dagger", "book", "letter", "map", "candle", "lamp",
             "lantern", "cup", "mug", "bottle", "box", "bag", "basket", "coat", "cloak", "jacket", "hat", "chair",
             "stool", "table", "ladder", "envelope", "bucket", "jar", "pistol", "gun", "rifle", "spoon", "fork",
             "plate", "bowl", "ring", "necklace", "umbrella", "shovel", "spade", "axe", "hammer", "torch", "blanket",
             "pillow", "drawer", "chest", "trunk", "purse", "wallet", "apple", "egg", "loaf", "parcel", "package",
             "newspaper", "notebook", "pen", "pencil", "phone", "cigarette", "kettle", "satchel", "suitcase", "crate",
             "barrel", "lid", "latch", "shutter", "helmet", "shield", "brush", "comb", "mirror", "photograph",
             "picture", "card", "ticket", "stick", "branch", "blade", "saucer", "tray", "jug", "flask", "pouch",
             "scroll", "cart", "wagon", "rug", "mat", "cushion", "glove", "boot", "shoe", "scarf", "belt"});
        // What a thing may be made of, standing before it as a describing word: "glass jar".
        static const WordSet materials = wordSet({"glass", "stone", "iron", "tin", "brass", "silver", "gold", "leather",
                                                  "clay", "paper", "copper", "oak", "pewter", "steel", "bone", "wicker",
                                                  "willow", "canvas", "rope", "wool", "straw", "pine", "ash", "elm"});
        // Stuff and abstractions, which take no article: "carried fresh water", "wore black silk",
        // "held high office".
        static const WordSet uncounted = wordSet(
            {"water", "bread", "wood", "silk", "velvet", "wool", "cotton", "linen", "leather", "news", "hope",
             "courage", "care", "notice", "office", "milk", "wine", "beer", "ale", "tea", "coffee", "meat", "fish",
             "cheese", "butter", "salt", "sugar", "flour", "oil", "gold", "silver", "iron", "steel", "stone", "money",
             "food", "clothing", "furniture", "luggage", "baggage", "equipment", "advice", "information", "work",
             "evidence", "fuel", "coal", "grain", "hay", "straw", "rope", "string", "cloth", "lace", "fur", "ice",
             "snow", "rain", "smoke", "fire", "light", "air", "blood", "sand", "dust", "mud", "earth", "soil", "grass",
             "timber", "firewood", "glass", "ammunition", "powder", "shot", "ink", "paint", "soap", "medicine",
             "tobacco", "rice", "corn", "wheat", "soup", "porridge", "stew", "fruit", "rum", "gin", "whisky",
             "whiskey", "brandy", "cream", "honey", "jam", "chocolate", "oats", "barley", "peat", "cash", "treasure",
             "marble", "brass", "copper", "tin", "lead", "wax", "parchment", "canvas", "mail", "armour", "armor",
             "gear", "kit", "stock", "cargo", "freight", "rubbish", "junk", "time", "trouble", "pleasure", "pain",
             "comfort", "interest", "pride", "delight", "offence", "offense", "heart", "shape", "form", "place",
             "part", "hold", "aim", "charge", "command", "control", "power", "credit", "blame", "leave", "note",
             "account", "advantage", "shelter", "refuge", "action", "breath", "root", "cover", "root", "sail",
             "ground", "speed", "weight", "strength", "silence", "warmth", "attention", "effort", "stock", "watch",
             "order", "rest", "sleep", "fright", "fear", "flight", "heed", "issue", "length", "cloth", "poison",
             "wealth", "clay", "string", "thread", "yarn", "paper", "lumber", "supper", "dinner", "lunch",
             "breakfast", "mass", "sight", "view", "company", "shame", "space", "room", "sense", "wisdom", "luck",
             "fortune", "cheer", "joy", "meaning", "purpose", "value", "importance", "emphasis", "stress", "relief",
             "peace", "harm", "damage", "justice", "mercy", "grace", "favour", "favor", "permission", "help",
             "support", "love", "hate", "anger", "fury", "rage", "grief", "sorrow", "guilt", "faith", "trust",
             "doubt", "suspicion", "mischief", "havoc", "chaos", "ruin", "weather", "music", "noise", "life",
             "promise", "rank", "verse", "history", "store", "claim", "siege", "interest", "esteem", "regard",
             "respect", "affection", "pity", "sympathy", "patience", "skill", "knowledge", "experience", "practice",
             "training", "service", "duty", "responsibility", "authority", "influence", "wealth", "property",
             "land", "territory", "country", "ground", "terrain", "flesh", "skin", "hair", "fuel", "cargo", "mail",
             "post", "word", "counsel", "council", "court", "law", "art", "poetry", "prose", "news", "shelter"});
        int noun = verb + 1;
        const int firstAfter = noun;
        for (int adjectives = 0; adjectives < 2 && word(noun) && !things.contains(key(noun)); ++adjectives) {
            const Word& a = m_words[size_t(noun)];
            const std::optional<LexicalClass> tag = tagOf(noun);
            const bool describes = tag == LexicalClass::adjective
                || (tag != LexicalClass::noun && canBe(a.key, LexicalClass::adjective))
                || (materials.contains(a.key) && word(noun + 1));
            if (a.capitalised || a.hasDigit || !describes)
                break;
            ++noun;
        }
        // A bare noun only after the verbs of handling, and only one of the listed things.
        if (noun == firstAfter && (!handling.contains(key(verb)) || !things.contains(key(noun))))
            return;
        if (!word(noun) || !plainRun(verb, noun) || m_words[size_t(noun)].capitalised)
            return;
        // After a describing word any single countable thing will do: "drew long knife".
        const bool thing = things.contains(key(noun))
            || (noun > firstAfter && !uncounted.contains(key(noun)) && singularNoun(noun)
                && (thingWord(noun) || tagOf(noun) == LexicalClass::noun));
        if (!thing)
            return;
        static const WordSet follows = wordSet({"and", "but", "with", "on", "in", "into", "onto", "to", "from", "by",
                                                "behind", "under", "over", "against", "for", "at", "off", "up", "down",
                                                "out", "away", "back", "open", "shut", "aside", "again", "then"});
        if (!stopAfter(noun) && !(plainGap(noun + 1) && follows.contains(key(noun + 1))))
            return;
        const Word& first = m_words[size_t(firstAfter)];
        const Sound sound = soundOf(first.key);
        if (sound == Sound::unknown)
            return;
        const QString article = sound == Sound::vowel ? QStringLiteral("an") : QStringLiteral("a");
        add(firstAfter, firstAfter, article + u' ' + first.text,
            fictionTr("Add \u2018%1\u2019 before this singular noun phrase.").arg(article));
    }

    const QString& m_text;
    const TextRange m_paragraph;
    const QChar m_apostrophe;
    std::vector<Word> m_words;
    std::optional<LexicalTagger> m_tagger;
    std::vector<LocalProofreadingSuggestion> m_found;
};

} // namespace

QChar apostropheOf(const QString& text)
{
    for (int i = 1; i + 1 < text.size(); ++i)
        if (isApostrophe(text.at(i)) && text.at(i - 1).isLetter() && text.at(i + 1).isLetter())
            return text.at(i);
    return QChar(0x2019);
}

std::vector<LocalProofreadingSuggestion> suggestions(const QString& text, TextRange paragraph,
                                                     const std::vector<TextSpan>& speech, QChar apostrophe)
{
    paragraph.location = std::clamp(paragraph.location, 0, int(text.size()));
    paragraph.length = std::clamp(paragraph.length, 0, int(text.size()) - paragraph.location);
    if (paragraph.length == 0)
        return {};
    return ParagraphChecks(text, paragraph, speech, apostrophe).run();
}

} // namespace mirefell::FictionGrammarChecks
