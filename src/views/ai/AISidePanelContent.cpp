/*
 * Shows an AI chat beside the manuscript and keeps it in step with the coordinator behind it. The
 * constructor builds the widgets once; connectChat ties them to the active coordinator, and
 * setInputs repeats that when the coordinator is swapped. Change signals mostly lead to
 * scheduleRefresh and so to refresh, which reads the view model's current session and either fills
 * the transcript or shows the empty state. User actions go the other way, through activeChat to
 * the coordinator or its view model, with the document, series and selection taken from m_inputs
 * at that moment.
 */
#include "views/ai/AISidePanelContent.h"
#include "views/ai/AISidePanelInputBar.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/ai/LibraryAction.h"
#include "platform/Logging.h"
#include "services/ai/chat/AIChatText.h"
#include "services/ai/providers/AIConnectivityManager.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/DocumentManager.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "views/ai/AIChatEmptyState.h"
#include "views/ai/AIChatInsertConfirmation.h"
#include "views/ai/AIChatProposalsSection.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIChatWindowView.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/ChatHistoryOverlay.h"
#include "views/ai/LibraryActionReviews.h"
#include "views/ai/SeriesAnswerCitationsView.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/ai/SidePanelMessageBubble.h"
#include "views/ai/StreamingBubble.h"
#include "views/components/DividerLine.h"
#include "views/export/DataExportShareSheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The header's command menu: the "ellipsis" symbol in a small square on the secondary background.
class PanelOptionsButton : public QToolButton {
public:
    PanelOptionsButton()
    {
        setFixedSize(28, 28);
        // A press opens the menu straight away, so the button needs no click handler.
        setPopupMode(QToolButton::InstantPopup);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The half-pixel inset puts the one-pixel focus outline in the middle of the pixels: on
        // the 28 pixel square the path runs from 0.5 to 27.5 and the line stays sharp and uncut.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(box, AppTheme::Colors::backgroundSecondary.resolve(this));
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::Colors::accent.resolve(this), 1));
            p.drawPath(box);
        }
        // Centres a 14 pixel glyph: in the 28 pixel square it starts at 14 - 7 = 7 on both axes.
        const QRectF glyph(width() / 2.0 - 7, height() / 2.0 - 7, 14, 14);
        SymbolIcon::paint(p, glyph, QStringLiteral("ellipsis"), AppTheme::Colors::textSecondary.resolve(this));
    }
};

// "Older messages are hidden…": a clock symbol and the note on the secondary background.
class PanelOlderNotice : public QWidget {
public:
    explicit PanelOlderNotice(AIChatTextSize size)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        row->addWidget(new SymbolView(QStringLiteral("clock.arrow.circlepath"), 12, AppTheme::Colors::textTertiary), 0,
                       Qt::AlignVCenter);
        // This class has no Q_OBJECT of its own, so a plain tr() would look the text up under
        // QWidget; the context is named instead.
        auto* text = new ThemeLabel(QCoreApplication::translate("AISidePanelContent",
                                                                "Older messages are hidden to keep the chat responsive."),
                                    AppTheme::Colors::textSecondary);
        setAIChatFont(text, AIChatFont::caption, size);
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(box, AppTheme::Colors::backgroundSecondary.resolve(this));
    }
};

} // namespace

// ---- the panel ----

