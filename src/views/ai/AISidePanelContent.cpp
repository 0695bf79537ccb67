#include "views/ai/AISidePanelContent.h"

#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "models/ai/LibraryAction.h"
#include "platform/Settings.h"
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
#include "views/ai/AIShareSheet.h"
#include "views/ai/ChatHistoryOverlay.h"
#include "views/ai/LibraryActionReviews.h"
#include "views/ai/MessageBubble.h"
#include "views/ai/SeriesAnswerCitationsView.h"
#include "views/ai/SeriesProviderRow.h"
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

void setPanelColor(QWidget* widget, ThemeColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color.resolve(widget));
    palette.setColor(QPalette::ButtonText, color.resolve(widget));
    widget->setPalette(palette);
}

// The round send / stop button.
class PanelSendButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    bool streaming = false;
    bool hasText = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (streaming) {
            painter.setBrush(AppTheme::Colors::error.resolve(this));
        } else if (hasText) {
            QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
            gradient.setColorAt(0, AppTheme::Colors::aiGradientStart.resolve(this));
            gradient.setColorAt(1, AppTheme::Colors::aiGradientEnd.resolve(this));
            painter.setBrush(gradient);
        } else {
            painter.setBrush(AppTheme::Colors::textTertiary.resolve(this));
        }
        painter.drawEllipse(bounds);
        const double size = streaming ? 12 : 14;
        SymbolIcon::paint(painter,
                          QRectF(bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size),
                          streaming ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up"), Qt::white);
    }
};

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
    buildInputBar(layout);

    m_insertToast = new QLabel(this);
    m_insertToast->setObjectName(QStringLiteral("aiInsertToast"));
    m_insertToast->setAutoFillBackground(true);
    m_insertToast->setContentsMargins(16, 12, 16, 12);
    m_insertToast->hide();

    m_history = new ChatHistoryOverlay([this]() -> AIChatCoordinator& { return activeChat(); }, this);
    m_history->hide();
    connect(m_history, &ChatHistoryOverlay::closeRequested, this, [this] { showSessionList(false); });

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
    for (auto& [id, citations] : m_citations)
        delete citations;
    m_citations.clear();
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
    connect(model, &AIAssistantViewModel::streamingContentChanged, this, [this, model] {
        if (m_streaming && model->isStreaming())
            m_streaming->setContent(LibraryAction::visibleText(model->displayStreamingContent()));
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
    m_sessionMenu = new QToolButton;
    m_sessionMenu->setIcon(SymbolIcon::icon(u"ellipsis.circle", AppTheme::Colors::textSecondary));
    m_sessionMenu->setFixedSize(28, 28);
    m_sessionMenu->setPopupMode(QToolButton::InstantPopup);
    m_sessionMenu->setAccessibleName(tr("Chat Options"));
    auto* menu = new QMenu(m_sessionMenu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        menu->addAction(SymbolIcon::icon(u"plus"), tr("New Chat"), this, [this] { activeChat().newChat(); });
        QAction* compress = menu->addAction(SymbolIcon::icon(u"arrow.triangle.branch"), tr("Compress Chat"), this,
                                            &AISidePanelContent::handleCompressChat);
        compress->setEnabled(activeChat().model().canCompressCurrentSession());
        menu->addAction(SymbolIcon::icon(u"square.and.arrow.up"), tr("Export"), this,
                        &AISidePanelContent::showExportOptions);
        menu->addSeparator();
        QMenu* sizes = menu->addMenu(tr("Text Size"));
        const AIChatTextSize current = aiChatTextSize(this);
        for (AIChatTextSize size : allAIChatTextSizes) {
            QAction* item = sizes->addAction(displayName(size), this, [this, size] { applyTextSize(toRaw(size)); });
            item->setCheckable(true);
            item->setChecked(size == current);
        }
    });
    m_sessionMenu->setMenu(menu);
    header->addWidget(m_sessionMenu);
    column->addLayout(header);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    m_messages = new QVBoxLayout(list);
    m_messages->setContentsMargins(12, 12, 12, 12);
    m_messages->setSpacing(16);
    m_olderNotice = new QLabel(tr("Older messages are hidden to keep the chat responsive."));
    m_olderNotice->setWordWrap(true);
    m_olderNotice->setFont(AIChatFonts::forSize(aiChatTextSize(this)).caption);
    m_messages->addWidget(m_olderNotice);
    m_pendingRow = new QLabel;
    m_pendingRow->setWordWrap(true);
    m_pendingRow->setAlignment(Qt::AlignRight);
    m_pendingRow->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pendingRow->setObjectName(QStringLiteral("pending-submission"));
    m_messages->addWidget(m_pendingRow);
    m_streaming = new StreamingBubble(QString(), false, this);
    m_streaming->setAccessibleName(tr("AI response in progress"));
    m_messages->addWidget(m_streaming);
    m_proposals = new QWidget;
    auto* proposals = new QVBoxLayout(m_proposals);
    proposals->setContentsMargins(0, 0, 0, 0);
    proposals->setSpacing(8);
    auto* proposalsTop = new QHBoxLayout;
    m_proposalHeader = new QLabel;
    m_proposalHeader->setFont(AppTheme::Typography::captionSemibold());
    proposalsTop->addWidget(m_proposalHeader, 1);
    proposals->addLayout(proposalsTop);
    auto* bulk = new QHBoxLayout;
    m_bulkAdd = new QPushButton;
    m_dismissAll = new QPushButton(tr("Dismiss All"));
    connect(m_bulkAdd, &QPushButton::clicked, this, &AISidePanelContent::acceptAllReadyProposals);
    connect(m_dismissAll, &QPushButton::clicked, this, [this] { activeChat().model().clearAllProposals(); });
    bulk->addWidget(m_bulkAdd);
    bulk->addWidget(m_dismissAll);
    bulk->addStretch(1);
    proposals->addLayout(bulk);
    m_proposalCards = new QVBoxLayout;
    m_proposalCards->setSpacing(8);
    proposals->addLayout(m_proposalCards);
    m_messages->addWidget(m_proposals);
    m_messages->addStretch(1);
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);
    layout->addWidget(m_chatView, 1);
}

