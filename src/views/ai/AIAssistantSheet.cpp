#include "views/ai/AIAssistantSheet.h"
#include "views/components/DataExportShareSheet.h"

#include "models/ai/AISettings.h"
#include "models/ai/ChatMessage.h"
#include "models/ai/ChatSession.h"
#include "platform/Settings.h"
#include "platform/preferences/AIChatPreferences.h"
#include "platform/preferences/AppearancePreferences.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/ai/AIConnectivityManager.h"
#include "services/ai/AppVariant.h"
#include "services/editor/ParagraphIndexDatabase.h"
#include "services/library/DocumentManager.h"
#include "theme/AIChatTextSize.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIChatTextSizeMenu.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AIProposalCardView.h"
#include "views/ai/AIProviderSetupCard.h"
#include "views/ai/AIQuickActionsBar.h"
#include "views/ai/AISidePanelContent.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/UnsentMessageRow.h"
#include "views/ai/ChatTranscriptView.h"
#include "views/ai/MessageBubble.h"
#include "views/ai/SeriesAnswerCitationsView.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/ai/SessionRow.h"
#include "views/ai/StreamingBubble.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace mirefell {

namespace {

constexpr AnimationCurve sheetInsertConfirmationCurve = AnimationCurve::easeInOut(0.3);

bool sheetIsAnimating(QObject* target, const char* property)
{
    auto* running = target->findChild<QPropertyAnimation*>(QStringLiteral("mirefell-motion-aware-")
                                                               + QString::fromLatin1(property),
                                                           Qt::FindDirectChildrenOnly);
    return running && running->state() == QAbstractAnimation::Running;
}

} // namespace

namespace {

// Below this width the editor that presents the sheet is in its narrow layout.
constexpr int sheetCompactHostWidth = 600;

// Resolved against `reference`, whose palette is the appearance's (the widget's own palette
// holds the colours set last).
void setSheetTextColor(QWidget* widget, ThemeColor color, const QWidget* reference = nullptr)
{
    const QWidget* from = reference ? reference : widget;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color.resolve(from));
    palette.setColor(QPalette::ButtonText, color.resolve(from));
    widget->setPalette(palette);
}

// The "Text inserted at cursor" confirmation: a green check and the message on a rounded,
// shadowed capsule near the top of the sheet.
class SheetInsertConfirmation : public QLabel {
public:
    explicit SheetInsertConfirmation(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("aiSheetInsertConfirmation"));
        QFont font = AppTheme::Typography::bodySmall();
        font.setWeight(QFont::Medium);
        setFont(font);
        setContentsMargins(16 + 22, 10, 16, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(2, 1, -2, -5);
        QPainterPath shadow;
        shadow.addRoundedRect(bounds.translated(0, 4), 20, 20);
        painter.fillPath(shadow, QColor(0, 0, 0, 38));
        QPainterPath path;
        path.addRoundedRect(bounds, 20, 20);
        painter.fillPath(path, AppTheme::Colors::backgroundPrimary.resolve(this));
        SymbolIcon::paint(painter, QRectF(bounds.left() + 14, bounds.center().y() - 8, 16, 16),
                          u"checkmark.circle.fill", AppTheme::Colors::success.resolve(this));
        painter.setPen(AppTheme::Colors::textPrimary.resolve(this));
        painter.setFont(font());
        painter.drawText(bounds.adjusted(16 + 22, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

public:
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 16 + 22 + 16 + 4, metrics.height() + 20 + 6);
    }
};

// The dimmed part of the sheet beside the chat list; a click closes the list.
class SheetSessionScrim : public QWidget {
public:
    explicit SheetSessionScrim(std::function<void()> onTap) : m_onTap(std::move(onTap)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 77));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The chat error row: the error colour at a tenth of its strength behind the row.
class SheetErrorRow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::Colors::error.withOpacity(0.1).resolve(this));
    }
};

QString proposalKindWord(AIProposalType type)
{
    switch (type) {
    case AIProposalType::profile:
        return QStringLiteral("Profile");
    case AIProposalType::timelineEvent:
        return QStringLiteral("Timeline Event");
    case AIProposalType::relationship:
        return QStringLiteral("Relationship");
    case AIProposalType::worldbuilding:
        return QStringLiteral("Worldbuilding");
    case AIProposalType::storyMemory:
        return QStringLiteral("Story Memory");
    }
    return QStringLiteral("Story");
}

// The sends run as their own coroutines: every value they need is a parameter, so it lives in
// the coroutine's frame for as long as the turn runs.
// `notTaken` hears of a turn that did not go through: with true when it was tried and failed
// (the assistant reports why), with false when it was refused before anything was sent.
QCoro::Task<void> sheetSeriesSend(QPointer<AIAssistantViewModel> model, QString text, QPointer<DocumentManager> documents,
                                  QString seriesID, bool forceSearch, std::function<void(bool)> notTaken)
{
    ParagraphIndexDatabase* index = ParagraphIndexDatabase::shared();
    if (!model || !documents || !index) {
        notTaken(false);
        co_return;
    }
    const bool taken = co_await model->sendSeriesMessage(text, *documents, seriesID, forceSearch, *index, {}, std::nullopt);
    if (!taken)
        notTaken(model && model->errorMessage().has_value());
}

QCoro::Task<void> sheetChatSend(QPointer<AIAssistantViewModel> model, QString text, std::optional<QString> context,
                                bool includeContext, std::optional<QString> documentId,
                                QPointer<DocumentManager> documents, std::optional<QString> selected,
                                std::function<void(bool)> notTaken)
{
    if (!model)
        co_return;
    // The assistant has moved to another document or to a series chat: nothing is sent.
    if (model->currentDocumentId() != documentId || model->manuscriptSeriesID()) {
        notTaken(false);
        co_return;
    }
    const bool taken = co_await model->sendMessage(text, context, includeContext, documents.data(), selected,
                                                   ParagraphIndexDatabase::shared());
    if (!taken)
        notTaken(model && model->errorMessage().has_value());
}

} // namespace

AIAssistantSheet::AIAssistantSheet(std::optional<QString> documentId, std::optional<QString> seriesId,
                                   DocumentManager* seriesDocuments, QSet<QUuid> seriesMemberIDs,
                                   CitationOpener openSeriesCitation, std::optional<QString> documentContext,
                                   std::optional<QString> selectedText, TextCallback onInsertToDocument,
                                   TextCallback onReplaceSelection, store::ModelContext* context, QWidget* parent,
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
    resize(540, 820);
    applyAIChatTextSize(this, storedAIChatTextSize());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildToolbar(outer);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("aiSheetContent"));
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bannerSlot = new QVBoxLayout;
    m_bannerSlot->setContentsMargins(16, 8, 16, 0);
    layout->addLayout(m_bannerSlot);
    m_providerToast = new ChatProviderToast(*m_viewModel);
    layout->addWidget(m_providerToast);
    buildChatView(layout);
    buildEmptyState(layout);
    m_quickActions = new AIQuickActionsBar(QString(), [this](ai::WritingTaskPrompt task, const QString& selected) {
        sendQuickAction(task, selected);
    });
    m_quickActions->setPreviewLength(25);
    m_quickActions->hide();
    layout->addWidget(m_quickActions);
    buildInputBar(layout);
    outer->addWidget(m_content, 1);

    m_insertConfirmation = new SheetInsertConfirmation(m_content);
    m_insertConfirmation->setGraphicsEffect(new QGraphicsOpacityEffect(m_insertConfirmation));
    m_insertConfirmation->hide();
    buildSessionList();

    connectModel();
    refresh();
}

