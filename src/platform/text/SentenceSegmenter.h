#pragma once

#include "platform/text/AttributedString.h"

#include <QList>
#include <QString>

namespace mirefell {

// Sentences and words of English prose, by ICU's break rules with the locale "en@ss=standard", which
// keeps "Mr." and "Dr." inside their sentence. Offsets are UTF-16 units of the text passed in. Safe to
// call from any thread: every thread segments with its own copy of the break rules.
class SentenceSegmenter {
public:
    // The sentences that start inside `within` (the whole text when `within` is empty), in order and
    // without overlap. Each range runs from one boundary to the next, so it keeps the white space after
    // its sentence; callers that want bare sentences trim.
    static QList<TextRange> sentences(const QString& text, TextRange within = {});

    // The word tokens inside `within` (the whole text when empty): letters, numbers and ideographs,
    // never punctuation or white space. "don't" and "mother's" are one word each.
    static QList<TextRange> words(const QString& text, TextRange within = {});
};

} // namespace mirefell
