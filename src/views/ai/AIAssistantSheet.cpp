/*
 * Hosts a complete AI chat in a window-modal dialog and ties the assistant's view model to the
 * toolbar, transcript, input bar and overlays. Inputs from the presenting editor are stored in
 * members, passed to the view model once it is configured at the first show, and read again by
 * refresh(), which brings the widgets in line with the current state. Most changes go through
 * scheduleRefresh() instead of updating widgets themselves. Messages leave through the sender,
 * while extraction prompts and quick actions go to the view model by shared helpers. Text going
 * back to the editor passes through the insert and replace callbacks.
 */
#include "views/ai/AIAssistantSheet.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/ai/providers/AppVariant.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AIChatInsertConfirmation.h"
#include "views/ai/AIShareSheet.h"
#include "views/ai/AIAssistantSheetChat.h"
#include "views/ai/AIAssistantSheetInputBar.h"
#include "views/ai/AIAssistantSheetSender.h"
#include "views/ai/AIAssistantSheetSessionList.h"
#include "views/ai/AIAssistantSheetToolbar.h"
#include "views/ai/AIChatEmptyState.h"
#include "views/ai/AIChatProposalsSection.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/ChatTranscriptView.h"
#include "views/ai/MessageBubble.h"
#include "views/ai/SeriesAnswerCitationsView.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/ai/StreamingBubble.h"
#include "views/components/WindowPlacement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace mirefell {

namespace {

// Below this width the editor that presents the sheet is in its narrow layout.
constexpr int sheetCompactHostWidth = 600;

} // namespace

