// The chat state of a surface: configuration, the sessions of its scope and their window, the
// provider and model choice, who answers a turn and the scope of the chat.

#include "services/ai/AIChatTurnRunner.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/ChatSessionSelection.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace mirefell::ai {

namespace {

// An absent id and an empty one count as different: nullopt against "" is false, so going from one
// to the other is treated as a change of scope by the two id setters.
bool sameOptional(const std::optional<QString>& a, const std::optional<QString>& b) { return a == b; }

} // namespace

// ---- construction and configuration ---------------------------------------------------------

AIChatTurnRunner::AIChatTurnRunner(QObject* parent) : AIChatTurnRunner(Dependencies{}, parent) {}

// m_models is built from *m_serviceManager, and members are initialised in the order the class
// declares them. The service manager must therefore stay declared before m_models, whatever order
// this list shows.
AIChatTurnRunner::AIChatTurnRunner(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_serviceManager(dependencies.serviceManager ? dependencies.serviceManager : &AIServiceManager::shared()),
      m_connectivityManager(dependencies.connectivityManager),
      m_checkProvidersOnConfigure(dependencies.checkProvidersOnConfigure),
      m_onDeviceChat(dependencies.onDeviceChat ? *dependencies.onDeviceChat : OnDeviceChatClient::system()),
      m_timings(dependencies.timings),
      m_models(*m_serviceManager)
{
    // Listing models clears the chat's error and shows its own failure there; saved settings
    // change what the attachment may hold; another model changes who answers.
    connect(&m_models, &ChatModelChoice::listingStarted, this, [this] { setChatError(std::nullopt); });
    // The target is read when the failure arrives, not when the listing began, so the message
    // names the provider configured at that moment.
    connect(&m_models, &ChatModelChoice::listingFailed, this, [this](const std::exception_ptr& failure) {
        setChatError(describeProviderFailure(failure, configuredChatTarget()));
    });
    connect(&m_models, &ChatModelChoice::settingsSaved, this, &AIChatTurnRunner::refreshDocumentContextStatus);
    connect(&m_models, &ChatModelChoice::chatTargetChanged, this, &AIChatTurnRunner::chatProviderLabelChanged);
    // The shared connectivity manager is taken only when the service manager is the shared one
    // too. A caller that passes its own service manager and no connectivity manager gets no
    // provider checks.
    if (!dependencies.serviceManager && !m_connectivityManager && m_checkProvidersOnConfigure)
        m_connectivityManager = &AIConnectivityManager::shared();
}

AIChatTurnRunner::~AIChatTurnRunner()
{
    // Both flags are raised before the stream is cancelled, so a task that wakes because of the
    // cancel already finds itself marked. The tasks share these objects, which is why a flag can
    // reach them at all.
    if (m_scopedChatTask)
        m_scopedChatTask->cancelled = true;
    if (m_streamTask)
        m_streamTask->cancelled = true;
    // The stream is held weakly: it may have finished and gone already, in which case lock gives
    // null and there is nothing to stop.
    if (auto stream = m_activeStream.lock())
        stream->cancel();
}

// The order matters: the context comes first because both loaders return at once without it, and
// the document status comes last because settings and the current chat are loaded by then. The
// background checks are started and not awaited, so configure returns before any provider has
// answered.
void AIChatTurnRunner::configure(store::ModelContext* context)
{
    QElapsedTimer timer;
    timer.start();
    qCInfo(lcLargeManuscriptPerformance) << "ai-chat configure start";
    m_context = context;
    loadSettings();
    loadSessions();
    refreshDocumentContextStatus();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat configure finish sessions=%1 hasCurrentSession=%2 elapsed=%3s")
               .arg(m_sessions.size())
               .arg(m_currentSession ? 1 : 0)
               .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
    configureBackgroundChecks();
}

// Runs on after configure has dropped the returned task, since a QCoro task starts at once and
// does not need its handle to finish. Each await goes through m_scope, and the end of that scope
// arrives here as TaskScopeEnded, which ends the work quietly. Models are listed after the
// provider check, when there is one.
QCoro::Task<void> AIChatTurnRunner::configureBackgroundChecks()
{
    try {
        if (m_checkProvidersOnConfigure && m_connectivityManager)
            co_await m_scope(m_connectivityManager->checkAllProviders());
        co_await m_scope(m_models.loadModels(false));
    } catch (const TaskScopeEnded&) {
    }
}

void AIChatTurnRunner::loadSettings()
{
    if (!m_context)
        return;
    // Two levels of result are kept apart. An empty outer value means the read failed, and nothing
    // is changed; a null record inside means that none exists yet, and one is created below.
    // Treating a failed read as a missing record would add a second settings record.
    auto stored = AISettings::stored(*m_context);
    if (!stored)
        return;
    AISettings* record = *stored;
    if (!record) {
        record = m_context->create<AISettings>();
        if (!m_context->save())
            return;
    }
    m_settings = record;
    m_models.setSettings(m_context, record);
    emit settingsChanged();
    m_serviceManager->setCurrentProvider(record->provider());
    // A provider without a chosen model must not keep the previous provider's model as current:
    // other features would send that id to the wrong provider.
    m_serviceManager->setCurrentModel(record->currentModel().value_or(QString()));
    // Only the chosen self-hosted provider gets a service built for its stored endpoint. For other
    // providers both of these services stay as they were.
    if (record->provider() == AIProviderType::ollama)
        m_serviceManager->setOllamaService(OllamaService::create(record->ollamaEndpoint()));
    else if (record->provider() == AIProviderType::openAICompatibleLocal)
        m_serviceManager->setOpenAICompatibleLocalService(
            OpenAICompatibleLocalService::create(record->openAICompatibleLocalEndpoint()));
}

void AIChatTurnRunner::saveSettings()
{
    if (!m_context)
        return;
    // The document status is worked out again only after the save has succeeded.
    if (saveContext())
        refreshDocumentContextStatus();
}

// False stands for a missing context as well as a failed save. Callers that may work without a
// context, such as archiveSession and togglePin, therefore test m_context first and carry on with
// the change in memory.
bool AIChatTurnRunner::saveContext()
{
    return m_context && bool(m_context->save());
}

QCoro::Task<void> AIChatTurnRunner::sleepSeconds(double seconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    // Seconds become whole milliseconds with the fraction cut off: 0.25 gives 250, and 0.0004
    // gives 0. Negative values are raised to 0, which fires on the next pass of the event loop.
    // The timer must be started before the await, because QCoro returns at once for a timer that
    // is not active.
    timer.start(std::max(0, int(seconds * 1000.0)));
    co_await m_scope(qCoro(timer).waitForTimeout());
}

// ---- observable setters ---------------------------------------------------------------------

void AIChatTurnRunner::setChatError(const std::optional<QString>& message)
{
    // No comparison with the old value, unlike most setters here: the same failure twice in a row
    // is announced twice.
    m_chatError = message;
    emit chatErrorChanged();
}

void AIChatTurnRunner::setErrorMessage(const std::optional<QString>& message) { setChatError(message); }

void AIChatTurnRunner::reportChatError(const std::exception_ptr& failure)
{
    setChatError(describeFailure(failure));
}

void AIChatTurnRunner::reportChatError(const std::exception& error)
{
    if (const auto* ai = dynamic_cast<const AIError*>(&error))
        setChatError(ai->description());
    else
        setChatError(QString::fromUtf8(error.what()));
}

// "Connection refused" alone does not tell the author where the request went: a server that did
// not answer (nothing listening, an unknown host, a time-out) is named with its address.
QString AIChatTurnRunner::describeProviderFailure(const std::exception_ptr& failure,
                                                  const std::optional<ConfiguredChatTarget>& target) const
{
    // Rethrowing a null exception_ptr is undefined, so that case has to leave before the try.
    // Without a target there is no name or address to add.
    if (!failure || !target)
        return describeFailure(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformError& e) {
        // Only a transport failure or a time-out means that no answer came. Any other platform
        // error keeps its own description, as "did not answer" would be untrue for it.
        if (e.kind() != PlatformError::Kind::transport && e.kind() != PlatformError::Kind::timedOut)
            return e.description();
        const QString name = isSelfHosted(target->provider) ? providerDisplayName(target->provider)
                                                            : target->label(usesRelay());
        // The address is given for self-hosted providers alone, where the author entered it. A
        // cloud provider, or a self-hosted one whose endpoint is blank, gets the shorter message
        // without "at".
        const QString address = isSelfHosted(target->provider) ? target->endpoint.trimmed() : QString();
        if (address.isEmpty())
            return tr("%1 did not answer: %2").arg(name, e.description());
        return tr("%1 at %2 did not answer: %3").arg(name, address, e.description());
    } catch (...) {
        return describeFailure(failure);
    }
}

void AIChatTurnRunner::reportProviderFailure(const std::exception_ptr& failure,
                                             const std::optional<ConfiguredChatTarget>& target)
{
    setChatError(describeProviderFailure(failure, target));
}

// Closes the provider settings together with the error, so createNewSession and selectSession,
// which call this, also close them.
void AIChatTurnRunner::dismissChatError()
{
    setChatError(std::nullopt);
    setShowChatProviderSettings(false);
}

void AIChatTurnRunner::setShowChatProviderSettings(bool value)
{
    if (m_showChatProviderSettings == value)
        return;
    m_showChatProviderSettings = value;
    emit showChatProviderSettingsChanged();
}

// Sets the flag and signals, but loads nothing. Scope checks read the flag, so after changing it
// the sessions must be loaded again, as useHomeConversations does.
void AIChatTurnRunner::setIsDashboardChat(bool value)
{
    if (m_isDashboardChat == value)
        return;
    m_isDashboardChat = value;
    emit isDashboardChatChanged();
}

void AIChatTurnRunner::setAllowsHomeWriting(bool value)
{
    if (m_allowsHomeWriting == value)
        return;
    m_allowsHomeWriting = value;
    emit allowsHomeWritingChanged();
}

void AIChatTurnRunner::setIsStreaming(bool value)
{
    if (m_isStreaming == value)
        return;
    m_isStreaming = value;
    emit isStreamingChanged();
}

void AIChatTurnRunner::setStreamingContent(const QString& value)
{
    if (m_streamingContent == value)
        return;
    m_streamingContent = value;
    emit streamingContentChanged();
}

// An empty piece is dropped without a signal; any other piece must change the text, so no
// comparison is needed as in setStreamingContent.
void AIChatTurnRunner::appendStreamingContent(const QString& value)
{
    if (value.isEmpty())
        return;
    m_streamingContent += value;
    emit streamingContentChanged();
}

void AIChatTurnRunner::setContextTruncationMessage(const std::optional<QString>& value)
{
    if (m_contextTruncationMessage == value)
        return;
    m_contextTruncationMessage = value;
    emit contextTruncationMessageChanged();
}

void AIChatTurnRunner::setHistoryTruncationMessage(const std::optional<QString>& value)
{
    if (m_historyTruncationMessage == value)
        return;
    m_historyTruncationMessage = value;
    emit historyTruncationMessageChanged();
}

void AIChatTurnRunner::setChatProviderNotice(const std::optional<ChatProviderNotice>& value)
{
    m_chatProviderNotice = value;
    emit chatProviderNoticeChanged();
}

// While a value is set it overrides everything chatProviderLabel would work out from the settings,
// hence the signal for that label. Setting nullopt returns the label to the configured choice.
void AIChatTurnRunner::setActiveChatProviderLabel(const std::optional<QString>& value)
{
    if (m_activeChatProviderLabel == value)
        return;
    m_activeChatProviderLabel = value;
    emit chatProviderLabelChanged();
}

void AIChatTurnRunner::setDocumentContextStatus(const DocumentContextStatus& value)
{
    if (m_documentContextStatus == value)
        return;
    m_documentContextStatus = value;
    emit documentContextStatusChanged();
}

void AIChatTurnRunner::setForceSeriesSearch(bool value)
{
    if (m_forceSeriesSearch == value)
        return;
    m_forceSeriesSearch = value;
    emit forceSeriesSearchChanged();
}

void AIChatTurnRunner::setSeriesQuoteLookup(bool value)
{
    if (m_seriesQuoteLookup == value)
        return;
    m_seriesQuoteLookup = value;
    emit seriesQuoteLookupChanged();
    // The label depends on this flag when a series is in scope, so it has to be announced as well.
    emit chatProviderLabelChanged();
}

// ---- sessions -------------------------------------------------------------------------------

bool AIChatTurnRunner::sessionBelongsToScope(const ChatSession& session) const
{
    if (session.isDeleted())
        return false;
    // Chats belong to a series, to home or to neither; they are not tied to one document. With
    // series "s1" in scope only chats marked "s1" pass. Once a document opens, manuscriptSeriesID
    // is empty and the same chats no longer match. Archived chats are not turned away here;
    // loadSessions filters them.
    if (session.manuscriptSeriesID() != manuscriptSeriesID())
        return false;
    if (m_isDashboardChat)
        return session.dashboardScope() == ChatSession::homeScope();
    return !session.dashboardScope().has_value();
}

std::optional<QString> AIChatTurnRunner::storedSessionID() const
{
    if (m_isDashboardChat)
        return ChatSessionSelectionStore::dashboardSessionID();
    if (const auto series = manuscriptSeriesID())
        return ChatSessionSelectionStore::sessionForSeries(*series);
    return ChatSessionSelectionStore::currentSessionID();
}

// Must choose between the three slots in the same order as storedSessionID, or an id would be
// written under one scope and looked for under another. The scope is read at the time of the call,
// so change the scope first and store afterwards.
void AIChatTurnRunner::setStoredSessionID(const std::optional<QString>& id)
{
    if (m_isDashboardChat)
        ChatSessionSelectionStore::setDashboardSessionID(id);
    else if (const auto series = manuscriptSeriesID())
        ChatSessionSelectionStore::setSessionForSeries(*series, id);
    else
        ChatSessionSelectionStore::setCurrentSessionID(id);
}

// Compares pointers and changes the selection only. Remembering the id and rebuilding the message
// window are left to the caller; selectSession shows the full sequence.
void AIChatTurnRunner::setCurrentSession(ChatSession* session)
{
    if (m_currentSession == session)
        return;
    m_currentSession = session;
    emit currentSessionChanged();
}

void AIChatTurnRunner::loadSessions()
{
    if (!m_context)
        return;
    QElapsedTimer timer;
    timer.start();
    const auto series = manuscriptSeriesID();
    const bool home = m_isDashboardChat;
    // Sorted by last update, newest first, so the cut to listLimit below drops the chats that were
    // left alone the longest, and the front of the list is the natural default for the selection.
    auto fetched = m_context->fetch<ChatSession>(
        [&](const ChatSession& s) {
            if (s.isArchived() || s.manuscriptSeriesID() != series)
                return false;
            return home ? s.dashboardScope() == ChatSession::homeScope() : !s.dashboardScope().has_value();
        },
        {store::sortBy(&ChatSession::updatedAt, store::SortOrder::Reverse)});
    // A failed fetch empties the list, the selection and the window together, so that no view
    // keeps showing chats from the earlier load beside an empty list.
    if (!fetched) {
        m_sessions.clear();
        emit sessionsChanged();
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
        m_activeMessageWindow = ChatHistoryWindow::empty();
        emit activeMessageWindowChanged();
        refreshDocumentContextStatus();
        qCInfo(lcLargeManuscriptPerformance).noquote()
            << QStringLiteral("ai-chat load-sessions failed elapsed=%1s").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
        return;
    }
    auto list = std::move(*fetched);
    if (qint64(list.size()) > ChatSession::listLimit)
        list.resize(std::size_t(ChatSession::listLimit));
    m_sessions = std::move(list);
    emit sessionsChanged();
    // The selection must be settled before the window is rebuilt, because the window is read from
    // m_currentSession. Receivers of sessionsChanged run earlier still and may see the previous
    // selection.
    restoreCurrentSessionSelection();
    refreshActiveMessageWindow();
    refreshDocumentContextStatus();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat load-sessions count=%1 hasCurrentSession=%2 elapsed=%3s")
               .arg(m_sessions.size())
               .arg(m_currentSession ? 1 : 0)
               .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
}

void AIChatTurnRunner::restoreCurrentSessionSelection()
{
    std::optional<QString> preferred;
    // A current chat that still fits the scope wins over the stored id. After a change of scope it
    // no longer fits, and the id remembered for the new scope is used.
    if (m_currentSession && sessionBelongsToScope(*m_currentSession))
        preferred = m_currentSession->id();
    else
        preferred = storedSessionID();
    if (m_sessions.empty()) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
    } else {
        // The most recently updated chat is the fallback. With chats A, B, C in the list and B
        // preferred, B is chosen; if the preferred id is archived, deleted or beyond the list
        // limit, A is, and its id replaces the stored one.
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
        setStoredSessionID(target->id());
    }
    refreshDocumentContextStatus();
}