void AISidePanelContent::buildEmptyState(QVBoxLayout* layout)
{
    m_emptyState = new QWidget;
    auto* column = new QVBoxLayout(m_emptyState);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    auto* emblem = new SymbolView(QStringLiteral("sparkles"), 40, AppTheme::Colors::aiGradientStart);
    column->addWidget(emblem, 0, Qt::AlignHCenter);
    auto* title = new QLabel(tr("AI Assistant"));
    title->setFont(AppTheme::Typography::displaySmall());
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* subtitle = new QLabel(tr("Ask for help with your writing"));
    subtitle->setFont(AppTheme::Typography::body());
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    setPanelColor(subtitle, AppTheme::Colors::textSecondary);
    column->addWidget(subtitle);
    auto* hint = new QLabel(tr("Shift + Enter to start a new line"));
    hint->setFont(AppTheme::Typography::caption());
    setPanelColor(hint, AppTheme::Colors::textTertiary);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    auto* newChat = new QPushButton(SymbolIcon::icon(u"plus.circle.fill", AppTheme::Colors::accent), tr("New Chat"));
    newChat->setObjectName(QStringLiteral("aiEmptyNewChat"));
    connect(newChat, &QPushButton::clicked, this, [this] { activeChat().newChat(); });
    column->addWidget(newChat, 0, Qt::AlignHCenter);
    column->addStretch(1);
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
    setPanelColor(m_submissionError, ThemeColor::fixed({0.85, 0.1, 0.1}));
    column->addWidget(m_submissionError);

    m_retryRow = new QWidget;
    auto* retry = new QHBoxLayout(m_retryRow);
    retry->setContentsMargins(0, 0, 0, 0);
    auto* retryText = new QLabel(tr("Your message is available to retry."));
    retryText->setFont(AppTheme::Typography::caption());
    retryText->setWordWrap(true);
    setPanelColor(retryText, AppTheme::Colors::textSecondary);
    retry->addWidget(retryText, 1);
    m_retry = new QPushButton(tr("Retry"));
    m_edit = new QPushButton(tr("Edit"));
    retry->addWidget(m_retry);
    retry->addWidget(m_edit);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        AIChatCoordinator& chat = activeChat();
        if (!chat.failedText())
            return;
        chat.send(*chat.failedText(), m_inputs.seriesDocuments ? m_inputs.seriesDocuments : &DocumentManager::shared(),
                  chat.includeDocumentContext(), m_inputs.selectedText);
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        AIChatCoordinator& chat = activeChat();
        if (chat.failedText())
            chat.setInputText(*chat.failedText());
        m_input->setFocus(Qt::OtherFocusReason);
    });
    column->addWidget(m_retryRow);

    // The series provider row (series chat without a book) or the provider label (a book).
    m_providerSlot = new QVBoxLayout;
    m_providerSlot->setContentsMargins(0, 2, 0, 2);
    m_providerSlot->setSpacing(0);
    column->addLayout(m_providerSlot);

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
    auto* send = new PanelSendButton;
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
    setPanelColor(m_chatError, AppTheme::Colors::error);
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

void AISidePanelContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_history->setGeometry(rect());
    if (m_insertToast->isVisible()) {
        m_insertToast->adjustSize();
        m_insertToast->move((width() - m_insertToast->width()) / 2, 8);
    }
}

QString AISidePanelContent::inputPlaceholder() const
{
    const bool hasDraft = m_inputs.documentContext && !m_inputs.documentContext->isEmpty();
    return hasDraft ? tr("Ask about this draft or choose a task...") : tr("Ask for help or choose a task...");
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

void AISidePanelContent::setActionOutcome(const std::optional<AIActionOutcome>& outcome)
{
    const bool newTitle = outcome && (!m_actionOutcome || m_actionOutcome->title != outcome->title);
    m_actionOutcome = outcome;
    if (m_banner)
        m_banner->deleteLater();
    if (outcome) {
        m_banner = new AIActionOutcomeBanner(*outcome, [this] { setActionOutcome(std::nullopt); });
        m_bannerSlot->addWidget(m_banner);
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

std::vector<MessageBubble*> AISidePanelContent::messageBubbles() const
{
    std::vector<MessageBubble*> bubbles;
    for (int index = 0; index < m_messages->count(); ++index)
        if (auto* bubble = qobject_cast<MessageBubble*>(m_messages->itemAt(index)->widget()))
            bubbles.push_back(bubble);
    return bubbles;
}

std::vector<LibraryActionReviews*> AISidePanelContent::libraryReviews() const
{
    std::vector<LibraryActionReviews*> reviews;
    for (int index = 0; index < m_messages->count(); ++index)
        if (auto* review = qobject_cast<LibraryActionReviews*>(m_messages->itemAt(index)->widget()))
            reviews.push_back(review);
    return reviews;
}

void AISidePanelContent::applyTextSize(const QString& raw)
{
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), raw);
    applyAIChatTextSize(this, fromRaw<AIChatTextSize>(raw).value_or(AIChatTextSize::standard));
    const AIChatFonts fonts = AIChatFonts::forSize(aiChatTextSize(this));
    m_input->setFont(fonts.body);
    m_chatError->setFont(fonts.captionSmall);
    m_olderNotice->setFont(fonts.caption);
    // Bubbles take their fonts when made: make them anew.
    for (auto& [id, bubble] : m_bubbles)
        delete bubble;
    m_bubbles.clear();
    m_messages->removeWidget(m_streaming);
    delete m_streaming;
    m_streaming = new StreamingBubble(QString(), false, this);
    m_streaming->setAccessibleName(tr("AI response in progress"));
    m_messages->insertWidget(m_messages->indexOf(m_pendingRow) + 1, m_streaming);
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
    }
    refreshInputBar();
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
    m_olderNotice->setVisible(window.hasOlderMessages);

    // Bubbles keep their identity by message id; the rest are removed.
    std::map<QString, MessageBubble*> kept;
    std::map<QString, LibraryActionReviews*> keptReviews;
    std::map<QString, SeriesAnswerCitationsView*> keptCitations;
    const bool streaming = model.isStreaming();
    int position = m_messages->indexOf(m_olderNotice) + 1;
    const bool hasSelection = m_inputs.selectedText && !m_inputs.selectedText->isEmpty();
    for (ChatMessage* message : window.messages) {
        const QString id = message->id();
        MessageBubble* bubble = nullptr;
        if (auto found = m_bubbles.find(id); found != m_bubbles.end()) {
            bubble = found->second;
            m_bubbles.erase(found);
            bubble->setHasSelectedText(hasSelection);
            bubble->refresh();
        } else {
            const bool hasActions = !message->libraryActions().empty();
            MessageBubble::TextAction insert;
            MessageBubble::TextAction replace;
            if (!hasActions && m_inputs.onInsertToDocument)
                insert = [this](const QString& text) { handleInsertToDocument(text); };
            if (!hasActions && hasSelection && m_inputs.onReplaceSelection)
                replace = [this](const QString& text) { handleReplaceSelection(text); };
            bubble = new MessageBubble(message, hasSelection, insert, replace, m_scroll->widget());
        }
        m_messages->insertWidget(position++, bubble);
        kept[id] = bubble;
        if (!message->libraryActions().empty()) {
            LibraryActionReviews* reviews = nullptr;
            if (auto found = m_reviews.find(id); found != m_reviews.end()) {
                reviews = found->second;
                m_reviews.erase(found);
                reviews->refresh();
            } else {
                reviews = new LibraryActionReviews(
                    m_inputs.seriesDocuments ? m_inputs.seriesDocuments : &DocumentManager::shared(), message, chat,
                    m_scroll->widget());
            }
            m_messages->insertWidget(position++, reviews);
            keptReviews[id] = reviews;
        }
        // A series reply's sources, when they belong to the panel's series and it has a library.
        const auto sources = message->seriesAnswerSources();
        if (sources && m_inputs.seriesId && sources->seriesID == *m_inputs.seriesId && m_inputs.seriesDocuments) {
            const bool showsSearchLabel = m_inputs.documentId.has_value();
            SeriesAnswerCitationsView* citations = nullptr;
            if (auto found = m_citations.find(id); found != m_citations.end()) {
                citations = found->second;
                m_citations.erase(found);
                citations->update(m_inputs.seriesMemberIDs, m_inputs.openSeriesCitation, showsSearchLabel, streaming);
            } else {
                const QString question = sources->question;
                const QString seriesID = sources->seriesID;
                citations = new SeriesAnswerCitationsView(
                    *sources, *m_inputs.seriesDocuments, m_inputs.seriesMemberIDs, m_inputs.openSeriesCitation,
                    showsSearchLabel, [this, question, seriesID] { runSeriesQuestionAgain(question, seriesID); },
                    streaming, m_scroll->widget());
            }
            m_messages->insertWidget(position++, citations);
            keptCitations[id] = citations;
        }
    }
    for (auto& [id, bubble] : m_bubbles)
        delete bubble;
    m_bubbles = std::move(kept);
    for (auto& [id, reviews] : m_reviews)
        delete reviews;
    m_reviews = std::move(keptReviews);
    for (auto& [id, citations] : m_citations)
        delete citations;
    m_citations = std::move(keptCitations);

    const auto pending = chat.pendingMessage();
    m_pendingRow->setVisible(pending.has_value());
    if (pending)
        m_pendingRow->setText(tr("You") + QStringLiteral("\n") + *pending);

    m_streaming->setVisible(streaming);
    if (streaming) {
        m_streaming->setContent(LibraryAction::visibleText(model.displayStreamingContent()));
        m_streaming->setIsDetectingProposals(model.isDetectingProposals());
    }

    refreshProposals();

    const std::optional<QString> lastID =
        window.messages.empty() ? std::nullopt : std::optional<QString>(window.messages.back()->id());
    if (lastID != m_lastMessageID || streaming != m_wasStreamingForScroll) {
        m_lastMessageID = lastID;
        m_wasStreamingForScroll = streaming;
        scrollToBottomSoon(100);
    }
}