AIAssistantSheet::~AIAssistantSheet()
{
    // Views bound to the assistant go first.
    delete m_content;
    m_content = nullptr;
}

// ---- building ----

void AIAssistantSheet::buildToolbar(QVBoxLayout* layout)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("aiSheetToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_sessionsButton = new QToolButton;
    m_sessionsButton->setObjectName(QStringLiteral("aiSheetSessions"));
    m_sessionsButton->setIcon(SymbolIcon::icon(u"list.bullet", AppTheme::Colors::textSecondary));
    m_sessionsButton->setAccessibleName(tr("Show Chat Sessions"));
    m_sessionsButton->setToolTip(tr("Show Chat Sessions"));
    m_sessionsButton->setAutoRaise(true);
    connect(m_sessionsButton, &QToolButton::clicked, this, [this] { showSessionList(!showingSessionList()); });
    row->addWidget(m_sessionsButton);
    m_titleLabel = new ThemeLabel(tr("AI Assistant"), AppTheme::Colors::textPrimary);
    QFont titleFont = AppTheme::Typography::bodySmall();
    titleFont.setWeight(QFont::DemiBold);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_titleLabel, 1);
    m_optionsButton = new QToolButton;
    m_optionsButton->setObjectName(QStringLiteral("aiSheetOptions"));
    m_optionsButton->setIcon(SymbolIcon::icon(u"ellipsis.circle", AppTheme::Colors::textSecondary));
    m_optionsButton->setAccessibleName(tr("AI Assistant Options"));
    m_optionsButton->setToolTip(tr("AI Assistant Options"));
    m_optionsButton->setAutoRaise(true);
    m_optionsButton->setPopupMode(QToolButton::InstantPopup);
    m_optionsMenu = new QMenu(m_optionsButton);
    connect(m_optionsMenu, &QMenu::aboutToShow, this, &AIAssistantSheet::fillOptionsMenu);
    m_optionsButton->setMenu(m_optionsMenu);
    row->addWidget(m_optionsButton);
    m_doneButton = new QPushButton(tr("Done"));
    m_doneButton->setObjectName(QStringLiteral("aiSheetDone"));
    m_doneButton->setAutoDefault(false);
    connect(m_doneButton, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(m_doneButton);
    layout->addWidget(bar);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setSheetTextColor(line, AppTheme::Colors::divider);
    layout->addWidget(line);
}

void AIAssistantSheet::fillOptionsMenu()
{
    for (auto* previous : m_optionsMenu->findChildren<AIChatTextSizeMenu*>(Qt::FindDirectChildrenOnly))
        previous->deleteLater();
    m_optionsMenu->clear();
    m_optionsMenu->addAction(SymbolIcon::icon(u"plus"), tr("New Chat"), this, [this] { m_viewModel->createNewSession(); });
    if (m_viewModel->currentSession()) {
        QAction* compress = m_optionsMenu->addAction(SymbolIcon::icon(u"arrow.triangle.branch"), tr("Compress Chat"),
                                                     this, &AIAssistantSheet::handleCompressChat);
        compress->setEnabled(m_viewModel->canCompressCurrentSession());
        m_optionsMenu->addAction(SymbolIcon::icon(u"square.and.arrow.up"), tr("Export Chat"), this,
                                 &AIAssistantSheet::showExportOptions);
        QAction* refreshContext = m_optionsMenu->addAction(SymbolIcon::icon(u"arrow.clockwise"),
                                                           tr("Refresh Document Context"), this,
                                                           [this] { m_viewModel->refreshDocumentContextArtifact(); });
        AISettings* settings = m_viewModel->settings();
        refreshContext->setEnabled(hasDraft() && settings && settings->includeDocumentContext());
    }
    m_optionsMenu->addMenu(new AIChatTextSizeMenu(
        [] { return AppearancePreferences::aiChatTextSize.value(Settings::standard()); },
        [this](const QString& raw) { applyTextSize(raw); }, m_optionsMenu));
    m_optionsMenu->addSeparator();
    m_optionsMenu->addAction(SymbolIcon::icon(u"gear"), tr("Settings"), this, &AIAssistantSheet::openSettings);
}

