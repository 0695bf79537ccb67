#pragma once

#include "platform/text/AttributedString.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct URegularExpression;

namespace mirefell {

// A regular expression in ICU syntax (look-behind, \p{..} classes, \A and \z, inline (?i:..)
// groups), matched on a QString's own UTF-16 buffer so every offset is a UTF-16 unit of the text.
// Unlike QRegularExpression it can search inside a range while its look-arounds see the text
// around it (transparent bounds), and its \b is ICU's.
//
// The pattern is compiled once; a matcher is cloned from it for each thread that searches at the
// same time, so one IcuRegex may be shared by every thread.
class IcuRegex {
public:
    struct Match {
        // Index 0 is the whole match; a group that took no part has location -1.
        std::vector<TextRange> groups;

        TextRange range() const { return groups.front(); }
        TextRange group(int index) const;
        bool has(int index) const { return group(index).location >= 0; }
        QString text(const QString& in, int index = 0) const;
    };

    struct Options {
        // Search only inside this range of the text (the whole text when absent).
        std::optional<TextRange> within;
        // Look-arounds and \b may see the text outside `within`.
        bool transparentBounds = false;
        // ^, $, \A and \z match at the ends of `within` (ICU's default) instead of only at the
        // ends of the whole text.
        bool anchoringBounds = true;
    };

    explicit IcuRegex(const QString& pattern);
    ~IcuRegex();
    IcuRegex(const IcuRegex&) = delete;
    IcuRegex& operator=(const IcuRegex&) = delete;

    bool isValid() const { return m_compiled != nullptr; }
    const QString& pattern() const { return m_pattern; }

    std::vector<Match> matches(const QString& text, const Options& options) const;
    std::vector<Match> matches(const QString& text) const { return matches(text, Options{}); }
    std::optional<Match> firstMatch(const QString& text, const Options& options) const;
    std::optional<Match> firstMatch(const QString& text) const { return firstMatch(text, Options{}); }
    bool found(const QString& text) const { return firstMatch(text).has_value(); }

private:
    struct Pool;
    template <class Visit>
    void search(const QString& text, const Options& options, Visit&& visit) const;

    QString m_pattern;
    URegularExpression* m_compiled = nullptr;
    std::unique_ptr<Pool> m_pool;
};

} // namespace mirefell