AISidePanelContent::AISidePanelContent(AISidePanelInputs inputs, DocumentManager& library,
                                       store::ModelContext* context, ParagraphIndexDatabase* paragraphIndex,
                                       QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_library(library)
    , m_context(context)
    , m_paragraphIndex(paragraphIndex ? paragraphIndex : library.paragraphIndex())
{
    // From here the order matters: the slots, transcript, input bar and overlay have to exist
    // before connectChat and refresh at the end, which use them without checking for null.
    setObjectName(QStringLiteral("AISidePanelContent"));
    // Only the chat fonts follow the chat text size; the theme's fonts in the panel stay fixed.
    keepTextStylesFixed(this);
    followAIChatTextSize(this, [this](const AIChatFonts& fonts) { applyTextSize(fonts); });
    m_announcer = new AIChatStatusAnnouncer(this);
    // The exporter gets a function rather than a view model, so after a change of coordinator an
    // export still reads the chat that is active then.
    m_export = std::make_unique<AIChatExporter>(this, QStringLiteral("aiExportOptions"),
                                                [this]() -> AIAssistantViewModel& { return activeChat().model(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bannerSlot = new QVBoxLayout;
    bannerSlot->setContentsMargins(12, 8, 12, 0);
    layout->addLayout(bannerSlot);
    m_outcome = std::make_unique<AIChatOutcomeSlot>(bannerSlot);
    // Left empty here: the notice that belongs in it is bound to one chat's view model, so
    // connectChat makes it and replaces it.
    m_toastSlot = new QVBoxLayout;
    m_toastSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_toastSlot);
    buildChatView(layout);
    buildEmptyState(layout);
    // The bar starts hidden and without a selection; refresh decides from the selected text and
    // the streaming state what becomes of it.
    m_quickActions = new AIQuickActionsBar(QString(), [this](ai::WritingTaskPrompt task, const QString& selected) {
        sendQuickAction(task, selected);
    });
    m_quickActions->setObjectName(QStringLiteral("aiPanelQuickActions"));
    m_quickActions->setChipRowInset(12);
    m_quickActions->hide();
    layout->addWidget(m_quickActions);
    buildInputBar(layout);

    // The toast is in no layout. It floats over the panel, and resizeEvent has it fitted again.
    m_insertToast = new AIChatInsertConfirmation(this, AIChatInsertConfirmation::sidePanelLook());

    // The overlay covers the panel instead of taking a place in the layout, so its geometry is set
    // by hand when it opens and when the panel is resized. It asks for the coordinator through a
    // function, which keeps it right after a swap.
    m_history = new ChatHistoryOverlay([this]() -> AIChatCoordinator& { return activeChat(); }, this);
    m_history->setObjectName(QStringLiteral("aiPanelHistory"));
    m_history->hide();
    connect(m_history, &ChatHistoryOverlay::closeRequested, this, [this] { showSessionList(false); });

    applyPanelColors();
    // Colours come first, then the connections, then a direct refresh, so the panel has its
    // content before it is first shown.
    connectChat();
    refresh();
}

// Defined in this file, where the coordinator and the other types held by smart pointers are
// complete, as deleting them requires.
AISidePanelContent::~AISidePanelContent() = default;

// The one way to the chat in use: the coordinator handed in with the inputs, or else a private
// one. The answer can change with setInputs, so callbacks that live longer than a call ask again
// instead of keeping the reference.
AIChatCoordinator& AISidePanelContent::activeChat()
{
    if (m_inputs.coordinator)
        return *m_inputs.coordinator;
    // Made on first need and then kept, even while a coordinator from the inputs takes precedence,
    // so going back to no coordinator finds the same local chat again.
    if (!m_localChat) {
        m_localChat = std::make_unique<AIChatCoordinator>();
        m_localChat->setAnnouncer([](const QString& message) { AppAccessibility::announce(message); });
        m_localChat->setParagraphIndex(m_paragraphIndex);
    }
    return *m_localChat;
}

// Moves the panel's connections and chat-bound widgets from the previous coordinator to the active
// one. It can be called repeatedly: with the same coordinator it returns at once, so no signal is
// connected twice.
void AISidePanelContent::connectChat()
{
    AIChatCoordinator& chat = activeChat();
    if (m_connectedChat == &chat)
        return;
    if (m_connectedChat) {
        // Coordinator and view model are separate senders, so both are cut off; otherwise changes
        // in the old chat would go on refreshing the panel.
        disconnect(m_connectedChat, nullptr, this, nullptr);
        disconnect(&m_connectedChat->model(), nullptr, this, nullptr);
    }
    m_connectedChat = &chat;
    // The provider notice and rows are bound to the chat's view model.
    delete m_providerToast;
    m_providerToast = new ChatProviderToast(chat.model());
    m_providerToast->setObjectName(QStringLiteral("aiPanelProviderToast"));
    // A deleted widget leaves its layout by itself, so the slot holds just the new notice.
    m_toastSlot->addWidget(m_providerToast);
    m_inputBar->bindModel(chat.model());
    // Citation rows are bound to the chat they were made for.
    if (m_transcript)
        m_transcript->forgetRows(citationRows);
    // This signal has two receivers: the queued refresh for the whole panel, and a direct one for
    // the input bar.
    connect(&chat, &AIChatCoordinator::changed, this, &AISidePanelContent::scheduleRefresh);
    // The field and the buttons follow at once: an accepted send empties the field there and then.
    connect(&chat, &AIChatCoordinator::changed, this, &AISidePanelContent::refreshInputBar);
    connect(&chat, &AIChatCoordinator::focusRequested, this, [this] { m_inputBar->field()->setFocus(Qt::OtherFocusReason); });
    AIAssistantViewModel* model = &chat.model();
    // A library-action block that is arriving is never shown, but it is read out.
    connectAIChatSurface(model, this, [this] { scheduleRefresh(); }, m_transcript, true);
    connect(model, &AIAssistantViewModel::isDashboardChatChanged, this, &AISidePanelContent::scheduleRefresh);
    m_announcer->watch(model);
    // Provider checks decide whether the setup card shows.
    ai::AIConnectivityManager* connectivity = &connectivityManager();
    // Checked apart from the chat, because two chats may share one connectivity manager. In that
    // case the existing connection stands; connecting again would bring two refresh requests for
    // one status change.
    if (m_connectedConnectivity != connectivity) {
        if (m_connectedConnectivity)
            disconnect(m_connectedConnectivity, nullptr, this, nullptr);
        m_connectedConnectivity = connectivity;
        connect(connectivity, &ai::AIConnectivityManager::providerStatusesChanged, this,
                &AISidePanelContent::scheduleRefresh);
    }
}

// Builds the view for an open session: the header with title and menu, then the transcript with
// its extra rows. The rows are created once here; refreshMessages later sets their visibility and
// text.
void AISidePanelContent::buildChatView(QVBoxLayout* layout)
{
    m_chatView = new QWidget;
    m_chatView->setObjectName(QStringLiteral("aiPanelChat"));
    auto* column = new QVBoxLayout(m_chatView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header on the panel's primary background, a divider along its bottom edge.
    m_sessionHeader = new QWidget;
    m_sessionHeader->setObjectName(QStringLiteral("aiSessionHeader"));
    // A plain widget paints no background unless auto-fill is on; with the Window role the header
    // takes the panel's own colour.
    m_sessionHeader->setBackgroundRole(QPalette::Window);
    m_sessionHeader->setAutoFillBackground(true);
    auto* headerColumn = new QVBoxLayout(m_sessionHeader);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 8);
    m_sessionTitle = new SessionTitleButton;
    m_sessionTitle->setObjectName(QStringLiteral("aiSessionTitle"));
    m_sessionTitle->setIcon(SymbolIcon::icon(u"chevron.down", AppTheme::Colors::textSecondary));
    setTextStyleFont(m_sessionTitle, AppTheme::Typography::bodySmall, QFont::Medium);
    // The history kind is set before the overlay opens, because opening rebuilds the list. With a
    // pinned home chat the list therefore starts on the home history. A second click on the title
    // closes the overlay.
    connect(m_sessionTitle, &QPushButton::clicked, this, [this] {
        m_history->setShowingHomeHistory(activeChat().homePinned());
        showSessionList(!showingSessionList());
    });
    header->addWidget(m_sessionTitle);
    header->addStretch(1);
    m_sessionMenu = new PanelOptionsButton;
    m_sessionMenu->setObjectName(QStringLiteral("aiPanelSessionMenu"));
    m_sessionMenu->setAccessibleName(tr("Chat Options"));
    auto* menu = new QMenu(m_sessionMenu);
    // The menu is emptied and filled at each opening, so whether the chat can be compressed is
    // asked at that moment and needs no signal to keep it current.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        clearAIChatMenu(menu);
        // The chat is looked up when the entry is chosen, not when the menu is built.
        menu->addAction(SymbolIcon::icon(u"plus"), tr("New Chat"), this, [this] { activeChat().newChat(); });
        QAction* compress = menu->addAction(SymbolIcon::icon(u"arrow.triangle.branch"), tr("Compress Chat"), this,
                                            &AISidePanelContent::handleCompressChat);
        compress->setEnabled(activeChat().model().canCompressCurrentSession());
        menu->addAction(SymbolIcon::icon(u"square.and.arrow.up"), tr("Export"), this,
                        &AISidePanelContent::showExportOptions);
        menu->addSeparator();
        addAIChatTextSizeMenu(menu, [](const QString& raw) { storeAIChatTextSize(raw); });
    });
    m_sessionMenu->setMenu(menu);
    header->addWidget(m_sessionMenu);
    headerColumn->addLayout(header);
    auto* divider = new DividerLine(Qt::Horizontal);
    divider->setObjectName(QStringLiteral("aiSessionHeaderDivider"));
    headerColumn->addWidget(divider);
    column->addWidget(m_sessionHeader);

    // The bar's need is settled before the messages are laid out, so that each is laid out
    // once, at the width it is shown at.
    m_transcript = new ChatTranscriptView(ChatTranscriptView::Style{12, true}, this);
    m_transcript->setObjectName(QStringLiteral("aiPanelTranscript"));
    m_compactionCard = new AIChatCompactionCard;
    m_compactionCard->setObjectName(QStringLiteral("aiPanelCompactionCard"));
    m_transcript->addLeadingRow(m_compactionCard);
    // The panel's chat text size: the notice has no parent yet to read it from.
    m_olderNotice = new PanelOlderNotice(aiChatTextSize(this));
    m_olderNotice->setObjectName(QStringLiteral("aiPanelOlderNotice"));
    m_transcript->addLeadingRow(m_olderNotice);
    // The submission row takes its chat fonts from the panel: it has no parent yet to read
    // the size from.
    const AIChatTextSize textSize = aiChatTextSize(this);
    m_pendingRow = new QWidget;
    m_pendingRow->setObjectName(QStringLiteral("pending-submission"));
    auto* pending = new QVBoxLayout(m_pendingRow);
    pending->setContentsMargins(0, 0, 0, 0);
    pending->setSpacing(4);
    auto* pendingAuthor = new ThemeLabel(tr("You"), AppTheme::Colors::textSecondary);
    pendingAuthor->setObjectName(QStringLiteral("aiPanelPendingAuthor"));
    setAIChatFont(pendingAuthor, AIChatFont::caption, textSize);
    pending->addWidget(pendingAuthor, 0, Qt::AlignRight);
    m_pendingText = new QLabel;
    m_pendingText->setObjectName(QStringLiteral("aiPanelPendingText"));
    // Without this the label would guess the format, and a message containing something like <b>
    // could be shown as markup instead of as it was typed.
    m_pendingText->setTextFormat(Qt::PlainText);
    m_pendingText->setWordWrap(true);
    m_pendingText->setAlignment(Qt::AlignRight);
    m_pendingText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAIChatFont(m_pendingText, AIChatFont::bodySmall, textSize);
    pending->addWidget(m_pendingText);
    m_transcript->addTrailingRow(m_pendingRow);
    m_transcript->addStreamingRow();

    // The section's fonts, button style and object names are chosen here; what it lists comes from
    // the view model it asks for through the function below.
    AIChatProposalsSection::Look look;
    look.titleFont = AppTheme::Typography::captionSemibold;
    look.buttonFont = AppTheme::Typography::captionSmall;
    look.sectionName = QStringLiteral("aiProposalsSection");
    look.countName = QStringLiteral("aiProposalCount");
    look.unreadableName = QStringLiteral("aiUnreadableProposals");
    look.bulkButtonsAsText = true;
    look.listsUnreadable = false;
    look.addReadyName = QStringLiteral("aiAddReadyProposals");
    look.dismissAllName = QStringLiteral("aiDismissAllProposals");
    m_proposals = new AIChatProposalsSection(
        look, [this]() -> AIAssistantViewModel& { return activeChat().model(); },
        [this](const AIActionOutcome& outcome) { setActionOutcome(outcome, aiProposalSpring); }, this);
    m_transcript->addTrailingRow(m_proposals);
    column->addWidget(m_transcript, 1);
    // The chat view and the empty state both have stretch 1, but refresh shows one of the two at a
    // time, so the visible one gets the free height.
    layout->addWidget(m_chatView, 1);
}

// Builds what stands in the chat's place while there is no session. Its setup card and tracking
// section are shown or hidden later by refreshEmptyState.
void AISidePanelContent::buildEmptyState(QVBoxLayout* layout)
{
    AIChatEmptyState::Look look;
    look.margins = QMargins(16, 16, 16, 16);
    // The setup card stands 16 points further in at each side than the rest.
    look.setupCardMargins = QMargins(16, 0, 16, 0);
    look.title = tr("AI Assistant");
    look.subtitle = tr("Ask for help with your writing");
    look.hint = tr("\u21E7 + Enter to start a new line");
    look.name = QStringLiteral("aiEmptyState");
    look.newChatName = QStringLiteral("aiEmptyNewChat");
    AIChatEmptyState::Actions actions;
    // The callback is tested when it is used, not when the panel is built, since setInputs may
    // supply, replace or remove it afterwards.
    actions.showSettings = [this] {
        if (m_inputs.onShowSettings)
            m_inputs.onShowSettings();
    };
    actions.track = [this](ExtractionType type) { sendExtractionPrompt(type); };
    actions.newChat = [this] { activeChat().newChat(); };
    m_emptyState = new AIChatEmptyState(look, aiChatTextSize(this), std::move(actions));
    layout->addWidget(m_emptyState, 1);
}

// Builds the input bar and gives it its actions as functions. They look up the active chat and the
// current inputs when they run, so the bar needs no new actions when either changes.
void AISidePanelContent::buildInputBar(QVBoxLayout* layout)
{
    AISidePanelInputBar::Actions actions;
    actions.send = [this] { sendMessage(); };
    actions.retryLast = [this] {
        AIChatCoordinator& chat = activeChat();
        if (!chat.failedText())
            return;
        // Sending empties the field; words typed since the failure are not the retried text
        // and stay where the author left them.
        const QString typed = chat.inputText();
        // Copied before sending, because the coordinator's own failed text may change during the
        // send while the comparison below still needs it.
        const QString failed = *chat.failedText();
        // Example: "Fix scene two" failed and "Now the title" has been typed since. If the retry
        // is accepted, "Now the title" goes back into the field. If the field held " Fix scene two
        // " the trimmed texts are equal and nothing is put back; a refused retry also leaves the
        // field alone here.
        if (chat.send(failed, library(), chat.includeDocumentContext(), m_inputs.selectedText)
            && typed.trimmed() != failed.trimmed())
            chat.setInputText(typed);
    };
    actions.extractAll = [this] { sendExtractionPrompt(ExtractionType::all); };
    actions.showSettings = [this] {
        if (m_inputs.onShowSettings)
            m_inputs.onShowSettings();
    };
    // Edits refresh the bar at once, so it keeps up with the typing; the bar's other changes go
    // through the queued refresh of the whole panel.
    actions.edited = [this] { refreshInputBar(); };
    actions.changed = [this] { scheduleRefresh(); };
    m_inputBar = new AISidePanelInputBar([this]() -> AIChatCoordinator& { return activeChat(); }, aiChatTextSize(this),
                                         std::move(actions));
    layout->addWidget(m_inputBar);
}

// Takes a new set of inputs and passes on just what differs. A new id or coordinator needs a full
// context update, while changed draft text alone takes the lighter path of replacing the view
// model's context source. The selection and the callbacks need no call of their own: they are read
// from m_inputs on use.
void AISidePanelContent::setInputs(AISidePanelInputs inputs)
{
    // The comparisons have to come before the move below, which overwrites the old values.
    const bool idsChanged = inputs.documentId != m_inputs.documentId || inputs.seriesId != m_inputs.seriesId;
    const bool contextChanged = inputs.documentContext != m_inputs.documentContext;
    const bool coordinatorChanged = inputs.coordinator != m_inputs.coordinator;
    m_inputs = std::move(inputs);
    // Connecting precedes the context update, so the panel already listens to the new coordinator
    // when the update makes it signal a change.
    if (coordinatorChanged)
        connectChat();
    if (idsChanged || coordinatorChanged)
        activeChat().updateContext(m_inputs.documentId, m_inputs.seriesId, m_inputs.documentContext);
    else if (contextChanged)
        activeChat().model().updateDocumentContextSource(m_inputs.documentContext);
    scheduleRefresh();
}

// Prepares the chat for the panel's document each time the panel appears, including when a
// minimised window is restored: store context, then ids and draft, then focus in the message
// field. The direct refresh at the end shows the result without waiting for a queued one.
void AISidePanelContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QElapsedTimer timer;
    timer.start();
    // Ids and counts only, never the text.
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-panel appear documentId=%1 seriesId=%2 contextChars=%3 selectedChars=%4")
               .arg(m_inputs.documentId.value_or(QString()), m_inputs.seriesId.value_or(QString()))
               .arg(m_inputs.documentContext ? ai::GraphemeText::countOf(*m_inputs.documentContext) : 0)
               .arg(m_inputs.selectedText ? ai::GraphemeText::countOf(*m_inputs.selectedText) : 0);
    AIChatCoordinator& chat = activeChat();
    // The chat gets its store before it is told which document and series to work on.
    chat.configure(m_context);
    chat.updateContext(m_inputs.documentId, m_inputs.seriesId, m_inputs.documentContext);
    m_inputBar->field()->setFocus(Qt::OtherFocusReason);
    qCInfo(lcLargeManuscriptPerformance).noquote()
        << QStringLiteral("ai-panel appear configured elapsed=%1s").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
    refresh();
}

void AISidePanelContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closing the panel ends what its view alone held; a minimised window keeps it.
    if (!event->spontaneous())
        m_inputBar->endTaskShortcutsOnDemand();
}

// Shared by the constructor and changeEvent, so that a change of theme colours the same parts as
// the first build.
void AISidePanelContent::applyPanelColors()
{
    m_proposals->applyColors(this);
    m_inputBar->applyColors(this);
}

void AISidePanelContent::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The constructor can bring palette changes before both widgets exist, hence the two null
    // checks; it applies the colours itself once they are built.
    if (event->type() == QEvent::PaletteChange && m_proposals && m_inputBar)
        applyPanelColors();
}

void AISidePanelContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleRefresh(); // the layout may have changed between compact and regular
    // No layout moves the overlay, so it is kept at the panel's full size here, also while hidden.
    m_history->setGeometry(rect());
    m_insertToast->fitToHost();
}

// Picks one of four texts from two questions: is there draft text, and is the layout compact. A
// compact window with a draft gives "Ask about this draft...", a regular one without gives "Ask
// for help or choose a task...".
QString AISidePanelContent::inputPlaceholder() const
{
    const bool compact = isCompactAssistantLayout();
    if (hasDraftContext())
        return compact ? tr("Ask about this draft...") : tr("Ask about this draft or choose a task...");
    return compact ? tr("Ask for help...") : tr("Ask for help or choose a task...");
}