void AISidePanelContent::refreshProposals()
{
    AIAssistantViewModel& model = activeChat().model();
    const auto& pending = model.pendingProposals();
    m_proposals->setVisible(!pending.empty() && !model.isStreaming());
    const qint64 ready = model.readyProposalCount();
    const qint64 review = model.reviewProposalCount();
    m_proposalHeader->setText(pending.size() >= 2 ? tr("Suggestions (%1)").arg(pending.size()) : tr("Suggestions"));
    m_bulkAdd->setVisible(pending.size() >= 2 && ready >= 1);
    m_bulkAdd->setText(review >= 1 ? tr("Add Ready") : tr("Add All"));
    m_dismissAll->setVisible(pending.size() >= 2);
    QStringList ids;
    for (const AIProposal& proposal : pending)
        ids << proposal.id;
    if (ids == m_shownProposalIDs)
        return;
    m_shownProposalIDs = ids;
    while (QLayoutItem* item = m_proposalCards->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const AIProposal& proposal : pending) {
        const AIProposal copy = proposal;
        m_proposalCards->addWidget(new AIProposalCardView(
            copy, [this, copy] { acceptProposal(copy); }, {},
            [this, copy] { activeChat().model().dismissProposal(copy); }));
    }
}

std::vector<AIProposalCardView*> AISidePanelContent::proposalCards() const
{
    std::vector<AIProposalCardView*> cards;
    for (int index = 0; index < m_proposalCards->count(); ++index)
        if (auto* card = qobject_cast<AIProposalCardView*>(m_proposalCards->itemAt(index)->widget()))
            cards.push_back(card);
    return cards;
}

