#include "platform/text/SentenceSegmenter.h"

#include <unicode/brkiter.h>
#include <unicode/filteredbrk.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace mirefell {

namespace {

enum class SegmentUnit { sentence, word };

// Building break rules with their suppressions reads ICU's data files; it is done once per thread and unit.
// BreakIterator objects are not thread-safe, so each thread keeps its own.
icu::BreakIterator* segmentIterator(SegmentUnit unit)
{
    thread_local std::unique_ptr<icu::BreakIterator> sentenceIterator;
    thread_local std::unique_ptr<icu::BreakIterator> wordIterator;
    auto& slot = unit == SegmentUnit::sentence ? sentenceIterator : wordIterator;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale("en@ss=standard");
        if (unit == SegmentUnit::word) {
            slot.reset(icu::BreakIterator::createWordInstance(locale, status));
        } else {
            // ICU's English list keeps "Mr." and "Mrs." but not "Dr.", which in fiction is nearly always
            // a title ("Dr. Moss"), so it joins the list.
            std::unique_ptr<icu::FilteredBreakIteratorBuilder> builder(
                icu::FilteredBreakIteratorBuilder::createInstance(locale, status));
            if (U_SUCCESS(status))
                builder->suppressBreakAfter(icu::UnicodeString(u"Dr."), status);
            icu::BreakIterator* plain = icu::BreakIterator::createSentenceInstance(locale, status);
            if (U_SUCCESS(status))
                slot.reset(builder->wrapIteratorWithFilter(plain, status));
            else
                delete plain;
        }
        if (U_FAILURE(status))
            slot.reset();
    }
    return slot.get();
}

TextRange clampedRange(const QString& text, TextRange within)
{
    const int size = int(text.size());
    if (within.location == 0 && within.length == 0)
        return {0, size};
    const int start = std::clamp(within.location, 0, size);
    const int end = std::clamp(within.end(), start, size);
    return {start, end - start};
}

} // namespace

QList<TextRange> SentenceSegmenter::sentences(const QString& text, TextRange within)
{
    QList<TextRange> result;
    const TextRange range = clampedRange(text, within);
    if (range.length == 0)
        return result;
    icu::BreakIterator* iterator = segmentIterator(SegmentUnit::sentence);
    if (!iterator) {
        result.append(range);
        return result;
    }
    // A read-only alias: ICU reads the QString's own UTF-16 buffer, so offsets match without a copy.
    const icu::UnicodeString alias(false, reinterpret_cast<const char16_t*>(text.utf16()) + range.location,
                                   range.length);
    iterator->setText(alias);
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        result.append({range.location + start, end - start});
    // The iterator must not outlive the alias's buffer with a dangling pointer.
    iterator->setText(icu::UnicodeString());
    return result;
}

QList<TextRange> SentenceSegmenter::words(const QString& text, TextRange within)
{
    QList<TextRange> result;
    const TextRange range = clampedRange(text, within);
    if (range.length == 0)
        return result;
    icu::BreakIterator* iterator = segmentIterator(SegmentUnit::word);
    if (!iterator)
        return result;
    const icu::UnicodeString alias(false, reinterpret_cast<const char16_t*>(text.utf16()) + range.location,
                                   range.length);
    iterator->setText(alias);
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
        if (iterator->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            result.append({range.location + start, end - start});
    }
    iterator->setText(icu::UnicodeString());
    return result;
}

} // namespace mirefell