bool AISidePanelContent::hasDraftContext() const
{
    // A draft of spaces still counts: only an absent or empty one does not.
    return m_inputs.documentContext && !m_inputs.documentContext->isEmpty();
}

bool AISidePanelContent::isCompactAssistantLayout() const
{
    // The compact size class: the main window in its narrow layout, where the panel is a sheet.
    // The AI chat window is a regular desktop window at any width.
    const QWidget* host = window();
    // A panel that is itself the top-level window counts as regular, whatever its width.
    if (!host || host == this || qobject_cast<const AIChatWindowView*>(host))
        return false;
    // A width of 699 is compact and 700 is regular; a window without any width yet is not taken
    // for a narrow one.
    return host->width() > 0 && host->width() < 700;
}

ai::AIConnectivityManager& AISidePanelContent::connectivityManager() { return aiChatConnectivity(activeChat().model()); }

// The on-device model counts as ready only for a chat that belongs somewhere: a document, a series
// or the dashboard. Without one of these the model is not even asked, and the empty state may then
// offer provider setup.
bool AISidePanelContent::onDeviceChatIsReady()
{
    AIAssistantViewModel& model = activeChat().model();
    if (!m_inputs.documentId && !m_inputs.seriesId && !model.isDashboardChat())
        return false;
    return aiChatPrefersReadyOnDeviceModel(model);
}

