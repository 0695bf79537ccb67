#include "viewmodels/AIAssistantViewModel.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Logging.h"
#include "platform/store/ModelContext.h"
#include "services/ai/AIConnectivityManager.h"
#include "services/ai/AIServiceManager.h"
#include "services/ai/ChatSessionSelection.h"
#include "services/ai/CloudModelCatalog.h"
#include "services/ai/ModelCache.h"
#include "services/ai/OllamaService.h"
#include "services/ai/OpenAICompatibleLocalService.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace mirefell {

using namespace mirefell::ai;

// ---- values ---------------------------------------------------------------------------------

QString DocumentContextStatus::label() const
{
    switch (kind) {
    case Kind::current:
        return condensed ? QStringLiteral("Document context ready") : QStringLiteral("Full document context ready");
    case Kind::unavailable:
        return QStringLiteral("No document context");
    case Kind::stale:
        return QStringLiteral("Document context needs refresh");
    case Kind::rebuilding:
        return QStringLiteral("Refreshing document context");
    case Kind::forceResend:
        return QStringLiteral("Resending full context each turn");
    }
    return {};
}

QString DocumentContextStatus::systemImage() const
{
    switch (kind) {
    case Kind::current:
        return QStringLiteral("checkmark.circle");
    case Kind::unavailable:
        return QStringLiteral("doc.slash");
    case Kind::stale:
        return QStringLiteral("arrow.triangle.2.circlepath.circle");
    case Kind::rebuilding:
        return QStringLiteral("arrow.clockwise.circle");
    case Kind::forceResend:
        return QStringLiteral("exclamationmark.arrow.trianglehead.2.clockwise.rotate.90");
    }
    return {};
}

QString DocumentContextStatus::helpText() const
{
    switch (kind) {
    case Kind::current:
        return condensed ? QStringLiteral("A refreshed manuscript context artifact is ready for this chat. It is condensed "
                                          "to preserve full-manuscript coverage within model limits.")
                         : QStringLiteral("The full manuscript context is current for this chat session.");
    case Kind::unavailable:
        return QStringLiteral("No manuscript context is currently attached to this chat.");
    case Kind::stale:
        return QStringLiteral("The manuscript changed since the last grounded context refresh. Send a message or "
                              "refresh manually to rebuild it.");
    case Kind::rebuilding:
        return QStringLiteral("The manuscript context artifact is being rebuilt from the latest document text.");
    case Kind::forceResend:
        return QStringLiteral("Force resend mode bypasses artifact reuse and rebuilds full document context for every "
                              "message.");
    }
    return {};
}