void AIAssistantSheet::buildChatView(QVBoxLayout* layout)
{
    m_chatView = new QWidget;
    m_chatView->setObjectName(QStringLiteral("aiSheetChat"));
    auto* column = new QVBoxLayout(m_chatView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_transcript = new ChatTranscriptView(ChatTranscriptView::Style{16, false}, this);
    QWidget* list = m_transcript->listWidget();

    m_compactionCard = new AIChatCompactionCard;
    m_compactionCard->setObjectName(QStringLiteral("aiSheetCompactionCard"));
    m_transcript->addLeadingRow(m_compactionCard);

    const AIChatFonts fonts = AIChatFonts::forSize(aiChatTextSize(this));
    m_olderNotice = new QWidget;
    auto* older = new QHBoxLayout(m_olderNotice);
    older->setContentsMargins(0, 0, 0, 0);
    older->setSpacing(8);
    older->addWidget(new SymbolView(QStringLiteral("clock.arrow.circlepath"), 12, AppTheme::Colors::textSecondary));
    auto* olderText = new ThemeLabel(tr("Older messages are hidden to keep the chat responsive."),
                                     AppTheme::Colors::textSecondary, fonts.caption);
    olderText->setWordWrap(true);
    older->addWidget(olderText, 1);
    m_transcript->addLeadingRow(m_olderNotice);
    m_transcript->addStreamingRow();

    // A message whose turn failed stays in the chat with the offer to send it again or edit it.
    m_unsentRow = new UnsentMessageRow(list);
    m_unsentRow->hide();
    connect(m_unsentRow, &UnsentMessageRow::retryRequested, this, [this] {
        if (m_unsentText && !m_viewModel->isStreaming())
            sendText(*m_unsentText, false);
    });
    connect(m_unsentRow, &UnsentMessageRow::editRequested, this, [this] {
        if (m_unsentText)
            setInputText(*m_unsentText);
        m_input->setFocus(Qt::OtherFocusReason);
    });
    m_transcript->addTrailingRow(m_unsentRow);

    m_proposals = new AISuggestionsBox(16);
    m_proposals->setObjectName(QStringLiteral("aiSheetProposals"));
    auto* proposals = new QVBoxLayout(m_proposals);
    proposals->setContentsMargins(16, 16, 16, 16);
    proposals->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView(QStringLiteral("lightbulb.fill"), 13, AppTheme::Colors::warning));
    QFont headerFont = AppTheme::Typography::bodySmall();
    headerFont.setWeight(QFont::DemiBold);
    header->addWidget(new ThemeLabel(tr("Suggestions"), AppTheme::Colors::textPrimary, headerFont));
    m_proposalCount = new AISuggestionsPill(ThemeColor::fixed({1, 1, 1}), AppTheme::Colors::warning, 6, 2);
    m_proposalCount->setObjectName(QStringLiteral("aiSheetProposalCount"));
    header->addWidget(m_proposalCount);
    header->addStretch(1);
    proposals->addLayout(header);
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
    m_unreadableProposals = makeUnreadableProposalsLine(QStringLiteral("aiSheetUnreadableProposals"));
    proposals->addWidget(m_unreadableProposals);
    m_proposalBulkRow = new QWidget;
    auto* bulk = new QHBoxLayout(m_proposalBulkRow);
    bulk->setContentsMargins(0, 0, 0, 0);
    bulk->setSpacing(12);
    m_bulkAdd = new QPushButton;
    m_bulkAdd->setObjectName(QStringLiteral("aiSheetAddReady"));
    m_dismissAll = new QPushButton(tr("Dismiss All"));
    m_dismissAll->setObjectName(QStringLiteral("aiSheetDismissAll"));
    for (QPushButton* button : {m_bulkAdd, m_dismissAll}) {
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(AppTheme::Typography::caption());
    }
    setSheetTextColor(m_bulkAdd, AppTheme::Colors::success);
    setSheetTextColor(m_dismissAll, AppTheme::Colors::textSecondary);
    connect(m_bulkAdd, &QPushButton::clicked, this, &AIAssistantSheet::acceptAllReadyProposals);
    connect(m_dismissAll, &QPushButton::clicked, this, [this] { m_viewModel->clearAllProposals(); });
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

void AIAssistantSheet::buildEmptyState(QVBoxLayout* layout)
{
    const AIChatFonts fonts = AIChatFonts::forSize(aiChatTextSize(this));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("aiSheetEmptyState"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_emptyState = scroll;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new AIEmptyStateEmblem(120, 50), 0, Qt::AlignHCenter);
    auto* title = new ThemeLabel(tr("AI Writing Assistant"), AppTheme::Colors::textPrimary, fonts.displaySmall);
    title->setObjectName(QStringLiteral("aiSheetEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* subtitle = new ThemeLabel(tr("Start a conversation to get help with your writing"),
                                    AppTheme::Colors::textSecondary, fonts.body);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(20, 0, 20, 0);
    column->addWidget(subtitle);
    auto* hint = new ThemeLabel(tr("⇧ + Enter to start a new line"), AppTheme::Colors::textTertiary, fonts.caption);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    m_setupCard = new AIProviderSetupCard([this] { openSettings(); });
    m_setupCard->setExplanation(tr("Add an API key from any supported provider to unlock AI writing assistance, "
                                   "grammar checking, and document analysis."));
    m_setupCard->hide();
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(16, 0, 16, 0);
    cardRow->addWidget(m_setupCard);
    column->addLayout(cardRow);
    m_tracking = new AIStoryTrackingSection([this](ExtractionType type) { sendExtractionPrompt(type); });
    m_tracking->setContentsMargins(0, 12, 0, 0);
    m_tracking->hide();
    column->addWidget(m_tracking);
    m_emptyNewChat = new AIGradientCapsuleButton(QStringLiteral("plus.circle.fill"), tr("New Chat"));
    m_emptyNewChat->setObjectName(QStringLiteral("aiSheetEmptyNewChat"));
    m_emptyNewChat->setFont(fonts.bodySmallSemibold);
    m_emptyNewChat->setAutoDefault(false);
    connect(m_emptyNewChat, &QPushButton::clicked, this, [this] { m_viewModel->createNewSession(); });
    column->addWidget(m_emptyNewChat, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(m_emptyState, 1);
}

void AIAssistantSheet::buildInputBar(QVBoxLayout* layout)
{
    const AIChatFonts fonts = AIChatFonts::forSize(aiChatTextSize(this));
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("aiSheetInputBar"));
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setSheetTextColor(line, AppTheme::Colors::divider);
    column->addWidget(line);

    m_seriesProviderRow = new SeriesProviderRow(*m_viewModel);
    m_seriesProviderRow->setContentsMargins(12, 8, 12, 0);
    column->addWidget(m_seriesProviderRow);
    m_taskArea = new AITaskShortcutArea;
    m_taskArea->setHorizontalInset(16);
    m_taskArea->setContentsMargins(0, 8, 0, 6);
    m_taskArea->hide();
    column->addWidget(m_taskArea);
    m_providerLabel = new ChatProviderLabel(*m_viewModel);
    m_providerLabel->setContentsMargins(12, 8, 12, 0);
    column->addWidget(m_providerLabel);
    m_contextCard = new AIContextUsageCard;
    m_contextCard->hide();
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(16, 8, 16, 0);
    cardRow->addWidget(m_contextCard);
    column->addLayout(cardRow);

    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(16, 16, 16, 16);
    messageRow->setSpacing(12);
    m_input = new AIChatInputField;
    m_input->setObjectName(QStringLiteral("aiSheetMessageField"));
    m_input->setFont(fonts.body);
    m_input->setMinimumHeight(40);
    m_input->setMaximumHeight(120);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        m_input->updateGeometry();
        refreshInputBar();
    });
    connect(m_input, &AIChatInputField::submitRequested, this, [this] {
        if (!m_viewModel->isStreaming() && !inputText().trimmed().isEmpty())
            sendMessage();
    });
    messageRow->addWidget(m_input, 1, Qt::AlignBottom);
    auto* send = new AIChatSendButton;
    m_send = send;
    m_send->setObjectName(QStringLiteral("aiSheetSendButton"));
    m_send->setFixedSize(40, 40);
    m_send->setCursor(Qt::PointingHandCursor);
    connect(m_send, &QToolButton::clicked, this, [this] {
        if (m_viewModel->isStreaming()) {
            m_viewModel->cancelStreaming();
            AppAccessibility::announce(tr("AI response cancelled."));
        } else {
            sendMessage();
        }
    });
    messageRow->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(messageRow);

    m_contextTruncationRow = aiChatNoticeRow(QStringLiteral("info.circle"), AppTheme::Colors::textSecondary,
                                             m_contextTruncation);
    m_contextTruncationRow->setContentsMargins(16, 0, 16, 0);
    m_contextTruncationRow->hide();
    column->addWidget(m_contextTruncationRow);
    m_historyTruncationRow = aiChatNoticeRow(QStringLiteral("clock.arrow.circlepath"), AppTheme::Colors::textSecondary,
                                             m_historyTruncation);
    m_historyTruncationRow->setContentsMargins(16, 0, 16, 0);
    m_historyTruncationRow->hide();
    column->addWidget(m_historyTruncationRow);
    m_contextTruncation->setFont(fonts.caption);
    m_historyTruncation->setFont(fonts.caption);

    m_chatErrorRow = new SheetErrorRow;
    m_chatErrorRow->setObjectName(QStringLiteral("aiSheetErrorRow"));
    auto* errorRow = new QHBoxLayout(m_chatErrorRow);
    errorRow->setContentsMargins(16, 8, 16, 8);
    errorRow->setSpacing(8);
    errorRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12, AppTheme::Colors::error));
    m_chatError = new ThemeLabel(QString(), AppTheme::Colors::error, fonts.caption);
    m_chatError->setWordWrap(true);
    m_chatError->setTextFormat(Qt::PlainText);
    errorRow->addWidget(m_chatError, 1);
    m_openSettings = new QPushButton(tr("Open AI Settings"));
    m_openSettings->setAutoDefault(false);
    connect(m_openSettings, &QPushButton::clicked, this, &AIAssistantSheet::openSettings);
    errorRow->addWidget(m_openSettings);
    m_dismissError = new QPushButton(tr("Dismiss"));
    m_dismissError->setFlat(true);
    m_dismissError->setAutoDefault(false);
    QFont dismissFont = fonts.caption;
    dismissFont.setWeight(QFont::DemiBold);
    m_dismissError->setFont(dismissFont);
    setSheetTextColor(m_dismissError, AppTheme::Colors::error);
    connect(m_dismissError, &QPushButton::clicked, this, [this] { m_viewModel->dismissChatError(); });
    errorRow->addWidget(m_dismissError);
    column->addWidget(m_chatErrorRow);
    layout->addWidget(bar);
}

