#pragma once

// Spelling checked in context by the author's AI provider: misspellings, commonly confused words
// and typos. The text goes out in the grammar check's chunks, each as plain text; the words the
// model reports are looked up in the text as whole words (within their chunk and the 50 units
// after it), and words the author taught the custom dictionary are never reported.
//
// Like the grammar check it never fails: errorMessage() holds the last failure's text (an aborted
// check's too). A reply that holds no spelling report gives no issues for its chunk and is no
// failure. GUI thread only.

#include "models/editor/WritingAnalysisResult.h"
#include "services/proofreading/AIGrammarService.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class AICheckRun;
class Settings;
namespace store {
class ModelContext;
}
namespace ai {
class AIServiceManager;
}

class AISpellingService final : public AIProofingCheck {
    Q_OBJECT
public:
    static constexpr int searchWindowSlack = 50;

    // `learnedWords` reads the custom dictionary once per check, after the last chunk.
    AISpellingService(ai::AIServiceManager& serviceManager, Settings& settings,
                      std::function<QStringList()> learnedWords, QObject* parent = nullptr);

    static AISpellingService& shared();

    // `run` lets the caller abort this check alone (AICheckRun::cancel); none: only
    // cancelRunningChecks() aborts it.
    QCoro::Task<std::vector<WritingIssue>> checkSpelling(QString text, std::shared_ptr<AICheckRun> run = nullptr)
    {
        return runCheck(std::move(text), std::move(run));
    }

    static QString systemPrompt();
    // The issues of one chunk's reply, with ranges in `originalText`; none when the reply does not
    // decode strictly (no JSON, an error object, a missing or mistyped key).
    static std::vector<WritingIssue> parseSpellingResponse(const QString& reply, const QString& originalText,
                                                           const QString& chunkText, qint64 chunkOffset);

protected:
    QCoro::Task<std::vector<WritingIssue>> analyze(QString text, std::shared_ptr<AICheckRun> run) override;

private:
    std::function<QStringList()> m_learnedWords;
};

} // namespace mirefell
