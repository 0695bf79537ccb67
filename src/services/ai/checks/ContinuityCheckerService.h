#pragma once

// Checks a passage of the manuscript against the story bible's profiles: local checks of eye,
// hair and colour-valued tracked attributes near each character's name, and one AI check
// through the configured provider. Issues are created, never inserted into a store; the caller
// decides what to keep. Lives on the GUI thread. A full check copies what it reads of the
// profiles and settings when it starts, runs its local pass on the thread pool and waits for it
// and for the AI check on the event loop: the profiles may change or go meanwhile, and a long
// manuscript never holds up typing. The service itself must outlive the checks it runs.

#include "models/ai/AIProviderType.h"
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
namespace ai { class AIServiceManager; class AIServiceProtocol; }
} // namespace mirefell

namespace mirefell::story {

using IssueList = std::vector<std::shared_ptr<ContinuityIssue>>;

// A full check's result with the issues it points at (the result holds plain pointers).
struct ContinuityCheckReport {
    ContinuityCheckResult result;
    IssueList issues;
    // The provider answered, but not with a report the check could read (prose, or JSON of
    // another shape): its findings are unknown, so the issues hold the local ones only and are
    // no proof that the text is consistent.
    bool aiReplyUnreadable = false;
};

class ContinuityCheckerService {
public:
    static constexpr int aiCheckMinimumLength = 101;

    explicit ContinuityCheckerService(AISettings& settings, ai::AIServiceManager* manager = nullptr);

    void loadProfiles(const std::vector<EntityProfile*>& profiles);

    // Local and AI issues, deduplicated and scored. A failure of the provider ends the check
    // with that failure; nothing is added to the history then. A reply that cannot be read is
    // marked in the report.
    QCoro::Task<ContinuityCheckReport> checkContent(QString content, QString fileId, QString fileName,
                                                    std::optional<qint64> chapterNumber);
    // The local issues alone, not deduplicated and not kept. Runs on the caller's thread.
    IssueList quickCheck(const QString& content, const QString& fileId, const QString& fileName) const;

    // Every issue of every full check this checker ran, in order, until cleared. The history
    // grows only by checks someone asked for: the editor's automatic checks each use a checker
    // of their own.
    const std::deque<std::shared_ptr<ContinuityIssue>>& getHistory() const { return m_history; }
    void clearHistory() { m_history.clear(); }

    static const QStringList& colorWords();
    static QString systemPrompt();
    // The user message of the AI check.
    QString userPrompt(const QString& content, const QString& fileName, std::optional<qint64> chapterNumber) const;
    static IssueList deduplicateIssues(const IssueList& issues);

private:
    // What the checks read of the loaded profiles, copied on the GUI thread: the passes run on
    // a worker, and a check must not read store records after it first waits.
    struct CharacterValues {
        QString id;
        QString name;
        std::optional<QString> eyeColor;
        std::optional<QString> hairColor;
        struct Attribute {
            QString key; // as written by the author
            QString value;
        };
        std::vector<Attribute> attributes;
    };
    struct ProfileSnapshot {
        // The named characters, each once, in the order loaded; deleted profiles are left out
        // here and below.
        std::vector<CharacterValues> characters;
        // Each profile's id, lower-cased name and lower-cased aliases to its id.
        QHash<QString, QString> ids;
        // The profiles as the AI check lists them.
        QString promptProfiles;
    };
    // One conflict of the local pass, before it becomes an issue.
    struct LocalFinding {
        std::size_t character = 0; // index into ProfileSnapshot::characters
        QString attribute;
        QString found;
        QString established;
        qint64 line = 0;
        QString snippet; // the start of the lines around it
    };

    ProfileSnapshot snapshot() const;
    static QStringList linesOf(const QString& content);
    // The conflicts of one character, line by line.
    static std::vector<LocalFinding> findConflicts(const CharacterValues& character, std::size_t index,
                                                   const QStringList& lines);
    static IssueList localIssues(const std::vector<LocalFinding>& findings,
                                 const std::vector<CharacterValues>& characters, const QString& fileId,
                                 const QString& fileName, std::optional<qint64> chapterNumber);
    static QString promptFor(const QString& promptProfiles, const QString& content, const QString& fileName,
                             std::optional<qint64> chapterNumber);
    // Nothing when the reply is no report of the asked shape.
    static std::optional<IssueList> parseReply(const QString& reply, const QHash<QString, QString>& ids,
                                               const QString& fileId, const QString& fileName,
                                               std::optional<qint64> chapterNumber);
    QCoro::Task<std::optional<IssueList>> performAICheck(QString content, QString fileId, QString fileName,
                                          std::optional<qint64> chapterNumber,
                                          std::shared_ptr<ai::AIServiceProtocol> client, QString model,
                                          QString promptProfiles, QHash<QString, QString> ids);

    AISettings& m_settings;
    ai::AIServiceManager* m_manager;
    QHash<QString, EntityProfile*> m_index;
    // Each profile once, in the order loaded.
    std::vector<EntityProfile*> m_profiles;
    std::deque<std::shared_ptr<ContinuityIssue>> m_history;
};

} // namespace mirefell::story