void AIAssistantSheet::buildSessionList()
{
    m_sessionOverlay = new QWidget(m_content);
    m_sessionOverlay->setObjectName(QStringLiteral("aiSheetSessionList"));
    auto* row = new QHBoxLayout(m_sessionOverlay);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sessionPanel = new QWidget;
    m_sessionPanel->setObjectName(QStringLiteral("aiSheetSessionPanel"));
    m_sessionPanel->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(m_sessionPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(new ThemeLabel(tr("Chat History"), AppTheme::Colors::textPrimary,
                                     AIChatFonts::forSize(aiChatTextSize(this)).displaySmall));
    header->addStretch(1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("aiSheetSessionListClose"));
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textTertiary));
    close->setIconSize(QSize(24, 24));
    close->setAccessibleName(tr("Close"));
    connect(close, &QToolButton::clicked, this, [this] { showSessionList(false); });
    header->addWidget(close);
    panel->addLayout(header);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setSheetTextColor(line, AppTheme::Colors::divider);
    panel->addWidget(line);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    m_sessionRows = new QVBoxLayout(list);
    m_sessionRows->setContentsMargins(8, 8, 8, 8);
    m_sessionRows->setSpacing(2);
    m_sessionRows->addStretch(1);
    scroll->setWidget(list);
    panel->addWidget(scroll, 1);
    m_sessionEmptyState = new QWidget;
    auto* empty = new QVBoxLayout(m_sessionEmptyState);
    empty->setSpacing(12);
    empty->addStretch(1);
    empty->addWidget(new SymbolView(QStringLiteral("clock.badge.xmark"), 40, AppTheme::Colors::textTertiary), 0,
                     Qt::AlignHCenter);
    m_sessionEmpty = new ThemeLabel(tr("No chat history"), AppTheme::Colors::textSecondary, AppTheme::Typography::body());
    m_sessionEmpty->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_sessionEmpty);
    empty->addStretch(1);
    panel->addWidget(m_sessionEmptyState, 1);
    row->addWidget(m_sessionPanel);
    row->addWidget(new SheetSessionScrim([this] { showSessionList(false); }), 1);
    m_sessionOverlay->hide();
}

// ---- the assistant ----

void AIAssistantSheet::connectModel()
{
    AIAssistantViewModel* model = m_viewModel.get();
    for (auto signal : {&AIAssistantViewModel::currentSessionChanged, &AIAssistantViewModel::activeMessageWindowChanged,
                        &AIAssistantViewModel::isStreamingChanged, &AIAssistantViewModel::chatErrorChanged,
                        &AIAssistantViewModel::showChatProviderSettingsChanged,
                        &AIAssistantViewModel::pendingProposalsChanged, &AIAssistantViewModel::sessionsChanged,
                        &AIAssistantViewModel::documentContextStatusChanged,
                        &AIAssistantViewModel::contextTruncationMessageChanged,
                        &AIAssistantViewModel::historyTruncationMessageChanged,
                        &AIAssistantViewModel::isDetectingProposalsChanged})
        connect(model, signal, this, &AIAssistantSheet::scheduleRefresh);
    connect(model, &AIAssistantViewModel::settingsChanged, this, &AIAssistantSheet::scheduleRefresh);
    connect(&connectivityManager(), &ai::AIConnectivityManager::providerStatusesChanged, this,
            &AIAssistantSheet::scheduleRefresh);
    // The streamed text goes straight to the bubble, which renders at most once per frame.
    connect(model, &AIAssistantViewModel::streamingContentChanged, this, [this, model] {
        if (m_transcript && model->isStreaming()) {
            const QString shown = model->displayStreamingContent();
            const bool detecting = model->isDetectingProposals();
            m_transcript->showStreaming(true, shown, detecting, detecting ? tr("Looking for story suggestions") : shown);
        }
    });
    connect(model, &AIAssistantViewModel::isStreamingChanged, this, [this, model] {
        const bool streaming = model->isStreaming();
        if (streaming && !m_wasStreaming)
            AppAccessibility::announce(tr("AI is responding."));
        else if (!streaming && m_wasStreaming)
            AppAccessibility::announce(tr("AI response finished."));
        m_wasStreaming = streaming;
        // The field and the stop button follow at once.
        refreshInputBar();
    });
    connect(model, &AIAssistantViewModel::chatErrorChanged, this, [this, model] {
        const auto error = model->errorMessage();
        if (error && error != m_lastChatError)
            AppAccessibility::announce(tr("AI error. ") + *error);
        m_lastChatError = error;
    });
}

ai::AIConnectivityManager& AIAssistantSheet::connectivityManager() const
{
    if (ai::AIConnectivityManager* own = m_viewModel->connectivityManager())
        return *own;
    return ai::AIConnectivityManager::shared();
}

bool AIAssistantSheet::onDeviceChatIsReady() const
{
    if (!m_documentId && !m_seriesId)
        return false;
    const OnDeviceChatClient& onDevice = m_viewModel->onDeviceChat();
    return m_viewModel->prefersOnDeviceChat() && onDevice.isAvailable && onDevice.isAvailable();
}

// ---- inputs ----

void AIAssistantSheet::setDocumentId(const std::optional<QString>& documentId)
{
    if (documentId == m_documentId)
        return;
    m_documentId = documentId;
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
    m_transcript->forgetRows(sheetCitationRows);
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
    const bool hadSelection = hasSelectedText();
    m_selectedText = selectedText;
    if (hadSelection != hasSelectedText()) {
        // The bubbles offer replace only while something is selected: make them anew.
        m_transcript->forgetRows(sheetBubbleRows);
    }
    scheduleRefresh();
}

void AIAssistantSheet::setOnReplaceSelection(TextCallback onReplaceSelection)
{
    const bool had = bool(m_onReplaceSelection);
    m_onReplaceSelection = std::move(onReplaceSelection);
    if (had != bool(m_onReplaceSelection)) {
        m_transcript->forgetRows(sheetBubbleRows);
        scheduleRefresh();
    }
}

void AIAssistantSheet::setOnInsertToDocument(TextCallback onInsertToDocument)
{
    const bool had = bool(m_onInsertToDocument);
    m_onInsertToDocument = std::move(onInsertToDocument);
    if (had != bool(m_onInsertToDocument)) {
        m_transcript->forgetRows(sheetBubbleRows);
        scheduleRefresh();
    }
}

bool AIAssistantSheet::hasSelectedText() const { return m_selectedText && !m_selectedText->isEmpty(); }

bool AIAssistantSheet::hasDraft() const { return m_documentContext && !m_documentContext->isEmpty(); }

bool AIAssistantSheet::isSeriesOnly() const { return !m_documentId && m_seriesId; }

