/*
 * Stacks the bar's rows in one column and ties their signals to the view model or to the callbacks
 * the sheet supplies. Typing, Return and the task controls reach the sheet through those
 * callbacks, while stopping a reply, dismissing an error and refreshing the document context go
 * straight to the model. State comes back through refresh() and refreshTasks(), which the sheet
 * has to call, since nothing here listens to the model itself. The message field is the one store
 * of the draft text; text() and setText() read and write it directly.
 */
#include "views/ai/AIAssistantSheetInputBar.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/AIAssistantViewModel.h"
#include "views/ai/AIChatInputField.h"
#include "views/ai/AIChatSurfaceParts.h"
#include "views/ai/AIContextUsageCard.h"
#include "views/ai/AITaskShortcutArea.h"
#include "views/ai/SeriesProviderRow.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace mirefell {

namespace {

// The chat error row: the error colour at a tenth of its strength behind the row.
class SheetErrorRow : public QWidget {
protected:
    // The colour is resolved at each paint against this widget, so no palette entry has to be
    // renewed when the appearance changes.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::Colors::error.withOpacity(0.1).resolve(this));
    }
};

// The field's placeholder, drawn 16 points from its leading edge and 20 from its top in the
// field's font, while the field is empty. It lies over the field and takes no clicks.
class SheetFieldPlaceholder : public QWidget {
public:
    // As a child of the field it is destroyed with it, which makes the plain pointer back to the
    // field sufficient.
    explicit SheetFieldPlaceholder(AIChatInputField* field)
        : QWidget(field)
        , m_field(field)
    {
        setObjectName(QStringLiteral("aiSheetMessagePlaceholder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The editor's own placeholder gives way to this one.
        QPalette colours = field->palette();
        // Only the colour is cleared. The placeholder text stays set on the field, and
        // paintEvent() below reads it from there.
        colours.setColor(QPalette::PlaceholderText, Qt::transparent);
        field->setPalette(colours);
        field->installEventFilter(this);
        connect(field, &QPlainTextEdit::textChanged, this, qOverload<>(&QWidget::update));
        setGeometry(field->rect());
        raise();
    }
    static constexpr QPoint origin{16, 20};

protected:
    // Follows the field's size and passes the event on, so the field still handles its own resize.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::Resize)
            setGeometry(m_field->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        // A single space already makes the document non-empty and hides the placeholder, although
        // such a text does not count as something to send.
        const QString text = m_field->placeholderText();
        if (text.isEmpty() || !m_field->document()->isEmpty())
            return;
        QPainter painter(this);
        painter.setFont(m_field->font());
        // The colour of the palette the field sits in, which follows the appearance.
        const QWidget* around = m_field->parentWidget();
        painter.setPen((around ? around->palette() : QApplication::palette()).color(QPalette::PlaceholderText));
        // The leading inset is repeated on the trailing side: in a field 300 wide the text wraps
        // at 300 - 16 - 16 = 268.
        const QRect area = rect().adjusted(origin.x(), origin.y(), -origin.x(), 0);
        painter.drawText(area, Qt::AlignLeading | Qt::AlignTop | Qt::TextWordWrap, text);
    }

private:
    AIChatInputField* m_field;
};

} // namespace

// The callbacks are called without a test for being set, so the sheet must supply all of them; an
// empty std::function throws when called. The order in which rows are added here is their order
// from top to bottom.
AIAssistantSheetInputBar::AIAssistantSheetInputBar(AIAssistantViewModel& model, const AIChatFonts& fonts,
                                                   Actions actions)
    : m_model(model)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("aiSheetInputBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setAIChatTextColor(line, AppTheme::Colors::divider);
    column->addWidget(line);

    m_seriesProviderRow = new SeriesProviderRow(m_model);
    m_seriesProviderRow->setObjectName(QStringLiteral("aiSheetSeriesProviderRow"));
    m_seriesProviderRow->setContentsMargins(12, 8, 12, 0);
    column->addWidget(m_seriesProviderRow);
    // The task area and the context card below start hidden and are handed to m_taskControls,
    // which refreshTasks() drives.
    auto* taskArea = new AITaskShortcutArea;
    taskArea->setObjectName(QStringLiteral("aiSheetTaskArea"));
    taskArea->setHorizontalInset(16);
    taskArea->setContentsMargins(0, 8, 0, 6);
    taskArea->hide();
    column->addWidget(taskArea);
    m_providerLabel = new ChatProviderLabel(m_model);
    m_providerLabel->setObjectName(QStringLiteral("aiSheetProviderLabel"));
    m_providerLabel->setContentsMargins(12, 8, 12, 0);
    column->addWidget(m_providerLabel);
    auto* contextCard = new AIContextUsageCard;
    contextCard->setObjectName(QStringLiteral("aiSheetContextCard"));
    contextCard->hide();
    auto* cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(16, 8, 16, 0);
    cardRow->addWidget(contextCard);
    column->addLayout(cardRow);

    AIChatTaskControls::Actions tasks;
    // The message field is made further down, so the lambda looks it up in m_rows when it runs.
    // Filling it also fires textChanged, and the sheet hears of it as of typed text.
    tasks.fillMessage = [this](const QString& request) {
        setText(request);
        m_rows.field->setFocus(Qt::OtherFocusReason);
    };
    tasks.extract = [this] { m_actions.extractAll(); };
    tasks.toggleContext = [this] { m_actions.toggleContext(); };
    tasks.refreshContext = [this] { m_model.refreshDocumentContextArtifact(); };
    tasks.changed = [this] { m_actions.changed(); };
    m_taskControls = std::make_unique<AIChatTaskControls>(taskArea, contextCard, std::move(tasks));

    AIChatInputRows::MessageLook message;
    message.fieldName = QStringLiteral("aiSheetMessageField");
    message.sendName = QStringLiteral("aiSheetSendButton");
    message.margins = QMargins(16, 16, 16, 16);
    message.spacing = 12;
    message.fieldMinimumHeight = 40;
    message.fieldMaximumHeight = 120;
    message.sendSize = 40;
    column->addLayout(m_rows.makeMessageRow(message, fonts.body));
    m_rows.send->setSymbolSizes(14, 16);
    // The sheet's field: 12 points around the text on a plate of radius 20; a Return with
    // nothing to send (blank text, a reply streaming) is left to the editor.
    AIChatInputField* field = m_rows.field;
    field->setPlate(12, 20);
    new SheetFieldPlaceholder(field);
    // Shared by the field's send condition and the submit handler, so both follow one rule. Text
    // of only spaces or line breaks trims to nothing and is not sent.
    const auto canSend = [this] { return !m_model.isStreaming() && !text().trimmed().isEmpty(); };
    field->setSendCondition(canSend);
    // updateGeometry() makes the layout ask for the field's size again, so it can grow with its
    // text between the 40 and 120 set above. This also runs when setText() changes the text.
    connect(field, &QPlainTextEdit::textChanged, this, [this] {
        m_rows.field->updateGeometry();
        m_actions.edited();
    });
    connect(field, &AIChatInputField::submitRequested, this, [this, canSend] {
        if (canSend())
            m_actions.send();
    });
    // One button both sends and stops. The model is asked at the moment of the click, so the
    // action follows the actual state and not the symbol last drawn.
    connect(m_rows.send, &QToolButton::clicked, this, [this] {
        if (m_model.isStreaming()) {
            m_model.cancelStreaming();
            AppAccessibility::announce(tr("AI response cancelled."));
        } else {
            m_actions.send();
        }
    });
    m_rows.addNotices(column, QMargins(16, 0, 16, 0), fonts.caption);
    // Here a notice's symbol sits level with the middle of its text.
    for (QWidget* row : {m_rows.contextNoticeRow, m_rows.historyNoticeRow})
        if (QLayoutItem* symbol = row->layout()->itemAt(0))
            symbol->setAlignment(Qt::AlignVCenter);

    // The error widgets are stored in m_rows; this class sets neither the message nor the row's
    // visibility after building them.
    m_rows.errorRow = new SheetErrorRow;
    m_rows.errorRow->setObjectName(QStringLiteral("aiSheetErrorRow"));
    auto* errorRow = new QHBoxLayout(m_rows.errorRow);
    errorRow->setContentsMargins(16, 8, 16, 8);
    errorRow->setSpacing(8);
    errorRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12, AppTheme::Colors::error));
    m_rows.error = new ThemeLabel(QString(), AppTheme::Colors::error, fonts.caption);
    m_rows.error->setObjectName(QStringLiteral("aiSheetErrorLabel"));
    m_rows.error->setWordWrap(true);
    // Without this QLabel guesses the format, and an error message containing tags would be
    // rendered as rich text.
    m_rows.error->setTextFormat(Qt::PlainText);
    errorRow->addWidget(m_rows.error, 1);
    m_rows.openSettings = new QPushButton(tr("Open AI Settings"));
    // Push buttons in a dialog are auto-default, so a Return could press this one; the same holds
    // for the dismiss button.
    m_rows.openSettings->setAutoDefault(false);
    connect(m_rows.openSettings, &QPushButton::clicked, this, [this] { m_actions.openSettings(); });
    errorRow->addWidget(m_rows.openSettings);
    m_dismissError = new QPushButton(tr("Dismiss"));
    m_dismissError->setObjectName(QStringLiteral("aiSheetDismissError"));
    m_dismissError->setFlat(true);
    m_dismissError->setAutoDefault(false);
    QFont dismissFont = fonts.caption;
    dismissFont.setWeight(QFont::DemiBold);
    m_dismissError->setFont(dismissFont);
    setAIChatTextColor(m_dismissError, AppTheme::Colors::error);
    connect(m_dismissError, &QPushButton::clicked, this, [this] { m_model.dismissChatError(); });
    errorRow->addWidget(m_dismissError);
    column->addWidget(m_rows.errorRow);
}