void AISidePanelContent::acceptProposal(const AIProposal& proposal)
{
    AIAssistantViewModel& model = activeChat().model();
    const ProposalAcceptResult result = model.acceptProposalWithCheck(proposal);
    using Kind = ProposalAcceptResult::Kind;
    switch (result.kind) {
    case Kind::success:
        setActionOutcome(AIActionOutcome{tr("Suggestion added"),
                                         proposal.displayTitle() + tr(" was added to your story notes."),
                                         QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success});
        return;
    case Kind::duplicateIdentical:
        setActionOutcome(AIActionOutcome{tr("Nothing new to add"),
                                         QStringLiteral("\"%1\"").arg(result.existingName)
                                             + tr(" is already tracked and up to date."),
                                         QStringLiteral("info.circle.fill"), AIActionOutcomeTone::info});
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
                                                 AIActionOutcomeTone::success});
            else if (clicked == add && assistant.forceAcceptProposal(proposal))
                setActionOutcome(AIActionOutcome{tr("Suggestion added"),
                                                 proposal.displayTitle() + tr(" was added to your story notes."),
                                                 QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success});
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
                                         QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success});
    else
        setActionOutcome(AIActionOutcome{tr("%1 suggestions added").arg(count),
                                         tr("All ready suggestions were added. Items that still need review remain in "
                                            "the list."),
                                         QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success});
}

