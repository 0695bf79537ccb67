#include "models/editor/WritingAnalysisResult.h"

#include "platform/Uuid.h"

#include <QCoreApplication>

#include <algorithm>

namespace mirefell {

WritingIssue::WritingIssue(IssueType type, Range range, QString word, QStringList suggestions,
                           std::optional<QString> description, std::optional<QString> context)
    : id(Uuid::make())
    , type(type)
    , range(range)
    , word(std::move(word))
    , suggestions(std::move(suggestions))
    , description(std::move(description))
    , context(std::move(context))
{
}

WritingStatistics WritingStatistics::empty()
{
    WritingStatistics stats;
    stats.fleschReadingEase = 100;
    return stats;
}

QString WritingStatistics::readabilityLevel() const
{
    const double x = fleschReadingEase;
    const char* label = "Very Difficult";
    if (x >= 90 && x <= 100)
        label = "Very Easy";
    else if (x >= 80 && x < 90)
        label = "Easy";
    else if (x >= 70 && x < 80)
        label = "Fairly Easy";
    else if (x >= 60 && x < 70)
        label = "Standard";
    else if (x >= 50 && x < 60)
        label = "Fairly Difficult";
    else if (x >= 30 && x < 50)
        label = "Difficult";
    return QCoreApplication::translate("WritingStatistics", label);
}

std::vector<WritingIssue> WritingAnalysisResult::allIssues() const
{
    std::vector<WritingIssue> all = spellingIssues;
    all.insert(all.end(), grammarIssues.begin(), grammarIssues.end());
    std::stable_sort(all.begin(), all.end(), [](const WritingIssue& a, const WritingIssue& b) {
        return a.range.location < b.range.location;
    });
    return all;
}

} // namespace mirefell
