#include "views/ai/AISidePanelContent.h"

#include "views/ai/UnsentMessageRow.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/ai/LibraryAction.h"
#include "platform/Settings.h"
#include "platform/preferences/AIChatPreferences.h"
#include "platform/preferences/AppearancePreferences.h"
#include "services/library/DocumentManager.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "views/ai/AIProposalCardView.h"
#include "views/components/DataExportShareSheet.h"
#include "services/ai/AIConnectivityManager.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIChatTextSizeMenu.h"
#include "views/ai/AIChatWindowView.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/ai/ChatHistoryOverlay.h"
#include "views/ai/LibraryActionReviews.h"
#include "views/ai/ChatTranscriptView.h"
#include "views/ai/SeriesAnswerCitationsView.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/ai/SidePanelMessageBubble.h"
#include "views/ai/StreamingBubble.h"

#include <QElapsedTimer>
#include <QSignalBlocker>

#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

Q_LOGGING_CATEGORY(lcAIPanelPerformance, "LargeManuscriptPerformance")

namespace {

// Resolved against `reference` (the panel): when the appearance changes the panel hears of it
// before its children, whose own palettes would still read as the old appearance.
void setPanelColor(QWidget* widget, ThemeColor color, const QWidget* reference)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color.resolve(reference));
    palette.setColor(QPalette::ButtonText, color.resolve(reference));
    widget->setPalette(palette);
}

// The header's command menu: the "ellipsis" symbol in a small square on the secondary background.
class PanelOptionsButton : public QToolButton {
public:
    PanelOptionsButton()
    {
        setFixedSize(28, 28);
        setPopupMode(QToolButton::InstantPopup);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(box, AppTheme::Colors::backgroundSecondary.resolve(this));
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::Colors::accent.resolve(this), 1));
            p.drawPath(box);
        }
        const QRectF glyph(width() / 2.0 - 7, height() / 2.0 - 7, 14, 14);
        SymbolIcon::paint(p, glyph, QStringLiteral("ellipsis"), AppTheme::Colors::textSecondary.resolve(this));
    }
};

// "Older messages are hidden…": a clock symbol and the note on the secondary background.
class PanelOlderNotice : public QWidget {
public:
    PanelOlderNotice(QLabel*& text, const QFont& font)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        row->addWidget(new SymbolView(QStringLiteral("clock.arrow.circlepath"), 12, AppTheme::Colors::textTertiary), 0,
                       Qt::AlignVCenter);
        text = new ThemeLabel(QCoreApplication::translate("AISidePanelContent",
                                                          "Older messages are hidden to keep the chat responsive."),
                              AppTheme::Colors::textSecondary, font);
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

// What assistive technology reads for the reply being streamed: the text as it arrives, library
// blocks and all, or that suggestions are being looked for.
QString streamingAccessibleValue(AIAssistantViewModel& model)
{
    return model.isDetectingProposals() ? AISidePanelContent::tr("Looking for story suggestions") : model.displayStreamingContent();
}

} // namespace

// ---- the message field ----

AIChatInputField::AIChatInputField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setAccessibleName(tr("Message AI"));
}

QSize AIChatInputField::sizeHint() const
{
    const int lines = std::max(1, int(document()->size().height()));
    const int height = std::clamp(lines * fontMetrics().lineSpacing() + 20, 60, 160);
    return QSize(QPlainTextEdit::sizeHint().width(), height);
}

void AIChatInputField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier)
            textCursor().insertText(QStringLiteral("\n")); // at the caret, replacing a selection
        else
            emit submitRequested();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---- the panel ----

AISidePanelContent::AISidePanelContent(AISidePanelInputs inputs, store::ModelContext* context, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_context(context)
{
    setObjectName(QStringLiteral("AISidePanelContent"));
    applyAIChatTextSize(this, storedAIChatTextSize());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bannerSlot = new QVBoxLayout;
    m_bannerSlot->setContentsMargins(12, 8, 12, 0);
    layout->addLayout(m_bannerSlot);
    m_toastSlot = new QVBoxLayout;
    m_toastSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_toastSlot);
    buildChatView(layout);
    buildEmptyState(layout);
    m_quickActions = new AIQuickActionsBar(QString(), [this](ai::WritingTaskPrompt task, const QString& selected) {
        sendQuickAction(task, selected);
    });
    m_quickActions->hide();
    layout->addWidget(m_quickActions);
    buildInputBar(layout);

    m_insertToast = new QLabel(this);
    m_insertToast->setObjectName(QStringLiteral("aiInsertToast"));
    m_insertToast->setAutoFillBackground(true);
    m_insertToast->setContentsMargins(16, 12, 16, 12);
    m_insertToast->hide();

    m_history = new ChatHistoryOverlay([this]() -> AIChatCoordinator& { return activeChat(); }, this);
    m_history->hide();
    connect(m_history, &ChatHistoryOverlay::closeRequested, this, [this] { showSessionList(false); });

    applyPanelColors();
    connectChat();
    refresh();
}

AISidePanelContent::~AISidePanelContent() = default;

AIChatCoordinator& AISidePanelContent::activeChat()
{
    if (m_inputs.coordinator)
        return *m_inputs.coordinator;
    if (!m_localChat) {
        m_localChat = std::make_unique<AIChatCoordinator>();
        m_localChat->setAnnouncer([](const QString& message) { AppAccessibility::announce(message); });
    }
    return *m_localChat;
}

