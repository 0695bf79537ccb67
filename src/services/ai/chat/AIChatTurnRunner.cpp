// The chat turn runner's state: configuration, the chat error, the streamed reply's state, the
// scope of the chat and the title of a new chat.

#include "services/ai/chat/AIChatTurnRunner.h"

#include "platform/AsyncPulse.h"
#include "platform/Check.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Logging.h"
#include "platform/ondevice/OnDeviceModel.h"
#include "platform/store/ModelContext.h"
#include "services/ai/chat/AIChatDocumentTurn.h"
#include "services/ai/chat/AIChatLibraryTurn.h"
#include "services/ai/chat/SeriesChatTurn.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AIServiceManager.h"
#include "services/ai/providers/OllamaService.h"
#include "services/ai/providers/OpenAICompatibleLocalService.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace mirefell::ai {

namespace {

// The chats with a turn running, process-wide: each surface's runner counts its own, so that
// another surface showing the same stored chat sees it busy. Main thread only, as every turn.
struct RunningChatTurn {
    QString sessionID;
    const AIChatTurnRunner* runner = nullptr;
};

std::vector<RunningChatTurn>& runningChatTurns()
{
    static std::vector<RunningChatTurn> running;
    return running;
}

std::vector<AIChatTurnRunner*>& liveTurnRunners()
{
    static std::vector<AIChatTurnRunner*> runners;
    return runners;
}

void tellRunnersTurnsChanged()
{
    // A copy: a runner told may start or end a turn in turn.
    const std::vector<AIChatTurnRunner*> runners = liveTurnRunners();
    for (AIChatTurnRunner* runner : runners)
        if (std::find(liveTurnRunners().begin(), liveTurnRunners().end(), runner) != liveTurnRunners().end())
            emit runner->turnsElsewhereChanged();
}

// Counts `sessionID` as running a turn of `runner` until the last copy of the result is gone.
// The runner is only compared, never reached, so the hold may outlive it.
std::shared_ptr<void> holdChatTurn(const QString& sessionID, const AIChatTurnRunner* runner)
{
    MIREFELL_CHECK_GUI_THREAD();
    runningChatTurns().push_back({sessionID, runner});
    tellRunnersTurnsChanged();
    return std::shared_ptr<void>(nullptr, [sessionID, runner](void*) {
        auto& running = runningChatTurns();
        const auto held = std::find_if(running.begin(), running.end(), [&](const RunningChatTurn& turn) {
            return turn.sessionID == sessionID && turn.runner == runner;
        });
        if (held == running.end())
            return;
        running.erase(held);
        tellRunnersTurnsChanged();
    });
}

} // namespace

// ---- construction and configuration ---------------------------------------------------------

AIChatTurnRunner::AIChatTurnRunner(QObject* parent) : AIChatTurnRunner(Dependencies{}, parent) {}