namespace {

std::optional<QString> hostOf(const QString& endpoint)
{
    const QUrl url(endpoint);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

bool sameOptional(const std::optional<QString>& a, const std::optional<QString>& b) { return a == b; }

} // namespace

std::optional<QString> ConfiguredChatTarget::cloudDestination(bool usesRelay) const
{
    if (isCloudProvider(provider)) {
        QString text = providerDisplayName(provider);
        if (usesRelay)
            text += QStringLiteral(" via the Mirefell relay");
        return text;
    }
    if (provider == AIProviderType::ollama && model.toLower().endsWith(QStringLiteral("cloud")))
        return QStringLiteral("Ollama Cloud via ") + hostOf(endpoint).value_or(endpoint);
    const auto host = hostOf(endpoint);
    if (host && OpenAICompatibleLocalService::isPrivateNetworkHost(*host))
        return std::nullopt;
    return providerDisplayName(provider) + QStringLiteral(" · ") + host.value_or(endpoint);
}

QString ConfiguredChatTarget::label(bool usesRelay) const
{
    return cloudDestination(usesRelay).value_or(providerDisplayName(provider));
}

QString ChatProviderNotice::message() const
{
    QStringList parts;
    if (reason)
        parts << *reason;
    if (sendsManuscriptToCloud)
        parts << QStringLiteral("This request includes manuscript context.");
    return parts.join(QLatin1Char(' '));
}

QString OnDeviceChatError::description() const
{
    return m_kind == Kind::overflow ? QStringLiteral("This request is too large for On-Device Model.")
                                    : QStringLiteral("On-Device Model is unavailable on this device.");
}

OnDeviceChatClient OnDeviceChatClient::system()
{
    OnDeviceChatClient client;
    client.isAvailable = [] { return false; };
    client.respond = [](AIChatRequest, bool) -> QCoro::Task<AIChatResponse> {
        throw OnDeviceChatError(OnDeviceChatError::Kind::unavailable);
        co_return AIChatResponse{};
    };
    return client;
}

QString onDeviceModelName() { return QStringLiteral("On-Device Model"); }

// ---- construction and configuration ---------------------------------------------------------

AIAssistantViewModel::AIAssistantViewModel(QObject* parent) : AIAssistantViewModel(Dependencies{}, parent) {}

AIAssistantViewModel::AIAssistantViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_serviceManager(dependencies.serviceManager ? dependencies.serviceManager : &AIServiceManager::shared()),
      m_connectivityManager(dependencies.connectivityManager),
      m_checkProvidersOnConfigure(dependencies.checkProvidersOnConfigure),
      m_onDeviceChat(dependencies.onDeviceChat ? *dependencies.onDeviceChat : OnDeviceChatClient::system()),
      m_timings(dependencies.timings)
{
    if (!dependencies.serviceManager && !m_connectivityManager && m_checkProvidersOnConfigure)
        m_connectivityManager = &AIConnectivityManager::shared();
}

AIAssistantViewModel::~AIAssistantViewModel()
{
    if (m_scopedChatTask)
        m_scopedChatTask->cancelled = true;
    if (m_streamTask)
        m_streamTask->cancelled = true;
    if (auto stream = m_activeStream.lock())
        stream->cancel();
}

void AIAssistantViewModel::configure(store::ModelContext* context)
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

QCoro::Task<void> AIAssistantViewModel::configureBackgroundChecks()
{
    try {
        if (m_checkProvidersOnConfigure && m_connectivityManager)
            co_await m_scope(m_connectivityManager->checkAllProviders());
        co_await m_scope(loadModels(false));
    } catch (const TaskScopeEnded&) {
    }
}

void AIAssistantViewModel::loadSettings()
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
    emit settingsChanged();
    m_serviceManager->setCurrentProvider(record->provider());
    // A provider without a chosen model must not keep the previous provider's model as current:
    // other features would send that id to the wrong provider.
    m_serviceManager->setCurrentModel(record->currentModel().value_or(QString()));
    if (record->provider() == AIProviderType::ollama)
        m_serviceManager->setOllamaService(OllamaService::create(record->ollamaEndpoint()));
    else if (record->provider() == AIProviderType::openAICompatibleLocal)
        m_serviceManager->setOpenAICompatibleLocalService(
            OpenAICompatibleLocalService::create(record->openAICompatibleLocalEndpoint()));
}

void AIAssistantViewModel::saveSettings()
{
    if (!m_context)
        return;
    if (saveContext())
        refreshDocumentContextStatus();
}

bool AIAssistantViewModel::saveContext()
{
    return m_context && bool(m_context->save());
}

QCoro::Task<void> AIAssistantViewModel::sleepSeconds(double seconds)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::max(0, int(seconds * 1000.0)));
    co_await m_scope(qCoro(timer).waitForTimeout());
}

// ---- observable setters ---------------------------------------------------------------------

void AIAssistantViewModel::setChatError(const std::optional<QString>& message)
{
    m_chatError = message;
    emit chatErrorChanged();
}

void AIAssistantViewModel::setErrorMessage(const std::optional<QString>& message) { setChatError(message); }

void AIAssistantViewModel::reportChatError(const std::exception_ptr& failure)
{
    setChatError(describeFailure(failure));
}

void AIAssistantViewModel::reportChatError(const std::exception& error)
{
    if (const auto* ai = dynamic_cast<const AIError*>(&error))
        setChatError(ai->description());
    else
        setChatError(QString::fromUtf8(error.what()));
}

void AIAssistantViewModel::dismissChatError()
{
    setChatError(std::nullopt);
    setShowChatProviderSettings(false);
}

