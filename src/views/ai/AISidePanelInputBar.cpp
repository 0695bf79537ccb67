#include "views/ai/AISidePanelInputBar.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/ai/UnsentMessageRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace mirefell {

AISidePanelInputBar::AISidePanelInputBar(ChatSource chat, AIChatTextSize size, Actions actions)
    : m_chat(std::move(chat))
    , m_actions(std::move(actions))
{
    const AIChatFonts fonts = AIChatFonts::forSize(size);
    setObjectName(QStringLiteral("aiInputBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 6);
    column->setSpacing(6);

    m_submissionError = new QLabel;
    m_submissionError->setObjectName(QStringLiteral("aiPanelSubmissionError"));
    m_submissionError->setWordWrap(true);
    m_submissionError->setTextFormat(Qt::PlainText);
    setAIChatTextColor(m_submissionError, ThemeColor::fixed({0.85, 0.1, 0.1}), this);
    column->addWidget(m_submissionError);
    // The offer to send the last failed submission again or to edit it, under its error.
    m_unsentRow = new UnsentMessageRow(size);
    m_unsentRow->setObjectName(QStringLiteral("aiPanelUnsentRow"));
    m_unsentRow->hide();
    connect(m_unsentRow, &UnsentMessageRow::retryRequested, this, [this] { m_actions.retryLast(); });
    connect(m_unsentRow, &UnsentMessageRow::editRequested, this, &AISidePanelInputBar::takeBackFailed);
    column->addWidget(m_unsentRow);

    m_providerSlot = new QVBoxLayout;
    m_providerSlot->setContentsMargins(0, 2, 0, 2);
    m_providerSlot->setSpacing(0);
    column->addLayout(m_providerSlot);
    auto* taskArea = new AITaskShortcutArea;
    taskArea->setObjectName(QStringLiteral("aiPanelTaskArea"));
    taskArea->setHorizontalInset(0);
    taskArea->hide();
    column->addWidget(taskArea);
    auto* contextCard = new AIContextUsageCard;
    contextCard->setObjectName(QStringLiteral("aiPanelContextCard"));
    contextCard->hide();
    column->addWidget(contextCard);
    AIChatTaskControls::Actions tasks;
    tasks.fillMessage = [this](const QString& request) { fillMessage(request); };
    tasks.extract = [this] { m_actions.extractAll(); };
    tasks.toggleContext = [this] { m_chat().setIncludeDocumentContext(!m_chat().includeDocumentContext()); };
    tasks.refreshContext = [this] { m_chat().model().refreshDocumentContextArtifact(); };
    tasks.changed = [this] { m_actions.changed(); };
    m_taskControls = std::make_unique<AIChatTaskControls>(taskArea, contextCard, std::move(tasks));

    AIChatInputRows::MessageLook message;
    message.fieldName = QStringLiteral("aiMessageField");
    message.sendName = QStringLiteral("aiSendButton");
    column->addLayout(m_rows.makeMessageRow(message, fonts.body));
    AIChatInputField* field = m_rows.field;
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
        m_chat().setInputText(field->toPlainText());
        field->updateGeometry();
        m_actions.edited();
    });
    connect(field, &AIChatInputField::submitRequested, this, [this] {
        if (!m_chat().model().isStreaming() && !m_chat().inputText().trimmed().isEmpty())
            m_actions.send();
    });
    connect(m_rows.send, &QToolButton::clicked, this, [this] {
        AIChatCoordinator& chat = m_chat();
        if (chat.model().isStreaming()) {
            chat.stopReply();
            AppAccessibility::announce(tr("AI response cancelled."));
        } else {
            m_actions.send();
        }
    });
    m_rows.addNotices(column, QMargins(), fonts.captionSmall);

    m_rows.errorRow = new QWidget;
    auto* errorRow = new QHBoxLayout(m_rows.errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    errorRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, AppTheme::Colors::error), 0,
                        Qt::AlignTop);
    m_rows.error = new QLabel;
    m_rows.error->setObjectName(QStringLiteral("aiPanelErrorLabel"));
    m_rows.error->setWordWrap(true);
    m_rows.error->setTextFormat(Qt::PlainText);
    m_rows.error->setFont(fonts.captionSmall);
    errorRow->addWidget(m_rows.error, 1);
    m_rows.openSettings = new QPushButton(tr("Open AI Settings"));
    connect(m_rows.openSettings, &QPushButton::clicked, this, [this] { m_actions.showSettings(); });
    errorRow->addWidget(m_rows.openSettings);
    column->addWidget(m_rows.errorRow);
}