AIChatTurnRunner::AIChatTurnRunner(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_serviceManager(dependencies.serviceManager ? dependencies.serviceManager : &AIServiceManager::shared()),
      m_connectivityManager(dependencies.connectivityManager),
      m_checkProvidersOnConfigure(dependencies.checkProvidersOnConfigure),
      m_timings(dependencies.timings),
      m_models(*m_serviceManager),
      m_attachments(m_sessions, m_models),
      m_routing(m_sessions, *m_serviceManager,
                dependencies.onDeviceChat ? *dependencies.onDeviceChat : OnDeviceChatClient::system(), m_models)
{
    // Listing models clears the chat's error and always shows its own failure there; saved settings
    // change what the attachment may hold.
    connect(&m_models, &ChatModelChoice::listingStarted, this, [this] { setChatError(std::nullopt); });
    connect(&m_models, &ChatModelChoice::listingFailed, this,
            [this](const std::exception_ptr& failure) { reportChatError(failure); });
    connect(&m_models, &ChatModelChoice::settingsSaved, &m_attachments, &AIChatAttachments::refreshStatus);
    if (dependencies.clock)
        m_sessions.setClock(*dependencies.clock);
    m_sessions.setHooks({[this](ChatSession* removed) { stopTurnsInChat(removed); },
                         [this](const std::optional<QString>& message) {
                             if (message)
                                 setChatError(message);
                             else
                                 dismissChatError();
                         },
                         [this] { return m_isStreaming; }});
    if (!dependencies.serviceManager && !m_connectivityManager && m_checkProvidersOnConfigure)
        m_connectivityManager = &AIConnectivityManager::shared();
    liveTurnRunners().push_back(this);
}

AIChatTurnRunner::~AIChatTurnRunner()
{
    // Told of nothing from here on; the hold of a turn still running goes with the members.
    auto& runners = liveTurnRunners();
    runners.erase(std::remove(runners.begin(), runners.end(), this), runners.end());
    if (m_scopedChatTask)
        m_scopedChatTask->cancelled = true;
    if (m_streamTask)
        m_streamTask->cancelled = true;
    if (auto stream = m_activeStream.lock())
        stream->cancel();
}

void AIChatTurnRunner::configure(store::ModelContext* context)
{
    QElapsedTimer timer;
    timer.start();
    qCInfo(lcLargeManuscriptPerformance) << "ai-chat configure start";
    if (m_context)
        disconnect(m_context, &store::ModelContext::didSave, this, nullptr);
    m_context = context;
    // The AI settings screen changes the same settings through an assistant of its own: what it
    // saves (a limit, a model, the attachment switched off) decides what this chat can attach.
    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, [this](const store::SavedChanges& changes) {
            if (changes.contains(AISettings::staticType().name()))
                m_attachments.refreshStatus();
        });
    m_sessions.setStore(m_context, m_settings);
    loadSettings();
    m_sessions.loadSessions();
    m_attachments.refreshStatus();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat configure finish sessions=%1 hasCurrentSession=%2 elapsed=%3s")
               .arg(m_sessions.sessions().size())
               .arg(currentSession() ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
    configureBackgroundChecks();
}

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
    m_sessions.setStore(m_context, m_settings);
    m_models.setSettings(m_context, record);
    emit settingsChanged();
    m_serviceManager->setCurrentProvider(record->provider());
    // A provider without a chosen model must not keep the previous provider's model as current:
    // other features would send that id to the wrong provider.
    m_serviceManager->setCurrentModel(record->currentModel().value_or(QString()));
    // Both local servers take their stored addresses, whichever provider is chosen: checking
    // every provider asks each local client, and must reach the server the author set.
    m_serviceManager->setOllamaService(OllamaService::create(record->ollamaEndpoint()));
    m_serviceManager->setOpenAICompatibleLocalService(
        OpenAICompatibleLocalService::create(record->openAICompatibleLocalEndpoint()));
}

void AIChatTurnRunner::saveSettings()
{
    if (!m_context)
        return;
    if (saveContext())
        m_attachments.refreshStatus();
}

bool AIChatTurnRunner::saveContext()
{
    return m_context && bool(m_context->save());
}

// ---- observable setters ---------------------------------------------------------------------

void AIChatTurnRunner::setChatError(const std::optional<QString>& message)
{
    m_chatError = message;
    emit chatErrorChanged();
}

void AIChatTurnRunner::reportChatError(const std::exception_ptr& failure)
{
    setChatError(describeFailure(failure));
}

void AIChatTurnRunner::reportChatError(const std::exception& error)
{
    if (const auto* ai = dynamic_cast<const AIError*>(&error))
        setChatError(ai->description());
    else if (const auto* onDevice = dynamic_cast<const OnDeviceModelError*>(&error))
        setChatError(onDevice->description());
    else
        setChatError(QString::fromUtf8(error.what()));
}

void AIChatTurnRunner::reportProviderFailure(const std::exception_ptr& failure,
                                             const std::optional<ConfiguredChatTarget>&)
{
    reportChatError(failure);
}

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

void AIChatTurnRunner::appendStreamingContent(const QString& value)
{
    if (value.isEmpty())
        return;
    m_streamingContent += value;
    emit streamingContentChanged();
}

void AIChatTurnRunner::setHistoryTruncationMessage(const std::optional<QString>& value)
{
    if (m_historyTruncationMessage == value)
        return;
    m_historyTruncationMessage = value;
    emit historyTruncationMessageChanged();
}

// ---- the claim on the chat -----------------------------------------------------------------

