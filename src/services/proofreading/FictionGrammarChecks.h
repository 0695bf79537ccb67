#pragma once
// The everyday English slips the grammar checker reports beside the proofreading rules: a word
// written twice ("The the"), "a" before a vowel sound and "an" before a consonant sound,
// its/it's, their/there/they're, your/you're and whose/who's (told apart by the words that
// follow: a thing after a possessive, a verb form or a short predicate after a subject), "then"
// in a comparison, "could of", a verb that agrees with the noun of an "of" phrase instead of its
// subject, and a singular thing handled with no article ("opened door", "drew long knife").
//
// Each check looks for a narrow shape of words and then asks the word tables; it stays quiet
// wherever fiction has a good reason to bend the rule: names and titles (capitalised words,
// initialisms), interrupted speech, archaic and dialect voice inside quotation marks, idioms
// with bare nouns ("took place", "drew sword"). A check that cannot tell stays silent.
//
// One pass over the words of a paragraph, with a fixed look-ahead: the cost is linear in the
// paragraph's length. Safe to call from several threads at once.

#include "services/proofreading/LocalProofreadingSource.h"

#include <QString>

#include <vector>

namespace mirefell::FictionGrammarChecks {

// The findings in `paragraph` of `text` (ranges of `text`, whole words, in text order), each
// with the replacement of its whole range. `speech` lists the spans of quoted speech (offsets of
// `text`, ordered by start); `apostrophe` is the mark the manuscript writes in contractions.
std::vector<LocalProofreadingSuggestion> suggestions(const QString& text, TextRange paragraph,
                                                     const std::vector<TextSpan>& speech = {},
                                                     QChar apostrophe = QChar(0x2019));

// The apostrophe between two letters that `text` uses first, else the typographic one.
QChar apostropheOf(const QString& text);

} // namespace mirefell::FictionGrammarChecks
