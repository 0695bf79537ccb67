// The chats of a surface's scope, the current one and its window, the history a prompt carries
// and compaction.

#include "services/ai/chat/AIChatSessions.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/ai/LibraryAction.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/chat/AIChatText.h"
#include "services/ai/chat/ChatSessionSelection.h"

#include <QElapsedTimer>

#include <algorithm>

namespace mirefell::ai {

namespace {

} // namespace

AIChatSessions::AIChatSessions(QObject* parent) : QObject(parent), m_clock(&Clock::system()) {}

AIChatSessions::~AIChatSessions() = default;

void AIChatSessions::setStore(store::ModelContext* context, AISettings* settings)
{
    // Loads nothing by itself: the list, the current chat and its window stay as they are until
    // loadSessions runs.
    m_context = context;
    m_settings = settings;
}

// False without a store as well as on a failed write. Callers that may work without a store test
// m_context first.
bool AIChatSessions::save() { return m_context && bool(m_context->save()); }

// ---- the scope ------------------------------------------------------------------------------

void AIChatSessions::setIsDashboardChat(bool value)
{
    if (m_isDashboardChat == value)
        return;
    m_isDashboardChat = value;
    emit isDashboardChatChanged();
}

void AIChatSessions::setAllowsHomeWriting(bool value)
{
    if (m_allowsHomeWriting == value)
        return;
    m_allowsHomeWriting = value;
    emit allowsHomeWritingChanged();
}

void AIChatSessions::setCurrentDocumentId(const std::optional<QString>& id)
{
    if (m_currentDocumentId == id)
        return;
    // Only records the new scope and announces it. The list and the current chat still belong to
    // the old scope until loadSessions runs.
    m_currentDocumentId = id;
    emit currentDocumentIdChanged();
}

void AIChatSessions::setCurrentSeriesId(const std::optional<QString>& id)
{
    if (m_currentSeriesId == id)
        return;
    m_currentSeriesId = id;
    emit currentSeriesIdChanged();
}

// An open book or the dashboard hides the series. With series S set and a book open this gives
// none; with S set, no book open and no dashboard it gives S. Filters, stored selections and new
// chats all go through this answer, so they agree on what a series chat is.
std::optional<QString> AIChatSessions::manuscriptSeriesID() const
{
    if (m_isDashboardChat || m_currentDocumentId)
        return std::nullopt;
    return m_currentSeriesId;
}

bool AIChatSessions::belongsToScope(const ChatSession& session) const
{
    // Tested first, so a removed record is turned away before its scope is looked at.
    if (session.isDeleted())
        return false;
    // Two absent values compare equal, so outside a series only chats without a series pass.
    if (session.manuscriptSeriesID() != manuscriptSeriesID())
        return false;
    if (m_isDashboardChat)
        return session.dashboardScope() == ChatSession::homeScope();
    return !session.dashboardScope().has_value();
}

// ---- the list and the current chat ----------------------------------------------------------

std::optional<QString> AIChatSessions::storedSessionID() const
{
    // Each kind of scope remembers its own selection: one for the dashboard, one per series, and
    // one shared by all other chats, whichever book is open. setStoredSessionID must choose by the
    // same order of tests, or a selection would be written in one place and read from another.
    if (m_isDashboardChat)
        return ChatSessionSelectionStore::dashboardSessionID();
    if (const auto series = manuscriptSeriesID())
        return ChatSessionSelectionStore::sessionForSeries(*series);
    return ChatSessionSelectionStore::currentSessionID();
}

void AIChatSessions::setStoredSessionID(const std::optional<QString>& id)
{
    if (m_isDashboardChat)
        ChatSessionSelectionStore::setDashboardSessionID(id);
    else if (const auto series = manuscriptSeriesID())
        ChatSessionSelectionStore::setSessionForSeries(*series, id);
    else
        ChatSessionSelectionStore::setCurrentSessionID(id);
}

void AIChatSessions::setCurrentSession(ChatSession* session)
{
    // Compares the record, not its ID. Storing the selection and refreshing the message window are
    // left to the caller.
    if (m_currentSession == session)
        return;
    // The chat's error stays until the author selects or starts a chat or dismisses it.
    m_currentSession = session;
    emit currentSessionChanged();
}

// Rebuilds the list for the present scope, then settles the current chat and its window. Without a
// store it returns and leaves everything untouched.
void AIChatSessions::loadSessions()
{
    if (!m_context)
        return;
    QElapsedTimer timer;
    timer.start();
    const auto series = manuscriptSeriesID();
    const bool home = m_isDashboardChat;
    // The scope test mirrors belongsToScope and also leaves out archived chats. The two must stay
    // in step, or a chat could be listed and yet refused by selectSession.
    auto fetched = m_context->fetch<ChatSession>(
        [&](const ChatSession& s) {
            if (s.isArchived() || s.manuscriptSeriesID() != series)
                return false;
            return home ? s.dashboardScope() == ChatSession::homeScope() : !s.dashboardScope().has_value();
        },
        {store::sortBy(&ChatSession::updatedAt, store::SortOrder::Reverse)});
    if (!fetched) {
        m_sessions.clear();
        emit sessionsChanged();
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
        m_activeMessageWindow = ChatHistoryWindow::empty();
        emit activeMessageWindowChanged();
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("ai-chat load-sessions failed elapsed=%1s").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
        return;
    }
    auto list = std::move(*fetched);
    // The list is sorted newest first, so the cut drops the chats updated longest ago. A current
    // chat beyond the limit is no longer found by the restore below, which then takes the newest.
    if (qint64(list.size()) > ChatSession::listLimit)
        list.resize(std::size_t(ChatSession::listLimit));
    m_sessions = std::move(list);
    emit sessionsChanged();
    // Must come before the window is refreshed, because the window is read from whichever chat
    // this selects.
    restoreCurrentSessionSelection();
    refreshActiveMessageWindow();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat load-sessions count=%1 hasCurrentSession=%2 elapsed=%3s")
               .arg(m_sessions.size())
               .arg(m_currentSession ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
}

void AIChatSessions::restoreCurrentSessionSelection()
{
    std::optional<QString> preferred;
    // A current chat that still fits the scope wins over the stored ID. This reads the record, so
    // deleteSession clears the current chat before it reloads.
    if (m_currentSession && belongsToScope(*m_currentSession))
        preferred = m_currentSession->id();
    else
        preferred = storedSessionID();
    if (m_sessions.empty()) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
        return;
    }
    // The newest chat is the fallback. With C, B, A listed and A preferred, A is chosen; if the
    // preferred ID is not in the list, C is.
    ChatSession* target = m_sessions.front();
    if (preferred) {
        for (ChatSession* s : m_sessions) {
            if (s->id() == *preferred) {
                target = s;
                break;
            }
        }
    }
    setCurrentSession(target);
    // Written back even when the fallback was used, so a stored ID that no longer matches a listed
    // chat is replaced.
    setStoredSessionID(target->id());
}

void AIChatSessions::createNewSession()
{
    if (!m_context || !m_settings)
        return;
    // Turns are stopped before the current chat changes under them.
    stopTurns(nullptr);
    auto session = std::make_unique<ChatSession>(ChatSession::defaultTitle(), m_settings->provider(),
                                                 m_settings->currentModel().value_or(QString()));
    // Chats are listed newest first by this time.
    session->createdAt = m_clock->now();
    // Both times come from one reading of the clock, so a new chat starts with equal times.
    session->updatedAt = session->createdAt;
    if (m_isDashboardChat)
        session->dashboardScope = ChatSession::homeScope();
    // None on the dashboard, so a home chat has a dashboard scope and no series, a series chat the
    // reverse, and any other chat neither. belongsToScope tells them apart by this.
    session->manuscriptSeriesID = manuscriptSeriesID();
    ChatSession* inserted = m_context->insert(std::move(session));
    if (!save())
        return;
    showError(std::nullopt);
    // Set before the reload, so that restoreCurrentSessionSelection prefers the new chat.
    setCurrentSession(inserted);
    setStoredSessionID(inserted->id());
    loadSessions();
}

void AIChatSessions::selectSession(ChatSession* session)
{
    if (!session || !belongsToScope(*session))
        return;
    // Selecting the chat that is already current neither stops its turn nor clears its error; only
    // a different chat does.
    if (!m_currentSession || m_currentSession->id() != session->id()) {
        stopTurns(nullptr);
        showError(std::nullopt);
    }
    setCurrentSession(session);
    setStoredSessionID(session->id());
    refreshActiveMessageWindow();
}

void AIChatSessions::deleteSession(ChatSession* session)
{
    if (!m_context || !session)
        return;
    // A turn still writing into this chat must stop before the record goes, or it would write
    // into a deleted record later.
    stopTurns(session);
    // Both values are taken before the removal, while the record can still be read.
    const QString id = session->id();
    const bool wasCurrent = m_currentSession && m_currentSession->id() == id;
    auto removal = m_context->removeNoting(session);
    if (!save()) {
        // The chat stays as it was, in the store and in memory, so the current session never
        // names a removed record; the author is told.
        m_context->undoRemoval(removal);
        showError(tr("The chat could not be deleted. Try again."));
        loadSessions();
        return;
    }
    // Clearing both the pointer and the stored ID keeps the reload from looking for the removed
    // chat; it then selects the newest one left, if there is one.
    if (wasCurrent) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
    }
    loadSessions();
}

