#pragma once
// The score history of one proofing panel: every complete analysis is recorded with no
// document id, titled by the opening of the text it analysed, and the trend of the last days
// is read back over every entry. Without a store nothing is kept or read.

#include <QString>

#include <optional>

namespace mirefell {

struct WritingAnalysisResult;
namespace store {
class ModelContext;
}

class EditorPanelScoreHistory {
public:
    explicit EditorPanelScoreHistory(store::ModelContext* context) : m_context(context) {}

    // The first 50 characters as the author sees them: a letter with its accents or an emoji is
    // never cut in two.
    static QString opening(const QString& text);
    // Records `result`, the analysis of `text`; a failed save is ignored.
    void record(const WritingAnalysisResult& result, const QString& text);
    // The score trend of the last 7 days over every document; none without history.
    std::optional<double> trend() const;

private:
    store::ModelContext* m_context;
};

} // namespace mirefell