// Goes to the view model directly, past the coordinator's send, so text waiting in the message
// field is not part of the request.
void AISidePanelContent::sendExtractionPrompt(ExtractionType type)
{
    sendAIChatExtraction(activeChat().model(), m_inputs.documentId, m_inputs.documentContext, type);
}

void AISidePanelContent::sendQuickAction(ai::WritingTaskPrompt task, const QString& selectedText)
{
    sendAIChatQuickAction(activeChat().model(), m_inputs.documentId, m_inputs.documentContext, task, selectedText);
}

// Called by refresh while there is no session. The setup card depends on provider state and
// on-device readiness, the tracking section on there being draft text to extract from.
void AISidePanelContent::refreshEmptyState()
{
    m_emptyState->setupCard()->setVisible(aiChatNeedsProviderSetup(activeChat().model(), onDeviceChatIsReady()));
    m_emptyState->trackingSection()->setVisible(hasDraftContext());
}

void AISidePanelContent::refreshTaskArea()
{
    AIChatCoordinator& chat = activeChat();
    AIChatTaskControls::State state;
    state.hasSelectedText = m_inputs.selectedText && !m_inputs.selectedText->isEmpty();
    state.isCompactLayout = isCompactAssistantLayout();
    state.hasDraft = hasDraftContext();
    // True for a series without a document. With both ids set the panel counts as showing a
    // document.
    state.seriesOnly = !m_inputs.documentId && m_inputs.seriesId;
    state.includesDraft = chat.includeDocumentContext();
    m_inputBar->refreshTasks(state);
}