void AISidePanelContent::connectChat()
{
    AIChatCoordinator& chat = activeChat();
    if (m_connectedChat == &chat)
        return;
    if (m_connectedChat) {
        disconnect(m_connectedChat, nullptr, this, nullptr);
        disconnect(&m_connectedChat->model(), nullptr, this, nullptr);
    }
    m_connectedChat = &chat;
    // The provider notice and rows are bound to the chat's view model.
    delete m_providerToast;
    m_providerToast = new ChatProviderToast(chat.model());
    m_toastSlot->addWidget(m_providerToast);
    delete m_seriesProviderRow;
    m_seriesProviderRow = new SeriesProviderRow(chat.model());
    m_providerSlot->addWidget(m_seriesProviderRow);
    delete m_providerLabel;
    m_providerLabel = new ChatProviderLabel(chat.model());
    m_providerSlot->addWidget(m_providerLabel);
    // Citation rows are bound to the chat they were made for.
    if (m_transcript)
        m_transcript->forgetRows(citationRows);
    connect(&chat, &AIChatCoordinator::changed, this, &AISidePanelContent::scheduleRefresh);
    // The field and the buttons follow at once: an accepted send empties the field there and then.
    connect(&chat, &AIChatCoordinator::changed, this, &AISidePanelContent::refreshInputBar);
    connect(&chat, &AIChatCoordinator::focusRequested, this, [this] { m_input->setFocus(Qt::OtherFocusReason); });
    AIAssistantViewModel* model = &chat.model();
    for (auto signal : {&AIAssistantViewModel::currentSessionChanged, &AIAssistantViewModel::activeMessageWindowChanged,
                        &AIAssistantViewModel::isStreamingChanged, &AIAssistantViewModel::chatErrorChanged,
                        &AIAssistantViewModel::showChatProviderSettingsChanged,
                        &AIAssistantViewModel::pendingProposalsChanged, &AIAssistantViewModel::sessionsChanged})
        connect(model, signal, this, &AISidePanelContent::scheduleRefresh);
    // The streamed text goes straight to the bubble, which renders at most once per frame.
    for (auto signal : {&AIAssistantViewModel::documentContextStatusChanged,
                        &AIAssistantViewModel::contextTruncationMessageChanged,
                        &AIAssistantViewModel::historyTruncationMessageChanged,
                        &AIAssistantViewModel::isDashboardChatChanged})
        connect(model, signal, this, &AISidePanelContent::scheduleRefresh);
    connect(model, &AIAssistantViewModel::settingsChanged, this, &AISidePanelContent::scheduleRefresh);
    // Provider checks decide whether the setup card shows.
    ai::AIConnectivityManager* connectivity = &connectivityManager();
    if (m_connectedConnectivity != connectivity) {
        if (m_connectedConnectivity)
            disconnect(m_connectedConnectivity, nullptr, this, nullptr);
        m_connectedConnectivity = connectivity;
        connect(connectivity, &ai::AIConnectivityManager::providerStatusesChanged, this,
                &AISidePanelContent::scheduleRefresh);
    }
    connect(model, &AIAssistantViewModel::streamingContentChanged, this, [this, model] {
        if (m_transcript && model->isStreaming())
            m_transcript->showStreaming(true, LibraryAction::visibleText(model->displayStreamingContent()),
                                        model->isDetectingProposals(), streamingAccessibleValue(*model));
    });
    connect(model, &AIAssistantViewModel::isStreamingChanged, this, [this, model] {
        const bool streaming = model->isStreaming();
        if (streaming && !m_wasStreaming)
            announce(tr("AI is responding."));
        else if (!streaming && m_wasStreaming)
            announce(tr("AI response finished."));
        m_wasStreaming = streaming;
    });
    connect(model, &AIAssistantViewModel::chatErrorChanged, this, [this, model] {
        const auto error = model->errorMessage();
        if (error && error != m_lastChatError)
            announce(tr("AI error. ") + *error);
        m_lastChatError = error;
    });
}

