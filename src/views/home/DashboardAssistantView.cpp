/*
 * Keeps the assistant card in step with one shared draft. Typed text goes to the coordinator's
 * starter draft, and the coordinator's change signal runs sync(), which writes the draft back to
 * the field where the two differ. The Return key and the Send button both end in send(), which
 * hands the trimmed draft to the start callback and clears it only if that callback returns true.
 * sync() alone chooses between the compact and the full form and sets what is enabled or visible,
 * so any new condition for those needs a connection to it.
 */
#include "views/home/DashboardAssistantView.h"

#include "theme/AppTheme.h"
#include "theme/ControlStyle.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "viewmodels/chat/AIAssistantWindowContextStore.h"
#include "viewmodels/chat/AIChatCoordinator.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace mirefell {

namespace {
namespace AC = AppTheme::Colors;
namespace AT = AppTheme::Typography;

constexpr int assistantCardMaxWidth = 680;

// Shared by send() and sync(), so the Send button's state and the send step agree on what counts
// as empty: a draft of only spaces or line breaks does.
QString trimmedDraft(const QString& text)
{
    return text.trimmed();
}
} // namespace

// ---- field ----------------------------------------------------------------------------------

DashboardAssistantField::DashboardAssistantField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("homeAssistantInput"));
    setPlaceholderText(tr("Ask Mirefell…"));
    setAccessibleName(tr("Start a conversation"));
    // Tab moves the focus on instead of typing a tab character, so the keyboard can get from the
    // field to the buttons.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Fixed in height: a layout gives the field the height of its sizeHint(), so growth shows only
    // because each content change calls updateGeometry().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text sits on the field drawn below it, not on the viewport's own fill.
    viewport()->setAutoFillBackground(false);
    // Grows with its content from three lines to six, then scrolls.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
}

int DashboardAssistantField::heightForLines(int lines) const
{
    // Measured as the text is laid out: each line is as tall as the document font's unrounded
    // line spacing (leading included), which the rounded figure of the widget's metrics can
    // fall short of by a pixel a line. The field scrolls once its text is taller than the
    // viewport less the document margin and one pixel, so that pixel is given too.
    const double line = QFontMetricsF(document()->defaultFont()).lineSpacing();
    const double margin = document()->documentMargin();
    const int frame = contentsMargins().top() + contentsMargins().bottom() + viewportMargins().top()
        + viewportMargins().bottom();
    // Rounded up once over the whole sum, not line by line. With a line spacing of 17.25, a
    // document margin of 4 and no frame, three lines give 51.75 + 8 = 59.75, so 60, and 61 with
    // the spare pixel.
    return frame + int(std::ceil(line * lines + 2 * margin)) + 1;
}

QSize DashboardAssistantField::sizeHint() const
{
    int lines = 0;
    // Counts lines as they are wrapped, not paragraphs: one long paragraph wrapped onto three
    // lines counts as three. A block that has not been laid out reports no lines and counts as
    // one.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    // One line of text still asks for three, and nine lines ask for six.
    return {QPlainTextEdit::sizeHint().width(), heightForLines(std::clamp(lines, 3, 6))};
}

QSize DashboardAssistantField::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), heightForLines(3)};
}

bool DashboardAssistantField::event(QEvent* event)
{
    // The frame's paint (the viewport paints the text): the shared field in place of the style's
    // sunken panel, whose dark edge all but vanishes on the dark home screen.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        ControlStyle::paintField(painter, QRectF(rect()), this, hasFocus(), isEnabled());
        // Returning here keeps the base class from drawing its own frame over the field. The text
        // is not lost, because the viewport's paint events go through viewportEvent() and not
        // through this method.
        return true;
    }
    return QPlainTextEdit::event(event);
}

// The frame is drawn from hasFocus(), so it has to be repainted when the focus comes and again
// when it goes, or the ring would be out of date.
void DashboardAssistantField::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    update(); // the focus ring
}

void DashboardAssistantField::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
}