void AIChatTurnRunner::createNewSession()
{
    if (!m_context || !m_settings)
        return;
    // A running turn belongs to the chat being left, so it is stopped before the current session
    // changes.
    if (m_scopedChatTask)
        cancelStreaming();
    auto session = std::make_unique<ChatSession>(ChatSession::defaultTitle(), m_settings->provider(),
                                                 m_settings->currentModel().value_or(QString()));
    // The home mark and series id are what loadSessions filters on. Without them the new chat
    // would be missing from the list of its own scope, and the reload would select another.
    if (m_isDashboardChat)
        session->dashboardScope = ChatSession::homeScope();
    session->manuscriptSeriesID = manuscriptSeriesID();
    ChatSession* inserted = m_context->insert(std::move(session));
    if (!saveContext())
        return;
    dismissChatError();
    // Selected before the reload on purpose: restoreCurrentSessionSelection then prefers this
    // chat's id and keeps it current.
    setCurrentSession(inserted);
    setStoredSessionID(inserted->id());
    loadSessions();
    refreshDocumentContextStatus();
}

void AIChatTurnRunner::selectSession(ChatSession* session)
{
    if (!session || !sessionBelongsToScope(*session))
        return;
    // Choosing the chat that is already current leaves its running turn and its error message
    // alone. Only a move to another chat stops the turn and clears the error.
    if (!m_currentSession || m_currentSession->id() != session->id()) {
        if (m_scopedChatTask)
            cancelStreaming();
        dismissChatError();
    }
    setCurrentSession(session);
    setStoredSessionID(session->id());
    refreshActiveMessageWindow();
    refreshDocumentContextStatus();
}

