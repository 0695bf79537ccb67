#pragma once
// AutoStoryCheckScheduler: the automatic story-bible checks of one editor. An edit of the
// document's text (its content signal, with the content revision the edit made) starts a pause;
// every further edit starts it again, so only the edit after which the author stays idle leads to
// a run. A run reads the AI settings of the story store, goes ahead only when the word count
// moved by at least the settings' threshold since the last run that went ahead (the baseline),
// then runs the entity extraction and the continuity check, each when switched on and not
// already under way, the extraction first so the check sees the profiles it has just added.
// A text whose revision was checked already is not checked again, whatever the threshold.
//
// Only the edits of the scheduler's own editor count: a change made elsewhere (another editor of
// the same document, another document, a restored revision) starts no pause, so two editors on
// one document never run the checks twice. startOver() drops what belongs to the previous
// document: the pending run, the baseline, and the results of runs still under way.
//
// The checks themselves are an AutoStoryCheckRunner's (the AI side implements it), so this
// class knows no provider. Everything runs on the GUI thread; failures stay silent.

#include "models/story/ContinuityIssue.h"
#include "platform/Clock.h"
#include "platform/TaskScope.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {
class AISettings;
class EditableDocument;
namespace store {
class ModelContext;
}
} // namespace mirefell

namespace mirefell::story {

using AutoCheckIssues = std::vector<std::shared_ptr<ContinuityIssue>>;

// What one check works on, taken on the GUI thread when the run starts.
struct AutoStoryCheckInput {
    store::ModelContext* context = nullptr;
    AISettings* settings = nullptr;
    QString documentID;
    QString title;
    QString text;
};

// The two checks of a run. Neither throws: a failure is logged and answered with nothing.
class AutoStoryCheckRunner {
public:
    virtual ~AutoStoryCheckRunner() = default;
    // Adds the entities found in the text to the document's book; the number added.
    virtual QCoro::Task<std::optional<int>> extractEntities(AutoStoryCheckInput input) = 0;
    // The issues found in the text against the profiles the document's checks may see.
    virtual QCoro::Task<std::optional<AutoCheckIssues>> checkContinuity(AutoStoryCheckInput input) = 0;
};

class AutoStoryCheckScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int pauseMilliseconds = 5000;

    // What the scheduler reads of its editor, at the moment a run starts.
    struct Subject {
        // The store of the story bible and the AI settings; none: no run.
        std::function<store::ModelContext*()> context;
        // The document checked; empty: no run.
        std::function<QString()> documentID;
        std::function<QString()> title;
        // The whole plain text.
        std::function<QString()> text;
        // The count the threshold is measured in; none: the library's word count of text().
        std::function<qint64()> wordCount;
    };

    // `clock` times the pause.
    AutoStoryCheckScheduler(Subject subject, std::unique_ptr<AutoStoryCheckRunner> runner, QObject* parent = nullptr,
                            Clock& clock = Clock::system());
    ~AutoStoryCheckScheduler() override;

    // Follows the content signal of the editor's document for the edits whose origin is `editor`.
    void follow(EditableDocument* document, const QObject* editor);

    // An edit made the text `revision`: the pause starts (again).
    void textChanged(quint64 revision);
    // The pause starts again on the text as it stands.
    void schedule();
    // Another document: nothing pending, baseline 0, runs under way keep nothing.
    void startOver();
    // The editor goes away: a pending or running run still finishes, on `snapshot` (what the
    // editor held when it went), and the scheduler then deletes itself. It leaves its parent.
    void finishOnItsOwn(Subject snapshot);

    void setPause(int milliseconds) { m_pause = milliseconds; }
    // Every pause that passes the threshold runs, also one on a text checked already (a
    // threshold of 0 then runs at each pause).
    void setChecksEveryPause(bool every) { m_checksEveryPause = every; }
    int pause() const { return m_pause; }
    bool isPending() const { return m_deadline.isValid(); }
    // The word count at the last run that went ahead.
    qint64 lastWordCount() const { return m_lastWordCount; }
    bool isExtractingEntities() const { return m_isExtractingEntities; }
    bool isCheckingContinuity() const { return m_isCheckingContinuity; }

    // The extraction asked for by the author, with the automatic one's guard: nothing while one
    // is under way, or without a store, settings or document.
    QCoro::Task<std::optional<int>> extractEntitiesNow();

signals:
    // A continuity check of the current document completed with these issues (none included).
    void continuityChecked(const mirefell::story::AutoCheckIssues& issues);
    // A run that went past the threshold finished both its checks.
    void runFinished();

private:
    // Waits until the pause after the last edit has passed, then runs; one wait at a time,
    // however fast the author types.
    QCoro::Task<void> waitOutPause();
    QCoro::Task<void> run(quint64 generation);
    std::optional<AutoStoryCheckInput> input(store::ModelContext* context) const;
    QCoro::Task<std::optional<int>> extract(AutoStoryCheckInput input);
    QCoro::Task<void> checkContinuity(AutoStoryCheckInput input);

    Subject m_subject;
    std::unique_ptr<AutoStoryCheckRunner> m_runner;
    Clock& m_clock;
    int m_pause = pauseMilliseconds;
    // When the pause after the last edit ends; invalid: nothing pending.
    QDateTime m_deadline;
    bool m_isWaiting = false;
    TaskScope m_scope;
    // Moves with every schedule: a timeout of an older one runs nothing.
    quint64 m_generation = 0;
    // Moves with every document: results of runs of an older one are dropped.
    quint64 m_epoch = 0;
    std::optional<quint64> m_revision;
    std::optional<quint64> m_checkedRevision;
    qint64 m_lastWordCount = 0;
    bool m_isExtractingEntities = false;
    bool m_isCheckingContinuity = false;
    bool m_checksEveryPause = false;
    bool m_isRunning = false;
    bool m_onItsOwn = false;
    void deleteWhenIdle();
};

} // namespace mirefell::story