void DashboardAssistantField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            // The break is added to the end of the draft wherever the caret is, and typing
            // goes on after it.
            QTextCursor end(document());
            // A cursor of its own leaves the widget's selection alone: selected text is not
            // replaced by the break. The moveCursor() call below then drops the selection and puts
            // the caret after the break.
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("\n"));
            moveCursor(QTextCursor::End);
            ensureCursorVisible();
        } else {
            // Return is not passed to the base class, so it adds no line break, even when send()
            // turns the request down.
            emit sendRequested();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---- card -----------------------------------------------------------------------------------

QStringList DashboardAssistantView::suggestions()
{
    // Shown as they stand, not translated.
    return {QStringLiteral("Start a new book"), QStringLiteral("Organize my series"), QStringLiteral("Brainstorm an idea")};
}

// `chat` is held by a guarded pointer, so the card can outlive it: the handlers below test m_chat
// before they use it. Either callback may be empty.
DashboardAssistantView::DashboardAssistantView(AIChatCoordinator& chat, bool panelPresented, Start start, Resume resume,
                                               QWidget* parent)
    : QWidget(parent)
    , m_chat(&chat)
    , m_panelPresented(panelPresented)
    , m_start(std::move(start))
    , m_resume(std::move(resume))
{
    setObjectName(QStringLiteral("homeAssistantCard"));
    setMaximumWidth(assistantCardMaxWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    // Compact form.
    m_compact = new QWidget;
    auto* compactLayout = new QHBoxLayout(m_compact);
    compactLayout->setContentsMargins(0, 0, 0, 0);
    m_continueConversation = new StyledButton(tr("Continue conversation"));
    m_continueConversation->setObjectName(QStringLiteral("continueConversation"));
    m_continueConversation->setSymbol(QStringLiteral("arrow.right"));
    m_continueConversation->setAccessibleDescription(tr("Focus the active AI conversation."));
    compactLayout->addWidget(m_continueConversation);
    compactLayout->addStretch(1);
    // The form was made without a parent; adding it to the layout makes the card its owner, and
    // the same holds for m_full. Both are built once and kept, and sync() only switches which one
    // shows.
    stack->addWidget(m_compact);

    // Full form.
    m_full = new QWidget;
    auto* column = new QVBoxLayout(m_full);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new ThemeLabel(tr("What would you like to work on?"), AC::textPrimary,
                                 AT::font(AT::TextStyle::title2, QFont::DemiBold));
    title->setObjectName(QStringLiteral("homeAssistantTitle"));
    column->addWidget(title);

    m_field = new DashboardAssistantField;
    column->addWidget(m_field);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(0);
    auto* note = new ThemeLabel(tr("Start a new chat. Review library changes before applying."), AC::textSecondary,
                                AT::caption());
    note->setMaximumLines(2);
    actions->addWidget(note, 1, Qt::AlignVCenter);
    actions->addSpacing(8);
    m_send = new StyledButton(tr("Send"), PrimaryButtonStyle{});
    m_send->setObjectName(QStringLiteral("homeAssistantSend"));
    m_send->setSymbol(QStringLiteral("arrow.up"));
    m_send->setAccessibleDescription(tr("Start a new conversation in the AI assistant."));
    actions->addWidget(m_send, 0, Qt::AlignVCenter);
    column->addLayout(actions);

    m_suggestionBox = new QWidget;
    m_suggestionLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_suggestionBox);
    m_suggestionLayout->setContentsMargins(0, 0, 0, 0);
    m_suggestionLayout->setSpacing(8);
    for (const QString& text : suggestions()) {
        auto* button = new StyledButton(text);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, text] {
            if (!m_chat)
                return;
            // A pick replaces whatever the draft held and sends nothing. The field then takes the
            // focus, so the author can edit the text or press Return.
            m_chat->setStarterDraft(text);
            m_field->setFocus(Qt::OtherFocusReason);
            m_field->moveCursor(QTextCursor::End);
        });
        m_suggestions.push_back(button);
        m_suggestionLayout->addWidget(button, 0, Qt::AlignLeft);
    }
    m_suggestionLayout->addStretch(1);
    // The row never holds the card wide: too narrow for it, the buttons stack instead.
    m_suggestionBox->setMinimumWidth(1);
    column->addWidget(m_suggestionBox);

    m_busyNote = new ThemeLabel(tr("AI is responding. Open the conversation to continue or stop it."), AC::textSecondary,
                                AT::font(AT::TextStyle::callout, QFont::Normal));
    m_busyNote->setObjectName(QStringLiteral("homeAssistantBusyNote"));
    static_cast<ThemeLabel*>(m_busyNote)->setMaximumLines(0);
    m_busyNote->setWordWrap(true);
    column->addWidget(m_busyNote);

    m_continueChat = new StyledButton(tr("Continue Chat"), GhostButtonStyle{});
    m_continueChat->setObjectName(QStringLiteral("homeAssistantContinueChat"));
    m_continueChat->setSymbol(QStringLiteral("bubble.left.and.bubble.right"));
    column->addWidget(m_continueChat, 0, Qt::AlignLeft);
    stack->addWidget(m_full);

    // The draft lives on the coordinator: typing writes it, and a change there shows here.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // Text that sync() puts into the field came from the coordinator, so it is not written
        // back to it.
        if (!m_syncing && m_chat)
            m_chat->setStarterDraft(m_field->toPlainText());
    });
    connect(m_field, &DashboardAssistantField::sendRequested, this, &DashboardAssistantView::send);
    connect(m_send, &QPushButton::clicked, this, &DashboardAssistantView::send);
    const auto resumeChat = [this] {
        if (m_resume)
            m_resume();
    };
    connect(m_continueConversation, &QPushButton::clicked, this, resumeChat);
    connect(m_continueChat, &QPushButton::clicked, this, resumeChat);

    // sync() takes nothing from the signals and reads all state afresh, so they may arrive in any
    // order or more than once.
    connect(&chat, &AIChatCoordinator::changed, this, &DashboardAssistantView::sync);
    AIAssistantViewModel& model = chat.model();
    connect(&model, &AIAssistantViewModel::isStreamingChanged, this, &DashboardAssistantView::sync);
    connect(&model, &AIAssistantViewModel::sessionsChanged, this, &DashboardAssistantView::sync);
    connect(&model, &AIAssistantViewModel::currentSessionChanged, this, &DashboardAssistantView::sync);
    connect(&AIAssistantWindowContextStore::shared(), &AIAssistantWindowContextStore::changed, this,
            &DashboardAssistantView::sync);
    // The connections report only later changes; a draft or an open panel that is already there is
    // shown by this first call.
    sync();
}