void AISidePanelContent::scrollToBottomSoon(int delayMs)
{
    QTimer::singleShot(delayMs, this, [this] {
        m_scroll->widget()->adjustSize();
        m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
    });
}

void AISidePanelContent::refreshInputBar()
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    const bool streaming = model.isStreaming();

    m_submissionError->setVisible(chat.errorMessage().has_value());
    m_submissionError->setText(chat.errorMessage().value_or(QString()));
    m_retryRow->setVisible(chat.failedText().has_value() && !chat.isBusy());

    if (m_input->toPlainText() != chat.inputText()) {
        const QSignalBlocker blocker(m_input);
        m_input->setPlainText(chat.inputText());
        m_input->moveCursor(QTextCursor::End);
    }
    m_input->setPlaceholderText(inputPlaceholder());
    m_input->setReadOnly(streaming);
    m_input->setAccessibleDescription(streaming ? tr("AI is responding. Stop the response before typing.")
                                                : tr("Type a message. Press Return to send or Shift Return for a new line."));

    auto* send = static_cast<PanelSendButton*>(m_send);
    const bool hasText = !chat.inputText().trimmed().isEmpty();
    send->streaming = streaming;
    send->hasText = hasText;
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
    std::vector<SeriesAnswerCitationsView*> views;
    for (int index = 0; index < m_messages->count(); ++index)
        if (auto* view = qobject_cast<SeriesAnswerCitationsView*>(m_messages->itemAt(index)->widget()))
            views.push_back(view);
    return views;
}

void AISidePanelContent::runSeriesQuestionAgain(const QString& question, const QString& seriesID)
{
    AIChatCoordinator& chat = activeChat();
    AIAssistantViewModel& model = chat.model();
    const std::optional<QString> selection = chat.includeDocumentContext() ? m_inputs.selectedText : std::nullopt;
    // Only for the document the panel shows (two absent ids are equal); the result is not looked at.
    if (model.turns().currentDocumentId() != m_inputs.documentId || !m_inputs.seriesDocuments)
        return;
    ParagraphIndexDatabase* index = ParagraphIndexDatabase::shared();
    if (!index)
        return;
    model.sendSeriesMessage(question, *m_inputs.seriesDocuments, seriesID, true, *index, {}, selection);
}

void AISidePanelContent::showExportOptions()
{
    delete m_exportOptions;
    m_exportOptions = new QMessageBox(QMessageBox::NoIcon, tr("Export Chat"), tr("Export Chat"), QMessageBox::NoButton, this);
    m_exportOptions->setObjectName(QStringLiteral("aiExportOptions"));
    QPushButton* markdown = m_exportOptions->addButton(tr("Export as Markdown"), QMessageBox::ActionRole);
    QPushButton* json = m_exportOptions->addButton(tr("Export as JSON"), QMessageBox::ActionRole);
    m_exportOptions->addButton(tr("Cancel"), QMessageBox::RejectRole);
    m_exportOptions->setWindowModality(Qt::WindowModal);
    connect(m_exportOptions, &QMessageBox::finished, this, [this, markdown, json] {
        QMessageBox* box = m_exportOptions;
        m_exportOptions = nullptr;
        if (!box)
            return;
        QAbstractButton* clicked = box->clickedButton();
        box->deleteLater();
        if (clicked == markdown)
            exportChat(ai::ChatExportService::ExportFormat::markdown);
        else if (clicked == json)
            exportChat(ai::ChatExportService::ExportFormat::json);
    });
    m_exportOptions->open();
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
    delete m_shareSheet;
    m_shareSheet = new AIShareSheet({QUrl::fromLocalFile(path)}, this);
    connect(m_shareSheet, &QObject::destroyed, this, [this, sheet = m_shareSheet] {
        if (m_shareSheet == sheet)
            m_shareSheet = nullptr;
    });
    m_shareSheet->open();
}

} // namespace mirefell
