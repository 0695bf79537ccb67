// The chat panel's state: the wiring of the chat's parts, the streamed text without proposal
// blocks, the context-health rules and the export of the open chat.

#include "viewmodels/AIAssistantViewModel.h"

#include "models/ai/AIProposalParser.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"

#include <QDateTime>

#include <cmath>

namespace mirefell {

using namespace mirefell::ai;

// ---- construction -----------------------------------------------------------------------------

AIAssistantViewModel::AIAssistantViewModel(QObject* parent) : AIAssistantViewModel(Dependencies{}, parent) {}

AIAssistantViewModel::AIAssistantViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_proposals(std::make_unique<story::AIProposalReviewService>()),
      m_turns(std::make_unique<AIChatTurnRunner>(std::move(dependencies)))
{
    // A whole reply's proposals go to the review queue, annotated against the chat's story scope.
    connect(m_turns.get(), &AIChatTurnRunner::repliedWithProposals, m_proposals.get(),
            &story::AIProposalReviewService::queue);
    connect(m_turns.get(), &AIChatTurnRunner::repliedWithUnreadableProposals, m_proposals.get(),
            &story::AIProposalReviewService::setUnreadableProposalCount);
    connect(m_proposals.get(), &story::AIProposalReviewService::pendingProposalsChanged, this,
            &AIAssistantViewModel::pendingProposalsChanged);

    // Each notification comes from the part of the chat that holds what changed.
    const auto from = [this](const auto* part, auto signal, auto own) { connect(part, signal, this, own); };
    const AIChatSessions* chats = &m_turns->sessions();
    connect(chats, &AIChatSessions::currentDocumentIdChanged, this, &AIAssistantViewModel::followScope);
    connect(chats, &AIChatSessions::currentSeriesIdChanged, this, &AIAssistantViewModel::followScope);
    from(chats, &AIChatSessions::isDashboardChatChanged, &AIAssistantViewModel::isDashboardChatChanged);
    from(chats, &AIChatSessions::allowsHomeWritingChanged, &AIAssistantViewModel::allowsHomeWritingChanged);
    from(chats, &AIChatSessions::currentSessionChanged, &AIAssistantViewModel::currentSessionChanged);
    from(chats, &AIChatSessions::sessionsChanged, &AIAssistantViewModel::sessionsChanged);
    from(chats, &AIChatSessions::activeMessageWindowChanged, &AIAssistantViewModel::activeMessageWindowChanged);

    const AIChatTurnRunner* turns = m_turns.get();
    from(turns, &AIChatTurnRunner::isStreamingChanged, &AIAssistantViewModel::isStreamingChanged);
    from(turns, &AIChatTurnRunner::streamingContentChanged, &AIAssistantViewModel::streamingContentChanged);
    from(turns, &AIChatTurnRunner::chatErrorChanged, &AIAssistantViewModel::chatErrorChanged);
    from(turns, &AIChatTurnRunner::historyTruncationMessageChanged, &AIAssistantViewModel::historyTruncationMessageChanged);
    from(turns, &AIChatTurnRunner::showChatProviderSettingsChanged, &AIAssistantViewModel::showChatProviderSettingsChanged);
    from(turns, &AIChatTurnRunner::settingsChanged, &AIAssistantViewModel::settingsChanged);

    const AIChatAttachments* attachment = &m_turns->attachments();
    from(attachment, &AIChatAttachments::statusChanged, &AIAssistantViewModel::documentContextStatusChanged);
    from(attachment, &AIChatAttachments::truncationMessageChanged, &AIAssistantViewModel::contextTruncationMessageChanged);

    const AIChatRouting* routing = &m_turns->routing();
    from(routing, &AIChatRouting::forceSeriesSearchChanged, &AIAssistantViewModel::forceSeriesSearchChanged);
    from(routing, &AIChatRouting::seriesQuoteLookupChanged, &AIAssistantViewModel::seriesQuoteLookupChanged);
    from(routing, &AIChatRouting::chatProviderLabelChanged, &AIAssistantViewModel::chatProviderLabelChanged);
    from(routing, &AIChatRouting::chatProviderNoticeChanged, &AIAssistantViewModel::chatProviderNoticeChanged);

    const ChatModelChoice* models = &m_turns->models();
    from(models, &ChatModelChoice::availableModelsChanged, &AIAssistantViewModel::availableModelsChanged);
    from(models, &ChatModelChoice::isLoadingModelsChanged, &AIAssistantViewModel::isLoadingModelsChanged);
}

AIAssistantViewModel::~AIAssistantViewModel() = default;

void AIAssistantViewModel::configure(store::ModelContext* context)
{
    m_proposals->setContext(context);
    followScope();
    m_turns->configure(context);
}

void AIAssistantViewModel::followScope()
{
    m_proposals->setScope(currentDocumentId(), currentSeriesId());
}

// ---- the streamed text ------------------------------------------------------------------------

QString AIAssistantViewModel::displayStreamingContent() const
{
    const QString& content = m_turns->streamingContent();
    if (content.isEmpty())
        return QString();
    return stripProposalMarkers(content);
}

QString AIAssistantViewModel::stripProposalMarkers(const QString& input)
{
    QString text = input;
    for (const auto& pair : AIProposalParser::allMarkerPairs) {
        const QString open = pair.start.toString();
        const QString close = pair.end.toString();
        while (true) {
            const qsizetype start = text.indexOf(open);
            if (start < 0)
                break;
            const qsizetype end = text.indexOf(close, start + open.size());
            if (end < 0)
                break;
            text.remove(start, end + close.size() - start);
        }
        const qsizetype dangling = text.indexOf(open);
        if (dangling >= 0)
            text.truncate(dangling);
        if (text.endsWith(QStringLiteral("[[")) || (text.size() >= 2 && text.endsWith(QLatin1Char('[')))) {
            for (qsizetype length = open.size(); length >= 2; --length) {
                if (text.endsWith(QStringView(open).left(length))) {
                    text.chop(length);
                    break;
                }
            }
        }
    }
    return AIProposalParser::stripAllProposalMarkers(text).trimmed();
}

bool AIAssistantViewModel::computeIsDetectingProposals() const
{
    const QString& content = m_turns->streamingContent();
    if (!m_turns->isStreaming() || content.isEmpty())
        return false;
    for (const auto& pair : AIProposalParser::allMarkerPairs) {
        const QString open = pair.start.toString();
        const qsizetype last = content.lastIndexOf(open);
        if (last >= 0 && content.indexOf(pair.end.toString(), last + open.size()) < 0)
            return true;
    }
    return AIProposalParser::hasUnclosedProposalMarker(content);
}

bool AIAssistantViewModel::isDetectingProposals()
{
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (now - m_lastProposalCheckTime < 0.3)
        return m_cachedIsDetectingProposals;
    const bool result = computeIsDetectingProposals();
    m_lastProposalCheckTime = now;
    if (result != m_cachedIsDetectingProposals) {
        m_cachedIsDetectingProposals = result;
        emit isDetectingProposalsChanged();
    }
    return result;
}

// ---- context health ---------------------------------------------------------------------------

ContextHealthThresholds AIAssistantViewModel::normalizedContextHealthThresholds(qint64 w, qint64 c, qint64 k)
{
    ContextHealthThresholds t;
    t.warning = std::clamp<qint64>(w, 1, 98);
    t.compactSuggestion = std::max(std::min<qint64>(c, 99), t.warning + 1);
    t.critical = std::max(std::min<qint64>(k, 100), t.compactSuggestion + 1);
    return t;
}

ContextHealthState AIAssistantViewModel::contextHealthState(qint64 usage, qint64 w, qint64 c, qint64 k)
{
    const auto t = normalizedContextHealthThresholds(w, c, k);
    if (usage >= t.critical)
        return ContextHealthState::critical;
    if (usage >= t.compactSuggestion)
        return ContextHealthState::high;
    if (usage >= t.warning)
        return ContextHealthState::elevated;
    return ContextHealthState::healthy;
}

ContextHealthSummary AIAssistantViewModel::makeContextHealthSummary(
    std::optional<qint64> limit, qint64 estimatedPromptChars, qint64 reservedOutputChars, qint64 includedHistoryCount,
    qint64 omittedHistoryCount, qint64 historyLimit, bool includesDocumentContext, qint64 warning, qint64 compact,
    qint64 critical, bool suggestAutomatically)
{
    ContextHealthSummary s;
    s.estimatedTotalChars = estimatedPromptChars + reservedOutputChars;
    if (!limit) {
        s.state = omittedHistoryCount > 0 ? ContextHealthState::elevated : ContextHealthState::healthy;
    } else {
        const double usage = double(s.estimatedTotalChars) / double(std::max<qint64>(*limit, 1)) * 100.0;
        s.usagePercent = std::clamp<qint64>(qint64(std::round(usage)), 0, 100);
        s.state = contextHealthState(*s.usagePercent, warning, compact, critical);
    }
    const bool tight = s.state == ContextHealthState::high || s.state == ContextHealthState::critical;
    if (omittedHistoryCount > 0 || historyLimit <= 0) {
        s.isNearHistoryCutoff = false;
        s.suggestsCompaction = suggestAutomatically && (omittedHistoryCount > 0 || tight);
    } else {
        s.isNearHistoryCutoff = (historyLimit > 5 && includedHistoryCount >= historyLimit - 4)
            || (historyLimit >= 1 && historyLimit <= 5 && includedHistoryCount > 0);
        s.suggestsCompaction = suggestAutomatically && (tight || s.isNearHistoryCutoff);
    }
    if (s.isNearHistoryCutoff) {
        s.headline = QStringLiteral("Older chat is about to be omitted");
        s.shouldShowNotice = true;
    } else if (omittedHistoryCount > 0) {
        s.headline = QStringLiteral("Older chat was omitted");
        s.shouldShowNotice = true;
    } else if (s.state == ContextHealthState::elevated) {
        s.headline = QStringLiteral("Context usage is elevated");
        s.shouldShowNotice = true;
    } else if (s.state == ContextHealthState::high) {
        s.headline = QStringLiteral("Context is getting tight");
        s.shouldShowNotice = true;
    } else if (s.state == ContextHealthState::critical) {
        s.headline = QStringLiteral("Context is nearly full");
        s.shouldShowNotice = true;
    } else {
        s.headline = QStringLiteral("Context healthy");
        s.shouldShowNotice = false;
    }
    s.omittedHistoryCount = omittedHistoryCount;
    s.includedHistoryCount = includedHistoryCount;
    s.historyLimit = historyLimit;
    s.includesDocumentContext = includesDocumentContext;
    return s;
}

bool AIAssistantViewModel::shouldRecommendCompactionBeforeSend(bool isStreaming, const ContextHealthSummary& summary)
{
    return !isStreaming && summary.state == ContextHealthState::critical && summary.suggestsCompaction;
}

// ---- export ---------------------------------------------------------------------------------

namespace {

std::vector<ChatExportService::Message> exportMessages(const std::vector<ChatMessage*>& messages)
{
    std::vector<ChatExportService::Message> list;
    for (const ChatMessage* m : messages) {
        ChatExportService::Message e;
        e.role = m->role();
        e.content = m->content();
        e.timestamp = m->timestamp();
        e.tokens = m->promptTokens() + m->completionTokens();
        e.promptTokens = m->promptTokens();
        e.completionTokens = m->completionTokens();
        e.cost = m->estimatedCost();
        list.push_back(std::move(e));
    }
    return list;
}

AssistantMessageError noSessionError() { return AssistantMessageError(QStringLiteral("No active chat session to export")); }

} // namespace

QString AIAssistantViewModel::exportAsMarkdown() const
{
    if (!currentSession())
        throw noSessionError();
    const ChatSession& s = *currentSession();
    return ChatExportService::exportAsMarkdown(s.title(), providerDisplayName(s.provider()), s.model(), s.createdAt(),
                                               s.totalTokens(), s.totalCost(), exportMessages(s.sortedMessages()));
}

QString AIAssistantViewModel::exportAsJSON() const
{
    if (!currentSession())
        throw noSessionError();
    const ChatSession& s = *currentSession();
    auto text = ChatExportService::exportAsJSONString(s.id(), s.title(), toRaw(s.provider()), s.model(), s.createdAt(),
                                                      s.totalTokens(), s.totalCost(), exportMessages(s.sortedMessages()));
    if (!text)
        throw AssistantMessageError(text.error().description());
    return *text;
}

QString AIAssistantViewModel::createExportFile(ChatExportService::ExportFormat format, const QString& temporaryRoot) const
{
    if (!currentSession())
        throw noSessionError();
    const QString filename = ChatExportService::generateFilename(currentSession()->title(), format);
    const QString content = format == ChatExportService::ExportFormat::json ? exportAsJSON() : exportAsMarkdown();
    auto path = ChatExportService::createTemporaryFile(content, filename, temporaryRoot);
    if (!path)
        throw AssistantMessageError(path.error().description());
    return *path;
}

} // namespace mirefell