void AISidePanelContent::buildChatView(QVBoxLayout* layout)
{
    m_chatView = new QWidget;
    auto* column = new QVBoxLayout(m_chatView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 8);
    m_sessionTitle = new QPushButton;
    m_sessionTitle->setFlat(true);
    m_sessionTitle->setObjectName(QStringLiteral("aiSessionTitle"));
    m_sessionTitle->setIcon(SymbolIcon::icon(u"chevron.down", AppTheme::Colors::textSecondary));
    m_sessionTitle->setLayoutDirection(Qt::RightToLeft);
    QFont titleFont = AppTheme::Typography::bodySmall();
    titleFont.setWeight(QFont::Medium);
    m_sessionTitle->setFont(titleFont);
    m_sessionTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_sessionTitle, &QPushButton::clicked, this, [this] {
        m_history->setShowingHomeHistory(activeChat().homePinned());
        showSessionList(!showingSessionList());
    });
    header->addWidget(m_sessionTitle, 1, Qt::AlignLeft);
    m_sessionMenu = new PanelOptionsButton;
    m_sessionMenu->setAccessibleName(tr("Chat Options"));
    auto* menu = new QMenu(m_sessionMenu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (auto* previous : menu->findChildren<AIChatTextSizeMenu*>(Qt::FindDirectChildrenOnly))
            previous->deleteLater();
        menu->clear();
        menu->addAction(SymbolIcon::icon(u"plus"), tr("New Chat"), this, [this] { activeChat().newChat(); });
        QAction* compress = menu->addAction(SymbolIcon::icon(u"arrow.triangle.branch"), tr("Compress Chat"), this,
                                            &AISidePanelContent::handleCompressChat);
        compress->setEnabled(activeChat().model().canCompressCurrentSession());
        menu->addAction(SymbolIcon::icon(u"square.and.arrow.up"), tr("Export"), this,
                        &AISidePanelContent::showExportOptions);
        menu->addSeparator();
        menu->addMenu(new AIChatTextSizeMenu(
            [] { return AppearancePreferences::aiChatTextSize.value(Settings::standard()); },
            [this](const QString& raw) { applyTextSize(raw); }, menu));
    });
    m_sessionMenu->setMenu(menu);
    header->addWidget(m_sessionMenu);
    column->addLayout(header);

    // The bar's need is settled before the messages are laid out, so that each is laid out
    // once, at the width it is shown at.
    m_transcript = new ChatTranscriptView(ChatTranscriptView::Style{12, true}, this);
    m_scroll = m_transcript->scrollArea();
    m_compactionCard = new AIChatCompactionCard;
    m_compactionCard->setObjectName(QStringLiteral("aiPanelCompactionCard"));
    m_transcript->addLeadingRow(m_compactionCard);
    // The panel's chat text size: the notice has no parent yet to read it from.
    m_olderNotice = new PanelOlderNotice(m_olderText, AIChatFonts::forSize(aiChatTextSize(this)).caption);
    m_olderNotice->setObjectName(QStringLiteral("aiPanelOlderNotice"));
    m_transcript->addLeadingRow(m_olderNotice);
    m_pendingRow = new QLabel;
    m_pendingRow->setWordWrap(true);
    m_pendingRow->setAlignment(Qt::AlignRight);
    m_pendingRow->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pendingRow->setObjectName(QStringLiteral("pending-submission"));
    m_transcript->addTrailingRow(m_pendingRow);
    // A submission that failed stays in the chat with the offer to send it again or edit it.
    m_unsentRow = new UnsentMessageRow;
    m_unsentRow->hide();
    m_retryRow = m_unsentRow->offer();
    m_retryNote = m_unsentRow->note();
    m_retry = m_unsentRow->retryButton();
    m_edit = m_unsentRow->editButton();
    connect(m_unsentRow, &UnsentMessageRow::retryRequested, this, [this] {
        AIChatCoordinator& chat = activeChat();
        if (!chat.failedText())
            return;
        chat.send(*chat.failedText(), m_inputs.seriesDocuments ? m_inputs.seriesDocuments : &DocumentManager::shared(),
                  chat.includeDocumentContext(), m_inputs.selectedText);
    });
    connect(m_unsentRow, &UnsentMessageRow::editRequested, this, [this] {
        AIChatCoordinator& chat = activeChat();
        if (chat.failedText())
            chat.setInputText(*chat.failedText());
        m_input->setFocus(Qt::OtherFocusReason);
    });
    m_transcript->addTrailingRow(m_unsentRow);
    m_transcript->addStreamingRow();
    m_proposals = new AISuggestionsBox;
    m_proposals->setObjectName(QStringLiteral("aiProposalsSection"));
    auto* proposals = new QVBoxLayout(m_proposals);
    proposals->setContentsMargins(12, 12, 12, 12);
    proposals->setSpacing(8);
    auto* proposalsTop = new QHBoxLayout;
    proposalsTop->setSpacing(6);
    proposalsTop->addWidget(new SymbolView(QStringLiteral("lightbulb.fill"), 12, AppTheme::Colors::warning));
    m_proposalHeader = new ThemeLabel(tr("Suggestions"), AppTheme::Colors::textPrimary,
                                      AppTheme::Typography::captionSemibold());
    proposalsTop->addWidget(m_proposalHeader);
    proposalsTop->addStretch(1);
    m_proposalCount = new AISuggestionsPill(ThemeColor::fixed({1, 1, 1}), AppTheme::Colors::warning, 6, 2);
    m_proposalCount->setObjectName(QStringLiteral("aiProposalCount"));
    proposalsTop->addWidget(m_proposalCount);
    proposals->addLayout(proposalsTop);
    m_proposalSummary = new QWidget;
    auto* summary = new QHBoxLayout(m_proposalSummary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(6);
    m_readyPill = new AISuggestionsPill(AppTheme::Colors::success, AppTheme::Colors::success.withOpacity(0.12), 8, 3);
    m_reviewPill = new AISuggestionsPill(AppTheme::Colors::warning, AppTheme::Colors::warning.withOpacity(0.12), 8, 3);
    summary->addWidget(m_readyPill);
    summary->addWidget(m_reviewPill);
    summary->addStretch(1);
    proposals->addWidget(m_proposalSummary);
    m_unreadableProposals = makeUnreadableProposalsLine(QStringLiteral("aiUnreadableProposals"));
    proposals->addWidget(m_unreadableProposals);
    m_proposalBulkRow = new QWidget;
    auto* bulk = new QHBoxLayout(m_proposalBulkRow);
    bulk->setContentsMargins(0, 0, 0, 0);
    bulk->setSpacing(12);
    m_bulkAdd = new QPushButton;
    m_bulkAdd->setObjectName(QStringLiteral("aiAddReadyProposals"));
    m_dismissAll = new QPushButton(tr("Dismiss All"));
    m_dismissAll->setObjectName(QStringLiteral("aiDismissAllProposals"));
    for (QPushButton* button : {m_bulkAdd, m_dismissAll}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(AppTheme::Typography::captionSmall());
    }
    connect(m_bulkAdd, &QPushButton::clicked, this, &AISidePanelContent::acceptAllReadyProposals);
    connect(m_dismissAll, &QPushButton::clicked, this, [this] { activeChat().model().clearAllProposals(); });
    bulk->addWidget(m_bulkAdd);
    bulk->addWidget(m_dismissAll);
    bulk->addStretch(1);
    proposals->addWidget(m_proposalBulkRow);
    m_proposalCards = new QVBoxLayout;
    m_proposalCards->setSpacing(8);
    proposals->addLayout(m_proposalCards);
    m_transcript->addTrailingRow(m_proposals);
    column->addWidget(m_transcript, 1);
    layout->addWidget(m_chatView, 1);
}