bool AIAssistantSheet::isCompactAssistantLayout() const
{
    // Qt has no size classes: the host window's narrow layout stands for the compact class.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    return host && host->width() > 0 && host->width() < sheetCompactHostWidth;
}

QString AIAssistantSheet::inputPlaceholder() const
{
    if (isCompactAssistantLayout())
        return hasDraft() ? tr("Ask about this draft...") : tr("Ask for help...");
    return hasDraft() ? tr("Ask about this draft or choose a task...") : tr("Ask for help or choose a task...");
}

QString AIAssistantSheet::inputText() const { return m_input->toPlainText(); }

void AIAssistantSheet::setInputText(const QString& text)
{
    if (m_input->toPlainText() == text)
        return;
    m_input->setPlainText(text);
    m_input->moveCursor(QTextCursor::End);
}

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
    if (!m_configured) {
        m_configured = true;
        m_viewModel->configure(m_context);
    }
    m_viewModel->setCurrentDocumentId(m_documentId);
    m_viewModel->setCurrentSeriesId(m_seriesId);
    m_viewModel->updateDocumentContextSource(m_documentContext);
    m_wasStreaming = m_viewModel->isStreaming();
    m_lastChatError = m_viewModel->errorMessage();
    refresh();
    // The field exists once this event is over.
    QTimer::singleShot(0, this, [this] { m_input->setFocus(Qt::OtherFocusReason); });
}

void AIAssistantSheet::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (m_viewModel->isStreaming())
        m_viewModel->cancelStreaming();
}

void AIAssistantSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutOverlays();
    scheduleRefresh(); // the host may have changed between its layouts
}

void AIAssistantSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Colours held in palettes follow the appearance.
    if (event->type() == QEvent::PaletteChange && m_content) {
        setSheetTextColor(m_bulkAdd, AppTheme::Colors::success, this);
        setSheetTextColor(m_dismissAll, AppTheme::Colors::textSecondary, this);
        setSheetTextColor(m_dismissError, AppTheme::Colors::error, this);
        refreshInputBar();
    }
}

void AIAssistantSheet::layoutOverlays()
{
    if (!m_content)
        return;
    m_sessionOverlay->resize(m_content->size());
    if (!sheetIsAnimating(m_sessionOverlay, "pos"))
        m_sessionOverlay->move(m_showingSessionList ? QPoint(0, 0) : sessionListHiddenPosition());
    m_sessionPanel->setFixedWidth(std::min(300, int(m_content->width() * 0.8)));
    if (m_insertConfirmation->isVisible()) {
        m_insertConfirmation->adjustSize();
        if (!sheetIsAnimating(m_insertConfirmation, "pos"))
            m_insertConfirmation->move(insertConfirmationPosition(true));
    }
}

QPoint AIAssistantSheet::sessionListHiddenPosition() const
{
    // Off the leading edge.
    const int width = m_sessionOverlay->width();
    return QPoint(layoutDirection() == Qt::RightToLeft ? width : -width, 0);
}

QPoint AIAssistantSheet::insertConfirmationPosition(bool shown) const
{
    const int x = (m_content->width() - m_insertConfirmation->width()) / 2;
    return QPoint(x, shown ? 60 : -m_insertConfirmation->height());
}

void AIAssistantSheet::openSettings() { CommandCenter::shared().post(QString(CommandNames::showAISettings)); }

void AIAssistantSheet::applyTextSize(const QString& raw)
{
    AppearancePreferences::aiChatTextSize.setValue(Settings::standard(), raw);
    applyAIChatTextSize(this, fromRaw<AIChatTextSize>(raw).value_or(AIChatTextSize::standard));
    const AIChatFonts fonts = AIChatFonts::forSize(aiChatTextSize(this));
    m_input->setFont(fonts.body);
    m_chatError->setFont(fonts.caption);
    m_contextTruncation->setFont(fonts.caption);
    m_historyTruncation->setFont(fonts.caption);
    // Bubbles take their fonts when made: make them anew.
    m_transcript->forgetRows(sheetBubbleRows);
    m_transcript->remakeStreamingBubble();
    refresh();
}

// ---- refreshing ----

void AIAssistantSheet::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void AIAssistantSheet::refresh()
{
    if (!m_content)
        return;
    ChatSession* session = m_viewModel->currentSession();
    m_titleLabel->setText(session ? session->title() : tr("AI Assistant"));
    setWindowTitle(m_titleLabel->text());
    m_chatView->setVisible(session != nullptr);
    m_emptyState->setVisible(session == nullptr);
    if (session) {
        // A change of the chat rebuilds its window of newest messages.
        const QDateTime updated = session->updatedAt();
        if (m_lastSessionUpdate && *m_lastSessionUpdate != updated)
            m_viewModel->refreshActiveChatHistory();
        m_lastSessionUpdate = updated;
        refreshMessages();
    } else {
        m_lastSessionUpdate.reset();
        refreshEmptyState();
    }
    const bool quick = hasSelectedText() && !m_viewModel->isStreaming();
    if (quick && m_quickActions->selectedText() != *m_selectedText)
        m_quickActions->setSelectedText(*m_selectedText);
    m_quickActions->setVisible(quick);
    refreshInputBar();
    refreshTaskArea();
    if (m_sessionOverlay->isVisible())
        refreshSessionList();
}

void AIAssistantSheet::refreshEmptyState()
{
    ai::AIConnectivityManager& connectivity = connectivityManager();
    const bool show = ai::currentAppVariant() == ai::AppVariant::direct
        && AIProviderSetupCard::shouldShow(onDeviceChatIsReady(), connectivity.hasAvailableProvider(),
                                           connectivity.allUnavailableDueToMissingKeys());
    m_setupCard->setVisible(show);
    m_tracking->setVisible(hasDraft());
}

void AIAssistantSheet::refreshMessages()
{
    AIAssistantViewModel& model = *m_viewModel;
    ChatSession* session = model.currentSession();
    const ChatHistoryWindow& window = model.activeMessageWindow();
    const auto summary = session->carryForwardSummary();
    m_compactionCard->setVisible(
        AIChatCompactionCard::applies(summary, window.hasOlderMessages, window.messages.size()));
    m_olderNotice->setVisible(window.hasOlderMessages);

    // Rows keep their identity by message id: a bubble, then a series reply's citations.
    const bool streaming = model.isStreaming();
    const bool selection = hasSelectedText();
    const auto bubble = [this, selection](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        if (auto* shown = qobject_cast<MessageBubble*>(existing)) {
            shown->setHasSelectedText(selection);
            shown->refresh();
            return shown;
        }
        MessageBubble::TextAction insert;
        MessageBubble::TextAction replace;
        if (m_onInsertToDocument)
            insert = [this](const QString& text) { handleInsertToDocument(text); };
        if (selection && m_onReplaceSelection)
            replace = [this](const QString& text) { handleReplaceSelection(text); };
        return new MessageBubble(message, selection, insert, replace, parent);
    };
    // A series reply's sources, when they belong to the sheet's series and it has a library.
    const auto citations = [this, streaming](ChatMessage* message, QWidget* existing, QWidget* parent) -> QWidget* {
        const auto sources = message->seriesAnswerSources();
        if (!sources || !m_seriesId || sources->seriesID != *m_seriesId || !m_seriesDocuments)
            return nullptr;
        const bool showsSearchLabel = m_documentId.has_value();
        if (auto* shown = qobject_cast<SeriesAnswerCitationsView*>(existing)) {
            shown->update(m_seriesMemberIDs, m_openSeriesCitation, showsSearchLabel, streaming);
            return shown;
        }
        const QString question = sources->question;
        const QString seriesID = sources->seriesID;
        return new SeriesAnswerCitationsView(
            *sources, *m_seriesDocuments, m_seriesMemberIDs, m_openSeriesCitation, showsSearchLabel,
            [this, question, seriesID] { runSeriesQuestionAgain(question, seriesID); }, streaming, parent);
    };
    m_transcript->setMessages(window.messages, {bubble, citations});

    const bool offersRetry = m_unsentText && !streaming && session && session->id() == m_unsentSessionID;
    m_unsentRow->setMessage(offersRetry ? m_unsentText : std::nullopt);
    m_unsentRow->setVisible(offersRetry);

    const QString shown = model.displayStreamingContent();
    const bool detecting = model.isDetectingProposals();
    m_transcript->showStreaming(streaming, shown, detecting, detecting ? tr("Looking for story suggestions") : shown);

    refreshProposals();

    const std::optional<QString> lastID =
        window.messages.empty() ? std::nullopt : std::optional<QString>(window.messages.back()->id());
    m_transcript->noteScrollTriggers(lastID, streaming);
}

