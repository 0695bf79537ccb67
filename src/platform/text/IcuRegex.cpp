/*
 * Compiles a pattern once and runs searches on clones of it. Both public searches go through one
 * private routine, which borrows a matcher from a locked pool, points it at the text, hands each
 * match to a callback and returns the matcher. The callback's answer decides whether the search
 * goes on. A pattern that does not compile leaves a null handle, and every search then finds
 * nothing.
 */
#include "platform/text/IcuRegex.h"

#include <unicode/uregex.h>

#include <algorithm>
#include <mutex>

namespace mirefell {

// Matchers not in use, cloned from the compiled pattern; a search takes one and gives it back.
struct IcuRegex::Pool {
    std::mutex lock;
    std::vector<URegularExpression*> idle;
};

TextRange IcuRegex::Match::group(int index) const
{
    // An index outside the pattern's groups gives the same answer as a group that took no part, so
    // callers need one test for both.
    if (index < 0 || index >= int(groups.size()))
        return {-1, 0};
    return groups[size_t(index)];
}

QString IcuRegex::Match::text(const QString& in, int index) const
{
    const TextRange r = group(index);
    return r.location < 0 ? QString() : in.mid(r.location, r.length);
}

IcuRegex::IcuRegex(const QString& pattern) : m_pattern(pattern), m_pool(std::make_unique<Pool>())
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    m_compiled = uregex_open(reinterpret_cast<const UChar*>(m_pattern.utf16()), int32_t(m_pattern.size()), 0,
                             &parseError, &status);
    if (U_FAILURE(status)) {
        if (m_compiled)
            uregex_close(m_compiled);
        m_compiled = nullptr;
    }
}

// Only idle matchers are closed here; one lent to a running search is not in the pool, so every
// search must have ended first.
IcuRegex::~IcuRegex()
{
    for (URegularExpression* matcher : m_pool->idle)
        uregex_close(matcher);
    if (m_compiled)
        uregex_close(m_compiled);
}

template <class Visit>
void IcuRegex::search(const QString& text, const Options& options, Visit&& visit) const
{
    if (!m_compiled)
        return;
    URegularExpression* matcher = nullptr;
    {
        // The lock covers only taking a matcher, so searches on several threads run side by side,
        // each with its own.
        std::lock_guard guard(m_pool->lock);
        if (!m_pool->idle.empty()) {
            matcher = m_pool->idle.back();
            m_pool->idle.pop_back();
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher) {
        matcher = uregex_clone(m_compiled, &status);
        if (U_FAILURE(status) || !matcher)
            return;
    }
    const int size = int(text.size());
    int start = 0, end = size;
    // The range is cut to the text: 8 to 13 in a text of 10 units is searched as 8 to 10.
    if (options.within) {
        start = std::clamp(options.within->location, 0, size);
        end = std::clamp(options.within->end(), start, size);
    }
    uregex_setText(matcher, reinterpret_cast<const UChar*>(text.utf16()), size, &status);
    // Setting the text resets the region, so the region has to come second. Both bounds flags are
    // set every time because a pooled matcher keeps those of its last search.
    uregex_setRegion(matcher, start, end, &status);
    uregex_useTransparentBounds(matcher, options.transparentBounds, &status);
    uregex_useAnchoringBounds(matcher, options.anchoringBounds, &status);
    const int groupCount = uregex_groupCount(matcher, &status);
    while (U_SUCCESS(status) && uregex_findNext(matcher, &status) && U_SUCCESS(status)) {
        Match match;
        match.groups.reserve(size_t(groupCount) + 1);
        for (int g = 0; g <= groupCount; ++g) {
            const int from = uregex_start(matcher, g, &status);
            const int to = uregex_end(matcher, g, &status);
            // For (a)|(b) on "b", the groups are {0, 1}, {-1, 0} and {0, 1}.
            match.groups.push_back(from < 0 ? TextRange{-1, 0} : TextRange{from, to - from});
        }
        if (!visit(std::move(match)))
            break;
    }
    // Never leave a pooled matcher pointing into the caller's buffer.
    UErrorCode reset = U_ZERO_ERROR;
    // ICU keeps the pointer without copying, so the buffer is static to outlive the call.
    static const UChar empty[1] = {0};
    uregex_setText(matcher, empty, 0, &reset);
    std::lock_guard guard(m_pool->lock);
    m_pool->idle.push_back(matcher);
}

std::vector<IcuRegex::Match> IcuRegex::matches(const QString& text, const Options& options) const
{
    std::vector<Match> result;
    search(text, options, [&](Match&& match) {
        result.push_back(std::move(match));
        return true;
    });
    return result;
}

std::optional<IcuRegex::Match> IcuRegex::firstMatch(const QString& text, const Options& options) const
{
    std::optional<Match> result;
    search(text, options, [&](Match&& match) {
        result = std::move(match);
        return false;
    });
    return result;
}

} // namespace mirefell
