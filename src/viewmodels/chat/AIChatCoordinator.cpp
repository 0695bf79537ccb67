/*
 * Runs a chat turn as a coroutine that outlives the call to send(). That method records the
 * submission in the members and starts runSubmission(), which awaits the model and ends in
 * closeSubmission(). Between those points the coordinator may be destroyed, the turn cancelled or
 * the chat switched, so the coroutine tests m_alive after a wait and compares its own Submission
 * with the current state through ownsRequest(). Busy checks in the session methods keep the chat
 * from being switched through them while a turn runs.
 */
#include "viewmodels/chat/AIChatCoordinator.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/store/ModelContext.h"
#include "services/ai/actions/LibraryActionService.h"
#include "services/ai/actions/LibraryActionSnapshot.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/DocumentManager.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"

#include <QPointer>

namespace mirefell {

namespace {

const QString homeScope = QStringLiteral("home");

// False for a null session and for one without a dashboard scope, since an empty optional never
// equals a filled one.
bool isHomeSession(const ChatSession* session)
{
    return session && session->dashboardScope() == std::optional<QString>(homeScope);
}

} // namespace

// What the turn was started for, frozen at send() so that later changes can be detected. The
// coordinator and the coroutine share it, which lets cancel() set the flag while the coroutine is
// suspended. The QPointer turns null if the document manager is destroyed meanwhile.
struct AIChatCoordinator::Submission {
    QUuid id;
    QString sessionID;
    std::optional<QString> documentID;
    std::optional<QString> seriesID;
    QString text;
    QPointer<DocumentManager> documents;
    store::ModelContext* context = nullptr;
    bool includeDocument = false;
    std::optional<QString> selectedText;
    bool cancelled = false;
};

AIChatCoordinator::AIChatCoordinator(AIAssistantViewModel* model, QObject* parent)
    : QObject(parent)
{
    if (!model) {
        m_ownedModel = std::make_unique<AIAssistantViewModel>();
        model = m_ownedModel.get();
    }
    m_model = model;
}

AIChatCoordinator::~AIChatCoordinator()
{
    *m_alive = false;
    // A suspended runSubmission() may resume after this object is gone. It holds only a weak
    // reference to m_alive, so it sees either false or an expired pointer and returns without
    // touching members.
    if (m_submissionTask)
        m_submissionTask->cancelled = true;
}

template <class T>
void AIChatCoordinator::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void AIChatCoordinator::setInputText(const QString& text) { assign(m_inputText, text); }
void AIChatCoordinator::setStarterDraft(const QString& text) { assign(m_starterDraft, text); }
void AIChatCoordinator::setApplyingAction(bool value) { assign(m_applyingAction, value); }
void AIChatCoordinator::setErrorMessage(const std::optional<QString>& message) { assign(m_errorMessage, message); }
void AIChatCoordinator::setIncludeDocumentContext(bool value) { assign(m_includeDocumentContext, value); }
void AIChatCoordinator::setFailedText(const std::optional<QString>& text) { assign(m_failedText, text); }

void AIChatCoordinator::announce(const QString& message)
{
    if (m_announcer)
        m_announcer(message);
}

bool AIChatCoordinator::isBusy() const
{
    // The three flags cover successive phases: m_submitting from send() until the submission
    // closes, isStreaming() for a reply that continues after that, and m_applyingAction while a
    // proposed item is being opened.
    return m_submitting || m_model->isStreaming() || m_applyingAction;
}

bool AIChatCoordinator::chatIsBusy() const
{
    return isBusy() || m_model->turnRunsElsewhere();
}

// The sent text is shown as pending until the stored message with the same content appears.
// Messages that were in the window at send() are excluded by id: if "Go on" is sent a second time,
// the first "Go on" must not count as its arrival.
std::optional<QString> AIChatCoordinator::pendingMessage() const
{
    if (!m_pendingText)
        return std::nullopt;
    for (const ChatMessage* message : m_model->activeMessageWindow().messages) {
        // An unknown stored role reads as the author's (ChatMessage::role()).
        if (message->isUser() && message->content() == *m_pendingText && !m_pendingMessageIDs.contains(message->id()))
            return std::nullopt;
    }
    return m_pendingText;
}

std::vector<ChatSession*> AIChatCoordinator::homeSessions() const
{
    if (!m_context)
        return {};
    // Newest first, so the cut to 100 below drops the sessions that have gone longest without an
    // update. A failed fetch reads as no sessions.
    auto fetched = m_context->fetch<ChatSession>(
        [](const ChatSession& session) { return !session.isArchived() && isHomeSession(&session); },
        {store::sortBy(&ChatSession::updatedAt, store::SortOrder::Reverse)});
    if (!fetched)
        return {};
    std::vector<ChatSession*> sessions = std::move(*fetched);
    if (sessions.size() > 100)
        sessions.resize(100);
    return sessions;
}

bool AIChatCoordinator::hasHomeConversation() const
{
    if (m_lastHomeSessionID)
        return true;
    return !homeSessions().empty();
}

void AIChatCoordinator::configure(store::ModelContext* context)
{
    // The first non-null context stays for the lifetime of the coordinator; later calls do
    // nothing.
    if (m_context || !context)
        return;
    m_context = context;
    m_model->setAllowsHomeWriting(true);
    m_model->configure(context);
    emit changed();
}

void AIChatCoordinator::updateContext(const std::optional<QString>& documentID, const std::optional<QString>& seriesID,
                                      const std::optional<QString>& text)
{
    // Compared before the setters below overwrite the old ids. A changed document or series
    // cancels a submission still on its way, but not a reply that streams after its submission has
    // closed, nor the opening of a proposed item, for which m_submitting is already false.
    const bool differs =
        documentID != m_model->currentDocumentId() || seriesID != m_model->currentSeriesId();
    if (differs && m_submitting)
        cancel();
    m_model->setCurrentDocumentId(documentID);
    m_model->setCurrentSeriesId(seriesID);
    m_model->updateDocumentContextSource(text);
}

void AIChatCoordinator::cancel()
{
    // Read before cancelStreaming() below, which can change the answer.
    const bool replyStreaming = m_model->isStreaming();
    // Without a current id, ownsRequest() and closeSubmission() turn the old coroutine away when
    // it resumes, so it cannot close a submission started after this one.
    m_submissionID.reset();
    if (m_submissionTask) {
        m_submissionTask->cancelled = true;
        m_submissionTask.reset();
    }
    m_model->cancelStreaming();
    m_chatHold.reset();
    // A text still on its way is kept for a retry. So is the question of a reply that is
    // stopped while it streams: the submission ends once the reply has started, and without
    // this the stopped question would be offered nowhere.
    if (m_pendingText)
        m_failedText = m_pendingText;
    else if (replyStreaming && m_lastSubmittedText)
        m_failedText = m_lastSubmittedText;
    m_pendingText.reset();
    m_submitting = false;
    emit changed();
}

bool AIChatCoordinator::startHomeChat()
{
    if (isBusy() || !m_context)
        return false;
    assign(m_homePinned, true);
    m_model->useHomeConversations(true);
    m_model->createNewSession();
    ChatSession* session = m_model->currentSession();
    if (!isHomeSession(session))
        return false;
    m_lastHomeSessionID = session->id();
    m_inputText.clear();
    m_failedText.reset();
    requestFocus();
    return true;
}

// Tries the current session if it is a home chat, then the last one used here, then the most
// recently updated. A remembered chat that is archived or no longer among the listed 100 falls
// through to the last choice.
void AIChatCoordinator::continueHomeChat()
{
    if (isBusy())
        return;
    if (ChatSession* current = m_model->currentSession(); isHomeSession(current)) {
        selectSession(current);
        return;
    }
    if (m_lastHomeSessionID) {
        for (ChatSession* session : homeSessions()) {
            if (session->id() == *m_lastHomeSessionID) {
                selectSession(session);
                return;
            }
        }
    }
    const auto sessions = homeSessions();
    if (!sessions.empty())
        selectSession(sessions.front());
}

void AIChatCoordinator::selectSession(ChatSession* session)
{
    if (isBusy() || !session)
        return;
    // The pin follows the chosen session, and the model is switched to the matching kind of
    // conversation before it selects.
    m_homePinned = isHomeSession(session);
    m_model->useHomeConversations(m_homePinned);
    m_model->selectSession(session);
    if (m_homePinned)
        m_lastHomeSessionID = session->id();
    m_inputText.clear();
    m_failedText.reset();
    requestFocus();
}

void AIChatCoordinator::newChat()
{
    if (isBusy())
        return;
    m_homePinned = false;
    m_model->useHomeConversations(false);
    m_model->createNewSession();
    m_inputText.clear();
    m_failedText.reset();
    requestFocus();
}

void AIChatCoordinator::requestFocus()
{
    m_focusRequest = QUuid::createUuid();
    emit changed();
    emit focusRequested();
}

// With failed "A" and typed "B" the result is "A", a blank line, then "B". Passing that result in
// again returns it unchanged.
QString AIChatCoordinator::withFailedTextInFront(const QString& failed, const QString& typed)
{
    // Words typed since the failure stay: the failed text goes in front of them, a blank line
    // between, so taking it back never costs what the author wrote meanwhile.
    if (typed.trimmed().isEmpty() || typed.trimmed() == failed.trimmed())
        return failed;
    const QString inFront = failed + QStringLiteral("\n\n");
    // Taken back already: a second Edit leaves the field as it is.
    if (typed.startsWith(inFront))
        return typed;
    return inFront + typed;
}

bool AIChatCoordinator::send(const QString& text, DocumentManager* documents, bool includeDocument,
                             const std::optional<QString>& selectedText)
{
    // The same trimmed string is sent and kept as m_pendingText, which lets pendingMessage() match
    // it by content.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || chatIsBusy() || !m_context)
        return false;
    if (!m_model->currentSession())
        m_model->createNewSession();
    ChatSession* session = m_model->currentSession();
    if (!session)
        return false;

    auto submission = std::make_shared<Submission>();
    submission->id = QUuid::createUuid();
    submission->sessionID = session->id();
    submission->text = trimmed;
    submission->documents = documents;
    submission->context = m_context;
    submission->includeDocument = includeDocument;
    submission->selectedText = selectedText;
    m_submissionID = submission->id;
    // Cleared so that cancel() cannot offer the question of an earlier turn.
    m_lastSubmittedText.reset();
    m_submitting = true;
    m_failedText.reset();
    m_errorMessage.reset();
    m_inputText.clear();
    m_pendingText = trimmed;
    // Collected before the coroutine starts, while the new message cannot be in the window yet.
    m_pendingMessageIDs.clear();
    for (const ChatMessage* message : m_model->activeMessageWindow().messages)
        m_pendingMessageIDs.insert(message->id());
    submission->documentID = m_model->currentDocumentId();
    submission->seriesID = m_model->currentSeriesId();
    m_submissionTask = submission;
    m_chatHold = m_model->holdCurrentChat();
    emit changed();
    // A QCoro task runs at once up to its first suspension, so all the state above must be in
    // place before this call.
    runSubmission(submission);
    return true;
}

// True only while this submission is the current one, is not cancelled, and the chat, document and
// series are still those it was sent from. The chat is compared by id, not by pointer.
bool AIChatCoordinator::ownsRequest(const Submission& submission) const
{
    if (m_submissionID != submission.id || submission.cancelled)
        return false;
    const ChatSession* session = m_model->currentSession();
    return session && session->id() == submission.sessionID
        && m_model->currentDocumentId() == submission.documentID
        && m_model->currentSeriesId() == submission.seriesID;
}

// An error is shown only in the chat it belongs to. The text is offered for a retry only while it
// is still pending; openProposedItem() clears it before opening, so a failed open reports the
// error without offering the question again.
void AIChatCoordinator::reportFailure(const Submission& submission, const QString& description)
{
    const ChatSession* session = m_model->currentSession();
    if (!session || session->id() != submission.sessionID)
        return;
    m_errorMessage = description;
    if (m_pendingText)
        m_failedText = submission.text;
    emit changed();
}

// Does nothing for a submission that was cancelled or replaced, so it cannot end a newer one. The
// text is remembered because the reply may still be streaming, and cancel() then needs it.
void AIChatCoordinator::closeSubmission(const Submission& submission)
{
    if (m_submissionID != submission.id)
        return;
    m_lastSubmittedText = submission.text;
    m_pendingText.reset();
    m_submitting = false;
    m_submissionTask.reset();
    m_chatHold.reset();
    emit changed();
}

// Takes the shared pointer by value so the submission stays alive across suspensions, even after
// cancel() has dropped the coordinator's reference. After each wait, gone() has to be tested
// before any member is used.
QCoro::Task<void> AIChatCoordinator::runSubmission(std::shared_ptr<Submission> submission)
{
    const std::weak_ptr<bool> alive = m_alive;
    const auto gone = [&alive] { return alive.expired() || !*alive.lock(); };

    const std::optional<bool> isLibraryTask = co_await m_model->inferLibraryTask(submission->text);
    if (gone())
        co_return;
    // No answer on the kind of message, or a chat that has moved on, ends the turn before anything
    // is sent. The id test leaves the failed text alone when cancel() has already dealt with it.
    if (!isLibraryTask || !ownsRequest(*submission)) {
        if (m_submissionID == submission->id) {
            m_failedText = submission->text;
            emit changed();
        }
        closeSubmission(*submission);
        co_return;
    }

    bool taken = false;
    if (*isLibraryTask) {
        if (!submission->documents) {
            closeSubmission(*submission);
            co_return;
        }
        // Taken after the wait above, so it shows the library as it is now and not as it was at
        // send().
        auto snapshot = ai::LibraryActionService::snapshot(*submission->documents, *submission->context);
        if (!snapshot) {
            reportFailure(*submission, snapshot.error().description());
            closeSubmission(*submission);
            co_return;
        }
        taken = co_await m_model->sendLibraryMessage(submission->text, std::move(*snapshot));
    } else if (!submission->documentID && submission->seriesID) {
        // Series chat, with the search flag as it stands when the road is chosen; no selected
        // text goes along. Without a library or a paragraph index there is nothing to read the
        // books from: the turn is refused and the text kept for a retry.
        ParagraphIndexDatabase* index = m_paragraphIndex;
        if (submission->documents && index)
            taken = co_await m_model->sendSeriesMessage(submission->text, *submission->documents, *submission->seriesID,
                                                        m_model->forceSeriesSearch(), *index, {}, std::nullopt);
    } else {
        // Also the road for a document that belongs to a series, and for a chat with neither.
        taken = co_await m_model->sendMessage(submission->text, std::nullopt, submission->includeDocument,
                                              submission->documents.data(), submission->selectedText,
                                              m_paragraphIndex);
    }
    if (gone())
        co_return;
    if (!ownsRequest(*submission)) {
        closeSubmission(*submission);
        co_return;
    }
    if (!taken) {
        m_failedText = submission->text;
        emit changed();
        closeSubmission(*submission);
        co_return;
    }
    if (*isLibraryTask) {
        // Awaited before closing, so the hold on the chat lasts until the item has been opened.
        co_await openProposedItem(submission);
        if (gone())
            co_return;
    }
    closeSubmission(*submission);
}

// Looks only at the last message, and only if it is not the author's. The first pending action
// that opens a document or series is carried out; without one the method returns and changes
// nothing.
QCoro::Task<void> AIChatCoordinator::openProposedItem(std::shared_ptr<Submission> submission)
{
    const std::weak_ptr<bool> alive = m_alive;
    const auto& messages = m_model->activeMessageWindow().messages;
    if (messages.empty() || messages.back()->isUser())
        co_return;
    ChatMessage* reply = messages.back();
    std::vector<LibraryAction> actions = reply->libraryActions();
    auto proposed = std::find_if(actions.begin(), actions.end(), [](const LibraryAction& action) {
        return (action.kind == LibraryAction::Kind::openDocument || action.kind == LibraryAction::Kind::openSeries)
            && action.state == LibraryAction::State::pending;
    });
    if (proposed == actions.end())
        co_return;
    // Copied, so the call below keeps a valid handler even if the store is updated or reset during
    // the wait.
    const auto opener = AIAssistantWindowContextStore::shared().openLibraryItem;
    if (!opener || !submission->documents)
        co_return;
    // The earlier snapshot was moved into sendLibraryMessage(), and the library may have changed
    // since.
    auto snapshot = ai::LibraryActionService::snapshot(*submission->documents, *submission->context);
    if (!snapshot) {
        reportFailure(*submission, snapshot.error().description());
        co_return;
    }
    const auto resolved = snapshot->resolve(proposed->targetID, proposed->targetTitle,
                                            ai::LibraryActionSnapshot::targetsSeries(proposed->kind));
    if (!resolved)
        co_return;

    // Opening the item can bring a new document or series to updateContext(), which cancels while
    // m_submitting is set. Clearing it first avoids that, and m_applyingAction keeps isBusy() true
    // in its place.
    m_submitting = false;
    m_pendingText.reset();
    m_applyingAction = true;
    emit changed();
    // Only the id is carried over the wait, since the message object may not last that long.
    const QString replyID = reply->id();
    auto opened = co_await ai::LibraryActionService::openReviewed(*proposed, std::move(*snapshot), opener);
    if (alive.expired() || !*alive.lock())
        co_return;
    if (!opened) {
        setApplyingAction(false);
        reportFailure(*submission, errorDescription(opened.error()));
        co_return;
    }
    // The chat may have moved with the opened item; find the reply again in the store.
    ChatMessage* stored = nullptr;
    if (auto found = submission->context->fetch<ChatMessage>(
            [&replyID](const ChatMessage& message) { return message.id() == replyID; });
        found && !found->empty())
        stored = found->front();
    // The actions are read again and just the one with the matching id is replaced, so changes
    // made to the others during the wait survive. If the reply is no longer stored, the item is
    // open all the same and is still announced.
    if (stored) {
        std::vector<LibraryAction> current = stored->libraryActions();
        for (LibraryAction& action : current)
            if (action.id == opened->id)
                action = *opened;
        stored->setLibraryActions(current);
        // A failed save ends here with an error and no announcement, although the item has been
        // opened.
        if (auto saved = submission->context->save(); !saved) {
            setApplyingAction(false);
            reportFailure(*submission, saved.error().description());
            co_return;
        }
    }
    announce(opened->outcome.value_or(tr("Opened.")));
    setApplyingAction(false);
}

} // namespace mirefell