void AIChatSessions::archiveSession(ChatSession* session)
{
    if (!session)
        return;
    session->isArchived = true;
    session->touch();
    // Without a store the change is kept in memory only and the method goes on.
    if (m_context && !save())
        return;
    // An archived chat leaves the list, so it cannot stay current. The reload picks the newest
    // remaining chat in its place.
    if (m_currentSession && m_currentSession->id() == session->id()) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
    }
    loadSessions();
}

void AIChatSessions::togglePin(ChatSession* session)
{
    if (!session)
        return;
    session->isPinned = !session->isPinned();
    session->touch();
    if (m_context && !save())
        return;
    // The list is fetched by update time alone, so the pin itself does not decide a chat's place
    // in it.
    loadSessions();
}

std::vector<ChatSession*> AIChatSessions::contextualSessions() const
{
    if (!m_context)
        return {};
    // Unlike manuscriptSeriesID, this ignores the dashboard flag: on the dashboard it still finds
    // the chats of the series or book set underneath. It leaves the list and the current chat
    // alone, and a failed fetch gives an empty result.
    const std::optional<QString> series = m_currentDocumentId ? std::nullopt : m_currentSeriesId;
    auto fetched = m_context->fetch<ChatSession>(
        [&](const ChatSession& s) {
            return !s.isArchived() && !s.dashboardScope().has_value() && s.manuscriptSeriesID() == series;
        },
        {store::sortBy(&ChatSession::updatedAt, store::SortOrder::Reverse)});
    if (!fetched)
        return {};
    auto list = std::move(*fetched);
    if (qint64(list.size()) > ChatSession::listLimit)
        list.resize(std::size_t(ChatSession::listLimit));
    return list;
}