void AIAssistantViewModel::setShowChatProviderSettings(bool value)
{
    if (m_showChatProviderSettings == value)
        return;
    m_showChatProviderSettings = value;
    emit showChatProviderSettingsChanged();
}

void AIAssistantViewModel::setIsDashboardChat(bool value)
{
    if (m_isDashboardChat == value)
        return;
    m_isDashboardChat = value;
    emit isDashboardChatChanged();
}

void AIAssistantViewModel::setAllowsHomeWriting(bool value)
{
    if (m_allowsHomeWriting == value)
        return;
    m_allowsHomeWriting = value;
    emit allowsHomeWritingChanged();
}

void AIAssistantViewModel::setIsStreaming(bool value)
{
    if (m_isStreaming == value)
        return;
    m_isStreaming = value;
    emit isStreamingChanged();
}

void AIAssistantViewModel::setStreamingContent(const QString& value)
{
    if (m_streamingContent == value)
        return;
    m_streamingContent = value;
    emit streamingContentChanged();
}

void AIAssistantViewModel::appendStreamingContent(const QString& value)
{
    if (value.isEmpty())
        return;
    m_streamingContent += value;
    emit streamingContentChanged();
}

void AIAssistantViewModel::setContextTruncationMessage(const std::optional<QString>& value)
{
    if (m_contextTruncationMessage == value)
        return;
    m_contextTruncationMessage = value;
    emit contextTruncationMessageChanged();
}

void AIAssistantViewModel::setHistoryTruncationMessage(const std::optional<QString>& value)
{
    if (m_historyTruncationMessage == value)
        return;
    m_historyTruncationMessage = value;
    emit historyTruncationMessageChanged();
}

void AIAssistantViewModel::setChatProviderNotice(const std::optional<ChatProviderNotice>& value)
{
    m_chatProviderNotice = value;
    emit chatProviderNoticeChanged();
}

void AIAssistantViewModel::setActiveChatProviderLabel(const std::optional<QString>& value)
{
    if (m_activeChatProviderLabel == value)
        return;
    m_activeChatProviderLabel = value;
    emit chatProviderLabelChanged();
}

void AIAssistantViewModel::setDocumentContextStatus(const DocumentContextStatus& value)
{
    if (m_documentContextStatus == value)
        return;
    m_documentContextStatus = value;
    emit documentContextStatusChanged();
}

void AIAssistantViewModel::setPendingProposals(std::vector<AIProposal> value)
{
    m_pendingProposals = std::move(value);
    emit pendingProposalsChanged();
}

void AIAssistantViewModel::appendPendingProposals(const std::vector<AIProposal>& proposals)
{
    if (proposals.empty())
        return;
    auto list = m_pendingProposals;
    list.insert(list.end(), proposals.begin(), proposals.end());
    setPendingProposals(std::move(list));
}

void AIAssistantViewModel::setUnavailableSelectedModelID(const std::optional<QString>& value)
{
    if (m_unavailableSelectedModelID == value)
        return;
    m_unavailableSelectedModelID = value;
    emit unavailableSelectedModelIDChanged();
}

void AIAssistantViewModel::setForceSeriesSearch(bool value)
{
    if (m_forceSeriesSearch == value)
        return;
    m_forceSeriesSearch = value;
    emit forceSeriesSearchChanged();
}

void AIAssistantViewModel::setSeriesQuoteLookup(bool value)
{
    if (m_seriesQuoteLookup == value)
        return;
    m_seriesQuoteLookup = value;
    emit seriesQuoteLookupChanged();
    emit chatProviderLabelChanged();
}

// ---- sessions -------------------------------------------------------------------------------

bool AIAssistantViewModel::sessionBelongsToScope(const ChatSession& session) const
{
    if (session.isDeleted())
        return false;
    if (session.manuscriptSeriesID() != manuscriptSeriesID())
        return false;
    if (m_isDashboardChat)
        return session.dashboardScope() == ChatSession::homeScope();
    return !session.dashboardScope().has_value();
}

std::optional<QString> AIAssistantViewModel::storedSessionID() const
{
    if (m_isDashboardChat)
        return ChatSessionSelectionStore::dashboardSessionID();
    if (const auto series = manuscriptSeriesID())
        return ChatSessionSelectionStore::sessionForSeries(*series);
    return ChatSessionSelectionStore::currentSessionID();
}

