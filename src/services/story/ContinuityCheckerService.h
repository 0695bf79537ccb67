#pragma once

// Checks a passage of the manuscript against the story bible's profiles: local checks of eye,
// hair and colour-valued tracked attributes near each character's name, and one AI check
// through the configured provider. Issues are created, never inserted into a store; the caller
// decides what to keep. Lives on the GUI thread; only the AI check waits, on the event loop.

#include "models/story/ContinuityCheckResult.h"
#include "models/story/ContinuityIssue.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {
class AISettings;
class EntityProfile;
namespace ai { class AIServiceManager; }
} // namespace mirefell

namespace mirefell::story {

using IssueList = std::vector<std::shared_ptr<ContinuityIssue>>;

// A full check's result with the issues it points at (the result holds plain pointers).
struct ContinuityCheckReport {
    ContinuityCheckResult result;
    IssueList issues;
};

class ContinuityCheckerService {
public:
    static constexpr int aiCheckMinimumLength = 101;
    // The history keeps the issues of recent checks only: a session of automatic checks would
    // otherwise hold every issue ever found.
    static constexpr std::size_t historyLimit = 500;

    explicit ContinuityCheckerService(AISettings& settings, ai::AIServiceManager* manager = nullptr);

    void loadProfiles(const std::vector<EntityProfile*>& profiles);

    // Local and AI issues, deduplicated and scored. A failure of the provider ends the check
    // with that failure; nothing is added to the history then.
    QCoro::Task<ContinuityCheckReport> checkContent(QString content, QString fileId, QString fileName,
                                                    std::optional<qint64> chapterNumber);
    // The local issues alone, not deduplicated and not kept.
    IssueList quickCheck(const QString& content, const QString& fileId, const QString& fileName) const;

    const std::deque<std::shared_ptr<ContinuityIssue>>& getHistory() const { return m_history; }
    void clearHistory() { m_history.clear(); }

    static const QStringList& colorWords();
    static QString systemPrompt();
    // The user message of the AI check.
    QString userPrompt(const QString& content, const QString& fileName, std::optional<qint64> chapterNumber) const;
    IssueList parseAIResponse(const QString& reply, const QString& fileId, const QString& fileName,
                              std::optional<qint64> chapterNumber) const;
    static IssueList deduplicateIssues(const IssueList& issues);

private:
    IssueList performLocalChecks(const QString& content, const QString& fileId, const QString& fileName,
                                 std::optional<qint64> chapterNumber) const;
    QCoro::Task<IssueList> performAICheck(QString content, QString fileId, QString fileName,
                                          std::optional<qint64> chapterNumber);

    AISettings& m_settings;
    ai::AIServiceManager* m_manager;
    QHash<QString, EntityProfile*> m_index;
    // Each profile once, in the order loaded.
    std::vector<EntityProfile*> m_profiles;
    std::deque<std::shared_ptr<ContinuityIssue>> m_history;
};

} // namespace mirefell::story
