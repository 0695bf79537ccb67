/*
 * Lays out the input rows once, then keeps the message field and the chat coordinator in step.
 * Typing writes the field's text to the coordinator and reports it through edited; text set by
 * code goes to the coordinator first, and refresh copies it to the field when the two differ. The
 * coordinator is fetched through m_chat at each use, so no handler holds one from an earlier chat.
 * Sending, retrying and extracting are left to the panel through m_actions, whose members must be
 * set before their controls are used. The provider rows appear only after bindModel, when refresh
 * finds them and the chat calls for them.
 */
#include "views/ai/AISidePanelInputBar.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIChatCoordinator.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/SeriesProviderRow.h"
#include "views/ai/UnsentMessageRow.h"
#include "views/components/DividerLine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace mirefell {

namespace {

// A row of the bar inset by `margins`, holding what `slot` is given.
QWidget* insetBox(const QMargins& margins, QVBoxLayout*& slot)
{
    // The caller gets the box to show and hide, and through `slot` the layout to fill, now or
    // later. The gaps belong to the box, so hiding it removes them together with the content. It
    // starts hidden and has no parent until it is added to a layout.
    auto* box = new QWidget;
    slot = new QVBoxLayout(box);
    slot->setContentsMargins(margins);
    slot->setSpacing(0);
    box->hide();
    return box;
}

} // namespace