AISidePanelInputBar::~AISidePanelInputBar() = default;

void AISidePanelInputBar::bindModel(AIAssistantViewModel& model)
{
    delete m_seriesProviderRow;
    m_seriesProviderRow = new SeriesProviderRow(model);
    m_seriesProviderRow->setObjectName(QStringLiteral("aiPanelSeriesProviderRow"));
    m_providerSlot->addWidget(m_seriesProviderRow);
    delete m_providerLabel;
    m_providerLabel = new ChatProviderLabel(model);
    m_providerLabel->setObjectName(QStringLiteral("aiPanelProviderLabel"));
    m_providerSlot->addWidget(m_providerLabel);
}

void AISidePanelInputBar::refresh(const QString& placeholder, bool seriesChat, bool hasDocument)
{
    AIChatCoordinator& chat = m_chat();
    m_submissionError->setVisible(chat.errorMessage().has_value());
    m_submissionError->setText(chat.errorMessage().value_or(QString()));
    if (chat.errorMessage())
        applyErrorFont(); // the bar may have joined the panel since
    // The last failed submission is offered for a retry while no turn of the chat runs, on
    // this surface or another.
    m_unsentRow->setVisible(chat.offersRetry());

    AIChatInputField* field = m_rows.field;
    if (field->toPlainText() != chat.inputText()) {
        const QSignalBlocker blocker(field);
        field->setPlainText(chat.inputText());
        field->moveCursor(QTextCursor::End);
    }
    const bool hasText = !chat.inputText().trimmed().isEmpty();
    m_rows.refresh(chat.model(), placeholder, hasText, !chat.chatIsBusy() && hasText);
    if (m_seriesProviderRow)
        m_seriesProviderRow->setVisible(seriesChat);
    if (m_providerLabel)
        m_providerLabel->setVisible(hasDocument);
}

void AISidePanelInputBar::refreshTasks(const AIChatTaskControls::State& state)
{
    m_taskControls->refresh(m_chat().model(), state);
}

void AISidePanelInputBar::fillMessage(const QString& request)
{
    m_chat().setInputText(request);
    m_actions.edited();
    m_rows.field->setFocus(Qt::OtherFocusReason);
    m_rows.field->moveCursor(QTextCursor::End);
}

void AISidePanelInputBar::takeBackFailed()
{
    AIChatCoordinator& chat = m_chat();
    const QString failed = chat.failedText().value_or(QString());
    if (!failed.isEmpty())
        chat.setInputText(AIChatCoordinator::withFailedTextInFront(failed, chat.inputText()));
    // The caret goes to the end of the text taken back, so that text is in sight however
    // much was typed after it.
    m_actions.edited();
    AIChatInputField* field = m_rows.field;
    if (!failed.isEmpty() && field->toPlainText().startsWith(failed)) {
        QTextCursor caret(field->document());
        caret.setPosition(int(failed.size()));
        field->setTextCursor(caret);
        field->ensureCursorVisible();
    }
    field->setFocus(Qt::OtherFocusReason);
}

void AISidePanelInputBar::applyFonts(const AIChatFonts& fonts)
{
    m_rows.field->setFont(fonts.body);
    m_rows.setCaptionFont(fonts.captionSmall);
    applyErrorFont();
}

void AISidePanelInputBar::applyErrorFont()
{
    const QFont font = AppTheme::Typography::font(AppTheme::Typography::TextStyle::callout, QFont::Normal,
                                                  dynamicTypeScale(this));
    if (m_submissionError->font() != font)
        m_submissionError->setFont(font);
}

void AISidePanelInputBar::applyColors(const QWidget* reference)
{
    setAIChatTextColor(m_unsentRow->note(), AppTheme::Colors::textSecondary, reference);
    setAIChatTextColor(m_rows.error, AppTheme::Colors::error, reference);
}

} // namespace mirefell
