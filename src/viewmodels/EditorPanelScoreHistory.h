#pragma once
// The score history of one proofing panel: every complete analysis is recorded under the
// document's own id and title (never any of the manuscript's text), and the trend of the
// last days is read back over every document. Without a store nothing is kept or read.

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

    // The document later scores are recorded under.
    void setDocument(const std::optional<QString>& documentId, const QString& documentTitle);
    void record(const WritingAnalysisResult& result);
    // The score trend of the last 7 days over every document; none without history.
    std::optional<double> trend() const;

private:
    store::ModelContext* m_context;
    std::optional<QString> m_documentId;
    QString m_documentTitle;
};

} // namespace mirefell