AISidePanelInputBar::AISidePanelInputBar(ChatSource chat, AIChatTextSize size, Actions actions)
    : m_chat(std::move(chat))
    , m_actions(std::move(actions))
{
    const AIChatFonts fonts = AIChatFonts::forSize(size);
    setObjectName(QStringLiteral("aiInputBar"));
    // A stack without spacing: each row carries its own inset of 12 at both sides and its own
    // gaps above and below, and a hidden row takes no room at all.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* divider = new DividerLine(Qt::Horizontal);
    divider->setObjectName(QStringLiteral("aiInputBarDivider"));
    column->addWidget(divider);

    m_submissionError = new QLabel;
    m_submissionError->setObjectName(QStringLiteral("aiPanelSubmissionError"));
    m_submissionError->setWordWrap(true);
    m_submissionError->setTextFormat(Qt::PlainText);
    m_submissionError->setContentsMargins(12, 0, 12, 0);
    setAIChatTextColor(m_submissionError, ThemeColor::fixed({0.85, 0.1, 0.1}), this);
    column->addWidget(m_submissionError);
    // The offer to send the last failed submission again or to edit it, under its error.
    m_unsentRow = new UnsentMessageRow(size);
    m_unsentRow->setObjectName(QStringLiteral("aiPanelUnsentRow"));
    m_unsentRow->setContentsMargins(12, 0, 12, 0);
    m_unsentRow->hide();
    // Retrying needs the panel, while editing only moves text between the coordinator and the
    // field, so the bar does that itself in takeBackFailed.
    connect(m_unsentRow, &UnsentMessageRow::retryRequested, this, [this] { m_actions.retryLast(); });
    connect(m_unsentRow, &UnsentMessageRow::editRequested, this, &AISidePanelInputBar::takeBackFailed);
    column->addWidget(m_unsentRow);

    // A series chat without a book has its provider row where the tasks would be.
    m_seriesRowBox = insetBox(QMargins(12, 8, 12, 0), m_seriesSlot);
    column->addWidget(m_seriesRowBox);
    auto* taskArea = new AITaskShortcutArea;
    taskArea->setObjectName(QStringLiteral("aiPanelTaskArea"));
    taskArea->setHorizontalInset(12);
    taskArea->hide();
    column->addWidget(taskArea);
    // A book's chat names its provider under the tasks.
    m_providerLabelBox = insetBox(QMargins(12, 8, 12, 0), m_providerLabelSlot);
    column->addWidget(m_providerLabelBox);
    auto* contextCard = new AIContextUsageCard;
    contextCard->setObjectName(QStringLiteral("aiPanelContextCard"));
    contextCard->hide();
    // The task controls receive the card but not the box around it, so the box does not follow the
    // card by itself. refreshTasks carries the card's state over to it.
    m_contextCardBox = insetBox(QMargins(12, 6, 12, 0), m_contextCardSlot);
    m_contextCardSlot->addWidget(contextCard);
    column->addWidget(m_contextCardBox);
    m_contextCard = contextCard;
    AIChatTaskControls::Actions tasks;
    tasks.fillMessage = [this](const QString& request) { fillMessage(request); };
    tasks.extract = [this] { m_actions.extractAll(); };
    // The present value is read at the moment of the click and its opposite written, on whichever
    // chat is current then.
    tasks.toggleContext = [this] { m_chat().setIncludeDocumentContext(!m_chat().includeDocumentContext()); };
    tasks.refreshContext = [this] { m_chat().model().refreshDocumentContextArtifact(); };
    tasks.changed = [this] { m_actions.changed(); };
    // The controls work on widgets owned by the bar as children. As a member they are destroyed
    // before the QWidget base deletes those children, so they do not outlive them.
    m_taskControls = std::make_unique<AIChatTaskControls>(taskArea, contextCard, std::move(tasks));

    AIChatInputRows::MessageLook message;
    message.fieldName = QStringLiteral("aiMessageField");
    message.sendName = QStringLiteral("aiSendButton");
    message.margins = QMargins(12, 8, 12, 8);
    message.compactFieldMinimumHeight = 46;
    message.compactFieldMaximumHeight = 112;
    message.compactSendSize = 44;
    column->addLayout(m_rows.makeMessageRow(message, fonts.body));
    AIChatInputField* field = m_rows.field;
    // The coordinator gets the text before edited runs. If edited leads to a refresh in the other
    // order, refresh would find the old text in the coordinator and put it back over what was
    // typed. updateGeometry asks the layout to read the field's size hint again, as the text may
    // need another height.
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
        m_chat().setInputText(field->toPlainText());
        field->updateGeometry();
        m_actions.edited();
    });
    connect(field, &AIChatInputField::submitRequested, this, [this] {
        // Return sends only when something other than white space is there: "  " does nothing.
        // While a reply streams it does nothing either; only the button cancels.
        if (!m_chat().model().isStreaming() && !m_chat().inputText().trimmed().isEmpty())
            m_actions.send();
    });
    connect(m_rows.send, &QToolButton::clicked, this, [this] {
        AIChatCoordinator& chat = m_chat();
        // One button both sends and stops. What it does is decided by the streaming state at the
        // click, not by the look it had at the last refresh.
        if (chat.model().isStreaming()) {
            chat.cancel();
            AppAccessibility::announce(tr("AI response cancelled."));
        } else {
            m_actions.send();
        }
    });
    m_rows.addNotices(column, QMargins(12, 0, 12, 0), fonts.captionSmall);

    // Built here but kept in m_rows, which gets the chat's model in refresh. This class sets the
    // label's look and not its text.
    m_rows.errorRow = new QWidget;
    auto* errorRow = new QHBoxLayout(m_rows.errorRow);
    errorRow->setContentsMargins(12, 0, 12, 6);
    errorRow->setSpacing(6);
    errorRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, AppTheme::Colors::error), 0,
                        Qt::AlignTop);
    // A long failure keeps to two lines, the last one elided.
    auto* error = new ThemeLabel(QString(), AppTheme::Colors::error);
    error->setMaximumLines(2);
    m_rows.error = error;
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

// Can be called again for each change of chat. On the first call both pointers are null and delete
// does nothing; later a deleted row leaves its layout by itself, so the slot is empty for the new
// one. The boxes around the rows keep their visibility until the next refresh.
void AISidePanelInputBar::bindModel(AIAssistantViewModel& model)
{
    delete m_seriesProviderRow;
    m_seriesProviderRow = new SeriesProviderRow(model);
    m_seriesProviderRow->setObjectName(QStringLiteral("aiPanelSeriesProviderRow"));
    m_seriesSlot->addWidget(m_seriesProviderRow);
    delete m_providerLabel;
    m_providerLabel = new ChatProviderLabel(model);
    m_providerLabel->setObjectName(QStringLiteral("aiPanelProviderLabel"));
    m_providerLabelSlot->addWidget(m_providerLabel);
}