// Sends the field's text with the current selection. Nothing is cleared here: an accepted send
// empties the field through the coordinator, so a refused one does not lose the words.
void AISidePanelContent::sendMessage()
{
    AIChatCoordinator& chat = activeChat();
    chat.send(chat.inputText(), library(), chat.includeDocumentContext(), m_inputs.selectedText);
}

void AISidePanelContent::showInsertToast(const QString& message)
{
    m_insertToast->confirm(message);
}

void AISidePanelContent::handleInsertToDocument(const QString& text)
{
    // Without a callback nothing can be inserted, so the confirmation is not shown either.
    if (!m_inputs.onInsertToDocument)
        return;
    m_inputs.onInsertToDocument(text);
    showInsertToast(tr("Text inserted at cursor"));
}

void AISidePanelContent::handleReplaceSelection(const QString& text)
{
    if (!m_inputs.onReplaceSelection)
        return;
    m_inputs.onReplaceSelection(text);
    showInsertToast(tr("Selection replaced"));
}

// Shows the outcome in the banner slot, or hands the slot an empty one. Of the curve, just its
// presence counts: it decides between animated and not.
void AISidePanelContent::setActionOutcome(const std::optional<AIActionOutcome>& outcome,
                                          std::optional<AnimationCurve> animation)
{
    m_outcome->show(outcome, animation.has_value());
}

void AISidePanelContent::handleCompressChat()
{
    setActionOutcome(aiChatCompressionOutcome(activeChat().model().compressCurrentSession()));
}

