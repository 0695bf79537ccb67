#pragma once

// The outcome of one spelling-and-grammar analysis of a text, as plain values: the findings,
// the text's statistics and the editor score. The analysis service produces them; the editor
// panel, the analysis report and the score history read them.

#include "platform/RawEnum.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace mirefell {

struct WritingIssue {
    enum class IssueType { spelling, grammar };
    // A place in the analysed text, in UTF-16 code units.
    struct Range {
        qint64 location = 0;
        qint64 length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    QString id; // new for every issue built, so two issues are the same only when copied
    IssueType type = IssueType::spelling;
    Range range;
    QString word;
    QStringList suggestions; // best first
    std::optional<QString> description;
    std::optional<QString> context;

    WritingIssue(IssueType type, Range range, QString word, QStringList suggestions = {},
                 std::optional<QString> description = std::nullopt, std::optional<QString> context = std::nullopt);

    friend bool operator==(const WritingIssue& a, const WritingIssue& b) { return a.id == b.id; }
};

template <>
struct EnumTable<WritingIssue::IssueType> {
    static constexpr EnumCase<WritingIssue::IssueType> cases[] = {
        {WritingIssue::IssueType::spelling, "Spelling"},
        {WritingIssue::IssueType::grammar, "Grammar"},
    };
};

struct WritingStatistics {
    qint64 wordCount = 0;
    qint64 characterCount = 0;
    qint64 characterCountNoSpaces = 0;
    qint64 sentenceCount = 0;
    qint64 paragraphCount = 0;
    double averageWordLength = 0;
    double averageSentenceLength = 0;
    qint64 readingTimeMinutes = 0;
    qint64 speakingTimeMinutes = 0;
    qint64 pageEstimate = 0;
    double fleschReadingEase = 0; // 0 to 100
    double fleschKincaidGrade = 0;

    // Every figure 0 except the reading ease, 100.
    static WritingStatistics empty();
    // "Very Easy" … "Very Difficult" for the reading ease.
    QString readabilityLevel() const;

    friend bool operator==(const WritingStatistics&, const WritingStatistics&) = default;
};

// A proposed rewording of a passage, of one of five kinds, with why it reads better. Declared
// beside the findings; no screen or service makes one yet.
struct RefinementSuggestion {
    enum class RefinementType { conciseness, clarity, formality, vocabulary, passiveVoice };

    QString id; // new for every suggestion built
    RefinementType type = RefinementType::conciseness;
    WritingIssue::Range range;
    QString originalText;
    QString suggestedText;
    QString explanation;

    RefinementSuggestion(RefinementType type, WritingIssue::Range range, QString originalText, QString suggestedText,
                         QString explanation);

    friend bool operator==(const RefinementSuggestion& a, const RefinementSuggestion& b) { return a.id == b.id; }
};

template <>
struct EnumTable<RefinementSuggestion::RefinementType> {
    using T = RefinementSuggestion::RefinementType;
    static constexpr EnumCase<T> cases[] = {
        {T::conciseness, "Conciseness", nullptr, "arrow.down.right.and.arrow.up.left"},
        {T::clarity, "Clarity", nullptr, "eye"},
        {T::formality, "Formality", nullptr, "person.text.rectangle"},
        {T::vocabulary, "Vocabulary", nullptr, "text.book.closed"},
        {T::passiveVoice, "Passive Voice", nullptr, "arrow.triangle.swap"},
    };
};

struct WritingAnalysisResult {
    std::vector<WritingIssue> spellingIssues;
    std::vector<WritingIssue> grammarIssues;
    WritingStatistics documentStats;
    qint64 editorScore = 100; // 0 to 100
    QDateTime analyzedAt = QDateTime::currentDateTimeUtc();
    // Only a leading part of the text was checked; the rest follows in a later result.
    bool isPartialAnalysis = false;

    // The result of nothing to check, built once on first use: no issues, empty statistics,
    // score 100, stamped with that first use, complete.
    static const WritingAnalysisResult& empty();

    qint64 totalIssueCount() const { return qint64(spellingIssues.size() + grammarIssues.size()); }
    // Spelling then grammar issues, stably sorted by where they start.
    std::vector<WritingIssue> allIssues() const;
};

} // namespace mirefell