// Rebuilds the messages to show for the current chat. The window is a copy of the list at this
// moment, so it has to be refreshed after messages are added or finish streaming.
void AIChatSessions::refreshActiveMessageWindow()
{
    if (!m_context || !m_currentSession) {
        m_activeMessageWindow = ChatHistoryWindow::empty();
        emit activeMessageWindowChanged();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // The session's own list: a long chat is never read from the whole message table, and only
    // the newest 48 are looked at.
    const auto sorted = m_currentSession->sortedMessages();
    std::vector<ChatMessage*> newest;
    const std::size_t fetchLimit = 48;
    for (auto it = sorted.rbegin(); it != sorted.rend() && newest.size() < fetchLimit; ++it)
        newest.push_back(*it);
    std::vector<ChatMessage*> finished;
    // Streaming messages are dropped after the 48 were taken, so they use up places: with two of
    // them at most 46 finished messages remain.
    for (ChatMessage* m : newest)
        if (!m->isStreaming())
            finished.push_back(m);
    ChatHistoryWindow window;
    // Decided before the cut, while the surplus can still be counted.
    window.hasOlderMessages = qint64(finished.size()) > recentMessageRenderLimit;
    if (window.hasOlderMessages)
        finished.resize(std::size_t(recentMessageRenderLimit));
    // The messages were gathered newest first; reversing them gives the order they are read in.
    window.messages.assign(finished.rbegin(), finished.rend());
    m_activeMessageWindow = std::move(window);
    emit activeMessageWindowChanged();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat history-window sessionId=%1 visible=%2 hasOlder=%3 elapsed=%4s")
               .arg(m_currentSession->id())
               .arg(m_activeMessageWindow.messages.size())
               .arg(m_activeMessageWindow.hasOlderMessages ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
}

// ---- the history a prompt carries -----------------------------------------------------------

std::optional<QString> AIChatSessions::firstUserMessage(const ChatSession& session) const
{
    if (!m_context)
        return std::nullopt;
    return session.firstUserMessage();
}

qint64 AIChatSessions::historyLimit(const AISettings& settings)
{
    const qint64 h = settings.conversationHistoryLimit();
    // A setting below 1 means the maximum, not an empty history; a larger setting is capped at the
    // same maximum.
    return h < 1 ? maximumPromptHistoryMessages : std::min(h, maximumPromptHistoryMessages);
}

std::vector<ChatMessage*> AIChatSessions::recentMessagesForPrompt(const ChatSession& session, qint64 limit) const
{
    if (!m_context)
        return {};
    const auto sorted = session.sortedMessages();
    std::vector<ChatMessage*> candidates;
    qint64 fetched = 0;
    // Looks a little past the limit, to make up for messages that are skipped. With a limit of 10
    // at most 18 are looked at: if 3 are skipped, 15 remain and the cut below leaves 10; if 12 are
    // skipped, only 6 are returned.
    for (auto it = sorted.rbegin(); it != sorted.rend() && fetched < limit + 8; ++it, ++fetched) {
        ChatMessage* m = *it;
        if (m->isStreaming() || m->roleRaw() == QStringLiteral("system"))
            continue;
        candidates.push_back(m);
    }
    // The candidates run newest first, so the cut drops the oldest. A negative limit is raised to
    // 0 before it becomes an unsigned size.
    if (qint64(candidates.size()) > limit)
        candidates.resize(std::size_t(std::max<qint64>(limit, 0)));
    return {candidates.rbegin(), candidates.rend()};
}

std::vector<ChatMessageData> AIChatSessions::promptMessages(const QString& systemPrompt,
                                                            const std::vector<ChatMessage*>& history)
{
    std::vector<ChatMessageData> messages;
    messages.emplace_back(MessageRole::system, systemPrompt);
    for (const ChatMessage* m : history) {
        const QString& raw = m->roleRaw();
        // A role that is neither system nor assistant is sent as the user's.
        const MessageRole role = raw == QStringLiteral("system")      ? MessageRole::system
            : raw == QStringLiteral("assistant") ? MessageRole::assistant
                                                  : MessageRole::user;
        messages.emplace_back(role, m->content());
    }
    return messages;
}

// Chooses what fits a budget of characters, walking from the newest message back, and returns the
// choice in its original order with the number left out.
AIChatSessions::HistorySelection AIChatSessions::promptHistorySelection(const std::vector<ChatMessage*>& messages,
                                                                        qint64 maximumCharacters)
{
    HistorySelection selection;
    qint64 total = 0;
    std::vector<ChatMessage*> taken;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const qint64 length = GraphemeText::countOf((*it)->content());
        // The newest message is taken even when it alone exceeds the budget. A message that does
        // not fit is passed over without ending the walk: with a budget of 100 and lengths 30, 80,
        // 50 from oldest to newest, 50 is taken, 80 would make 130 and is omitted, and 30 still
        // fits at 80.
        if (taken.empty() || total + length <= maximumCharacters) {
            taken.push_back(*it);
            total += length;
        } else {
            ++selection.omittedCount;
        }
    }
    selection.messages.assign(taken.rbegin(), taken.rend());
    return selection;
}

// ---- compaction -----------------------------------------------------------------------------

bool AIChatSessions::canCompressCurrentSession() const
{
    if (m_isDashboardChat && !m_allowsHomeWriting)
        return false;
    if (streaming() || !m_currentSession)
        return false;
    qint64 usable = 0;
    bool hasUser = false;
    // Judged from the loaded window alone. compressCurrentSession counts again over the whole chat
    // and also refuses pending library actions, so a true here does not promise success.
    for (const ChatMessage* m : m_activeMessageWindow.messages) {
        if (m->isSystem())
            continue;
        ++usable;
        hasUser = hasUser || m->isUser();
    }
    return usable >= 2 && hasUser;
}

QString AIChatSessions::buildCarryForwardSummary(const QString& sessionTitle,
                                                 const std::optional<QString>& firstUserMessage,
                                                 const std::vector<std::pair<MessageRole, QString>>& messages)
{
    QStringList requests;
    QStringList outputs;
    for (const auto& [role, content] : messages) {
        if (role == MessageRole::user)
            requests << content;
        else if (role == MessageRole::assistant)
            outputs << content;
    }
    // Keeps the last three requests and the last two replies. Five requests start from index 2;
    // with two, the difference is negative and becomes 0, so both stay.
    requests = requests.mid(std::max<qsizetype>(0, requests.size() - 3));
    outputs = outputs.mid(std::max<qsizetype>(0, outputs.size() - 2));
    std::optional<QString> openThread;
    // The latest request is the open thread, so it appears twice in the summary. The first message
    // stands in only when no request was passed.
    if (!requests.isEmpty())
        openThread = requests.last();
    else if (firstUserMessage)
        openThread = firstUserMessage;

    // The texts go in whole: the summary is all the new chat keeps of the old one.
    QStringList sections;
    if (!sessionTitle.isEmpty())
        sections << QStringLiteral("Original chat title: ") + sessionTitle;
    if (firstUserMessage && !firstUserMessage->isEmpty())
        sections << QStringLiteral("Initial goal: ") + *firstUserMessage;
    if (!requests.isEmpty())
        sections << QStringLiteral("Recent user requests:\n- ") + requests.join(QStringLiteral("\n- "));
    if (!outputs.isEmpty())
        sections << QStringLiteral("Recent assistant output:\n- ") + outputs.join(QStringLiteral("\n- "));
    if (openThread && !openThread->isEmpty())
        sections << QStringLiteral("Open thread: ") + *openThread;
    return sections.join(QStringLiteral("\n\n"));
}

QString AIChatSessions::compactedSessionTitle(const QString& title)
{
    const QString t = title.trimmed();
    if (t.isEmpty() || t == ChatSession::defaultTitle())
        return QStringLiteral("Continued Chat");
    // A title already marked is kept, so compressing a continued chat again does not stack
    // prefixes: "Draft" becomes "Continued: Draft" and then stays so.
    if (t.startsWith(QStringLiteral("Continued:")))
        return t;
    return QStringLiteral("Continued: ") + t;
}

// Starts a new chat that carries a summary of the current one. The checks run before anything is
// created, so a refusal leaves the chats as they were; the old chat is only read, and stays in the
// store.
ManualCompactionResult AIChatSessions::compressCurrentSession()
{
    if ((m_isDashboardChat && !m_allowsHomeWriting) || manuscriptSeriesID())
        return ManualCompactionResult::failure(QStringLiteral("Series chat uses fresh manuscript evidence for each turn."));
    if (streaming())
        return ManualCompactionResult::failure(
            QStringLiteral("Wait for the current response to finish before compressing this chat."));
    if (!m_context)
        return ManualCompactionResult::failure(QStringLiteral("Chat storage is unavailable right now."));
    if (!m_settings)
        return ManualCompactionResult::failure(QStringLiteral("AI settings are unavailable right now."));
    if (!m_currentSession)
        return ManualCompactionResult::failure(QStringLiteral("There is no active chat to compress."));
    ChatSession* old = m_currentSession;
    std::vector<ChatMessage*> usable;
    for (ChatMessage* m : old->sortedMessages())
        if (!m->isStreaming() && !m->isSystem())
            usable.push_back(m);
    const bool hasUser = std::any_of(usable.begin(), usable.end(), [](const ChatMessage* m) { return m->isUser(); });
    if (usable.size() < 2 || !hasUser)
        return ManualCompactionResult::failure(
            QStringLiteral("This chat needs a bit more history before it can be compressed."));
    // Only text is carried over, so a proposal still waiting for an answer would be left behind in
    // the old chat.
    for (const ChatMessage* m : usable) {
        for (const auto& action : m->libraryActions()) {
            if (action.state == LibraryAction::State::pending)
                return ManualCompactionResult::failure(
                    QStringLiteral("Apply or dismiss pending library actions before compressing this chat."));
        }
    }
    std::vector<std::pair<MessageRole, QString>> pairs;
    for (const ChatMessage* m : usable)
        pairs.emplace_back(m->role(), m->content());
    const QString summary = buildCarryForwardSummary(old->title(), firstUserMessage(*old), pairs).trimmed();
    if (summary.isEmpty())
        return ManualCompactionResult::failure(
            QStringLiteral("This chat does not have enough usable history to compress yet."));
    // The old chat's provider and model are kept; the settings fill in only a model that is empty.
    QString model = old->model();
    if (model.isEmpty())
        model = m_settings->currentModel().value_or(QString());
    auto fresh = std::make_unique<ChatSession>(compactedSessionTitle(old->title()), old->provider(), model);
    // The scope must match the old chat's, or the reload below would not list the new one. No
    // series is copied because a series chat was refused above.
    fresh->dashboardScope = old->dashboardScope();
    fresh->carryForwardSummary = summary;
    fresh->compactedFromSessionID = old->id();
    fresh->compactedAt = QDateTime::currentDateTimeUtc();
    fresh->wasAutoCompacted = false;
    // The document context is copied with its fingerprint, limit and time, so the four still
    // describe one another in the new chat.
    fresh->documentContextArtifact = old->documentContextArtifact();
    fresh->documentContextFingerprint = old->documentContextFingerprint();
    fresh->documentContextArtifactLimit = old->documentContextArtifactLimit();
    fresh->documentContextUpdatedAt = old->documentContextUpdatedAt();
    ChatSession* inserted = m_context->insert(std::move(fresh));
    if (!save())
        return ManualCompactionResult::failure(QStringLiteral("Couldn't compress this chat right now."));
    // Made current before the reload, which then keeps this chat selected and fills its window.
    setCurrentSession(inserted);
    setStoredSessionID(inserted->id());
    loadSessions();
    return ManualCompactionResult::success();
}

} // namespace mirefell::ai
