#pragma once
// The passage a proofreading run looked at, and one suggestion it made. Ranges are in UTF-16
// units of the editor's whole text.

#include "platform/text/AttributedString.h"

#include <QString>

#include <vector>

namespace mirefell {

struct LocalProofreadingSource {
    QString id;
    TextRange range;
    QString text;
    std::vector<TextRange> chapterRanges;
    QString documentID;
    int revision = 0;
    // The editor's whole text when the passage was captured: a suggestion applies only while
    // the text is still exactly this.
    QString manuscript;
};

struct LocalProofreadingSuggestion {
    TextRange range;
    QString original;
    QString replacement;
    QString category;
    QString reason;
};

} // namespace mirefell