// A turn's ownership of the chat is checked after each of its waits; that check means something
// only while every turn claims and releases the chat on the one thread.
void AIChatTurnRunner::claimChat(const QUuid& turnId, const Turn& handle)
{
    MIREFELL_CHECK_GUI_THREAD();
    m_activeStreamID = turnId;
    m_scopedChatTask = handle;
    m_chatHold = holdCurrentChat();
}

bool AIChatTurnRunner::releaseChat(const QUuid& turnId)
{
    if (m_activeStreamID != turnId)
        return false;
    m_activeStreamID.reset();
    m_scopedChatTask.reset();
    m_activeStream.reset();
    m_chatHold.reset();
    return true;
}

void AIChatTurnRunner::claimReply(const QUuid& turnId, const Turn& handle, ChatMessage* reply)
{
    MIREFELL_CHECK_GUI_THREAD();
    m_streamingMessage = reply;
    m_activeStreamID = turnId;
    m_streamTask = handle;
    // The reply's own chat: the turn writes there whichever chat is shown meanwhile.
    ChatSession* chat = reply ? reply->session() : nullptr;
    m_chatHold = chat ? holdChatTurn(chat->id(), this) : holdCurrentChat();
}

void AIChatTurnRunner::endReply(const QUuid& turnId)
{
    if (m_activeStreamID != turnId)
        return;
    m_activeStreamID.reset();
    m_streamTask.reset();
    m_activeStream.reset();
    m_chatHold.reset();
    setIsStreaming(false);
    m_streamingMessage = nullptr;
    setStreamingContent(QString());
    m_sessions.loadSessions();
}

bool AIChatTurnRunner::turnRunsElsewhere() const
{
    const ChatSession* chat = currentSession();
    if (!chat)
        return false;
    const QString id = chat->id();
    return std::any_of(runningChatTurns().begin(), runningChatTurns().end(), [&](const RunningChatTurn& turn) {
        return turn.sessionID == id && turn.runner != this;
    });
}

std::shared_ptr<void> AIChatTurnRunner::holdCurrentChat()
{
    const ChatSession* chat = currentSession();
    return chat ? holdChatTurn(chat->id(), this) : nullptr;
}

void AIChatTurnRunner::publishProposals(const std::vector<AIProposal>& proposals, qint64 unreadable)
{
    if (!proposals.empty())
        emit repliedWithProposals(proposals);
    emit repliedWithUnreadableProposals(unreadable);
}

// ---- the scope ------------------------------------------------------------------------------

void AIChatTurnRunner::stopTurnsInChat(ChatSession* removed)
{
    // A streamed reply writes into its own message, so only a chat that is removed stops it; the
    // other turns write into the current chat when they end.
    if (removed ? (m_streamingMessage && m_streamingMessage->session() == removed)
                      || (m_scopedChatTask && currentSession() == removed)
                : bool(m_scopedChatTask))
        cancelStreaming();
}

void AIChatTurnRunner::useHomeConversations(bool home)
{
    if (home == m_sessions.isDashboardChat())
        return;
    cancelStreaming();
    m_sessions.setIsDashboardChat(home);
    m_sessions.leaveCurrentSession();
    m_sessions.loadSessions();
}

void AIChatTurnRunner::scopeDidChange()
{
    // The chat that was current drops the attachment it stored: it was built from another text
    // and is built again from the next draft handed in.
    m_attachments.clearSessionArtifact(false);
    m_attachments.clearSource();
    m_attachments.setStatus(DocumentContextStatus::unavailable());
    m_routing.setNotice(std::nullopt);
    if (m_scopedChatTask)
        cancelStreaming();
    m_sessions.loadSessions();
    m_routing.nextTurnChanged();
}

void AIChatTurnRunner::setCurrentDocumentId(const std::optional<QString>& id)
{
    if (m_sessions.currentDocumentId() == id)
        return;
    m_sessions.setCurrentDocumentId(id);
    scopeDidChange();
}

void AIChatTurnRunner::setCurrentSeriesId(const std::optional<QString>& id)
{
    if (m_sessions.currentSeriesId() == id)
        return;
    m_routing.setForceSeriesSearch(false);
    m_sessions.setCurrentSeriesId(id);
    scopeDidChange();
}

