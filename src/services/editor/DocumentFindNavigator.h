#pragma once
// Find and replace rules that both editors share: the query, the status the find bar shows,
// matching (case, whole word), stepping with wrap-around and the attributed replacement text.

#include "platform/text/AttributedString.h"

#include <optional>
#include <vector>

namespace mirefell {

struct DocumentFindQuery {
    QString query{};
    QString replacement{};
    bool matchCase = false;
    bool wholeWord = false;

    bool isEmpty() const { return query.isEmpty(); }
    bool hasSameSearchCriteria(const DocumentFindQuery& other) const
    {
        return query == other.query && matchCase == other.matchCase && wholeWord == other.wholeWord;
    }
    bool operator==(const DocumentFindQuery&) const = default;
};

struct DocumentFindStatus {
    int matchCount = 0;
    std::optional<int> currentMatchIndex;

    std::optional<int> currentMatchNumber() const
    {
        if (!currentMatchIndex || matchCount <= 0)
            return std::nullopt;
        return *currentMatchIndex + 1;
    }
    static DocumentFindStatus empty() { return {}; }
    bool operator==(const DocumentFindStatus&) const = default;
};

enum class DocumentFindDirection { next, previous };

namespace DocumentFindNavigator {

std::optional<QString> suggestedQuery(const QString& selectedText, int maxLength = 120);
// Non-overlapping matches in text order. Works on the raw text of a document as well (block
// separators are not word characters).
std::vector<TextRange> matches(const QString& text, const DocumentFindQuery& query);
std::optional<int> nextIndex(int from, int count, DocumentFindDirection direction);
// The replacement carrying every attribute of the match's first character.
AttributedString replacementString(TextRange match, const AttributedString& text, const QString& replacement);

} // namespace DocumentFindNavigator

} // namespace mirefell