AIAssistantSheetInputBar::~AIAssistantSheetInputBar() = default;

QString AIAssistantSheetInputBar::text() const { return m_rows.field->toPlainText(); }

// The early return matters because setPlainText() resets the caret and the undo history and fires
// textChanged, which would report an edit to the sheet.
void AIAssistantSheetInputBar::setText(const QString& text)
{
    AIChatInputField* field = m_rows.field;
    if (field->toPlainText() == text)
        return;
    field->setPlainText(text);
    field->moveCursor(QTextCursor::End);
}

// The two flags are independent: when both are false, neither the series provider row nor the
// provider label shows.
void AIAssistantSheetInputBar::refresh(const QString& placeholder, bool seriesOnly, bool hasDocument)
{
    const bool hasText = !text().trimmed().isEmpty();
    m_rows.refresh(m_model, placeholder, hasText, hasText);
    // The placeholder repaints itself on textChanged, but a new placeholder text does not fire
    // that signal. The overlay is found by its object name, which must match the one set in its
    // constructor.
    if (auto* shown = m_rows.field->findChild<QWidget*>(QStringLiteral("aiSheetMessagePlaceholder")))
        shown->update(); // the text may have changed
    m_seriesProviderRow->setVisible(seriesOnly);
    m_providerLabel->setVisible(hasDocument);
}

void AIAssistantSheetInputBar::refreshTasks(const AIChatTaskControls::State& state)
{
    m_taskControls->refresh(m_model, state);
}

// The placeholder reads the field's font when it paints, so it needs no call here.
void AIAssistantSheetInputBar::applyFonts(const AIChatFonts& fonts)
{
    m_rows.field->setFont(fonts.body);
    m_rows.setCaptionFont(fonts.caption);
}

void AIAssistantSheetInputBar::applyColors(const QWidget* reference)
{
    setAIChatTextColor(m_dismissError, AppTheme::Colors::error, reference);
}

} // namespace mirefell