// Construction order matters: the view model exists before the widgets that take it, the sender
// needs the input bar's field, and connectModel() needs the announcer and the transcript. The
// final refresh() touches nearly all of them, so it comes last. The view model is not configured
// here; that waits for the first showEvent().
AIAssistantSheet::AIAssistantSheet(std::optional<QString> documentId, std::optional<QString> seriesId,
                                   DocumentManager* seriesDocuments, QSet<QUuid> seriesMemberIDs,
                                   CitationOpener openSeriesCitation, std::optional<QString> documentContext,
                                   std::optional<QString> selectedText, TextCallback onInsertToDocument,
                                   TextCallback onReplaceSelection, store::ModelContext* context,
                                   ParagraphIndexDatabase* paragraphIndex, QWidget* parent,
                                   std::optional<AIAssistantViewModel::Dependencies> dependencies)
    : QDialog(parent)
    , m_documentId(std::move(documentId))
    , m_seriesId(std::move(seriesId))
    , m_seriesDocuments(seriesDocuments)
    , m_seriesMemberIDs(std::move(seriesMemberIDs))
    , m_openSeriesCitation(std::move(openSeriesCitation))
    , m_documentContext(std::move(documentContext))
    , m_selectedText(std::move(selectedText))
    , m_onInsertToDocument(std::move(onInsertToDocument))
    , m_onReplaceSelection(std::move(onReplaceSelection))
    , m_context(context)
    , m_viewModel(dependencies ? std::make_unique<AIAssistantViewModel>(std::move(*dependencies))
                               : std::make_unique<AIAssistantViewModel>())
{
    setObjectName(QStringLiteral("AIAssistantSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("AI Assistant"));
    setMinimumSize(280, 420);
    // The preferred size; the first showEvent() hands the placement on screen to WindowPlacement.
    resize(540, 820);
    followAIChatTextSize(this, [this](const AIChatFonts& fonts) { applyTextSize(fonts); });
    m_announcer = new AIChatStatusAnnouncer(this);
    m_export = std::make_unique<AIChatExporter>(this, QStringLiteral("aiSheetExportOptions"),
                                                [this]() -> AIAssistantViewModel& { return *m_viewModel; },
                                                true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildToolbar(outer);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("aiSheetContent"));
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stays an empty strip at the top of the content until the outcome slot puts a banner in it.
    auto* bannerSlot = new QVBoxLayout;
    bannerSlot->setContentsMargins(16, 8, 16, 0);
    layout->addLayout(bannerSlot);
    m_outcome = std::make_unique<AIChatOutcomeSlot>(bannerSlot);
    m_providerToast = new ChatProviderToast(*m_viewModel);
    layout->addWidget(m_providerToast);
    buildChatView(layout);
    buildEmptyState(layout);
    m_quickActions = new AIQuickActionsBar(QString(), [this](ai::WritingTaskPrompt task, const QString& selected) {
        sendQuickAction(task, selected);
    });
    m_quickActions->setObjectName(QStringLiteral("aiSheetQuickActions"));
    m_quickActions->setPreviewLength(25);
    // Starts hidden; refresh() passes the selected text and the streaming state on to decide about
    // showing it.
    m_quickActions->hide();
    layout->addWidget(m_quickActions);
    AIAssistantSheetInputBar::Actions bar;
    bar.send = [this] { sendMessage(); };
    bar.extractAll = [this] { sendExtractionPrompt(ExtractionType::all); };
    bar.toggleContext = [this] { setIncludeContextForMessage(!m_includeContextForMessage); };
    bar.openSettings = [this] { openSettings(); };
    // An edit updates only the input bar, and at once, while the broader changed callback
    // schedules a refresh of the whole sheet.
    bar.edited = [this] { refreshInputBar(); };
    bar.changed = [this] { scheduleRefresh(); };
    m_inputBar = new AIAssistantSheetInputBar(*m_viewModel, AIChatFonts::forSize(aiChatTextSize(this)), std::move(bar));
    layout->addWidget(m_inputBar);
    outer->addWidget(m_content, 1);
    m_sender = std::make_unique<AIAssistantSheetSender>(*this, *m_inputBar->field(), paragraphIndex);
    connect(m_sender.get(), &AIAssistantSheetSender::changed, this, &AIAssistantSheet::scheduleRefresh);

    // These two are children of the content but are not added to its layout here, so
    // layoutOverlays() has to refit them whenever the sheet is resized.
    m_insertConfirmation = new AIChatInsertConfirmation(m_content, AIChatInsertConfirmation::sheetLook());
    m_sessionList = new AIAssistantSheetSessionList(*m_viewModel, m_content);

    connectModel();
    refresh();
}

// Member objects such as the view model are destroyed before the base class deletes child widgets.
// Left to that order, the views inside m_content would outlive the view model they hold a
// reference to.
AIAssistantSheet::~AIAssistantSheet()
{
    // Views bound to the assistant go first.
    delete m_content;
    // Refresh, resize and palette handlers test this pointer, so one that still runs during
    // destruction returns before it reaches the deleted children.
    m_content = nullptr;
}

// ---- building ----

void AIAssistantSheet::buildToolbar(QVBoxLayout* layout)
{
    AIAssistantSheetToolbar::Actions actions;
    actions.toggleSessionList = [this] { showSessionList(!showingSessionList()); };
    actions.compressChat = [this] { handleCompressChat(); };
    actions.exportChat = [this] { showExportOptions(); };
    actions.applyTextSize = [](const QString& raw) { storeAIChatTextSize(raw); };
    actions.openSettings = [this] { openSettings(); };
    actions.hasDraft = [this] { return hasDraft(); };
    m_toolbar = new AIAssistantSheetToolbar(*m_viewModel, std::move(actions));
    // Accepting hides the dialog, so hideEvent() also cancels a reply that is still streaming.
    connect(m_toolbar->doneButton(), &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_toolbar);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setAIChatTextColor(line, AppTheme::Colors::divider);
    layout->addWidget(line);
}

void AIAssistantSheet::buildChatView(QVBoxLayout* layout)
{
    // Outcomes reported by the chat are shown with a curve and so appear animated.
    m_chat = new AIAssistantSheetChat(*m_viewModel, this,
                                      [this](const AIActionOutcome& outcome) { setActionOutcome(outcome, aiProposalSpring); });
    layout->addWidget(m_chat, 1);
}

void AIAssistantSheet::buildEmptyState(QVBoxLayout* layout)
{
    AIChatEmptyState::Look look;
    look.margins = QMargins(0, 12, 0, 12);
    look.emblemDiameter = 120;
    look.emblemSymbolSize = 50;
    look.title = tr("AI Writing Assistant");
    look.subtitle = tr("Start a conversation to get help with your writing");
    look.subtitleMargins = QMargins(20, 0, 20, 0);
    look.hint = tr("⇧ + Enter to start a new line");
    look.setupExplanation = tr("Add an API key from any supported provider to unlock AI writing assistance, "
                               "grammar checking, and document analysis.");
    look.setupCardMargins = QMargins(16, 0, 16, 0);
    // Keeps the buttons of the empty state from becoming the dialog's default, where Enter in
    // another field could press them.
    look.autoDefaultButtons = false;
    look.name = QStringLiteral("aiSheetEmptyState");
    look.trackingTiles = {12, 16, 120};
    look.titleName = QStringLiteral("aiSheetEmptyTitle");
    look.newChatName = QStringLiteral("aiSheetEmptyNewChat");
    AIChatEmptyState::Actions actions;
    actions.showSettings = [this] { openSettings(); };
    actions.track = [this](ExtractionType type) { sendExtractionPrompt(type); };
    actions.newChat = [this] { m_viewModel->createNewSession(); };
    m_emptyState = new AIChatEmptyState(look, aiChatTextSize(this), std::move(actions));
    layout->addWidget(m_emptyState, 1);
}

// ---- the assistant ----

void AIAssistantSheet::connectModel()
{
    // Runs after the child views are built, because the transcript is handed over here. Most
    // signals schedule a full refresh; the streaming signal has a direct connection to the input
    // bar as well.
    AIAssistantViewModel* model = m_viewModel.get();
    connectAIChatSurface(model, this, [this] { scheduleRefresh(); }, m_chat->transcript(), false);
    connect(model, &AIAssistantViewModel::isDetectingProposalsChanged, this, &AIAssistantSheet::scheduleRefresh);
    connect(&connectivityManager(), &ai::AIConnectivityManager::providerStatusesChanged, this,
            &AIAssistantSheet::scheduleRefresh);
    m_announcer->watch(model);
    // The field and the stop button follow at once.
    connect(model, &AIAssistantViewModel::isStreamingChanged, this, &AIAssistantSheet::refreshInputBar);
}

ai::AIConnectivityManager& AIAssistantSheet::connectivityManager() const { return aiChatConnectivity(*m_viewModel); }

bool AIAssistantSheet::onDeviceChatIsReady() const
{
    // A sheet with neither a document nor a series never counts as ready, whatever the model's
    // state.
    if (!m_documentId && !m_seriesId)
        return false;
    return aiChatPrefersReadyOnDeviceModel(*m_viewModel);
}

// ---- inputs ----

void AIAssistantSheet::setDocumentId(const std::optional<QString>& documentId)
{
    if (documentId == m_documentId)
        return;
    m_documentId = documentId;
    // Before the first show the value is only stored, because the view model is not configured
    // yet; showEvent() passes it on then. The series and draft setters below follow the same rule.
    if (m_configured)
        m_viewModel->setCurrentDocumentId(documentId);
    scheduleRefresh();
}

void AIAssistantSheet::setSeriesId(const std::optional<QString>& seriesId)
{
    if (seriesId == m_seriesId)
        return;
    m_seriesId = seriesId;
    if (m_configured)
        m_viewModel->setCurrentSeriesId(seriesId);
    scheduleRefresh();
}

void AIAssistantSheet::setSeriesMemberIDs(const QSet<QUuid>& ids)
{
    if (ids == m_seriesMemberIDs)
        return;
    m_seriesMemberIDs = ids;
    // Citation views take the members when made.
    m_chat->transcript()->forgetRows(AIAssistantSheetChat::citationRows);
    scheduleRefresh();
}

void AIAssistantSheet::setDocumentContext(const std::optional<QString>& documentContext)
{
    if (documentContext == m_documentContext)
        return;
    m_documentContext = documentContext;
    if (m_configured)
        m_viewModel->updateDocumentContextSource(documentContext);
    scheduleRefresh();
}

void AIAssistantSheet::setSelectedText(const std::optional<QString>& selectedText)
{
    if (selectedText == m_selectedText)
        return;
    // Both answers depend on m_selectedText, so they must be taken before it is overwritten. With
    // only a replace callback, a first selection turns the insert menu from absent to present and
    // the bubbles are rebuilt; with an insert callback the menu is there either way and they stay.
    const bool hadSelection = hasSelectedText();
    const bool hadInsertMenu = offersInsertMenu();
    m_selectedText = selectedText;
    // The bubbles offer replace only while something is selected. They take the new actions
    // where they stand, so the chat neither rebuilds nor moves; only a bubble that gains or
    // loses its insert menu altogether is made anew.
    if (hadSelection != hasSelectedText() && hadInsertMenu != offersInsertMenu())
        m_chat->transcript()->forgetRows(AIAssistantSheetChat::bubbleRows);
    scheduleRefresh();
}

void AIAssistantSheet::setOnReplaceSelection(TextCallback onReplaceSelection)
{
    // Only the presence of a callback is compared, as two std::function objects can't be tested
    // for equality. Swapping one callback for another needs no refresh: the bubbles call
    // handleReplaceSelection(), which reads the member at the time of the click.
    const bool had = bool(m_onReplaceSelection);
    const bool hadInsertMenu = offersInsertMenu();
    m_onReplaceSelection = std::move(onReplaceSelection);
    if (had != bool(m_onReplaceSelection)) {
        if (hadInsertMenu != offersInsertMenu())
            m_chat->transcript()->forgetRows(AIAssistantSheetChat::bubbleRows);
        scheduleRefresh();
    }
}

bool AIAssistantSheet::offersInsertMenu() const
{
    // Inserting needs only its callback, while replacing also needs a selection; either one is
    // enough for a menu.
    return m_onInsertToDocument || (hasSelectedText() && m_onReplaceSelection);
}

bool AIAssistantSheet::hasSelectedText() const { return m_selectedText && !m_selectedText->isEmpty(); }

// An empty text counts as no draft, just like an absent one. The placeholder, the tracking tiles
// and the task area depend on this answer.
bool AIAssistantSheet::hasDraft() const { return m_documentContext && !m_documentContext->isEmpty(); }

bool AIAssistantSheet::isCompactAssistantLayout() const
{
    // Qt has no size classes: the host window's narrow layout stands for the compact class.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a parent, or while the host has no width yet, the layout counts as regular. A host
    // 599 wide is compact and one 600 wide is not.
    return host && host->width() > 0 && host->width() < sheetCompactHostWidth;
}

QString AIAssistantSheet::inputPlaceholder() const
{
    if (isCompactAssistantLayout())
        return hasDraft() ? tr("Ask about this draft...") : tr("Ask for help...");
    return hasDraft() ? tr("Ask about this draft or choose a task...") : tr("Ask for help or choose a task...");
}

QString AIAssistantSheet::inputText() const { return m_inputBar->text(); }

void AIAssistantSheet::setInputText(const QString& text) { m_inputBar->setText(text); }

void AIAssistantSheet::setIncludeContextForMessage(bool include)
{
    if (m_includeContextForMessage == include)
        return;
    m_includeContextForMessage = include;
    scheduleRefresh();
}

// ---- lifecycle ----

void AIAssistantSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Configuring and placing happen once, at the first show; a sheet shown again keeps its view
    // model set up.
    if (!m_configured) {
        m_configured = true;
        m_viewModel->configure(m_context);
        // Its own size where the screen has room for it, else the screen's available area, so
        // the message field and the send button at its foot are never below the screen's edge.
        WindowPlacement::centre(this, parentWidget() ? parentWidget()->window() : nullptr);
    }
    // Repeated at each show, after configure(). It delivers what the setters held back before the
    // first show and puts the sheet's own document, series and draft in place again on later ones.
    m_viewModel->setCurrentDocumentId(m_documentId);
    m_viewModel->setCurrentSeriesId(m_seriesId);
    m_viewModel->updateDocumentContextSource(m_documentContext);
    m_announcer->resync();
    watchHost();
    refresh();
    // The field exists once this event is over.
    QTimer::singleShot(0, this, [this] { m_inputBar->field()->setFocus(Qt::OtherFocusReason); });
}

void AIAssistantSheet::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A reply does not go on streaming behind a hidden sheet.
    if (m_viewModel->isStreaming())
        m_viewModel->cancelStreaming();
}

void AIAssistantSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutOverlays();
    scheduleRefresh(); // the host may have changed between its layouts
}

// Moves the event filter to the window the sheet now belongs to. It is called at each show and
// after a parent change; the early return leaves the filter alone when the host is the same.
void AIAssistantSheet::watchHost()
{
    QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    if (host == m_watchedHost)
        return;
    if (m_watchedHost)
        m_watchedHost->removeEventFilter(this);
    m_watchedHost = host;
    if (host)
        host->installEventFilter(this);
}

bool AIAssistantSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The host narrowed or widened past the compact width: the sheet rearranges although its
    // own size stays.
    if (watched == m_watchedHost && event->type() == QEvent::Resize && isCompactAssistantLayout() != m_shownCompact)
        scheduleRefresh();
    return QDialog::eventFilter(watched, event);
}

void AIAssistantSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        watchHost();
    // Colours held in palettes follow the appearance.
    if (event->type() == QEvent::PaletteChange && m_content) {
        m_chat->applyColors(this);
        m_inputBar->applyColors(this);
        refreshInputBar();
    }
}

void AIAssistantSheet::layoutOverlays()
{
    if (!m_content)
        return;
    m_sessionList->fitToHost();
    m_insertConfirmation->fitToHost();
}

// Posts a command instead of opening a window itself, so the sheet needs no knowledge of who shows
// the settings.
void AIAssistantSheet::openSettings() { CommandCenter::shared().post(QString(CommandNames::showAISettings)); }