void AIChatTurnRunner::deleteSession(ChatSession* session)
{
    if (!m_context || !session)
        return;
    // A turn still writing into this chat must stop before the record goes, or it would write
    // into a deleted record later.
    if ((m_streamingMessage && m_streamingMessage->session() == session)
        || (m_scopedChatTask && m_currentSession == session))
        cancelStreaming();
    // Id and currency are noted before the removal, so that nothing has to be read from the record
    // once the save has gone through.
    const QString id = session->id();
    const bool wasCurrent = m_currentSession && m_currentSession->id() == id;
    auto removal = m_context->removeNoting(session);
    if (!saveContext()) {
        // The chat stays as it was, in the store and in memory, so the current session never
        // names a removed record; the author is told.
        m_context->undoRemoval(removal);
        setChatError(tr("The chat could not be deleted. Try again."));
        loadSessions();
        return;
    }
    // The selection must be dropped before the reload, since restoreCurrentSessionSelection reads
    // the current session and would otherwise touch the removed record.
    if (wasCurrent) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
    }
    loadSessions();
}

void AIChatTurnRunner::archiveSession(ChatSession* session)
{
    if (!session)
        return;
    session->isArchived = true;
    session->touch();
    if (m_context && !saveContext())
        return;
    // With the selection cleared, the reload picks the most recently updated chat that remains in
    // scope, or none if the list is empty.
    if (m_currentSession && m_currentSession->id() == session->id()) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
    }
    loadSessions();
}