void AISidePanelContent::buildEmptyState(QVBoxLayout* layout)
{
    const AIChatFonts fonts = AIChatFonts::forSize(aiChatTextSize(this));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("aiEmptyState"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_emptyState = scroll;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addStretch(1);
    auto* emblem = new AIEmptyStateEmblem(100, 40);
    column->addWidget(emblem, 0, Qt::AlignHCenter);
    auto* title = new ThemeLabel(tr("AI Assistant"), AppTheme::Colors::textPrimary, fonts.displaySmall);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* subtitle = new ThemeLabel(tr("Ask for help with your writing"), AppTheme::Colors::textSecondary, fonts.body);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    auto* hint = new ThemeLabel(tr("Shift + Enter to start a new line"), AppTheme::Colors::textTertiary, fonts.caption);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    m_setupCard = new AIProviderSetupCard([this] {
        if (m_inputs.onShowSettings)
            m_inputs.onShowSettings();
    });
    m_setupCard->hide();
    column->addWidget(m_setupCard);
    m_tracking = new AIStoryTrackingSection([this](ExtractionType type) { sendExtractionPrompt(type); });
    m_tracking->setContentsMargins(0, 12, 0, 0);
    m_tracking->hide();
    column->addWidget(m_tracking);
    m_emptyNewChat = new AIGradientCapsuleButton(QStringLiteral("plus.circle.fill"), tr("New Chat"));
    m_emptyNewChat->setObjectName(QStringLiteral("aiEmptyNewChat"));
    m_emptyNewChat->setFont(fonts.bodySmallSemibold);
    connect(m_emptyNewChat, &QPushButton::clicked, this, [this] { activeChat().newChat(); });
    column->addWidget(m_emptyNewChat, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(m_emptyState, 1);
}

void AISidePanelContent::buildInputBar(QVBoxLayout* layout)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("aiInputBar"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 8, 12, 6);
    column->setSpacing(6);

    m_submissionError = new QLabel;
    m_submissionError->setWordWrap(true);
    m_submissionError->setTextFormat(Qt::PlainText);
    setPanelColor(m_submissionError, ThemeColor::fixed({0.85, 0.1, 0.1}), this);
    column->addWidget(m_submissionError);


    // The series provider row (series chat without a book) or the provider label (a book).
    m_providerSlot = new QVBoxLayout;
    m_providerSlot->setContentsMargins(0, 2, 0, 2);
    m_providerSlot->setSpacing(0);
    column->addLayout(m_providerSlot);
    m_taskArea = new AITaskShortcutArea;
    m_taskArea->setHorizontalInset(0);
    m_taskArea->hide();
    column->addWidget(m_taskArea);
    m_contextCard = new AIContextUsageCard;
    m_contextCard->hide();
    column->addWidget(m_contextCard);

    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(8);
    m_input = new AIChatInputField;
    m_input->setObjectName(QStringLiteral("aiMessageField"));
    m_input->setFont(AIChatFonts::forSize(aiChatTextSize(this)).body);
    m_input->setMinimumHeight(60);
    m_input->setMaximumHeight(160);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        activeChat().setInputText(m_input->toPlainText());
        m_input->updateGeometry();
        refreshInputBar();
    });
    connect(m_input, &AIChatInputField::submitRequested, this, [this] {
        if (!activeChat().model().isStreaming() && !activeChat().inputText().trimmed().isEmpty())
            sendMessage();
    });
    messageRow->addWidget(m_input, 1, Qt::AlignBottom);
    auto* send = new AIChatSendButton;
    m_send = send;
    m_send->setObjectName(QStringLiteral("aiSendButton"));
    m_send->setFixedSize(36, 36);
    m_send->setCursor(Qt::PointingHandCursor);
    connect(m_send, &QToolButton::clicked, this, [this] {
        AIChatCoordinator& chat = activeChat();
        if (chat.model().isStreaming()) {
            chat.cancel();
            announce(tr("AI response cancelled."));
        } else {
            sendMessage();
        }
    });
    messageRow->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(messageRow);

    m_contextTruncationRow = aiChatNoticeRow(QStringLiteral("info.circle"), AppTheme::Colors::textSecondary,
                                            m_contextTruncation);
    m_contextTruncationRow->hide();
    column->addWidget(m_contextTruncationRow);
    m_historyTruncationRow = aiChatNoticeRow(QStringLiteral("clock.arrow.circlepath"), AppTheme::Colors::textSecondary,
                                            m_historyTruncation);
    m_historyTruncationRow->hide();
    column->addWidget(m_historyTruncationRow);
    m_contextTruncation->setFont(AIChatFonts::forSize(aiChatTextSize(this)).captionSmall);
    m_historyTruncation->setFont(AIChatFonts::forSize(aiChatTextSize(this)).captionSmall);

    m_chatErrorRow = new QWidget;
    auto* errorRow = new QHBoxLayout(m_chatErrorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    errorRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, AppTheme::Colors::error), 0,
                        Qt::AlignTop);
    m_chatError = new QLabel;
    m_chatError->setWordWrap(true);
    m_chatError->setTextFormat(Qt::PlainText);
    m_chatError->setFont(AIChatFonts::forSize(aiChatTextSize(this)).captionSmall);
    errorRow->addWidget(m_chatError, 1);
    m_openSettings = new QPushButton(tr("Open AI Settings"));
    connect(m_openSettings, &QPushButton::clicked, this, [this] {
        if (m_inputs.onShowSettings)
            m_inputs.onShowSettings();
    });
    errorRow->addWidget(m_openSettings);
    column->addWidget(m_chatErrorRow);
    layout->addWidget(bar);
}

void AISidePanelContent::setInputs(AISidePanelInputs inputs)
{
    const bool idsChanged = inputs.documentId != m_inputs.documentId || inputs.seriesId != m_inputs.seriesId;
    const bool contextChanged = inputs.documentContext != m_inputs.documentContext;
    const bool coordinatorChanged = inputs.coordinator != m_inputs.coordinator;
    m_inputs = std::move(inputs);
    if (coordinatorChanged)
        connectChat();
    if (idsChanged || coordinatorChanged)
        activeChat().updateContext(m_inputs.documentId, m_inputs.seriesId, m_inputs.documentContext);
    else if (contextChanged)
        activeChat().model().updateDocumentContextSource(m_inputs.documentContext);
    scheduleRefresh();
}

void AISidePanelContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QElapsedTimer timer;
    timer.start();
    // Ids and counts only, never the text.
    qCInfo(lcAIPanelPerformance).noquote()
        << QStringLiteral("ai-panel appear documentId=%1 seriesId=%2 contextChars=%3 selectedChars=%4")
               .arg(m_inputs.documentId.value_or(QString()), m_inputs.seriesId.value_or(QString()))
               .arg(m_inputs.documentContext ? m_inputs.documentContext->size() : 0)
               .arg(m_inputs.selectedText ? m_inputs.selectedText->size() : 0);
    AIChatCoordinator& chat = activeChat();
    chat.configure(m_context);
    chat.updateContext(m_inputs.documentId, m_inputs.seriesId, m_inputs.documentContext);
    m_input->setFocus(Qt::OtherFocusReason);
    qCInfo(lcAIPanelPerformance).noquote()
        << QStringLiteral("ai-panel appear configured elapsed=%1s").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
    refresh();
}

void AISidePanelContent::applyPanelColors()
{
    setPanelColor(m_bulkAdd, AppTheme::Colors::success, this);
    setPanelColor(m_dismissAll, AppTheme::Colors::textSecondary, this);
    setPanelColor(m_retryNote, AppTheme::Colors::textSecondary, this);
    setPanelColor(m_chatError, AppTheme::Colors::error, this);
}

void AISidePanelContent::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_bulkAdd)
        applyPanelColors();
}

void AISidePanelContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleRefresh(); // the layout may have changed between compact and regular
    m_history->setGeometry(rect());
    if (m_insertToast->isVisible()) {
        m_insertToast->adjustSize();
        m_insertToast->move((width() - m_insertToast->width()) / 2, 8);
    }
}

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
    if (!host || host == this || qobject_cast<const AIChatWindowView*>(host))
        return false;
    return host->width() > 0 && host->width() < 700;
}

ai::AIConnectivityManager& AISidePanelContent::connectivityManager()
{
    if (ai::AIConnectivityManager* own = activeChat().model().connectivityManager())
        return *own;
    return ai::AIConnectivityManager::shared();
}

bool AISidePanelContent::onDeviceChatIsReady()
{
    AIAssistantViewModel& model = activeChat().model();
    if (!m_inputs.documentId && !m_inputs.seriesId && !model.isDashboardChat())
        return false;
    const OnDeviceChatClient& onDevice = model.onDeviceChat();
    return model.prefersOnDeviceChat() && onDevice.isAvailable && onDevice.isAvailable();
}

AITaskShortcutRules AISidePanelContent::taskShortcutRules()
{
    AIAssistantViewModel& model = activeChat().model();
    AITaskShortcutRules rules;
    rules.isStreaming = model.isStreaming();
    rules.hasSelectedText = m_inputs.selectedText && !m_inputs.selectedText->isEmpty();
    rules.showingOnDemand = m_showingTaskShortcutsOnDemand;
    rules.defaultVisible = AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard());
    rules.isCompactLayout = isCompactAssistantLayout();
    const ChatHistoryWindow& window = model.activeMessageWindow();
    rules.sessionMessageCount = AITaskShortcutRules::messageCountOf(
        model.currentSession() ? qint64(window.messages.size()) : 0, model.currentSession() && window.hasOlderMessages);
    rules.includesDocumentContextBySetting = model.settings() && model.settings()->includeDocumentContext();
    rules.hasDraftContext = hasDraftContext();
    rules.status = model.documentContextStatus();
    return rules;
}

bool AISidePanelContent::shouldShowContextUsageCard()
{
    if (!taskShortcutRules().shouldInlineContextToggleWithTaskTrigger())
        return true;
    return activeChat().model().documentContextStatus().kind == DocumentContextStatus::Kind::stale;
}

void AISidePanelContent::fillMessage(const QString& request)
{
    activeChat().setInputText(request);
    refreshInputBar();
    m_input->setFocus(Qt::OtherFocusReason);
    m_input->moveCursor(QTextCursor::End);
}

void AISidePanelContent::sendExtractionPrompt(ExtractionType type)
{
    if (!hasDraftContext())
        return;
    const QString displayText = extractionDisplayText(type);
    const QString prompt = extractionPrompt(type, *m_inputs.documentContext);
    if (!m_inputs.documentId)
        return;
    const QString documentId = *m_inputs.documentId;
    QPointer<AIAssistantViewModel> model = &activeChat().model();
    // Runs after this event; the request goes only while the chat still shows this document,
    // and runs to its end even when the panel closes meanwhile.
    QTimer::singleShot(0, model.data(), [model, documentId, displayText, prompt] {
        if (!model || model->currentDocumentId() != documentId)
            return;
        model->sendExtractionMessage(displayText, prompt);
    });
}

void AISidePanelContent::sendQuickAction(ai::WritingTaskPrompt task, const QString& selectedText)
{
    if (!m_inputs.documentId)
        return;
    const QString documentId = *m_inputs.documentId;
    const std::optional<QString> context = m_inputs.documentContext;
    QPointer<AIAssistantViewModel> model = &activeChat().model();
    QTimer::singleShot(0, model.data(), [model, documentId, task, selectedText, context] {
        if (!model || model->currentDocumentId() != documentId)
            return;
        model->sendQuickAction(task, selectedText, context);
    });
}

void AISidePanelContent::refreshEmptyState()
{
    ai::AIConnectivityManager& connectivity = connectivityManager();
    m_setupCard->setVisible(AIProviderSetupCard::shouldShow(onDeviceChatIsReady(), connectivity.hasAvailableProvider(),
                                                            connectivity.allUnavailableDueToMissingKeys()));
    m_tracking->setVisible(hasDraftContext());
}

void AISidePanelContent::refreshQuickActions()
{
    const bool show = m_inputs.selectedText && !m_inputs.selectedText->isEmpty() && !activeChat().model().isStreaming();
    if (show && m_quickActions->selectedText() != *m_inputs.selectedText)
        m_quickActions->setSelectedText(*m_inputs.selectedText);
    m_quickActions->setVisible(show);
}

void AISidePanelContent::refreshTaskArea()
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    const bool seriesRow = !m_inputs.documentId && m_inputs.seriesId;
    const AITaskShortcutRules rules = taskShortcutRules();
    AITaskShortcutArea::Values values;
    // A series chat without a document shows its provider row in place of the tasks.
    values.form = seriesRow ? AITaskShortcutRules::Form::none : rules.form();
    values.hasDraftContext = hasDraftContext();
    values.isCompactLayout = rules.isCompactLayout;
    values.includesDraft = chat.includeDocumentContext();
    values.fillMessage = [this](const QString& request) { fillMessage(request); };
    values.extract = [this] { sendExtractionPrompt(ExtractionType::all); };
    values.hide = [this] {
        if (m_showingTaskShortcutsOnDemand)
            m_showingTaskShortcutsOnDemand = false;
        else
            AIChatPreferences::aiSuggestedTasksDefaultVisible.setValue(Settings::standard(), false);
        scheduleRefresh();
    };
    values.showOnDemand = [this] {
        m_showingTaskShortcutsOnDemand = true;
        scheduleRefresh();
    };
    values.toggleContext = [this] { activeChat().setIncludeDocumentContext(!activeChat().includeDocumentContext()); };
    m_taskArea->setValues(std::move(values));

    const bool showCard = !seriesRow && model.settings() && model.settings()->includeDocumentContext()
        && shouldShowContextUsageCard();
    m_contextCard->setVisible(showCard);
    if (showCard) {
        const bool draft = hasDraftContext();
        AIContextUsageCard::Values card;
        card.isIncludingContext = chat.includeDocumentContext();
        card.hasDocumentContext = draft;
        card.status = model.documentContextStatus();
        card.showsPrimaryToggle = !rules.shouldInlineContextToggleWithTaskTrigger();
        if (draft) {
            card.onToggleInclusion = [this] {
                activeChat().setIncludeDocumentContext(!activeChat().includeDocumentContext());
            };
            card.onRefresh = [this] { activeChat().model().refreshDocumentContextArtifact(); };
        }
        card.canRefresh = draft && card.status.kind != DocumentContextStatus::Kind::rebuilding;
        const AIContextUsageCard::Values& shown = m_contextCard->values();
        const bool same = shown.isIncludingContext == card.isIncludingContext
            && shown.hasDocumentContext == card.hasDocumentContext && shown.status == card.status
            && shown.showsPrimaryToggle == card.showsPrimaryToggle && shown.canRefresh == card.canRefresh
            && bool(shown.onToggleInclusion) == bool(card.onToggleInclusion) && m_contextCard->hasRows();
        if (!same)
            m_contextCard->setValues(std::move(card));
        m_contextCard->setVisible(m_contextCard->hasRows());
    }
}