void AIAssistantSheet::applyTextSize(const AIChatFonts& fonts)
{
    // The chat follows in place (its rows keep their fonts at the chat text size); the field
    // and the rows around it are given theirs.
    m_inputBar->applyFonts(fonts);
}

// ---- refreshing ----

void AIAssistantSheet::scheduleRefresh()
{
    // The work is handed to the queue helper together with m_refreshQueued, so callers must not
    // count on updated widgets when this returns. Code that needs them right away calls refresh()
    // or refreshInputBar().
    queueAIChatRefresh(this, m_refreshQueued, [this] { refresh(); });
}

void AIAssistantSheet::refresh()
{
    if (!m_content)
        return;
    // Recorded here so eventFilter() can tell whether a later host size calls for another
    // arrangement.
    m_shownCompact = isCompactAssistantLayout();
    ChatSession* session = m_viewModel->currentSession();
    QLabel* title = m_toolbar->titleLabel();
    title->setText(session ? ChatSession::oneLineTitle(session->title()) : tr("AI Assistant"));
    setWindowTitle(title->text());
    // The chat and the empty state share the same place in the layout, and exactly one of them is
    // set visible, depending on whether there is a current session.
    m_chat->setVisible(session != nullptr);
    m_emptyState->setVisible(session == nullptr);
    // The history is reloaded only when the session differs from the one last shown, and before
    // refreshMessages() builds rows from it.
    if (m_shownChat.changedSince(session))
        m_viewModel->refreshActiveChatHistory();
    if (session)
        refreshMessages();
    else
        refreshEmptyState();
    showAIChatQuickActions(m_quickActions, m_selectedText, m_viewModel->isStreaming());
    refreshInputBar();
    refreshTaskArea();
    // A closed list is skipped, which saves rebuilding it on each refresh.
    if (m_sessionList->isVisible())
        m_sessionList->rebuild();
}