void AIChatTurnRunner::togglePin(ChatSession* session)
{
    if (!session)
        return;
    session->isPinned = !session->isPinned();
    session->touch();
    if (m_context && !saveContext())
        return;
    // The reload orders by update time alone, so the pin changes neither the place of a chat in
    // m_sessions nor whether it survives the list limit.
    loadSessions();
}

std::vector<ChatSession*> AIChatTurnRunner::contextualSessions()
{
    if (!m_context)
        return {};
    // Repeats the rule that an open document hides the series, but leaves out the home flag. A
    // surface showing home chats can thus still list those of its document or series, without any
    // change to m_sessions or the selection.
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

void AIChatTurnRunner::useHomeConversations(bool home)
{
    if (home == m_isDashboardChat)
        return;
    // The turn is stopped while its own chat is still current and the old scope still holds. Only
    // then does the flag change, and the cleared selection lets loadSessions restore the one
    // remembered for the new scope.
    cancelStreaming();
    setIsDashboardChat(home);
    setCurrentSession(nullptr);
    loadSessions();
}

void AIChatTurnRunner::refreshActiveMessageWindow()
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
    // Walks the list from its end, so newest holds the latest message first. In a chat of 50
    // messages the two oldest are never visited.
    for (auto it = sorted.rbegin(); it != sorted.rend() && newest.size() < fetchLimit; ++it)
        newest.push_back(*it);
    std::vector<ChatMessage*> finished;
    // Messages still being written are left out; their text is shown through the streaming content
    // until they are finished.
    for (ChatMessage* m : newest)
        if (!m->isStreaming())
            finished.push_back(m);
    ChatHistoryWindow window;
    window.hasOlderMessages = qint64(finished.size()) > recentMessageRenderLimit;
    // The list is newest first, so shortening it drops the oldest, and the reversed copy below
    // restores reading order. If the limit were 3, finished messages 5, 4, 3, 2 would become 5, 4,
    // 3 and be shown as 3, 4, 5, with hasOlderMessages set.
    if (window.hasOlderMessages)
        finished.resize(std::size_t(recentMessageRenderLimit));
    window.messages.assign(finished.rbegin(), finished.rend());
    m_activeMessageWindow = std::move(window);
    emit activeMessageWindowChanged();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat history-window sessionId=%1 visible=%2 hasOlder=%3 elapsed=%4s")
               .arg(m_currentSession->id())
               .arg(m_activeMessageWindow.messages.size())
               .arg(m_activeMessageWindow.hasOlderMessages ? 1 : 0)
               .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
}

