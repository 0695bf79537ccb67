#include "models/editor/WritingAnalysisResult.h"

#include "platform/Uuid.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace mirefell {

namespace {

// A fresh id for a finding. An analysis of a long book builds thousands of them and the range
// updater one per issue after each keystroke, so they come from a generator of this thread,
// seeded once from the system's: asking the system for each one (QUuid::createUuid, the
// processor's seed instruction) costs microseconds apiece. The ids only tell findings apart
// in memory; no one has to be kept from guessing them.
QString freshIssueId()
{
    // 128 bits of seed: a full seeding of the generator's state would ask the system 624 times.
    thread_local QRandomGenerator generator = [] {
        std::array<quint32, 4> seed;
        QRandomGenerator::system()->fillRange(seed.data(), qsizetype(seed.size()));
        return QRandomGenerator(seed.data(), qsizetype(seed.size()));
    }();
    std::array<quint32, 4> bits;
    generator.fillRange(bits.data(), qsizetype(bits.size()));
    QByteArray bytes(reinterpret_cast<const char*>(bits.data()), sizeof bits);
    // A random (version 4) UUID of the RFC 4122 variant, as QUuid::createUuid makes them.
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40);
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
    return Uuid::canonical(QUuid::fromRfc4122(bytes));
}

} // namespace

WritingIssue::WritingIssue(IssueType type, Range range, QString word, QStringList suggestions,
                           std::optional<QString> description, std::optional<QString> context)
    : id(freshIssueId())
    , type(type)
    , range(range)
    , word(std::move(word))
    , suggestions(std::move(suggestions))
    , description(std::move(description))
    , context(std::move(context))
{
}

RefinementSuggestion::RefinementSuggestion(RefinementType type, WritingIssue::Range range, QString originalText,
                                           QString suggestedText, QString explanation)
    : id(freshIssueId())
    , type(type)
    , range(range)
    , originalText(std::move(originalText))
    , suggestedText(std::move(suggestedText))
    , explanation(std::move(explanation))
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

const WritingAnalysisResult& WritingAnalysisResult::empty()
{
    static const WritingAnalysisResult value = [] {
        WritingAnalysisResult result;
        result.documentStats = WritingStatistics::empty();
        result.editorScore = 100;
        result.analyzedAt = QDateTime::currentDateTimeUtc();
        result.isPartialAnalysis = false;
        return result;
    }();
    return value;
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