bool DashboardAssistantView::isCompactForm() const
{
    return m_panelPresented || AIAssistantWindowContextStore::shared().isWindowVisible();
}

void DashboardAssistantView::setPanelPresented(bool presented)
{
    if (m_panelPresented == presented)
        return;
    m_panelPresented = presented;
    sync();
}

bool DashboardAssistantView::suggestionsStacked() const
{
    return m_suggestionLayout->direction() == QBoxLayout::TopToBottom;
}

void DashboardAssistantView::send()
{
    if (!m_chat)
        return;
    const QString text = trimmedDraft(m_chat->starterDraft());
    // The Return key gets here even while the Send button is disabled, so the button's conditions
    // are tested again.
    if (m_chat->isBusy() || text.isEmpty())
        return;
    // The draft is kept when the start fails, so the author's text is not lost. m_chat is tested a
    // second time because the callback runs the owner's code, after which the coordinator may be
    // gone.
    if (m_start && m_start(text) && m_chat)
        m_chat->setStarterDraft(QString());
}

void DashboardAssistantView::sync()
{
    if (!m_chat)
        return;
    const bool compact = isCompactForm();
    m_compact->setVisible(compact);
    m_full->setVisible(!compact);
    // setPlainText() resets the caret and the undo history. Without this comparison, a change
    // signal that follows the author's own typing would throw the caret to the end at each key.
    if (m_field->toPlainText() != m_chat->starterDraft()) {
        m_syncing = true;
        m_field->setPlainText(m_chat->starterDraft());
        m_field->moveCursor(QTextCursor::End);
        m_syncing = false;
    }
    const bool busy = m_chat->isBusy();
    m_send->setEnabled(!busy && !trimmedDraft(m_chat->starterDraft()).isEmpty());
    m_busyNote->setVisible(busy);
    // Offered during a reply, and also when idle as long as there is a home conversation to go
    // back to.
    m_continueChat->setVisible(busy || m_chat->hasHomeConversation());
}

void DashboardAssistantView::arrangeSuggestions()
{
    // One row when it fits the width, else a column.
    int rowWidth = 0;
    for (StyledButton* button : m_suggestions)
        rowWidth += button->sizeHint().width();
    // The gaps lie between the buttons, one fewer than there are buttons. Widths of 130, 140 and
    // 150 with a spacing of 8 need 420 + 16 = 436: a card 436 wide keeps the row, one of 435
    // stacks it.
    rowWidth += m_suggestionLayout->spacing() * std::max(0, int(m_suggestions.size()) - 1);
    const auto direction = rowWidth <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_suggestionLayout->direction() != direction)
        m_suggestionLayout->setDirection(direction);
}

void DashboardAssistantView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeSuggestions();
}

} // namespace mirefell