// Unlike the window, this returns the whole chat, including messages still streaming, with no
// limit on their number.
std::vector<ChatMessage*> AIChatTurnRunner::fullMessages(const ChatSession& session) const
{
    if (!m_context)
        return {};
    return session.sortedMessages();
}

std::optional<QString> AIChatTurnRunner::firstUserMessage(const ChatSession& session) const
{
    if (!m_context)
        return std::nullopt;
    return session.firstUserMessage();
}

QCoro::Task<void> AIChatTurnRunner::generateSessionTitle()
{
    // The chat is held in a local, so the title goes to the one that was current at the start even
    // if the author moves to another while the provider answers. Chats of a series are never
    // titled here.
    ChatSession* session = m_currentSession;
    if (!session || session->manuscriptSeriesID())
        co_return;
    const auto first = firstUserMessage(*session);
    if (!first)
        co_return;
    // Copied before the await, so the search afterwards compares against an id that does not
    // depend on the record.
    const QString sessionId = session->id();
    std::shared_ptr<AIServiceProtocol> client;
    try {
        client = m_serviceManager->service(m_serviceManager->currentProvider());
    } catch (...) {
        co_return;
    }
    if (!client)
        co_return;
    QString title;
    try {
        title = co_await m_scope(client->generateTitle(*first));
    } catch (const TaskScopeEnded&) {
        co_return;
    } catch (...) {
        // A title is an extra: any failure leaves the chat with the title it has and reports
        // nothing to the author.
        co_return;
    }
    // The chat may have been deleted while the provider answered.
    if (!m_context || session->isDeleted())
        co_return;
    auto still = m_context->fetch<ChatSession>([&](const ChatSession& s) { return s.id() == sessionId; });
    if (!still || still->empty())
        co_return;
    session->updateTitle(title, true);
    saveContext();
    loadSessions();
}