QCoro::Task<void> AIChatTurnRunner::generateSessionTitle()
{
    ChatSession* session = currentSession();
    if (!session || session->manuscriptSeriesID())
        co_return;
    const auto first = m_sessions.firstUserMessage(*session);
    if (!first)
        co_return;
    const QString sessionId = session->id();
    std::shared_ptr<AIServiceProtocol> client;
    try {
        client = m_serviceManager->service(m_serviceManager->currentProvider());
    } catch (...) {
        co_return;
    }
    if (!client)
        co_return;
    // The turn counts as streaming until the provider has answered; the request's own time-out
    // ends a provider that never does.
    struct PendingTitle {
        AsyncPulse settled;
        std::optional<QString> title;
    };
    auto pending = std::make_shared<PendingTitle>();
    auto asking = [](std::shared_ptr<AIServiceProtocol> client, QString text,
                     std::shared_ptr<PendingTitle> pending) -> QCoro::Task<void> {
        try {
            auto titling = client->generateTitle(text);
            pending->title = co_await std::move(titling);
        } catch (...) {
            // A title is a nicety: the chat keeps the one it has.
        }
        pending->settled.fire();
    };
    auto running = asking(client, *first, pending);
    const CancelToken alive = m_scope.token();
    co_await pending->settled.wait();
    if (isCancelled(alive))
        co_return; // the assistant is gone
    if (!pending->title)
        co_return;
    const QString title = *pending->title;
    // The chat may have been deleted while the provider answered.
    if (!m_context || session->isDeleted())
        co_return;
    auto still = m_context->fetch<ChatSession>([&](const ChatSession& s) { return s.id() == sessionId; });
    if (!still || still->empty())
        co_return;
    session->updateTitle(title, true);
    saveContext();
    m_sessions.loadSessions();
}

// ---- document, library and series turns ----------------------------------------------------

QCoro::Task<bool> AIChatTurnRunner::sendDocumentChat(QString text, std::optional<QString> source,
                                                     bool inputContainsManuscript, std::optional<QString> extractionPrompt,
                                                     std::optional<QString> taskInstruction)
{
    co_await m_routing.refreshOnDeviceAvailability();
    co_return co_await AIChatDocumentTurn::send(*this, std::move(text), std::move(source), inputContainsManuscript,
                                                std::move(extractionPrompt), std::move(taskInstruction));
}

QCoro::Task<bool> AIChatTurnRunner::sendSeriesMessage(QString question, DocumentManager& documents, QString seriesID,
                                                      bool forceSeriesSearch, ParagraphIndexDatabase& index,
                                                      SeriesChatClassifier classify, std::optional<QString> selectedText)
{
    co_await m_routing.refreshOnDeviceAvailability();
    co_return co_await SeriesChatTurn::send(*this, std::move(question), documents, std::move(seriesID),
                                            forceSeriesSearch, index, std::move(classify), std::move(selectedText));
}

QCoro::Task<std::optional<bool>> AIChatTurnRunner::inferLibraryTask(QString text)
{
    co_await m_routing.refreshOnDeviceAvailability();
    co_return co_await AIChatLibraryTurn::inferTask(*this, std::move(text));
}

QCoro::Task<bool> AIChatTurnRunner::sendLibraryMessage(QString text, LibraryActionSnapshot snapshot)
{
    co_await m_routing.refreshOnDeviceAvailability();
    co_return co_await AIChatLibraryTurn::send(*this, std::move(text), std::move(snapshot));
}

QCoro::Task<bool> AIChatTurnRunner::sendDashboardMessage(QString text, LibraryActionSnapshot snapshot)
{
    if (!m_sessions.isDashboardChat())
        co_return false;
    try {
        co_return co_await m_scope(sendLibraryMessage(text, snapshot));
    } catch (const TaskScopeEnded&) {
        co_return false;
    }
}

// ---- the model's limits ---------------------------------------------------------------------

bool AIChatTurnRunner::selectedModelCanSend(AISettings& settings)
{
    if (const auto blocker = m_models.sendBlocker(settings)) {
        setChatError(*blocker);
        return false;
    }
    return true;
}

} // namespace mirefell::ai
