#pragma once

#include "platform/text/AttributedString.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mirefell {

enum class LexicalClass { noun, verb, adjective, adverb, pronoun, conjunction };

// The part of speech of English words in running text, from WordNet's tables (the Debian package
// wordnet-base) with closed-class word lists and two neighbour rules:
//  - pronouns, conjunctions and auxiliaries come from fixed lists; determiners and prepositions
//    have no class;
//  - any other word takes the classes WordNet lists for it or for its base form (WordNet's
//    exception lists and suffix rules), and among them
//  - after a determiner or a possessive a noun is preferred to a verb, after a subject pronoun a
//    verb to a noun, and remaining ties go to the class whose senses WordNet's tagged corpus met
//    most often.
// WordNet's own C library keeps static buffers and is not thread-safe, so its files are read
// once into memory tables shared by every tagger; a tagger itself belongs to one thread.
class LexicalTagger {
public:
    explicit LexicalTagger(const QString& text = {});

    void setText(const QString& text);
    const QString& text() const { return m_text; }

    // The class of the word that holds `position` (a UTF-16 offset of the text); none for a
    // position off a word, for a word of no class (determiners, prepositions, names WordNet
    // lacks, numbers) or one off character boundaries.
    std::optional<LexicalClass> tag(int position) const;
    // The word's base form for the class it was tagged with ("tins" gives "tin", "said" gives
    // "say"); the lower-cased word when it has none.
    QString lemma(int position) const;
    // The base forms WordNet gives `word` in `wordClass`, the word itself first when listed.
    static QStringList lemmas(const QString& word, LexicalClass wordClass);

    // Where the tables are read from: $MIREFELL_WORDNET_PATH when set, else /usr/share/wordnet.
    static QString dictionaryFolder();
    // Whether WordNet's tables could be read.
    static bool isAvailable();

private:
    struct Decision {
        std::optional<LexicalClass> wordClass;
        QString lemma;
    };
    // The words around `position` (a stretch cut at white space) and the index of the one that
    // holds it, or -1: tagging one word never segments the whole text.
    int wordsAround(int position, QList<TextRange>& words) const;
    Decision decide(const QList<TextRange>& words, int index) const;

    QString m_text;
};

} // namespace mirefell