// Brings the rows in line with the coordinator and may be called at any time, also from a change
// the bar itself reported.
void AISidePanelInputBar::refresh(const QString& placeholder, bool seriesChat, bool hasDocument, bool compact)
{
    m_rows.setCompact(compact);
    AIChatCoordinator& chat = m_chat();
    m_submissionError->setVisible(chat.errorMessage().has_value());
    m_submissionError->setText(chat.errorMessage().value_or(QString()));
    if (chat.errorMessage())
        applyErrorFont(); // the bar may have joined the panel since
    // The last failed submission is offered for a retry while no turn of the chat runs, on
    // this surface or another.
    m_unsentRow->setVisible(chat.offersRetry());

    AIChatInputField* field = m_rows.field;
    // After typing, both texts are already equal and the field is left alone. Setting it anyway
    // would move the caret to the start and clear the undo history at each key.
    if (field->toPlainText() != chat.inputText()) {
        // Without the blocker setPlainText would run the textChanged handler, which writes the
        // same text back and calls edited in the middle of a refresh.
        const QSignalBlocker blocker(field);
        field->setPlainText(chat.inputText());
        field->moveCursor(QTextCursor::End);
    }
    const bool hasText = !chat.inputText().trimmed().isEmpty();
    // With "Hi" in the field during a running turn, hasText is true and the last argument false;
    // with only spaces both are false.
    m_rows.refresh(chat.model(), placeholder, hasText, !chat.chatIsBusy() && hasText);
    // The pointer is null until bindModel has run, so an empty box with its 8 points of gap is not
    // shown before that.
    m_seriesRowBox->setVisible(m_seriesProviderRow && seriesChat);
    m_providerLabelBox->setVisible(m_providerLabel && hasDocument);
}

void AISidePanelInputBar::refreshTasks(const AIChatTaskControls::State& state)
{
    m_taskControls->refresh(m_chat().model(), state);
    // The controls must have refreshed first, as the card's state is read here. isHidden looks at
    // the card's own flag; isVisible is also false when a parent is hidden, so with it a hidden
    // box could not come back.
    m_contextCardBox->setVisible(!m_contextCard->isHidden());
}

void AISidePanelInputBar::endTaskShortcutsOnDemand()
{
    m_taskControls->endOnDemand();
}

void AISidePanelInputBar::fillMessage(const QString& request)
{
    // The request replaces the input text in the coordinator, not in the field. The field receives
    // it when the panel answers edited with a refresh, which is why the caret is moved last.
    m_chat().setInputText(request);
    m_actions.edited();
    m_rows.field->setFocus(Qt::OtherFocusReason);
    m_rows.field->moveCursor(QTextCursor::End);
}

void AISidePanelInputBar::takeBackFailed()
{
    // With "Hello" as the failed text and more typed since, the joined text begins with "Hello"
    // and the caret goes to position 5. With no failed text the input stays as it is, and the
    // field still takes the focus.
    AIChatCoordinator& chat = m_chat();
    const QString failed = chat.failedText().value_or(QString());
    if (!failed.isEmpty())
        chat.setInputText(AIChatCoordinator::withFailedTextInFront(failed, chat.inputText()));
    // The caret goes to the end of the text taken back, so that text is in sight however
    // much was typed after it.
    m_actions.edited();
    AIChatInputField* field = m_rows.field;
    // Checked against the field itself, since it changes only through a refresh. If it does not
    // begin with the failed text, the position might lie outside the document, so the caret is
    // left where it is.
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
    // `fonts` does not cover the submission error. Its font comes from the type scale found
    // through the bar, so the new scale must be in force before this is called.
    m_rows.field->setFont(fonts.body);
    m_rows.setCaptionFont(fonts.captionSmall);
    applyErrorFont();
}

void AISidePanelInputBar::applyErrorFont()
{
    const QFont font = AppTheme::Typography::font(AppTheme::Typography::TextStyle::callout, QFont::Normal,
                                                  dynamicTypeScale(this));
    // refresh comes here each time an error is present; comparing first avoids a new layout when
    // the font is the same.
    if (m_submissionError->font() != font)
        m_submissionError->setFont(font);
}

void AISidePanelInputBar::applyColors(const QWidget* reference)
{
    // The submission error is not coloured anew here: it was given a fixed colour in the
    // constructor.
    setAIChatTextColor(m_unsentRow->note(), AppTheme::Colors::textSecondary, reference);
    setAIChatTextColor(m_rows.error, AppTheme::Colors::error, reference);
}

} // namespace mirefell
