#include "services/story/AutoStoryCheckScheduler.h"

#include "models/ai/AISettings.h"
#include "platform/store/ModelContext.h"
#include "services/library/EditableDocument.h"
#include "services/story/ManuscriptLinkingService.h"

#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace mirefell::story {

AutoStoryCheckScheduler::AutoStoryCheckScheduler(Subject subject, std::unique_ptr<AutoStoryCheckRunner> runner,
                                                 QObject* parent, Clock& clock)
    : QObject(parent), m_subject(std::move(subject)), m_runner(std::move(runner)), m_clock(clock)
{
    Q_ASSERT(m_runner);
}

AutoStoryCheckScheduler::~AutoStoryCheckScheduler() = default;

void AutoStoryCheckScheduler::follow(EditableDocument* document, const QObject* editor)
{
    connect(document, &EditableDocument::contentsChanged, this, [this, editor](const QObject* origin, quint64 revision) {
        if (origin && origin == editor)
            textChanged(revision);
    });
}

void AutoStoryCheckScheduler::textChanged(quint64 revision)
{
    m_revision = revision;
    schedule();
}

void AutoStoryCheckScheduler::schedule()
{
    // Every change starts the pause again: only the change after which the author stays idle runs.
    ++m_generation;
    m_deadline = m_clock.now().addMSecs(m_pause);
    if (!m_isWaiting)
        waitOutPause();
}

QCoro::Task<void> AutoStoryCheckScheduler::waitOutPause()
{
    m_isWaiting = true;
    // An edit during the wait moves the deadline on: the wait goes on from where it stands. The
    // run never starts inside the edit that scheduled it, even without a pause.
    for (;;) {
        const qint64 remaining = std::max<qint64>(0, m_clock.now().msecsTo(m_deadline));
        co_await m_scope(m_clock.sleep(std::chrono::milliseconds(remaining)));
        if (!m_deadline.isValid()) {
            m_isWaiting = false; // started over: nothing runs
            deleteWhenIdle();
            co_return;
        }
        if (m_clock.now() >= m_deadline)
            break;
    }
    m_isWaiting = false;
    m_deadline = QDateTime();
    run(m_generation);
}

void AutoStoryCheckScheduler::startOver()
{
    ++m_generation;
    ++m_epoch;
    m_deadline = QDateTime();
    m_lastWordCount = 0;
    m_revision.reset();
    m_checkedRevision.reset();
}

std::optional<AutoStoryCheckInput> AutoStoryCheckScheduler::input(store::ModelContext* context) const
{
    const QString documentID = m_subject.documentID ? m_subject.documentID() : QString();
    if (!context || documentID.isEmpty())
        return std::nullopt;
    const auto settings = AISettings::stored(*context);
    if (!settings || !*settings)
        return std::nullopt;
    return AutoStoryCheckInput{context, *settings, documentID, m_subject.title ? m_subject.title() : QString(),
                               m_subject.text ? m_subject.text() : QString()};
}

void AutoStoryCheckScheduler::finishOnItsOwn(Subject snapshot)
{
    m_subject = std::move(snapshot);
    m_onItsOwn = true;
    setParent(nullptr);
    deleteWhenIdle();
}

void AutoStoryCheckScheduler::deleteWhenIdle()
{
    if (m_onItsOwn && !m_isWaiting && !m_isRunning && !m_isExtractingEntities && !m_isCheckingContinuity)
        deleteLater();
}

QCoro::Task<void> AutoStoryCheckScheduler::run(quint64 generation)
{
    if (generation != m_generation)
        co_return;
    // Whichever way the run ends, a scheduler left on its own goes once nothing is under way.
    struct Running {
        AutoStoryCheckScheduler* scheduler;
        QPointer<AutoStoryCheckScheduler> alive;
        explicit Running(AutoStoryCheckScheduler* s) : scheduler(s), alive(s) { s->m_isRunning = true; }
        ~Running()
        {
            if (!alive)
                return;
            scheduler->m_isRunning = false;
            scheduler->deleteWhenIdle();
        }
    } running(this);
    // The text this run would read was checked already: nothing new to look at.
    if (!m_checksEveryPause && m_revision && m_checkedRevision == m_revision)
        co_return;
    auto taken = input(m_subject.context ? m_subject.context() : nullptr);
    if (!taken)
        co_return;
    AISettings& settings = *taken->settings;
    const bool extract = settings.autoExtractEntities();
    const bool check = settings.autoContinuityCheck();
    const qint64 threshold = settings.autoExtractMinWords();
    const qint64 words = m_subject.wordCount ? m_subject.wordCount() : ManuscriptLinkingService::wordCount(taken->text);
    if (std::abs(words - m_lastWordCount) < threshold)
        co_return;
    // The baseline moves whether or not either check is switched on.
    m_lastWordCount = words;
    m_checkedRevision = m_revision;
    QPointer<AutoStoryCheckScheduler> self(this);
    const quint64 epoch = m_epoch;
    // The extraction first, so the check sees the profiles it has just added.
    // Each task is built before its wait: g++ 12 frees the temporaries of a co_await expression twice.
    if (extract && !m_isExtractingEntities) {
        auto extracting = this->extract(*taken);
        co_await std::move(extracting);
    }
    if (!self)
        co_return;
    if (check && !m_isCheckingContinuity) {
        // The check reads the text as it stands when it starts, after the extraction: what the
        // author typed while the extraction waited for its provider is checked too (unless the
        // editor has moved to another document meanwhile).
        AutoStoryCheckInput current = *taken;
        if (epoch == m_epoch && m_subject.text)
            current.text = m_subject.text();
        if (epoch == m_epoch && m_subject.title)
            current.title = m_subject.title();
        auto checking = checkContinuity(std::move(current));
        co_await std::move(checking);
    }
    if (self)
        emit runFinished();
}

QCoro::Task<std::optional<int>> AutoStoryCheckScheduler::extractEntitiesNow()
{
    if (m_isExtractingEntities)
        co_return std::nullopt;
    auto taken = input(m_subject.context ? m_subject.context() : nullptr);
    if (!taken)
        co_return std::nullopt;
    auto extracting = extract(*taken);
    const std::optional<int> added = co_await std::move(extracting);
    co_return added;
}

QCoro::Task<std::optional<int>> AutoStoryCheckScheduler::extract(AutoStoryCheckInput input)
{
    QPointer<AutoStoryCheckScheduler> self(this);
    m_isExtractingEntities = true;
    auto extracting = m_runner->extractEntities(std::move(input));
    const std::optional<int> added = co_await std::move(extracting);
    if (self)
        m_isExtractingEntities = false;
    co_return added;
}

QCoro::Task<void> AutoStoryCheckScheduler::checkContinuity(AutoStoryCheckInput input)
{
    QPointer<AutoStoryCheckScheduler> self(this);
    const quint64 epoch = m_epoch;
    m_isCheckingContinuity = true;
    auto checking = m_runner->checkContinuity(std::move(input));
    const std::optional<AutoCheckIssues> issues = co_await std::move(checking);
    if (!self)
        co_return;
    m_isCheckingContinuity = false;
    // A check of a document the editor no longer shows keeps nothing.
    if (issues && epoch == m_epoch)
        emit continuityChecked(*issues);
}

} // namespace mirefell::story