void AISidePanelContent::sendMessage()
{
    AIChatCoordinator& chat = activeChat();
    chat.send(chat.inputText(), m_inputs.seriesDocuments ? m_inputs.seriesDocuments : &DocumentManager::shared(),
              chat.includeDocumentContext(), m_inputs.selectedText);
}

void AISidePanelContent::handleInsertToDocument(const QString& text)
{
    if (!m_inputs.onInsertToDocument)
        return;
    m_inputs.onInsertToDocument(text);
    m_insertToast->setText(QStringLiteral("\u2714 ") + tr("Text inserted at cursor"));
    m_insertToast->adjustSize();
    m_insertToast->move((width() - m_insertToast->width()) / 2, 8);
    m_insertToast->show();
    m_insertToast->raise();
    announce(tr("Text inserted at cursor"));
    QTimer::singleShot(1500, m_insertToast, &QWidget::hide);
}

void AISidePanelContent::handleReplaceSelection(const QString& text)
{
    if (!m_inputs.onReplaceSelection)
        return;
    m_inputs.onReplaceSelection(text);
    m_insertToast->setText(QStringLiteral("\u2714 ") + tr("Selection replaced"));
    m_insertToast->adjustSize();
    m_insertToast->move((width() - m_insertToast->width()) / 2, 8);
    m_insertToast->show();
    m_insertToast->raise();
    announce(tr("Selection replaced"));
    QTimer::singleShot(1500, m_insertToast, &QWidget::hide);
}

void AISidePanelContent::setActionOutcome(const std::optional<AIActionOutcome>& outcome,
                                          std::optional<AnimationCurve> animation)
{
    const bool newTitle = outcome && (!m_actionOutcome || m_actionOutcome->title != outcome->title);
    m_actionOutcome = outcome;
    if (m_banner)
        m_banner->deleteLater();
    if (outcome) {
        m_banner = new AIActionOutcomeBanner(*outcome, [this] { setActionOutcome(std::nullopt); });
        m_bannerSlot->addWidget(m_banner);
        if (animation)
            aiSpringIn(m_banner);
        if (newTitle)
            announce(outcome->title);
    }
}

void AISidePanelContent::handleCompressChat()
{
    const auto result = activeChat().model().compressCurrentSession();
    if (!result.isSuccess())
        setActionOutcome(AIActionOutcome{tr("Couldn't compress chat"), *result.failureMessage, QStringLiteral("info.circle.fill"),
                                         AIActionOutcomeTone::info});
    else
        setActionOutcome(AIActionOutcome{tr("Chat compressed"),
                                         tr("This chat was compacted into a fresh thread. Continue here and your "
                                            "previous context will still be used."),
                                         QStringLiteral("arrow.triangle.branch"), AIActionOutcomeTone::info});
}

void AISidePanelContent::showSessionList(bool show)
{
    if (show) {
        m_history->rebuild();
        m_history->setGeometry(rect());
        m_history->show();
        m_history->raise();
    } else {
        m_history->hide();
    }
}

bool AISidePanelContent::showingSessionList() const
{
    return m_history->isVisible();
}

std::vector<SidePanelMessageBubble*> AISidePanelContent::messageBubbles() const
{
    return m_transcript->rows<SidePanelMessageBubble>();
}

StreamingBubble* AISidePanelContent::streamingBubble() const { return m_transcript->streamingBubble(); }

std::vector<LibraryActionReviews*> AISidePanelContent::libraryReviews() const
{
    return m_transcript->rows<LibraryActionReviews>();
}

void AISidePanelContent::applyTextSize(const QString& raw)
{
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), raw);
    applyAIChatTextSize(this, fromRaw<AIChatTextSize>(raw).value_or(AIChatTextSize::standard));
    const AIChatFonts fonts = AIChatFonts::forSize(aiChatTextSize(this));
    m_input->setFont(fonts.body);
    m_chatError->setFont(fonts.captionSmall);
    m_contextTruncation->setFont(fonts.captionSmall);
    m_historyTruncation->setFont(fonts.captionSmall);
    m_olderText->setFont(fonts.caption);
    // Bubbles take their fonts when made: make them anew.
    m_transcript->forgetRows(bubbleRows);
    m_transcript->remakeStreamingBubble();
    refresh();
}

void AISidePanelContent::announce(const QString& message)
{
    AppAccessibility::announce(message);
}