void AIAssistantSheet::refreshProposals()
{
    AIAssistantViewModel& model = *m_viewModel;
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
    m_bulkAdd->setText(review > 0 ? tr("Add Ready") : tr("Add All"));
    m_transcript->noteProposalCount(pending.size());
    const bool rebuilt = rebuildProposalCards(m_proposalCards, m_shownProposalIDs, pending, shownBefore && isVisible(),
                                              [this](const AIProposal& proposal) {
                                                  auto* card = new AIProposalCardView(
                                                      proposal, [this, proposal] { acceptProposal(proposal); }, {},
                                                      [this, proposal] { m_viewModel->dismissProposal(proposal); });
                                                  card->setObjectName(proposal.id);
                                                  return card;
                                              });
    if (rebuilt && isVisible())
        settleProposalSection(m_proposals, shownBefore, heightBefore);
}

void AIAssistantSheet::refreshInputBar()
{
    if (!m_content)
        return;
    AIAssistantViewModel& model = *m_viewModel;
    const bool streaming = model.isStreaming();
    m_input->setPlaceholderText(inputPlaceholder());
    m_input->setReadOnly(streaming);
    m_input->setAccessibleDescription(streaming ? tr("AI is responding. Stop the response before typing.")
                                                : tr("Type a message. Press Return to send or Shift Return for a new line."));
    auto* send = static_cast<AIChatSendButton*>(m_send);
    const bool hasText = !inputText().trimmed().isEmpty();
    send->setLook(streaming, hasText);
    if (streaming) {
        m_send->setEnabled(true);
        m_send->setAccessibleName(tr("Stop AI Response"));
        m_send->setToolTip(tr("Stops the current AI response."));
    } else {
        m_send->setEnabled(hasText);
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
    m_seriesProviderRow->setVisible(isSeriesOnly());
    m_providerLabel->setVisible(m_documentId.has_value());
}

void AIAssistantSheet::refreshTaskArea()
{
    AIAssistantViewModel& model = *m_viewModel;
    AITaskShortcutRules rules;
    rules.isStreaming = model.isStreaming();
    rules.hasSelectedText = hasSelectedText();
    rules.showingOnDemand = m_showingTaskShortcutsOnDemand;
    rules.defaultVisible = AIChatPreferences::aiSuggestedTasksDefaultVisible.value(Settings::standard());
    rules.isCompactLayout = isCompactAssistantLayout();
    const ChatHistoryWindow& window = model.activeMessageWindow();
    rules.sessionMessageCount = AITaskShortcutRules::messageCountOf(
        model.currentSession() ? qint64(window.messages.size()) : 0, model.currentSession() && window.hasOlderMessages);
    rules.includesDocumentContextBySetting = model.settings() && model.settings()->includeDocumentContext();
    rules.hasDraftContext = hasDraft();
    rules.status = model.documentContextStatus();

    const bool seriesOnly = isSeriesOnly();
    AITaskShortcutArea::Values values;
    // A series chat without a document shows its provider row in place of the tasks.
    values.form = seriesOnly ? AITaskShortcutRules::Form::none : rules.form();
    values.hasDraftContext = hasDraft();
    values.isCompactLayout = rules.isCompactLayout;
    values.includesDraft = m_includeContextForMessage;
    values.fillMessage = [this](const QString& request) {
        setInputText(request);
        m_input->setFocus(Qt::OtherFocusReason);
    };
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
    values.toggleContext = [this] { setIncludeContextForMessage(!m_includeContextForMessage); };
    const AITaskShortcutArea::Values& shownValues = m_taskArea->values();
    const bool sameArea = shownValues.form == values.form && shownValues.hasDraftContext == values.hasDraftContext
        && shownValues.isCompactLayout == values.isCompactLayout && shownValues.includesDraft == values.includesDraft
        && bool(shownValues.fillMessage);
    if (!sameArea)
        m_taskArea->setValues(std::move(values));
    m_taskArea->setVisible(m_taskArea->values().form != AITaskShortcutRules::Form::none);

    const bool inlineToggle = rules.shouldInlineContextToggleWithTaskTrigger();
    const bool showCard = !seriesOnly && rules.includesDocumentContextBySetting
        && (!inlineToggle || model.documentContextStatus().kind == DocumentContextStatus::Kind::stale);
    if (!showCard) {
        m_contextCard->hide();
        return;
    }
    const bool draft = hasDraft();
    AIContextUsageCard::Values card;
    card.isIncludingContext = m_includeContextForMessage;
    card.hasDocumentContext = draft;
    card.status = model.documentContextStatus();
    card.showsPrimaryToggle = !inlineToggle;
    if (draft) {
        card.onToggleInclusion = [this] { setIncludeContextForMessage(!m_includeContextForMessage); };
        card.onRefresh = [this] { m_viewModel->refreshDocumentContextArtifact(); };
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

std::vector<MessageBubble*> AIAssistantSheet::messageBubbles() const { return m_transcript->rows<MessageBubble>(); }

StreamingBubble* AIAssistantSheet::streamingBubble() const { return m_transcript->streamingBubble(); }

std::vector<SeriesAnswerCitationsView*> AIAssistantSheet::seriesCitations() const
{
    return m_transcript->rows<SeriesAnswerCitationsView>();
}

std::vector<AIProposalCardView*> AIAssistantSheet::proposalCards() const { return proposalCardsIn(m_proposalCards); }

// ---- sending ----

void AIAssistantSheet::sendMessage()
{
    const QString text = inputText().trimmed();
    if (text.isEmpty())
        return;
    sendText(text, true);
}

void AIAssistantSheet::keepUnsent(const QString& text)
{
    ChatSession* session = m_viewModel->currentSession();
    m_unsentText = text;
    m_unsentSessionID = session ? std::optional<QString>(session->id()) : std::nullopt;
    scheduleRefresh();
}

void AIAssistantSheet::sendText(const QString& text, bool fromField)
{
    QPointer<AIAssistantSheet> self(this);
    // A turn that failed keeps its message in the chat for a retry; a text that was refused
    // before anything was sent comes back while the author has typed nothing new.
    const std::function<void(bool)> notTaken = [self, text](bool failed) {
        if (!self)
            return;
        if (failed)
            self->keepUnsent(text);
        else if (self->inputText().isEmpty())
            self->setInputText(text);
    };

    if (isSeriesOnly()) {
        if (!m_seriesDocuments)
            return; // nothing sent; the field keeps the text
        m_unsentText.reset();
        if (fromField)
            setInputText(QString());
        const QPointer<DocumentManager> documents(m_seriesDocuments);
        const QString seriesID = *m_seriesId;
        const bool forceSearch = m_viewModel->forceSeriesSearch();
        QPointer<AIAssistantViewModel> model(m_viewModel.get());
        QTimer::singleShot(0, this, [model, text, documents, seriesID, forceSearch, notTaken] {
            sheetSeriesSend(model, text, documents, seriesID, forceSearch, notTaken);
        });
        scheduleRefresh();
        return;
    }

    const std::optional<QString> context = m_includeContextForMessage ? m_documentContext : std::nullopt;
    const bool includeContext = m_includeContextForMessage;
    const std::optional<QString> documentId = m_documentId;
    const QPointer<DocumentManager> documents(m_seriesDocuments);
    const std::optional<QString> selected = m_selectedText;
    m_unsentText.reset();
    if (fromField)
        setInputText(QString());
    AppAccessibility::announce(tr("Message sent."));
    QPointer<AIAssistantViewModel> model(m_viewModel.get());
    QTimer::singleShot(0, this, [model, text, context, includeContext, documentId, documents, selected, notTaken] {
        sheetChatSend(model, text, context, includeContext, documentId, documents, selected, notTaken);
    });
    scheduleRefresh();
}

void AIAssistantSheet::sendExtractionPrompt(ExtractionType type)
{
    if (!hasDraft())
        return;
    const QString displayText = extractionDisplayText(type);
    const QString prompt = extractionPrompt(type, *m_documentContext);
    if (!m_documentId)
        return;
    const QString documentId = *m_documentId;
    QPointer<AIAssistantViewModel> model = m_viewModel.get();
    QTimer::singleShot(0, model.data(), [model, documentId, displayText, prompt] {
        if (!model || model->currentDocumentId() != documentId)
            return;
        model->sendExtractionMessage(displayText, prompt);
    });
}

void AIAssistantSheet::sendQuickAction(ai::WritingTaskPrompt task, const QString& selectedText)
{
    if (!m_documentId)
        return;
    const QString documentId = *m_documentId;
    const std::optional<QString> context = m_documentContext;
    QPointer<AIAssistantViewModel> model = m_viewModel.get();
    QTimer::singleShot(0, model.data(), [model, documentId, task, selectedText, context] {
        if (!model || model->currentDocumentId() != documentId)
            return;
        model->sendQuickAction(task, selectedText, context);
    });
}

void AIAssistantSheet::runSeriesQuestionAgain(const QString& question, const QString& seriesID)
{
    const std::optional<QString> selection = m_includeContextForMessage ? m_selectedText : std::nullopt;
    const std::optional<QString> documentId = m_documentId;
    const QPointer<DocumentManager> documents(m_seriesDocuments);
    QPointer<AIAssistantViewModel> model = m_viewModel.get();
    QTimer::singleShot(0, model.data(), [model, documentId, documents, question, seriesID, selection] {
        // Only for the document the sheet shows (two absent ids are equal); the result is not looked at.
        if (!model || !documents || model->currentDocumentId() != documentId)
            return;
        ParagraphIndexDatabase* index = ParagraphIndexDatabase::shared();
        if (!index)
            return;
        model->sendSeriesMessage(question, *documents, seriesID, true, *index, {}, selection);
    });
}

// ---- inserting, notices ----

void AIAssistantSheet::handleInsertToDocument(const QString& text)
{
    if (!m_onInsertToDocument)
        return;
    m_onInsertToDocument(text);
    showInsertConfirmation(tr("Text inserted at cursor"));
}

void AIAssistantSheet::handleReplaceSelection(const QString& text)
{
    if (!m_onReplaceSelection)
        return;
    m_onReplaceSelection(text);
    showInsertConfirmation(tr("Selection replaced"));
}

void AIAssistantSheet::showInsertConfirmation(const QString& message)
{
    auto* fade = static_cast<QGraphicsOpacityEffect*>(m_insertConfirmation->graphicsEffect());
    m_insertConfirmation->setText(message);
    m_insertConfirmation->adjustSize();
    // It comes down from the top edge while fading in, and leaves the same way.
    if (m_insertConfirmation->isHidden()) {
        m_insertConfirmation->move(insertConfirmationPosition(false));
        fade->setOpacity(0.0);
        m_insertConfirmation->show();
    }
    m_insertConfirmation->raise();
    AppAccessibility::motionAwareAnimation(m_insertConfirmation, "pos", insertConfirmationPosition(true),
                                           sheetInsertConfirmationCurve);
    AppAccessibility::motionAwareAnimation(fade, "opacity", 1.0, sheetInsertConfirmationCurve);
    AppAccessibility::announce(message);
    // Each insert clears the confirmation 1.5 s after itself.
    QTimer::singleShot(1500, m_insertConfirmation, [this] { hideInsertConfirmation(); });
}

void AIAssistantSheet::hideInsertConfirmation()
{
    if (m_insertConfirmation->isHidden())
        return;
    auto* fade = static_cast<QGraphicsOpacityEffect*>(m_insertConfirmation->graphicsEffect());
    QPropertyAnimation* away = AppAccessibility::motionAwareAnimation(
        m_insertConfirmation, "pos", insertConfirmationPosition(false), sheetInsertConfirmationCurve);
    AppAccessibility::motionAwareAnimation(fade, "opacity", 0.0, sheetInsertConfirmationCurve);
    if (away)
        connect(away, &QAbstractAnimation::finished, m_insertConfirmation, &QWidget::hide);
    else
        m_insertConfirmation->hide();
}

void AIAssistantSheet::setActionOutcome(const std::optional<AIActionOutcome>& outcome,
                                        std::optional<AnimationCurve> animation)
{
    const bool newTitle = outcome && (!m_actionOutcome || m_actionOutcome->title != outcome->title);
    m_actionOutcome = outcome;
    if (m_banner) {
        m_banner->hide();
        m_banner->deleteLater();
    }
    if (outcome) {
        m_banner = new AIActionOutcomeBanner(*outcome, [this] { setActionOutcome(std::nullopt); });
        m_bannerSlot->addWidget(m_banner);
        if (animation)
            aiSpringIn(m_banner);
        if (newTitle)
            AppAccessibility::announce(outcome->title);
    }
}

void AIAssistantSheet::handleCompressChat()
{
    const auto result = m_viewModel->compressCurrentSession();
    if (!result.isSuccess())
        setActionOutcome(AIActionOutcome{tr("Couldn't compress chat"), result.failureMessage.value_or(QString()),
                                         QStringLiteral("info.circle.fill"), AIActionOutcomeTone::info});
    else
        setActionOutcome(AIActionOutcome{tr("Chat compressed"),
                                         tr("This chat was compacted into a fresh thread. Continue here and your "
                                            "previous context will still be used."),
                                         QStringLiteral("arrow.triangle.branch"), AIActionOutcomeTone::info});
}

void AIAssistantSheet::showExportOptions()
{
    delete m_exportOptions;
    m_exportOptions = openChatExportOptions(this, QStringLiteral("aiSheetExportOptions"), [this](auto format) {
        m_exportOptions = nullptr;
        if (format)
            exportChat(*format);
    });
}

void AIAssistantSheet::exportChat(ai::ChatExportService::ExportFormat format)
{
    QString path;
    try {
        path = m_viewModel->createExportFile(format);
    } catch (const std::exception&) {
        return; // nothing to export, or the file could not be written: nothing is shown
    }
    m_exportURL = path;
    showExportedChat(this, path, m_shareSheet);
}

// ---- proposals ----

void AIAssistantSheet::showProposalUpdatedToast(const AIProposal& proposal)
{
    setActionOutcome(AIActionOutcome{tr("Existing entry updated"),
                                     proposal.displayTitle() + tr(" picked up the new details from this suggestion."),
                                     QStringLiteral("square.and.pencil.circle.fill"), AIActionOutcomeTone::success}, aiProposalSpring);
}

void AIAssistantSheet::showProposalAcceptedToast(const AIProposal& proposal)
{
    setActionOutcome(AIActionOutcome{tr("Suggestion added"),
                                     proposal.displayTitle() + tr(" was added to your ")
                                         + proposalKindWord(proposal.type).toLower() + tr(" notes."),
                                     QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success}, aiProposalSpring);
}

void AIAssistantSheet::acceptProposal(const AIProposal& proposal)
{
    const ProposalAcceptResult result = m_viewModel->acceptProposalWithCheck(proposal);
    using Kind = ProposalAcceptResult::Kind;
    const QString quoted = QStringLiteral("\"%1\"").arg(result.existingName);
    switch (result.kind) {
    case Kind::success:
        showProposalAcceptedToast(proposal);
        return;
    case Kind::duplicateIdentical:
        setActionOutcome(AIActionOutcome{tr("Nothing new to add"), quoted + tr(" is already tracked and up to date."),
                                         QStringLiteral("info.circle.fill"), AIActionOutcomeTone::info}, aiProposalSpring);
        return;
    case Kind::duplicate:
        openReviewAlert(proposal, tr("Add Anyway"),
                        quoted + tr(" already exists. You can update it with new details, add a separate entry, or cancel."));
        return;
    case Kind::conflicting:
        openReviewAlert(proposal, tr("Add Separate Entry"),
                        result.reason + QStringLiteral("\n\n") + quoted
                            + tr(" already exists. You can update the tracked profile, add a separate entry, or cancel."));
        return;
    case Kind::error:
        return;
    }
}

void AIAssistantSheet::openReviewAlert(const AIProposal& proposal, const QString& addTitle, const QString& message)
{
    m_duplicateProposal = proposal;
    delete m_reviewAlert;
    m_reviewAlert = new QMessageBox(QMessageBox::Question, tr("Review Suggestion"), message, QMessageBox::NoButton, this);
    m_reviewAlert->setObjectName(QStringLiteral("aiSheetReviewAlert"));
    QPushButton* update = m_reviewAlert->addButton(tr("Update Existing"), QMessageBox::AcceptRole);
    QPushButton* add = m_reviewAlert->addButton(addTitle, QMessageBox::ActionRole);
    m_reviewAlert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    m_reviewAlert->setWindowModality(Qt::WindowModal);
    connect(m_reviewAlert, &QMessageBox::finished, this, [this, update, add] {
        QMessageBox* box = m_reviewAlert;
        m_reviewAlert = nullptr;
        if (!box)
            return;
        QAbstractButton* clicked = box->clickedButton();
        box->deleteLater();
        const std::optional<AIProposal> proposal = m_duplicateProposal;
        m_duplicateProposal.reset();
        if (!proposal)
            return;
        if (clicked == update && m_viewModel->updateExistingWithProposal(*proposal))
            showProposalUpdatedToast(*proposal);
        else if (clicked == add && m_viewModel->forceAcceptProposal(*proposal))
            showProposalAcceptedToast(*proposal);
    });
    m_reviewAlert->open();
}

void AIAssistantSheet::acceptAllReadyProposals()
{
    const qint64 count = m_viewModel->acceptAllReadyProposals();
    if (count < 1)
        return;
    if (count == 1)
        setActionOutcome(AIActionOutcome{tr("1 suggestion added"), tr("The ready suggestion was added to your story notes."),
                                         QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success}, aiProposalSpring);
    else
        setActionOutcome(AIActionOutcome{QString::number(count) + tr(" suggestions added"),
                                         tr("All ready suggestions were added. Items that still need review remain in "
                                            "the list."),
                                         QStringLiteral("checkmark.circle.fill"), AIActionOutcomeTone::success}, aiProposalSpring);
}

// ---- the chat list ----

void AIAssistantSheet::showSessionList(bool show)
{
    const AnimationCurve slide = AppTheme::Animation::standard;
    m_showingSessionList = show;
    if (show) {
        refreshSessionList();
        if (m_sessionOverlay->isHidden()) {
            layoutOverlays();
            m_sessionOverlay->move(sessionListHiddenPosition());
            m_sessionOverlay->show();
        }
        m_sessionOverlay->raise();
        AppAccessibility::motionAwareAnimation(m_sessionOverlay, "pos", QPoint(0, 0), slide);
    } else if (!m_sessionOverlay->isHidden()) {
        QPropertyAnimation* away =
            AppAccessibility::motionAwareAnimation(m_sessionOverlay, "pos", sessionListHiddenPosition(), slide);
        if (away)
            connect(away, &QAbstractAnimation::finished, m_sessionOverlay, &QWidget::hide);
        else
            m_sessionOverlay->hide();
    }
}

bool AIAssistantSheet::showingSessionList() const { return m_showingSessionList; }

void AIAssistantSheet::refreshSessionList()
{
    while (m_sessionRows->count() > 1) {
        QLayoutItem* item = m_sessionRows->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto& sessions = m_viewModel->sessions();
    ChatSession* current = m_viewModel->currentSession();
    int position = 0;
    for (ChatSession* session : sessions) {
        const bool selected = current && current->id() == session->id();
        auto* row = new SessionRow(
            session, selected,
            [this, session] {
                m_viewModel->selectSession(session);
                showSessionList(false);
            },
            [this, session] {
                // Deleting reloads the list; the old rows go after this click.
                QTimer::singleShot(0, this, [this, session] { m_viewModel->deleteSession(session); });
            },
            [this, session] { QTimer::singleShot(0, this, [this, session] { m_viewModel->togglePin(session); }); });
        m_sessionRows->insertWidget(position++, row);
        // Shown now, not on the layout's next pass: the list may be on screen (sliding away or
        // back) while it is rebuilt.
        row->show();
    }
    m_sessionRows->parentWidget()->parentWidget()->parentWidget()->setVisible(!sessions.empty());
    m_sessionEmptyState->setVisible(sessions.empty());
}

std::vector<SessionRow*> AIAssistantSheet::sessionRows() const
{
    std::vector<SessionRow*> rows;
    for (int index = 0; index < m_sessionRows->count(); ++index)
        if (auto* row = qobject_cast<SessionRow*>(m_sessionRows->itemAt(index)->widget()))
            if (!row->isHidden() || m_sessionOverlay->isHidden())
                rows.push_back(row);
    return rows;
}

} // namespace mirefell