// ---- the model's limits ---------------------------------------------------------------------

bool AIChatTurnRunner::selectedModelCanSend(AISettings& settings)
{
    // The blocker is itself the message for the author. When this returns false the error is
    // already set, and a caller only has to stop.
    if (const auto blocker = m_models.sendBlocker(settings)) {
        setChatError(*blocker);
        return false;
    }
    return true;
}

// ---- chat target, label, notices and scope --------------------------------------------------

bool AIChatTurnRunner::usesRelay() const { return ai::usesProxy(m_serviceManager->variant()); }

// States a wish, not a possibility: whether the device can answer is checked separately, as
// chatProviderLabel does before it names the on-device model.
bool AIChatTurnRunner::prefersOnDeviceChat() const
{
    // Without settings there is no configured provider to prefer.
    return !m_settings || !m_settings->preferConfiguredChatProvider();
}

std::optional<ConfiguredChatTarget> AIChatTurnRunner::configuredChatTarget() const
{
    if (!m_settings)
        return std::nullopt;
    const auto model = m_settings->currentModel();
    if (!model || model->isEmpty())
        return std::nullopt;
    ConfiguredChatTarget target;
    target.provider = m_settings->provider();
    target.model = *model;
    // The endpoint is filled in for self-hosted providers only and stays empty for the rest, which
    // describeProviderFailure relies on when it decides whether to name an address.
    if (target.provider == AIProviderType::ollama)
        target.endpoint = m_settings->ollamaEndpoint();
    else if (target.provider == AIProviderType::openAICompatibleLocal)
        target.endpoint = m_settings->openAICompatibleLocalEndpoint();
    return target;
}