// Opens or closes the history overlay and looks after the keyboard focus: opening remembers which
// control should have it back, closing returns it.
void AISidePanelContent::showSessionList(bool show)
{
    if (show) {
        // The title button holds the keys only because it was clicked: they were in the
        // message field before.
        QWidget* holder = QApplication::focusWidget();
        // True when the focus is in the panel but outside the overlay. If it is elsewhere, say in
        // the manuscript, the overlay opens without taking it away.
        const bool inPanel = holder && isAncestorOf(holder) && !m_history->isAncestorOf(holder) && holder != m_history;
        m_keysBeforeHistory = inPanel && holder != m_sessionTitle ? holder : m_inputBar->field();
        // The list is rebuilt and sized before it is shown, so no outdated list appears first.
        m_history->rebuild();
        m_history->setGeometry(rect());
        m_history->show();
        m_history->raise();
        // The overlay takes the keys, so Escape reaches it.
        if (inPanel || !holder)
            m_history->setFocus(Qt::PopupFocusReason);
    } else {
        // Nothing to close; returning here also leaves the focus untouched.
        if (!m_history->isVisible())
            return;
        QWidget* holder = QApplication::focusWidget();
        // Has to be found out before hiding, because Qt moves the focus on when the widget holding
        // it disappears. If the author has meanwhile gone to another control, hadKeys is false and
        // the focus stays there.
        const bool hadKeys = holder && (holder == m_history || m_history->isAncestorOf(holder) || holder == m_sessionTitle);
        m_history->setObjectName(QStringLiteral("aiPanelHistory"));
    m_history->hide();
        if (hadKeys) {
            // The remembered control may have gone, been hidden or been disabled while the list
            // was open; the message field then takes its place.
            QWidget* back = m_keysBeforeHistory && m_keysBeforeHistory->isVisible() && m_keysBeforeHistory->isEnabled()
                ? m_keysBeforeHistory.data()
                : m_inputBar->field();
            back->setFocus(Qt::PopupFocusReason);
        }
        m_keysBeforeHistory.clear();
    }
}

bool AISidePanelContent::showingSessionList() const
{
    return m_history->isVisible();
}

void AISidePanelContent::applyTextSize(const AIChatFonts& fonts)
{
    // The chat follows in place (its rows keep their fonts at the chat text size); the field
    // and the rows around it are given theirs.
    m_inputBar->applyFonts(fonts);
}

void AISidePanelContent::scheduleRefresh()
{
    queueAIChatRefresh(this, m_refreshQueued, [this] { refresh(); });
}

// Brings the whole panel in line with the active chat. The session decides between chat view and
// empty state; the history window is renewed before the messages are laid out from it, and the
// input bar and task area follow in both cases.
void AISidePanelContent::refresh()
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    ChatSession* session = model.currentSession();
    m_chatView->setVisible(session != nullptr);
    m_emptyState->setVisible(session == nullptr);
    // The chat view coming in (in place of the empty state, or with the panel) does not scroll.
    if (session && !m_chatViewShown)
        m_chatViewComingIn = true;
    // Together with the test above this catches the change from hidden to shown: the flag for
    // coming in is set once and stays set until refreshMessages uses it.
    m_chatViewShown = session != nullptr;
    // When the shown session has changed, the view model renews its window of messages first,
    // since refreshMessages reads that window.
    if (m_shownChat.changedSince(session))
        model.refreshActiveChatHistory();
    if (session) {
        m_sessionTitle->setText(session->title());
        // The tooltip repeats the title, which the button may not have room to show in full.
        m_sessionTitle->setToolTip(session->title());
        refreshMessages();
    } else {
        refreshEmptyState();
    }
    showAIChatQuickActions(m_quickActions, m_inputs.selectedText, model.isStreaming());
    refreshInputBar();
    refreshTaskArea();
    if (chat.focusRequest() != m_lastFocusRequest) {
        // The request number is noted even while the panel is hidden. If it goes from 3 to 4 then,
        // a refresh after the panel opens does not treat request 4 as new and pull the focus a
        // second time.
        m_lastFocusRequest = chat.focusRequest();
        if (isVisible())
            m_inputBar->field()->setFocus(Qt::OtherFocusReason);
    }
    // Chats may have been added, renamed or removed, so an open history list is rebuilt too.
    if (m_history->isVisible())
        m_history->rebuild();
}

