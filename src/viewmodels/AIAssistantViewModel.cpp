// The chat panel's state: the wiring of the chat's parts and the streamed text without proposal
// blocks.

#include "viewmodels/AIAssistantViewModel.h"

#include "viewmodels/ChatSessionExport.h"

namespace mirefell {

using namespace mirefell::ai;

// ---- construction -----------------------------------------------------------------------------

AIAssistantViewModel::AIAssistantViewModel(QObject* parent) : AIAssistantViewModel(Dependencies{}, parent) {}

// Builds the review queue and the runner, then only wires signals; no store is attached until
// configure(). Most connections pass a part's change on as this object's own signal, so the panel
// never has to connect to the parts. isDetectingProposalsChanged has no source among them:
// isDetectingProposals() emits it itself.
AIAssistantViewModel::AIAssistantViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      m_proposals(std::make_unique<story::AIProposalReviewService>()),
      m_turns(std::make_unique<AIChatTurnRunner>(std::move(dependencies)))
{
    // A whole reply's proposals go to the review queue, annotated against the chat's story scope.
    connect(m_turns.get(), &AIChatTurnRunner::repliedWithProposals, m_proposals.get(),
            &story::AIProposalReviewService::queue);
    // Replies whose proposals could not be read arrive by a separate signal, and the queue keeps
    // their count apart from the proposals themselves.
    connect(m_turns.get(), &AIChatTurnRunner::repliedWithUnreadableProposals, m_proposals.get(),
            &story::AIProposalReviewService::setUnreadableProposalCount);
    connect(m_proposals.get(), &story::AIProposalReviewService::pendingProposalsChanged, this,
            &AIAssistantViewModel::pendingProposalsChanged);

    // Each notification comes from the part of the chat that holds what changed.
    const auto from = [this](const auto* part, auto signal, auto own) { connect(part, signal, this, own); };
    const AIChatSessions* chats = &m_turns->sessions();
    // The scope setters go to the runner, not to the review queue, so these two connections are
    // what keeps the queue on the same book or series as the chat. Without them, proposals would
    // be annotated against the previous scope.
    connect(chats, &AIChatSessions::currentDocumentIdChanged, this, &AIAssistantViewModel::followScope);
    connect(chats, &AIChatSessions::currentSeriesIdChanged, this, &AIAssistantViewModel::followScope);
    from(chats, &AIChatSessions::isDashboardChatChanged, &AIAssistantViewModel::isDashboardChatChanged);
    from(chats, &AIChatSessions::allowsHomeWritingChanged, &AIAssistantViewModel::allowsHomeWritingChanged);
    from(chats, &AIChatSessions::currentSessionChanged, &AIAssistantViewModel::currentSessionChanged);
    from(chats, &AIChatSessions::sessionsChanged, &AIAssistantViewModel::sessionsChanged);
    from(chats, &AIChatSessions::activeMessageWindowChanged, &AIAssistantViewModel::activeMessageWindowChanged);

    const AIChatTurnRunner* turns = m_turns.get();
    from(turns, &AIChatTurnRunner::isStreamingChanged, &AIAssistantViewModel::isStreamingChanged);
    // This signal also serves the displayStreamingContent property, which is derived from the same
    // text and has no signal of its own.
    from(turns, &AIChatTurnRunner::streamingContentChanged, &AIAssistantViewModel::streamingContentChanged);
    from(turns, &AIChatTurnRunner::chatErrorChanged, &AIAssistantViewModel::chatErrorChanged);
    from(turns, &AIChatTurnRunner::historyTruncationMessageChanged, &AIAssistantViewModel::historyTruncationMessageChanged);
    from(turns, &AIChatTurnRunner::showChatProviderSettingsChanged, &AIAssistantViewModel::showChatProviderSettingsChanged);
    from(turns, &AIChatTurnRunner::settingsChanged, &AIAssistantViewModel::settingsChanged);
    from(turns, &AIChatTurnRunner::turnsElsewhereChanged, &AIAssistantViewModel::turnsElsewhereChanged);

    // From here on some names differ between the part and this class: the attachment's
    // statusChanged, for instance, becomes documentContextStatusChanged.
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
    // The queue gets its store and scope before the runner is configured, so it is ready for
    // whatever the runner sets off. The explicit followScope() covers a scope that has not changed
    // since construction, for which no signal was sent.
    m_proposals->setContext(context);
    followScope();
    m_turns->configure(context);
}

void AIAssistantViewModel::followScope()
{
    // Both ids are passed whichever one changed. When a switch changes them one after the other,
    // this runs for each, and the last run has the final pair. Either may be unset.
    m_proposals->setScope(currentDocumentId(), currentSeriesId());
}

// ---- the streamed text ------------------------------------------------------------------------

QString AIAssistantViewModel::displayStreamingContent() const
{
    // A reference to the runner's own text, so the raw reply is not copied and stays complete;
    // only the returned string lacks the proposal blocks.
    const QString& content = m_turns->streamingContent();
    if (content.isEmpty())
        return QString();
    return StreamedReplyFilter::stripProposalMarkers(content);
}

// Not const, although it reads like a plain getter: the filter keeps state between calls, and a
// change is announced from inside the call. Nothing here runs the detection by itself, so the
// signal comes only if someone keeps asking while the reply grows.
bool AIAssistantViewModel::isDetectingProposals()
{
    const auto detection = m_replyFilter.detect(m_turns->isStreaming(), m_turns->streamingContent());
    if (detection.changed)
        emit isDetectingProposalsChanged();
    // Returned from the local result, so a slot that calls back in during the signal cannot alter
    // what this caller gets.
    return detection.detecting;
}

QString AIAssistantViewModel::createExportFile(ChatExportService::ExportFormat format, const QString& temporaryRoot) const
{
    // The current chat is handed on as a plain pointer without a check here, so the case of no
    // current chat is left to ChatSessionExport.
    return ChatSessionExport::createExportFile(currentSession(), format, temporaryRoot);
}

} // namespace mirefell