void AIAssistantSheet::refreshEmptyState()
{
    // The setup card needs both conditions: the direct app variant and a provider still to be set
    // up. The readiness of the on-device model is passed in as part of that second check.
    m_emptyState->setupCard()->setVisible(ai::currentAppVariant() == ai::AppVariant::direct
                            && aiChatNeedsProviderSetup(*m_viewModel, onDeviceChatIsReady()));
    m_emptyState->trackingSection()->setVisible(hasDraft());
}

void AIAssistantSheet::refreshMessages()
{
    // Rows keep their identity by message id: a bubble, then a series reply's citations.
    const bool streaming = m_viewModel->isStreaming();
    const bool selection = hasSelectedText();
    // Makes or updates the bubble for one message. The actions stay empty where the sheet has no
    // callback, and replace also needs a selection at the time of this refresh.
    const auto bubble = [this, selection](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        MessageBubble::TextAction insert;
        MessageBubble::TextAction replace;
        if (m_onInsertToDocument)
            insert = [this](const QString& text) { handleInsertToDocument(text); };
        if (selection && m_onReplaceSelection)
            replace = [this](const QString& text) { handleReplaceSelection(text); };
        // A bubble already on screen is updated and returned, which keeps the widget in place; a
        // new one is made only when there is no existing bubble to reuse.
        if (auto* shown = qobject_cast<MessageBubble*>(existing)) {
            // If the bubble reports that it did not take the new actions, it is still told whether
            // a selection exists.
            if (!shown->setActions(selection, insert, replace))
                shown->setHasSelectedText(selection);
            shown->refresh();
            return shown;
        }
        return new MessageBubble(message, selection, insert, replace, parent);
    };
    // A series reply's sources, when they belong to the sheet's series and it has a library.
    AIChatCitationInputs citations{m_seriesId,
                                   m_documentId.has_value(),
                                   m_seriesDocuments,
                                   m_seriesMemberIDs,
                                   m_openSeriesCitation,
                                   streaming,
                                   [this](const QString& question, const QString& seriesID) {
                                       runSeriesQuestionAgain(question, seriesID);
                                   }};
    // The citation inputs are moved away here, so they must not be used after this call. The
    // sheet's visibility goes along with the row builders.
    m_chat->refresh({bubble, aiChatCitationRows(std::move(citations))}, isVisible());
}