void AIAssistantViewModel::setStoredSessionID(const std::optional<QString>& id)
{
    if (m_isDashboardChat)
        ChatSessionSelectionStore::setDashboardSessionID(id);
    else if (const auto series = manuscriptSeriesID())
        ChatSessionSelectionStore::setSessionForSeries(*series, id);
    else
        ChatSessionSelectionStore::setCurrentSessionID(id);
}

void AIAssistantViewModel::setCurrentSession(ChatSession* session)
{
    if (m_currentSession == session)
        return;
    m_currentSession = session;
    emit currentSessionChanged();
}

void AIAssistantViewModel::loadSessions()
{
    if (!m_context)
        return;
    QElapsedTimer timer;
    timer.start();
    const auto series = manuscriptSeriesID();
    const bool home = m_isDashboardChat;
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
    restoreCurrentSessionSelection();
    refreshActiveMessageWindow();
    refreshDocumentContextStatus();
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-chat load-sessions count=%1 hasCurrentSession=%2 elapsed=%3s")
               .arg(m_sessions.size())
               .arg(m_currentSession ? 1 : 0)
               .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
}

void AIAssistantViewModel::restoreCurrentSessionSelection()
{
    std::optional<QString> preferred;
    if (m_currentSession && sessionBelongsToScope(*m_currentSession))
        preferred = m_currentSession->id();
    else
        preferred = storedSessionID();
    if (m_sessions.empty()) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
    } else {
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

void AIAssistantViewModel::createNewSession()
{
    if (!m_context || !m_settings)
        return;
    if (m_scopedChatTask)
        cancelStreaming();
    auto session = std::make_unique<ChatSession>(ChatSession::defaultTitle(), m_settings->provider(),
                                                 m_settings->currentModel().value_or(QString()));
    if (m_isDashboardChat)
        session->dashboardScope = ChatSession::homeScope();
    session->manuscriptSeriesID = manuscriptSeriesID();
    ChatSession* inserted = m_context->insert(std::move(session));
    if (!saveContext())
        return;
    dismissChatError();
    setCurrentSession(inserted);
    setStoredSessionID(inserted->id());
    loadSessions();
    refreshDocumentContextStatus();
}

void AIAssistantViewModel::selectSession(ChatSession* session)
{
    if (!session || !sessionBelongsToScope(*session))
        return;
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

void AIAssistantViewModel::deleteSession(ChatSession* session)
{
    if (!m_context || !session)
        return;
    // A turn still writing into this chat must stop before the record goes, or it would write
    // into a deleted record later.
    if ((m_streamingMessage && m_streamingMessage->session() == session)
        || (m_scopedChatTask && m_currentSession == session))
        cancelStreaming();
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
    if (wasCurrent) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
    }
    loadSessions();
}

void AIAssistantViewModel::archiveSession(ChatSession* session)
{
    if (!session)
        return;
    session->isArchived = true;
    session->touch();
    if (m_context && !saveContext())
        return;
    if (m_currentSession && m_currentSession->id() == session->id()) {
        setCurrentSession(nullptr);
        setStoredSessionID(std::nullopt);
    }
    loadSessions();
}

void AIAssistantViewModel::togglePin(ChatSession* session)
{
    if (!session)
        return;
    session->isPinned = !session->isPinned();
    session->touch();
    if (m_context && !saveContext())
        return;
    loadSessions();
}

std::vector<ChatSession*> AIAssistantViewModel::contextualSessions()
{
    if (!m_context)
        return {};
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

void AIAssistantViewModel::useHomeConversations(bool home)
{
    if (home == m_isDashboardChat)
        return;
    cancelStreaming();
    setIsDashboardChat(home);
    setCurrentSession(nullptr);
    loadSessions();
}

void AIAssistantViewModel::refreshActiveMessageWindow()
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
    for (ChatMessage* m : newest)
        if (!m->isStreaming())
            finished.push_back(m);
    ChatHistoryWindow window;
    window.hasOlderMessages = qint64(finished.size()) > recentMessageRenderLimit;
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

std::vector<ChatMessage*> AIAssistantViewModel::fullMessages(const ChatSession& session) const
{
    if (!m_context)
        return {};
    return session.sortedMessages();
}

std::optional<QString> AIAssistantViewModel::firstUserMessage(const ChatSession& session) const
{
    if (!m_context)
        return std::nullopt;
    return session.firstUserMessage();
}

QCoro::Task<void> AIAssistantViewModel::generateSessionTitle()
{
    ChatSession* session = m_currentSession;
    if (!session || session->manuscriptSeriesID())
        co_return;
    const auto first = firstUserMessage(*session);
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
    QString title;
    try {
        title = co_await m_scope(client->generateTitle(*first));
    } catch (const TaskScopeEnded&) {
        co_return;
    } catch (...) {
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

// ---- provider and model selection -----------------------------------------------------------

std::optional<AIModelInfo> AIAssistantViewModel::currentModelInfo() const
{
    if (!m_settings)
        return std::nullopt;
    const auto selected = m_settings->currentModel();
    if (!selected || selected->isEmpty())
        return std::nullopt;
    for (const auto& info : m_availableModels)
        if (info.id == *selected)
            return info;
    return std::nullopt;
}

std::optional<qint64> AIAssistantViewModel::effectiveContextTokensForCurrentProvider() const
{
    if (!m_settings)
        return std::nullopt;
    const auto info = currentModelInfo();
    if (m_settings->provider() == AIProviderType::ollama) {
        qint64 tokens = std::max<qint64>(m_settings->ollamaContextTokens(), 1024);
        if (info && info->contextLength && *info->contextLength < tokens)
            tokens = *info->contextLength;
        return tokens;
    }
    if (info && info->contextLength)
        return info->contextLength;
    return std::nullopt;
}

std::optional<qint64> AIAssistantViewModel::currentModelContextLimitChars() const
{
    const auto tokens = effectiveContextTokensForCurrentProvider();
    if (!tokens)
        return std::nullopt;
    // A reported window so large that four characters per token overflow is bounded.
    if (*tokens > std::numeric_limits<qint64>::max() / 4)
        return std::numeric_limits<qint64>::max();
    return *tokens * 4;
}

std::optional<qint64> AIAssistantViewModel::currentModelMaxOutputTokens() const
{
    const auto info = currentModelInfo();
    return info ? info->maxOutputTokens : std::nullopt;
}

AIModelInfo AIAssistantViewModel::normalizedModelInfo(const AIModelInfo& info)
{
    AIModelInfo result = info;
    if (info.provider == AIProviderType::gemini) {
        if (info.contextLength) {
            if (const auto floor = GeminiModelMetadata::knownContextLengthFloor(info.id, info.name))
                result.contextLength = std::max(*info.contextLength, *floor);
        }
    } else if (info.provider == AIProviderType::ollama) {
        if (const auto floor = OllamaModelMetadata::knownContextLengthFloor(info.id, info.name))
            result.contextLength = std::max(info.contextLength.value_or(0), *floor);
    }
    return result;
}

QCoro::Task<void> AIAssistantViewModel::loadModels(bool forceRefresh)
{
    AISettings* settings = m_settings;
    if (!settings)
        co_return;
    QPointer<AIAssistantViewModel> self(this);
    m_isLoadingModels = true;
    emit isLoadingModelsChanged();
    setChatError(std::nullopt);
    m_modelRefreshErrorMessage.reset();
    emit modelRefreshErrorMessageChanged();
    const AIProviderType provider = settings->provider();
    try {
        auto client = m_serviceManager->service(provider);
        if (!client)
            throw AIServiceError(AIServiceError::Kind::providerUnavailable);
        std::vector<AIModelInfo> models;
        if (auto* discovery = dynamic_cast<ModelDiscoveryService*>(client.get())) {
            models = co_await m_scope(discovery->availableModels(forceRefresh ? ModelDiscoveryCachePolicy::reloadIgnoringCache
                                                                              : ModelDiscoveryCachePolicy::useCache));
        } else {
            if (forceRefresh)
                ModelCache::shared().invalidate(provider);
            models = co_await m_scope(client->availableModels());
        }
        std::vector<AIModelInfo> normalized;
        for (const auto& m : models)
            normalized.push_back(normalizedModelInfo(m));
        m_availableModels = std::move(normalized);
        emit availableModelsChanged();
        if (forceRefresh) {
            m_modelsLastRefreshedAt = QDateTime::currentDateTimeUtc();
            emit modelsLastRefreshedAtChanged();
        }
        reconcileSelectedModel(*settings);
    } catch (const TaskScopeEnded&) {
        co_return;
    } catch (...) {
        const auto failure = std::current_exception();
        reportChatError(failure);
        m_modelRefreshErrorMessage = describeFailure(failure);
        emit modelRefreshErrorMessageChanged();
        if (m_availableModels.empty()) {
            if (const auto cached = ModelCache::shared().getLastKnownModels(settings->provider())) {
                std::vector<AIModelInfo> normalized;
                for (const auto& m : *cached)
                    normalized.push_back(normalizedModelInfo(m));
                m_availableModels = std::move(normalized);
                emit availableModelsChanged();
                reconcileSelectedModel(*settings);
            }
        }
    }
    m_isLoadingModels = false;
    emit isLoadingModelsChanged();
}

void AIAssistantViewModel::reconcileSelectedModel(AISettings& settings)
{
    const auto selected = settings.currentModel();
    const bool hasSelection = selected && !selected->isEmpty();
    const bool listed = hasSelection && std::any_of(m_availableModels.begin(), m_availableModels.end(),
                                                    [&](const AIModelInfo& m) { return m.id == *selected; });
    if (hasSelection && !listed) {
        setUnavailableSelectedModelID(selected);
        m_serviceManager->setCurrentModel(*selected);
        return;
    }
    setUnavailableSelectedModelID(std::nullopt);
    if (hasSelection) {
        m_serviceManager->setCurrentModel(*selected);
    } else if (m_availableModels.empty()) {
        // No model for this provider: none is current, so no feature sends another provider's id.
        m_serviceManager->setCurrentModel(QString());
    } else {
        const QString first = m_availableModels.front().id;
        settings.setModel(first, settings.provider());
        m_serviceManager->setCurrentModel(first);
    }
    const bool a = migrateLegacyContextLimitIfNeeded();
    const bool b = clampContextLimitToModelIfNeeded();
    const bool c = clampMaxTokensToModelIfNeeded();
    if ((a || b || c) && m_context && saveContext())
        refreshDocumentContextStatus();
}

bool AIAssistantViewModel::selectedModelCanSend(AISettings& settings)
{
    const auto selected = settings.currentModel();
    if (!selected || selected->isEmpty()) {
        setChatError(QStringLiteral("No model selected. Please choose a model in Settings."));
        return false;
    }
    if (m_unavailableSelectedModelID == selected) {
        setChatError(QStringLiteral("Your selected model is no longer available from ")
                     + providerDisplayName(settings.provider())
                     + QStringLiteral(". Choose a replacement in Settings before using AI."));
        return false;
    }
    return true;
}

qint64 AIAssistantViewModel::recommendedContextCharacterLimit(qint64 n)
{
    const qint64 minimum = 12000;
    const qint64 maximum = 2000000;
    if (n <= minimum)
        return minimum;
    const qint64 reserve = n < 120000 ? 24000 : n / 5;
    qint64 result = std::min(n - reserve, n);
    result = std::max(result, minimum);
    return std::min(result, maximum);
}

bool AIAssistantViewModel::hasExplicitUserContextLimitChoice(const AISettings& settings) const
{
    if (settings.contextCharacterLimitCustomizationGeneration() > 0)
        return true;
    return settings.hasCustomizedContextCharacterLimit() && settings.contextCharacterLimit() > 25000;
}

bool AIAssistantViewModel::migrateLegacyContextLimitIfNeeded()
{
    if (!m_settings || hasExplicitUserContextLimitChoice(*m_settings))
        return false;
    const auto chars = currentModelContextLimitChars();
    if (!chars)
        return false;
    const qint64 recommended = recommendedContextCharacterLimit(*chars);
    if (m_settings->contextCharacterLimit() < recommended) {
        m_settings->contextCharacterLimit = recommended;
        return true;
    }
    return false;
}

bool AIAssistantViewModel::clampContextLimitToModelIfNeeded()
{
    if (!m_settings)
        return false;
    const auto chars = currentModelContextLimitChars();
    if (!chars)
        return false;
    if (*chars < m_settings->contextCharacterLimit()) {
        m_settings->contextCharacterLimit = *chars;
        return true;
    }
    return false;
}

bool AIAssistantViewModel::clampMaxTokensToModelIfNeeded()
{
    if (!m_settings)
        return false;
    const auto maxOutput = currentModelMaxOutputTokens();
    if (!maxOutput)
        return false;
    if (*maxOutput < m_settings->maxTokens()) {
        m_settings->maxTokens = *maxOutput;
        return true;
    }
    return false;
}

void AIAssistantViewModel::saveAndRefreshContextStatus()
{
    if (m_context && saveContext())
        refreshDocumentContextStatus();
}

QCoro::Task<void> AIAssistantViewModel::setProvider(AIProviderType provider)
{
    AISettings* settings = m_settings;
    if (!settings)
        co_return;
    settings->setProvider(provider);
    if (m_serviceManager->currentProvider() != provider)
        m_serviceManager->setCurrentProvider(provider);
    m_modelsLastRefreshedAt.reset();
    emit modelsLastRefreshedAtChanged();
    // The list shown belongs to the previous provider: if the new one cannot be listed, none of
    // those models may be chosen for it.
    m_availableModels.clear();
    emit availableModelsChanged();
    if (provider == AIProviderType::openAICompatibleLocal)
        m_serviceManager->setOpenAICompatibleLocalService(
            OpenAICompatibleLocalService::create(settings->openAICompatibleLocalEndpoint()));
    else if (provider == AIProviderType::ollama)
        m_serviceManager->setOllamaService(OllamaService::create(settings->ollamaEndpoint()));
    // Until the listing says otherwise, no other provider's model stays current.
    m_serviceManager->setCurrentModel(settings->currentModel().value_or(QString()));
    try {
        co_await m_scope(loadModels(false));
    } catch (const TaskScopeEnded&) {
        co_return;
    }
    const auto models = settings->selectedModels();
    const auto stored = models.find(settings->provider());
    const bool listed = stored != models.end()
        && std::any_of(m_availableModels.begin(), m_availableModels.end(),
                       [&](const AIModelInfo& m) { return m.id == stored->second; });
    if (listed) {
        m_serviceManager->setCurrentModel(stored->second);
    } else if (!m_unavailableSelectedModelID && !m_availableModels.empty()) {
        settings->setModel(m_availableModels.front().id, settings->provider());
        m_serviceManager->setCurrentModel(m_availableModels.front().id);
    }
    saveAndRefreshContextStatus();
    emit chatProviderLabelChanged();
}

void AIAssistantViewModel::setModel(const QString& id)
{
    if (!m_settings)
        return;
    m_settings->setModel(id, m_settings->provider());
    m_serviceManager->setCurrentModel(id);
    setUnavailableSelectedModelID(std::nullopt);
    migrateLegacyContextLimitIfNeeded();
    clampContextLimitToModelIfNeeded();
    clampMaxTokensToModelIfNeeded();
    saveAndRefreshContextStatus();
    emit chatProviderLabelChanged();
}

QCoro::Task<void> AIAssistantViewModel::setOllamaEndpoint(QString endpoint)
{
    AISettings* settings = m_settings;
    if (!settings)
        co_return;
    settings->ollamaEndpoint = endpoint;
    m_serviceManager->setOllamaService(OllamaService::create(endpoint));
    if (settings->provider() == AIProviderType::ollama) {
        try {
            co_await m_scope(loadModels(false));
        } catch (const TaskScopeEnded&) {
            co_return;
        }
    }
    saveAndRefreshContextStatus();
}

QCoro::Task<void> AIAssistantViewModel::setOpenAICompatibleLocalEndpoint(QString endpoint)
{
    AISettings* settings = m_settings;
    if (!settings)
        co_return;
    const QUrl normalized = OpenAICompatibleLocalService::normalizedBaseURL(endpoint); // throws
    const QString text = normalized.toString();
    settings->openAICompatibleLocalEndpoint = text;
    m_serviceManager->setOpenAICompatibleLocalService(OpenAICompatibleLocalService::create(text));
    ModelCache::shared().invalidate(AIProviderType::openAICompatibleLocal);
    if (settings->provider() == AIProviderType::openAICompatibleLocal) {
        try {
            co_await m_scope(loadModels(false));
        } catch (const TaskScopeEnded&) {
            co_return;
        }
    }
    saveAndRefreshContextStatus();
}

// ---- chat target, label, notices and scope --------------------------------------------------

bool AIAssistantViewModel::usesRelay() const { return ai::usesProxy(m_serviceManager->variant()); }

bool AIAssistantViewModel::prefersOnDeviceChat() const
{
    // The on-device model does not exist on this platform, so preferring it is off unless the
    // author turned it on.
    return m_settings && !m_settings->preferConfiguredChatProvider();
}

std::optional<ConfiguredChatTarget> AIAssistantViewModel::configuredChatTarget() const
{
    if (!m_settings)
        return std::nullopt;
    const auto model = m_settings->currentModel();
    if (!model || model->isEmpty())
        return std::nullopt;
    ConfiguredChatTarget target;
    target.provider = m_settings->provider();
    target.model = *model;
    if (target.provider == AIProviderType::ollama)
        target.endpoint = m_settings->ollamaEndpoint();
    else if (target.provider == AIProviderType::openAICompatibleLocal)
        target.endpoint = m_settings->openAICompatibleLocalEndpoint();
    return target;
}

QString AIAssistantViewModel::chatProviderLabel() const
{
    if (m_activeChatProviderLabel)
        return *m_activeChatProviderLabel;
    const bool onDeviceAvailable = m_onDeviceChat.isAvailable && m_onDeviceChat.isAvailable();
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

void AIAssistantViewModel::showConfiguredChatNotice(const ConfiguredChatTarget& target,
                                                    const std::optional<QString>& reason, bool includesManuscript)
{
    const auto destination = target.cloudDestination(usesRelay());
    const bool manuscript = includesManuscript && destination.has_value();
    if (!reason && !manuscript)
        return;
    ChatProviderNotice notice;
    notice.destination = destination.value_or(providerDisplayName(target.provider));
    notice.reason = reason;
    notice.sendsManuscriptToCloud = manuscript;
    setChatProviderNotice(notice);
}

void AIAssistantViewModel::dismissChatProviderNotice(const QUuid& id)
{
    if (m_chatProviderNotice && m_chatProviderNotice->id == id)
        setChatProviderNotice(std::nullopt);
}

std::optional<QString> AIAssistantViewModel::manuscriptSeriesID() const
{
    if (m_isDashboardChat || m_currentDocumentId)
        return std::nullopt;
    return m_currentSeriesId;
}

bool AIAssistantViewModel::canUseSeriesQuoteLookup() const
{
    return m_onDeviceChat.isAvailable && m_onDeviceChat.isAvailable();
}

void AIAssistantViewModel::scopeDidChange()
{
    clearCurrentSessionDocumentContext(false);
    m_currentDocumentContextSource.reset();
    m_currentDocumentContextFingerprint.reset();
    setDocumentContextStatus(DocumentContextStatus::unavailable());
    setChatProviderNotice(std::nullopt);
    if (m_scopedChatTask)
        cancelStreaming();
    loadSessions();
    emit chatProviderLabelChanged();
}

void AIAssistantViewModel::setCurrentDocumentId(const std::optional<QString>& id)
{
    if (sameOptional(m_currentDocumentId, id))
        return;
    m_currentDocumentId = id;
    emit currentDocumentIdChanged();
    scopeDidChange();
}

void AIAssistantViewModel::setCurrentSeriesId(const std::optional<QString>& id)
{
    if (sameOptional(m_currentSeriesId, id))
        return;
    m_currentSeriesId = id;
    emit currentSeriesIdChanged();
    setForceSeriesSearch(false);
    scopeDidChange();
}

} // namespace mirefell