void AISidePanelContent::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void AISidePanelContent::refresh()
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    ChatSession* session = model.currentSession();
    m_chatView->setVisible(session != nullptr);
    m_emptyState->setVisible(session == nullptr);
    if (session) {
        m_sessionTitle->setText(session->title());
        m_sessionTitle->setToolTip(session->title());
        refreshMessages();
    } else {
        refreshEmptyState();
    }
    refreshQuickActions();
    refreshInputBar();
    refreshTaskArea();
    if (chat.focusRequest() != m_lastFocusRequest) {
        m_lastFocusRequest = chat.focusRequest();
        if (isVisible())
            m_input->setFocus(Qt::OtherFocusReason);
    }
    if (m_history->isVisible())
        m_history->rebuild();
}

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
    const auto bubble = [this, hasSelection](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        // A reply that proposes library actions is reviewed, not inserted.
        const bool hasActions = !message->libraryActions().empty();
        SidePanelMessageBubble::TextAction insert;
        SidePanelMessageBubble::TextAction replace;
        if (!hasActions && m_inputs.onInsertToDocument)
            insert = [this](const QString& text) { handleInsertToDocument(text); };
        if (!hasActions && hasSelection && m_inputs.onReplaceSelection)
            replace = [this](const QString& text) { handleReplaceSelection(text); };
        if (auto* shown = qobject_cast<SidePanelMessageBubble*>(existing)) {
            shown->setActions(hasSelection, insert, replace);
            shown->refresh();
            return shown;
        }
        return new SidePanelMessageBubble(message, hasSelection, insert, replace, parent);
    };
    const auto reviews = [this, &chat](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        if (message->libraryActions().empty())
            return nullptr;
        if (auto* shown = qobject_cast<LibraryActionReviews*>(existing)) {
            shown->refresh();
            return shown;
        }
        return new LibraryActionReviews(m_inputs.seriesDocuments ? m_inputs.seriesDocuments : &DocumentManager::shared(),
                                        message, chat, parent);
    };
    // A series reply's sources, when they belong to the panel's series and it has a library.
    const auto citations = [this, streaming](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        const auto sources = message->seriesAnswerSources();
        if (!sources || !m_inputs.seriesId || sources->seriesID != *m_inputs.seriesId || !m_inputs.seriesDocuments)
            return nullptr;
        const bool showsSearchLabel = m_inputs.documentId.has_value();
        if (auto* shown = qobject_cast<SeriesAnswerCitationsView*>(existing)) {
            shown->update(m_inputs.seriesMemberIDs, m_inputs.openSeriesCitation, showsSearchLabel, streaming);
            return shown;
        }
        const QString question = sources->question;
        const QString seriesID = sources->seriesID;
        return new SeriesAnswerCitationsView(
            *sources, *m_inputs.seriesDocuments, m_inputs.seriesMemberIDs, m_inputs.openSeriesCitation, showsSearchLabel,
            [this, question, seriesID] { runSeriesQuestionAgain(question, seriesID); }, streaming, parent);
    };
    m_transcript->setMessages(window.messages, {bubble, reviews, citations});

    const auto pending = chat.pendingMessage();
    m_pendingRow->setVisible(pending.has_value());
    if (pending)
        m_pendingRow->setText(tr("You") + QStringLiteral("\n") + *pending);

    // A library-action block that is arriving is never shown, but it is read out.
    m_transcript->showStreaming(streaming, LibraryAction::visibleText(model.displayStreamingContent()),
                                model.isDetectingProposals(), streamingAccessibleValue(model));

    refreshProposals();

    const std::optional<QString> lastID =
        window.messages.empty() ? std::nullopt : std::optional<QString>(window.messages.back()->id());
    m_transcript->noteScrollTriggers(lastID, streaming);
}

void AISidePanelContent::refreshProposals()
{
    AIAssistantViewModel& model = activeChat().model();
    const auto& pending = model.pendingProposals();
    const bool shownBefore = m_proposals->isVisible();
    const int heightBefore = shownBefore ? m_proposals->height() : 0;
    const qint64 unreadable = model.unreadableProposalCount();
    m_proposals->setVisible((!pending.empty() || unreadable > 0) && !model.isStreaming());
    showUnreadableProposals(m_unreadableProposals, unreadable);
    const qint64 ready = model.readyProposalCount();
    const qint64 review = model.reviewProposalCount();
    const bool several = pending.size() >= 2;
    m_proposalCount->setVisible(several);
    m_proposalCount->setText(QString::number(pending.size()));
    m_proposalSummary->setVisible(several);
    m_readyPill->setVisible(ready >= 1);
    m_readyPill->setText(QString::number(ready) + tr(" ready to add"));
    m_reviewPill->setVisible(review >= 1);
    m_reviewPill->setText(QString::number(review) + tr(" need review"));
    m_proposalBulkRow->setVisible(several);
    m_bulkAdd->setVisible(several && ready >= 1);
    m_bulkAdd->setText(review >= 1 ? tr("Add Ready") : tr("Add All"));
    m_dismissAll->setVisible(several);
    m_transcript->noteProposalCount(pending.size());
    const bool rebuilt = rebuildProposalCards(m_proposalCards, m_shownProposalIDs, pending, shownBefore && isVisible(),
                                              [this](const AIProposal& proposal) {
                                                  return new AIProposalCardView(
                                                      proposal, [this, proposal] { acceptProposal(proposal); }, {},
                                                      [this, proposal] { activeChat().model().dismissProposal(proposal); });
                                              });
    if (rebuilt && isVisible())
        settleProposalSection(m_proposals, shownBefore, heightBefore);
}

std::vector<AIProposalCardView*> AISidePanelContent::proposalCards() const { return proposalCardsIn(m_proposalCards); }