QString AIChatTurnRunner::chatProviderLabel() const
{
    if (m_activeChatProviderLabel)
        return *m_activeChatProviderLabel;
    // isAvailable is a callable that may be unset, and calling an empty one would fail, so its
    // presence is tested first. An unset one counts as not available.
    const bool onDeviceAvailable = m_onDeviceChat.isAvailable && m_onDeviceChat.isAvailable();
    // Quote lookup in a series names the on-device model even when it is unavailable, and does not
    // fall through to the configured provider. The flag alone is not enough: with a document open
    // there is no series in scope, and the ordinary choice applies.
    if (manuscriptSeriesID() && m_seriesQuoteLookup)
        return onDeviceAvailable ? onDeviceModelName() + QStringLiteral(" · On This Device")
                                 : onDeviceModelName() + QStringLiteral(" unavailable");
    if (prefersOnDeviceChat() && onDeviceAvailable)
        return onDeviceModelName() + QStringLiteral(" · On This Device");
    const auto target = configuredChatTarget();
    if (!target)
        return QStringLiteral("Choose an AI model in Settings");
    return target->label(usesRelay()) + QStringLiteral(" · ") + target->model;
}

void AIChatTurnRunner::showConfiguredChatNotice(const ConfiguredChatTarget& target,
                                                    const std::optional<QString>& reason, bool includesManuscript)
{
    const auto destination = target.cloudDestination(usesRelay());
    // The cloud warning needs both manuscript text and a cloud destination. With manuscript text,
    // no reason and a target that reports no cloud destination, no notice appears, and any earlier
    // one stays.
    const bool manuscript = includesManuscript && destination.has_value();
    if (!reason && !manuscript)
        return;
    ChatProviderNotice notice;
    notice.destination = destination.value_or(providerDisplayName(target.provider));
    notice.reason = reason;
    notice.sendsManuscriptToCloud = manuscript;
    setChatProviderNotice(notice);
}

void AIChatTurnRunner::dismissChatProviderNotice(const QUuid& id)
{
    // The id guards against a late dismissal: closing a notice that has since been replaced must
    // not remove its successor.
    if (m_chatProviderNotice && m_chatProviderNotice->id == id)
        setChatProviderNotice(std::nullopt);
}

std::optional<QString> AIChatTurnRunner::manuscriptSeriesID() const
{
    // Home and an open document both take precedence over the series. With document "d1" and
    // series "s1" set the answer is empty; after the document is cleared it is "s1".
    if (m_isDashboardChat || m_currentDocumentId)
        return std::nullopt;
    return m_currentSeriesId;
}

bool AIChatTurnRunner::canUseSeriesQuoteLookup() const
{
    return m_onDeviceChat.isAvailable && m_onDeviceChat.isAvailable();
}

// Runs after the new id is in place, because loadSessions reads the scope from the members. The
// document context is cleared first, while the old scope's chat is still current, and a running
// turn is stopped before loadSessions selects another. The unavailable status is a stopgap until
// loadSessions works it out again.
void AIChatTurnRunner::scopeDidChange()
{
    clearCurrentSessionDocumentContext(false);
    clearDocumentContextSource();
    setDocumentContextStatus(DocumentContextStatus::unavailable());
    setChatProviderNotice(std::nullopt);
    if (m_scopedChatTask)
        cancelStreaming();
    loadSessions();
    emit chatProviderLabelChanged();
}

void AIChatTurnRunner::setCurrentDocumentId(const std::optional<QString>& id)
{
    if (sameOptional(m_currentDocumentId, id))
        return;
    // The id changes and is announced before the chats are reloaded, so receivers of this signal
    // still find the sessions of the previous scope. They should wait for sessionsChanged to read
    // the new list.
    m_currentDocumentId = id;
    emit currentDocumentIdChanged();
    scopeDidChange();
}

void AIChatTurnRunner::setCurrentSeriesId(const std::optional<QString>& id)
{
    if (sameOptional(m_currentSeriesId, id))
        return;
    m_currentSeriesId = id;
    emit currentSeriesIdChanged();
    // A forced search belongs to the series it was asked for and does not carry over to the next
    // one. A change of document leaves it as it is.
    setForceSeriesSearch(false);
    scopeDidChange();
}

} // namespace mirefell::ai