// Fills the transcript from the view model's message window. For each message the row functions
// below return an existing widget brought up to date, a new one, or null for no row; the extra
// rows around the messages are shown or hidden to match.
void AISidePanelContent::refreshMessages()
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    const ChatHistoryWindow& window = model.activeMessageWindow();
    ChatSession* session = model.currentSession();
    m_compactionCard->setVisible(session && AIChatCompactionCard::applies(session->carryForwardSummary(),
                                                                         window.hasOlderMessages,
                                                                         window.messages.size()));
    m_olderNotice->setVisible(window.hasOlderMessages);

    // Rows keep their identity by message id: a bubble, then the reviews of a reply's library
    // actions, then a series reply's citations.
    const bool streaming = model.isStreaming();
    const bool hasSelection = m_inputs.selectedText && !m_inputs.selectedText->isEmpty();
    // An empty function stands for an action that is not offered. Inserting needs a callback and a
    // message without library actions; replacing also needs selected text.
    const auto bubble = [this, hasSelection](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        // A reply that proposes library actions is reviewed, not inserted.
        const bool hasActions = !message->libraryActions().empty();
        SidePanelMessageBubble::TextAction insert;
        SidePanelMessageBubble::TextAction replace;
        if (!hasActions && m_inputs.onInsertToDocument)
            insert = [this](const QString& text) { handleInsertToDocument(text); };
        if (!hasActions && hasSelection && m_inputs.onReplaceSelection)
            replace = [this](const QString& text) { handleReplaceSelection(text); };
        // The cast gives null when there is no widget yet, and a new bubble is made. A reused
        // bubble gets its actions again, because the selection may have changed since the last
        // refresh.
        if (auto* shown = qobject_cast<SidePanelMessageBubble*>(existing)) {
            shown->setActions(hasSelection, insert, replace);
            shown->refresh();
            return shown;
        }
        return new SidePanelMessageBubble(message, hasSelection, insert, replace, parent);
    };
    const auto reviews = [this, &chat](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        // Null means that this message has no review row, as is the case for ordinary messages.
        if (message->libraryActions().empty())
            return nullptr;
        if (auto* shown = qobject_cast<LibraryActionReviews*>(existing)) {
            shown->refresh();
            return shown;
        }
        return new LibraryActionReviews(library(), message, chat, parent);
    };
    // A series reply's sources, when they belong to the panel's series and it has a library.
    AIChatCitationInputs citations{m_inputs.seriesId,
                                   m_inputs.documentId.has_value(),
                                   m_inputs.seriesDocuments,
                                   m_inputs.seriesMemberIDs,
                                   m_inputs.openSeriesCitation,
                                   streaming,
                                   [this](const QString& question, const QString& seriesID) {
                                       runSeriesQuestionAgain(question, seriesID);
                                   }};
    // The order of this list is the order of a message's rows, so the reviews and citations stand
    // below the bubble they belong to.
    m_transcript->setMessages(window.messages, {bubble, reviews, aiChatCitationRows(std::move(citations))});

    // Text that has been submitted but is still pending is shown in its own row; the row
    // disappears once the coordinator no longer reports it.
    const auto pending = chat.pendingMessage();
    m_pendingRow->setVisible(pending.has_value());
    if (pending)
        m_pendingText->setText(*pending);

    if (m_chatViewComingIn) {
        m_chatViewComingIn = false;
        // Records the last message id, the streaming state and the number of pending proposals as
        // already seen. It has to run before the call below, so that content that was there when
        // the chat came in does not count as new and scroll the view.
        m_transcript->primeScrollTriggers(window.messages.empty() ? std::nullopt
                                                                  : std::optional<QString>(window.messages.back()->id()),
                                          streaming, model.proposals().pendingProposals().size());
    }
    showAIChatReplyAndSuggestions(m_transcript, model, m_proposals, streaming, true, isVisible());
}

// Recomputes the bar's placeholder and mode from the current inputs. It runs inside refresh and
// also directly on edits and coordinator changes, so the bar does not wait for the queue.
void AISidePanelContent::refreshInputBar()
{
    m_inputBar->refresh(inputPlaceholder(), !m_inputs.documentId && m_inputs.seriesId, m_inputs.documentId.has_value(),
                        isCompactAssistantLayout());
}

// Asks a series question again, searching the series' documents through the paragraph index. It
// ends silently when the chat has moved to another document, when there are no series documents or
// when no index can be found.
void AISidePanelContent::runSeriesQuestionAgain(const QString& question, const QString& seriesID)
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    // The selection goes along only while the author lets the chat include the draft.
    const std::optional<QString> selection = chat.includeDocumentContext() ? m_inputs.selectedText : std::nullopt;
    // Only for the document the panel shows (two absent ids are equal); the result is not looked at.
    if (model.currentDocumentId() != m_inputs.documentId || !m_inputs.seriesDocuments)
        return;
    // The shared index of saved books: the coordinator's, else the one the library was handed.
    ParagraphIndexDatabase* index = chat.paragraphIndex() ? chat.paragraphIndex() : m_paragraphIndex;
    // Last resort, asked at this moment: the library may have an index now even if it had none
    // when the panel was built.
    if (!index)
        index = library()->paragraphIndex();
    if (!index)
        return; // nothing was ever indexed to search
    model.sendSeriesMessage(question, *m_inputs.seriesDocuments, seriesID, true, *index, {}, selection);
}

} // namespace mirefell