void AISidePanelContent::acceptProposal(const AIProposal& proposal)
{
    AIAssistantViewModel& model = activeChat().model();
    const ProposalAcceptResult result = model.acceptProposalWithCheck(proposal);
    using Kind = ProposalAcceptResult::Kind;
    switch (result.kind) {
    case Kind::success:
        setActionOutcome(AIActionOutcome{tr("Suggestion added"),
                                         proposal.displayTitle() + tr(" was added to your story notes."),
                                         QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success}, aiProposalSpring);
        return;
    case Kind::duplicateIdentical:
        setActionOutcome(AIActionOutcome{tr("Nothing new to add"),
                                         QStringLiteral("\"%1\"").arg(result.existingName)
                                             + tr(" is already tracked and up to date."),
                                         QStringLiteral("info.circle.fill"), AIActionOutcomeTone::info}, aiProposalSpring);
        return;
    case Kind::duplicate:
    case Kind::conflicting: {
        const QString quoted = QStringLiteral("\"%1\"").arg(result.existingName);
        const QString message = result.kind == Kind::duplicate
            ? quoted + tr(" already exists. You can update it with new details, add a separate entry, or cancel.")
            : result.reason + QStringLiteral("\n\n") + quoted
                + tr(" already exists. You can update the tracked profile, add a separate entry, or cancel.");
        delete m_reviewAlert;
        m_reviewAlert = new QMessageBox(QMessageBox::Question, tr("Review Suggestion"), message, QMessageBox::NoButton, this);
        QPushButton* update = m_reviewAlert->addButton(tr("Update Existing"), QMessageBox::AcceptRole);
        QPushButton* add = m_reviewAlert->addButton(
            result.kind == Kind::duplicate ? tr("Add Anyway") : tr("Add Separate Entry"), QMessageBox::ActionRole);
        m_reviewAlert->addButton(QMessageBox::Cancel);
        m_reviewAlert->setWindowModality(Qt::WindowModal);
        connect(m_reviewAlert, &QMessageBox::finished, this, [this, update, add, proposal] {
            QMessageBox* box = m_reviewAlert;
            m_reviewAlert = nullptr;
            if (!box)
                return;
            QAbstractButton* clicked = box->clickedButton();
            box->deleteLater();
            AIAssistantViewModel& assistant = activeChat().model();
            if (clicked == update && assistant.updateExistingWithProposal(proposal))
                setActionOutcome(AIActionOutcome{tr("Existing entry updated"),
                                                 proposal.displayTitle()
                                                     + tr(" picked up the new details from this suggestion."),
                                                 QStringLiteral("square.and.pencil.circle.fill"),
                                                 AIActionOutcomeTone::success}, aiProposalSpring);
            else if (clicked == add && assistant.forceAcceptProposal(proposal))
                setActionOutcome(AIActionOutcome{tr("Suggestion added"),
                                                 proposal.displayTitle() + tr(" was added to your story notes."),
                                                 QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success}, aiProposalSpring);
        });
        m_reviewAlert->open();
        return;
    }
    case Kind::error:
        return;
    }
}

void AISidePanelContent::acceptAllReadyProposals()
{
    const qint64 count = activeChat().model().acceptAllReadyProposals();
    if (count < 1)
        return;
    if (count == 1)
        setActionOutcome(AIActionOutcome{tr("1 suggestion added"), tr("The ready suggestion was added to your story notes."),
                                         QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success}, aiProposalSpring);
    else
        setActionOutcome(AIActionOutcome{tr("%1 suggestions added").arg(count),
                                         tr("All ready suggestions were added. Items that still need review remain in "
                                            "the list."),
                                         QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success}, aiProposalSpring);
}

void AISidePanelContent::refreshInputBar()
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    const bool streaming = model.isStreaming();

    m_submissionError->setVisible(chat.errorMessage().has_value());
    m_submissionError->setText(chat.errorMessage().value_or(QString()));
    const bool offersRetry = chat.failedText().has_value() && !chat.isBusy();
    m_unsentRow->setMessage(offersRetry ? chat.unsentMessage() : std::nullopt);
    m_unsentRow->setVisible(offersRetry);

    if (m_input->toPlainText() != chat.inputText()) {
        const QSignalBlocker blocker(m_input);
        m_input->setPlainText(chat.inputText());
        m_input->moveCursor(QTextCursor::End);
    }
    m_input->setPlaceholderText(inputPlaceholder());
    m_input->setReadOnly(streaming);
    m_input->setAccessibleDescription(streaming ? tr("AI is responding. Stop the response before typing.")
                                                : tr("Type a message. Press Return to send or Shift Return for a new line."));

    auto* send = static_cast<AIChatSendButton*>(m_send);
    const bool hasText = !chat.inputText().trimmed().isEmpty();
    send->setLook(streaming, hasText);
    if (streaming) {
        m_send->setEnabled(true);
        m_send->setAccessibleName(tr("Stop AI Response"));
        m_send->setToolTip(tr("Stops the current AI response."));
    } else {
        m_send->setEnabled(!chat.isBusy() && hasText);
        m_send->setAccessibleName(tr("Send Message"));
        m_send->setToolTip(hasText ? tr("Sends your message to the AI assistant.") : tr("Type a message before sending."));
    }
    m_send->update();

    const auto& contextNotice = model.contextTruncationMessage();
    m_contextTruncationRow->setVisible(contextNotice.has_value());
    m_contextTruncation->setText(contextNotice.value_or(QString()));
    const auto& historyNotice = model.historyTruncationMessage();
    m_historyTruncationRow->setVisible(historyNotice.has_value());
    m_historyTruncation->setText(historyNotice.value_or(QString()));

    const auto error = model.errorMessage();
    m_chatErrorRow->setVisible(error.has_value());
    m_chatError->setText(error.value_or(QString()));
    m_openSettings->setVisible(model.showChatProviderSettings());
    refreshProviderRows();
}

void AISidePanelContent::refreshProviderRows()
{
    const bool seriesChat = !m_inputs.documentId && m_inputs.seriesId;
    if (m_seriesProviderRow)
        m_seriesProviderRow->setVisible(seriesChat);
    if (m_providerLabel)
        m_providerLabel->setVisible(m_inputs.documentId.has_value());
}

std::vector<SeriesAnswerCitationsView*> AISidePanelContent::seriesCitations() const
{
    return m_transcript->rows<SeriesAnswerCitationsView>();
}

void AISidePanelContent::runSeriesQuestionAgain(const QString& question, const QString& seriesID)
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    const std::optional<QString> selection = chat.includeDocumentContext() ? m_inputs.selectedText : std::nullopt;
    // Only for the document the panel shows (two absent ids are equal); the result is not looked at.
    if (model.currentDocumentId() != m_inputs.documentId || !m_inputs.seriesDocuments)
        return;
    ParagraphIndexDatabase* index = ParagraphIndexDatabase::shared();
    if (!index)
        return;
    model.sendSeriesMessage(question, *m_inputs.seriesDocuments, seriesID, true, *index, {}, selection);
}

void AISidePanelContent::showExportOptions()
{
    delete m_exportOptions;
    m_exportOptions = openChatExportOptions(this, QStringLiteral("aiExportOptions"), [this](auto format) {
        m_exportOptions = nullptr;
        if (format)
            exportChat(*format);
    });
}

void AISidePanelContent::exportChat(ai::ChatExportService::ExportFormat format)
{
    QString path;
    try {
        path = activeChat().model().createExportFile(format);
    } catch (const std::exception&) {
        return; // nothing to export, or the file could not be written: nothing is shown
    }
    m_exportURL = path;
    showExportedChat(this, path, m_shareSheet);
}

} // namespace mirefell
