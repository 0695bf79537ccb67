#pragma once

// Spelling checked in context by the author's AI provider: misspellings, commonly confused words
// and typos. The text goes out in the grammar check's chunks, each as plain text; the words the
// model reports are looked up in the text as whole words (within their chunk and the 50 units
// after it), and words the author taught the custom dictionary are never reported.
//
// Like the grammar check it never fails (errorMessage() holds the last failure's text) and a check
// the analysis gave up on is aborted quietly. A reply that holds no spelling report is a failure
// like a failed request. GUI thread only.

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
    // The issues of one chunk's reply, with ranges in `originalText`; none when the reply holds no
    // spelling report (no JSON, an error object, a missing or mistyped key), which fails the check:
    // a reply that checked nothing must not read as a text without misspellings.
    static std::optional<std::vector<WritingIssue>> parseSpellingResponse(const QString& reply,
                                                                          const QString& originalText,
                                                                          const QString& chunkText, qint64 chunkOffset);
    // What errorMessage() holds after a reply that is no spelling report.
    static QString unreadableReplyMessage();

protected:
    QCoro::Task<std::vector<WritingIssue>> analyze(QString text, std::shared_ptr<AICheckRun> run) override;

private:
    std::function<QStringList()> m_learnedWords;
};

} // namespace mirefell