void AIAssistantSheet::refreshInputBar()
{
    if (!m_content)
        return;
    m_inputBar->refresh(inputPlaceholder(), isSeriesOnly(), m_documentId.has_value());
}

void AIAssistantSheet::refreshTaskArea()
{
    // A snapshot built anew from the sheet's members each time, so the task controls hold no state
    // of the sheet that could go stale.
    AIChatTaskControls::State state;
    state.hasSelectedText = hasSelectedText();
    state.isCompactLayout = isCompactAssistantLayout();
    state.hasDraft = hasDraft();
    state.seriesOnly = isSeriesOnly();
    state.includesDraft = m_includeContextForMessage;
    m_inputBar->refreshTasks(state);
}

// ---- sending ----

void AIAssistantSheet::sendMessage()
{
    // Text made only of spaces or line breaks trims to nothing and is not sent. Otherwise the
    // trimmed form goes to the sender, not the raw field content.
    const QString text = inputText().trimmed();
    if (text.isEmpty())
        return;
    m_sender->send(text, true);
}

void AIAssistantSheet::sendExtractionPrompt(ExtractionType type)
{
    // Goes to the view model without passing through the sender, with the document and its context
    // as they stand. The switch for including the draft, m_includeContextForMessage, is not
    // consulted. Quick actions take the same route.
    sendAIChatExtraction(*m_viewModel, m_documentId, m_documentContext, type);
}

void AIAssistantSheet::sendQuickAction(ai::WritingTaskPrompt task, const QString& selectedText)
{
    sendAIChatQuickAction(*m_viewModel, m_documentId, m_documentContext, task, selectedText);
}

void AIAssistantSheet::runSeriesQuestionAgain(const QString& question, const QString& seriesID)
{
    m_sender->runSeriesQuestionAgain(question, seriesID);
}

// ---- inserting, notices ----

void AIAssistantSheet::handleInsertToDocument(const QString& text)
{
    if (!m_onInsertToDocument)
        return;
    // The editor's callback runs first, so the confirmation appears only after it has returned.
    m_onInsertToDocument(text);
    m_insertConfirmation->confirm(tr("Text inserted at cursor"));
}

void AIAssistantSheet::handleReplaceSelection(const QString& text)
{
    // Checked again at the click, because setOnReplaceSelection() may have cleared the callback
    // since the bubble received its action.
    if (!m_onReplaceSelection)
        return;
    m_onReplaceSelection(text);
    m_insertConfirmation->confirm(tr("Selection replaced"));
}

void AIAssistantSheet::setActionOutcome(const std::optional<AIActionOutcome>& outcome,
                                        std::optional<AnimationCurve> animation)
{
    // Only the presence of a curve matters: it switches the animation on, and the curve itself is
    // not passed along.
    m_outcome->show(outcome, animation.has_value());
}

void AIAssistantSheet::handleCompressChat()
{
    // Compresses first and then turns the result into a notice, shown in the same slot as the
    // proposal outcomes.
    setActionOutcome(aiChatCompressionOutcome(m_viewModel->compressCurrentSession()));
}

// ---- the chat list ----

void AIAssistantSheet::showSessionList(bool show) { m_sessionList->setShowing(show); }

bool AIAssistantSheet::showingSessionList() const { return m_sessionList->showing(); }

} // namespace mirefell
