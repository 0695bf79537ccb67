/*
 * Builds three dialogs around the timeline: one collects a new event, the other two show a stored
 * event or a stored era. The new-event sheet keeps what is typed in its own fields until Add, then
 * passes it on as one draft and closes only if that succeeds. The two detail sheets share one
 * frame and hold a reference to their record; they clear and refill the frame's body from that
 * record on opening and again whenever the context reports a save. Optional values that are absent
 * get no row, box or card, so the body's layout lists exactly what the record has to show. In the
 * event sheet a single flag switches the refill between a read-only title and an editable one
 * whose keystrokes go straight into the record.
 */
#include "views/story/TimelineSheets.h"
#include "views/components/WheelFocusGuard.h"

#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/MirefellTextEditor.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/TimelineViewState.h"
#include "views/story/StorySheetSupport.h"
#include "views/story/TimelineRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

using story::SeriesCreationScope;

namespace {

// The frame both detail sheets share: "Done" leading a toolbar with the title in its middle and
// a trailing button (or, without one, a gap as wide as "Done" to keep the title centred), over a
// scrolling body whose column comes back with the buttons.
struct DetailSheetFrame {
    // Set in both variants of the frame; the sheet that asked for it makes the connections.
    QPushButton* done = nullptr;
    // Stays null when no trailing button was requested, as in the era sheet, so check it before
    // use unless you passed one.
    QPushButton* trailing = nullptr;
    // The layout installed on the scrolled widget. The sheets refill it, and its parentWidget()
    // gives them the parent for new content.
    QVBoxLayout* body = nullptr;
};

// What the optional trailing button needs: its caption and the object name it can be found by.
struct DetailSheetButton {
    QString text;
    QString objectName;
};

// Everything made here ends up parented below the sheet, so the raw pointers handed back stay
// valid as long as the sheet does and the caller deletes none of them. No signal is connected
// here.
DetailSheetFrame buildDetailSheetFrame(QDialog& sheet, const QString& objectName, const QString& title,
                                       const QString& doneText, std::optional<DetailSheetButton> trailing,
                                       int bodySpacing)
{
    DetailSheetFrame frame;
    sheet.setObjectName(objectName);
    sheet.setWindowTitle(title);
    // Window modality blocks the windows the sheet belongs to, not the whole application, so the
    // record shown can still change while the sheet is open.
    sheet.setWindowModality(Qt::WindowModal);
    sheet.resize(520, 560);
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 10, 12, 10);
    frame.done = new QPushButton(doneText, &sheet);
    frame.done->setObjectName(QStringLiteral("doneButton"));
    toolbar->addWidget(frame.done);
    auto* titleLabel = new QLabel(title, &sheet);
    titleLabel->setFont(AppTheme::Typography::headline());
    toolbar->addStretch(1);
    toolbar->addWidget(titleLabel);
    toolbar->addStretch(1);
    if (trailing) {
        frame.trailing = new QPushButton(trailing->text, &sheet);
        frame.trailing->setObjectName(trailing->objectName);
        toolbar->addWidget(frame.trailing);
    } else {
        // The stretches on both sides of the title are equal, so it is centred only if the two
        // ends are equally wide: a button with a hint of 70 gets a gap of 70. The hint is taken
        // once, from the text given at creation.
        toolbar->addSpacing(frame.done->sizeHint().width());
    }
    outer->addLayout(toolbar);
    auto* scroll = new QScrollArea(&sheet);
    // Lets the body follow the viewport's width, which is what makes wrapping labels break their
    // lines to fit instead of widening the body.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    frame.body = new QVBoxLayout(body);
    frame.body->setContentsMargins(20, 20, 20, 20);
    frame.body->setSpacing(bodySpacing);
    // The scroll area takes ownership of the body here. Its layout has to be installed before this
    // call, otherwise Qt never shows the widget.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return frame;
}

// A caption above a field, 6 points apart, as the add sheet lays out its dated fields.
QWidget* captionedField(const QString& caption, QLineEdit* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new QLabel(caption, box));
    // The callers create the field without a parent; from here the box owns it and it is deleted
    // along with the sheet.
    field->setParent(box);
    column->addWidget(field);
    return box;
}

// A rounded card on the secondary background.
// The era sheet's "Current" badge: green at 10 % in a rectangle of radius 8.
class EraCurrentBadge : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        // The colour is resolved in each paint rather than stored. The icon and text are child
        // widgets, so they draw on top of this fill.
        painter.fillPath(shape, ThemeColor::named(u"green").withOpacity(0.1).resolve(this));
    }
};

// One section of the era sheet, filled with the secondary background at a corner radius of 16. Its
// object name serves as the section's identifier: cardNames() returns these names in screen order.
class TimelineSheetCard : public QWidget {
public:
    TimelineSheetCard(const QString& name, QWidget* parent) : QWidget(parent)
    {
        setObjectName(name);
        column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
    }
    // The card's own layout, public so that whoever creates the card can set its spacing and
    // append content; the card owns it.
    QVBoxLayout* column;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(path, AppTheme::Colors::backgroundSecondary.resolve(this));
    }
};

// Makes a label whose text can be selected with the mouse and copied. Wrapping is off by default,
// which suits dates and numbers; pass true for free text, since a long unwrapped line would force
// the body wider.
ThemeLabel* sheetText(const QString& text, ThemeColor color, const QFont& font, QWidget* parent, bool wrap = false)
{
    auto* label = new ThemeLabel(text, color, font, parent);
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* symbolLabel(QStringView symbol, int size, ThemeColor tint, QWidget* parent)
{
    auto* label = new QLabel(parent);
    SymbolIcon::showOnLabel(label, symbol, size, tint);
    return label;
}

} // namespace

// ---- New Event -----------------------------------------------------------------------------------

AddTimelineEventSheet::AddTimelineEventSheet(store::ModelContext& context, std::optional<QString> documentId,
                                             std::optional<QString> seriesId, SeriesCreationScope defaultScope,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_documentId(std::move(documentId))
{
    setObjectName(QStringLiteral("addTimelineEventSheet"));
    setWindowTitle(tr("New Event"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(560, 540);
    resize(600, 620);
    // The series in force, when the store holds it; an id nothing carries counts as none.
    if (seriesId)
        if (auto all = context.fetch<WritingSeries>())
            for (WritingSeries* series : *all)
                if (series->id() == *seriesId) {
                    // Takes the first series with a matching id. The rest of the sheet works from
                    // this record and not from the id passed in, so an id that matched nothing
                    // offers no series to save to.
                    m_series = series;
                    break;
                }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The wheel scrolls the form; a picker takes it only once clicked or tabbed into.
    WheelFocusGuard::install(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* details = new QGroupBox(tr("Event Details"), body);
    auto* form = new QFormLayout(details);
    m_title = new QLineEdit(details);
    m_title->setObjectName(QStringLiteral("eventTitleField"));
    m_title->setAccessibleName(tr("Title"));
    form->addRow(tr("Title"), m_title);
    m_type = new QComboBox(details);
    m_type->setObjectName(QStringLiteral("eventTypePicker"));
    m_type->setAccessibleName(tr("Type"));
    // Each item carries the enum value as its data, which is how addEvent() reads the kind back.
    // The rows can therefore be reordered or retitled without changing what gets stored.
    for (StoryEventType type : allCases<StoryEventType>())
        m_type->addItem(SymbolIcon::icon(icon(type), TimelineColors::event(type)), displayName(type), int(type));
    // The row is looked up by its data because a row number need not equal the enum value.
    m_type->setCurrentIndex(m_type->findData(int(StoryEventType::other)));
    form->addRow(tr("Type"), m_type);
    m_storyDate = new QLineEdit;
    m_storyDate->setObjectName(QStringLiteral("eventStoryDateField"));
    m_storyDate->setPlaceholderText(tr("Day 1, Year 45…"));
    m_storyDate->setAccessibleName(tr("Story Date"));
    form->addRow(captionedField(tr("Story Date"), m_storyDate, details));
    m_flashback = new QCheckBox(tr("Flashback"), details);
    m_flashback->setObjectName(QStringLiteral("eventFlashbackToggle"));
    form->addRow(m_flashback);
    column->addWidget(details);

    auto* descriptionBox = new QGroupBox(tr("Description"), body);
    auto* descriptionColumn = new QVBoxLayout(descriptionBox);
    m_description = new MirefellTextEditor(tr("Event description"), 140, descriptionBox);
    m_description->setObjectName(QStringLiteral("eventDescriptionEditor"));
    descriptionColumn->addWidget(m_description);
    column->addWidget(descriptionBox);

    const std::optional<QString> selectedSeriesId =
        m_series ? std::optional<QString>(m_series->id()) : std::nullopt;
    // The scopes depend on m_series, so the series lookup above has to come before this.
    m_saveTo = new SaveToSection(availableScopes(), selectedSeriesId, body);
    m_saveTo->setObjectName(QStringLiteral("eventSaveToSection"));
    m_saveTo->picker()->setObjectName(QStringLiteral("eventScopePicker"));
    connect(m_saveTo, &SaveToSection::scopeChosen, this, [this](SeriesCreationScope scope) { m_scope = scope; });
    column->addWidget(m_saveTo);
    // With fewer than two scopes there is nothing to choose and the section is hidden. It still
    // exists, and m_scope is still set below, so adding works the same way.
    m_saveTo->setVisible(availableScopes().size() >= 2);

    auto* source = new QGroupBox(tr("Source"), body);
    auto* sourceColumn = new QVBoxLayout(source);
    m_chapter = new QLineEdit;
    m_chapter->setObjectName(QStringLiteral("eventChapterField"));
    m_chapter->setPlaceholderText(tr("Optional"));
    m_chapter->setAccessibleName(tr("Chapter Number"));
    sourceColumn->addWidget(captionedField(tr("Chapter Number"), m_chapter, source));
    column->addWidget(source);
    column->addStretch(1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(20, 0, 20, 16);
    outer->addLayout(footer);
    m_add = StorySheetSupport::addClosingButtons(this, footer, tr("Add"), QStringLiteral("addButton"));
    m_add->setDefault(true);
    // The title starts out empty and textChanged has not fired yet, so the button must be disabled
    // by hand here.
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &AddTimelineEventSheet::addEvent);
    // Spaces alone do not count as a title: "   " leaves the button off, " Siege " turns it on.
    connect(m_title, &QLineEdit::textChanged, this, [this] { m_add->setEnabled(!m_title->text().trimmed().isEmpty()); });
    connect(m_title, &QLineEdit::returnPressed, this, [this] {
        if (m_add->isEnabled())
            addEvent();
    });
    // Stored in the member directly and then shown in the picker, so the draft has a valid
    // starting scope even if the user never touches the section.
    m_scope = story::SeriesScopeSupport::initialCreationScope(defaultScope, m_documentId, selectedSeriesId);
    m_saveTo->setScope(m_scope);
    m_title->setFocus();
}

QAbstractButton* AddTimelineEventSheet::scopeSegment(SeriesCreationScope scope) const
{
    return m_saveTo->segment(scope);
}

// Reads m_documentId and m_series at the time of the call, and is used both to fill the picker and
// to decide whether it is shown.
std::vector<SeriesCreationScope> AddTimelineEventSheet::availableScopes() const
{
    return story::SeriesScopeSupport::availableCreationScopes(
        m_documentId, m_series ? std::optional<QString>(m_series->id()) : std::nullopt);
}

// Copies the fields into a draft and lets TimelineEventCreation store it. The dialog's accepted
// result therefore means the event was added; a failed attempt leaves the dialog open without a
// result.
void AddTimelineEventSheet::addEvent()
{
    // The same test that enables the button, repeated so that no caller can get a blank title past
    // it.
    if (m_title->text().trimmed().isEmpty())
        return;
    TimelineEventCreation::Draft draft;
    // Texts go into the draft as typed, with no trimming or parsing here: " Siege " keeps its
    // spaces and a chapter of "12" is still a string.
    draft.title = m_title->text();
    draft.type = StoryEventType(m_type->currentData().toInt());
    draft.storyDate = m_storyDate->text();
    draft.description = m_description->text();
    draft.isFlashback = m_flashback->isChecked();
    draft.chapterNumber = m_chapter->text();
    draft.scope = m_scope;
    TimelineEvent* created = nullptr;
    // A result that holds a value is the error; an empty one means success.
    if (const auto failed = TimelineEventCreation::add(m_context, draft, m_documentId, m_series, &created)) {
        // The sheet stays open with everything typed, so nothing is lost.
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    accept();
}

// ---- Event Details -------------------------------------------------------------------------------

TimelineEventDetailView::TimelineEventDetailView(store::ModelContext& context, TimelineEvent& event,
                                                 std::optional<QString> sourceLabel, QWidget* parent)
    : QDialog(parent), m_context(context), m_event(event), m_sourceLabel(std::move(sourceLabel))
{
    const DetailSheetFrame frame =
        buildDetailSheetFrame(*this, QStringLiteral("timelineEventDetailView"), tr("Event Details"), tr("Done"),
                              DetailSheetButton{tr("Edit"), QStringLiteral("editSaveButton")}, 14);
    m_done = frame.done;
    m_primary = frame.trailing;
    m_sections = frame.body;
    // Return in the title field saves; it must not also press "Done".
    m_done->setAutoDefault(false);
    m_primary->setAutoDefault(false);
    // "Done" undoes nothing: a title typed and not saved stays in the record (the autosave or the
    // save on quitting writes it).
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // One button serves both steps: it reads Edit or Save according to m_isEditing, and the
    // handler branches on the same flag.
    connect(m_primary, &QPushButton::clicked, this, &TimelineEventDetailView::primaryPressed);
    // A change made elsewhere shows at once, while editing too (the title field stays as it
    // is); a deleted event closes the sheet.
    connect(&context, &store::ModelContext::didSave, this, [this] {
        // Asked before anything else, because rebuild() reads the whole record. The sheet holds
        // only a reference, so the event object must still answer this call after it has been
        // deleted.
        if (m_event.isDeleted())
            reject();
        else
            rebuild();
    });
    // The first fill. It uses m_primary and m_sections, so both have to be assigned before this
    // point.
    rebuild();
}

// First press: switch to editing. Second press, or Return in the title field: save and go back to
// reading. The flag is always changed before rebuild(), which reads it to decide which kind of
// title row to make.
void TimelineEventDetailView::primaryPressed()
{
    if (!m_isEditing) {
        m_isEditing = true;
        rebuild();
        // The field exists only after the rebuild above, so the focus cannot be given any earlier.
        if (m_titleField)
            m_titleField->setFocus();
        return;
    }
    // The title is already in the record, so saving takes just the context. If didSave arrives
    // during this call, the sheet is still in editing mode and that rebuild keeps the field; the
    // one at the end of this method then replaces it with plain text.
    if (const auto failed = TimelineViewState::saveEdits(m_context)) {
        // Shown rather than passed over; the sheet stays editing for another try and the typed
        // title stays in the record, pending, for the next save.
        StorySheetSupport::showSaveError(this, *failed);
        return;
    }
    // Reached only after a successful save, so a failure can never leave the sheet reading "Edit"
    // over an unsaved title.
    m_isEditing = false;
    rebuild();
}

// Reads the titles from the layout itself, so the answer is what the sheet currently holds, in
// screen order. The closing stretch has no widget, and qobject_cast turns that null into a skip.
QStringList TimelineEventDetailView::sectionTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_sections->count(); ++i)
        if (auto* box = qobject_cast<QGroupBox*>(m_sections->itemAt(i)->widget()))
            titles << box->title();
    return titles;
}

void TimelineEventDetailView::rebuild()
{
    // While editing, the title field is kept across the rebuild with its cursor, its undo steps
    // and the focus.
    QLineEdit* keptField = m_isEditing ? m_titleField : nullptr;
    // Has to be read before the field is detached, since a widget taken out of its window loses
    // the focus.
    const bool keptFocus = keptField && keptField->hasFocus();
    // Detached so that clearing the sections does not take the field along with its old box. Until
    // addRow() puts it into the new form, nothing owns it.
    if (keptField)
        keptField->setParent(nullptr);
    // This can run inside the title field's own returnPressed, by way of primaryPressed(), when
    // that very field is being dropped. Deleting it on the spot would destroy the sender in the
    // middle of its signal.
    StorySheetSupport::clearLater(m_sections);
    // Reset so that no pointer to a discarded field survives. The next switch to editing then
    // finds nothing to keep and creates a new field.
    m_titleField = nullptr;
    m_primary->setText(m_isEditing ? tr("Save") : tr("Edit"));
    // The widget the layout is installed on, which is the scrolled body; new boxes are parented to
    // it directly.
    QWidget* body = m_sections->parentWidget();
    // The box joins the layout at once, so the order of calls below is the order on screen.
    const auto section = [this, body](const QString& title) {
        auto* box = new QGroupBox(title, body);
        m_sections->addWidget(box);
        auto* form = new QFormLayout(box);
        return std::pair{box, form};
    };
    // One unlabelled, wrapping row per entry. An empty list adds no box, so no heading stands over
    // nothing.
    const auto plainRows = [&](const QString& title, const QStringList& rows) {
        if (rows.isEmpty())
            return;
        auto [box, form] = section(title);
        for (const QString& row : rows)
            form->addRow(sheetText(row, AppTheme::Colors::textPrimary, AppTheme::Typography::body(), box, true));
    };

    auto [details, form] = section(tr("Event Details"));
    if (keptField) {
        m_titleField = keptField;
        // setText() moves the cursor and clears the undo steps, so it is called only when the
        // title was changed elsewhere; during normal typing the two are equal. It does not emit
        // textEdited, so the refresh is not written back to the record.
        if (m_titleField->text() != m_event.title())
            m_titleField->setText(m_event.title());
        form->addRow(tr("Title"), m_titleField);
        // Changing a widget's parent hides it, so a kept field must be shown again, and that has
        // to happen before the focus is restored.
        m_titleField->show();
        if (keptFocus)
            m_titleField->setFocus();
    } else if (m_isEditing) {
        m_titleField = new QLineEdit(m_event.title(), details);
        m_titleField->setObjectName(QStringLiteral("eventTitleField"));
        m_titleField->setAccessibleName(tr("Title"));
        // Each keystroke changes the record itself, so the list behind follows and nothing typed
        // waits in the sheet alone.
        connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString& text) {
            m_event.title = text;
            emit titleEdited();
        });
        connect(m_titleField, &QLineEdit::returnPressed, this, &TimelineEventDetailView::primaryPressed);
        form->addRow(tr("Title"), m_titleField);
    } else {
        auto* value = sheetText(m_event.title(), AppTheme::Colors::textPrimary, AppTheme::Typography::body(), details);
        value->setObjectName(QStringLiteral("eventTitleValue"));
        form->addRow(tr("Title"), value);
    }
    const StoryEventType type = m_event.type();
    auto* kind = new QWidget(details);
    kind->setObjectName(QStringLiteral("eventKindRow"));
    auto* kindRow = new QHBoxLayout(kind);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->addWidget(symbolLabel(icon(type), 16, ThemeColor::named(colorName(type)), kind));
    kindRow->addWidget(new QLabel(displayName(type), kind));
    kindRow->addStretch(1);
    form->addRow(kind);
    if (const auto date = m_event.storyDate())
        form->addRow(tr("Story Date"), sheetText(*date, AppTheme::Colors::textPrimary, AppTheme::Typography::body(), details));
    if (m_event.isFlashback()) {
        auto* flashback = new QWidget(details);
        flashback->setObjectName(QStringLiteral("eventFlashbackLabel"));
        auto* row = new QHBoxLayout(flashback);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(symbolLabel(u"arrow.counterclockwise", 14, ThemeColor::named(u"purple"), flashback));
        row->addWidget(sheetText(tr("Flashback"), ThemeColor::named(u"purple"), AppTheme::Typography::body(), flashback));
        row->addStretch(1);
        form->addRow(flashback);
    }
    if (const auto description = m_event.eventDescription()) {
        auto [box, descriptionForm] = section(tr("Description"));
        descriptionForm->addRow(sheetText(*description, AppTheme::Colors::textPrimary, AppTheme::Typography::body(), box, true));
    }
    // This label comes from the constructor and not from the event, so a rebuild shows the same
    // text again.
    if (m_sourceLabel) {
        auto [box, scopeForm] = section(tr("Scope"));
        scopeForm->addRow(tr("Saved In"), sheetText(*m_sourceLabel, AppTheme::Colors::textPrimary,
                                                    AppTheme::Typography::body(), box));
    }
    plainRows(tr("Participants"), m_event.participantIds());
    plainRows(tr("Causes"), m_event.causes());
    plainRows(tr("Consequences"), m_event.consequences());
    if (const auto chapter = m_event.chapterNumber()) {
        auto [box, sourceForm] = section(tr("Source"));
        sourceForm->addRow(tr("Chapter"), sheetText(QString::number(*chapter), AppTheme::Colors::textPrimary,
                                                     AppTheme::Typography::body(), box));
        if (const auto line = m_event.lineNumber())
            sourceForm->addRow(tr("Line"), sheetText(QString::number(*line), AppTheme::Colors::textPrimary,
                                                      AppTheme::Typography::body(), box));
    }
    // Takes up the spare height so that the boxes stay at the top with their natural size instead
    // of spreading out.
    m_sections->addStretch(1);
}

// ---- Era Details ---------------------------------------------------------------------------------

EraDetailSheet::EraDetailSheet(store::ModelContext& context, HistoricalEra& era, QWidget* parent)
    : QDialog(parent), m_era(era)
{
    // Without a trailing button the frame puts a gap there instead. The sheet only displays the
    // era, so the context is needed for nothing but its didSave signal.
    const DetailSheetFrame frame =
        buildDetailSheetFrame(*this, QStringLiteral("eraDetailSheet"), tr("Era Details"), tr("Done"), std::nullopt, 20);
    m_done = frame.done;
    m_cards = frame.body;
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(&context, &store::ModelContext::didSave, this, [this] {
        // As in the event sheet, a deleted record closes the sheet before any of its fields are
        // read.
        if (m_era.isDeleted())
            reject();
        else
            rebuild();
    });
    rebuild();
}

// Tests isHidden() and not isVisible(), which would reject every card while the sheet itself is
// not on screen. The closing stretch has no widget and is passed over.
QStringList EraDetailSheet::cardNames() const
{
    QStringList names;
    for (int i = 0; i < m_cards->count(); ++i)
        if (QWidget* card = m_cards->itemAt(i)->widget(); card && !card->isHidden())
            names << card->objectName();
    return names;
}

void EraDetailSheet::rebuild()
{
    // Nothing here can be edited, so all cards are thrown away and made again; there is no cursor
    // or focus to carry across.
    StorySheetSupport::clearLater(m_cards);
    QWidget* body = m_cards->parentWidget();
    const EraType type = m_era.eraType();
    // The same colour function the timeline uses, so the disc and the kind label match the era's
    // colour there.
    const ThemeColor color = TimelineColors::era(type);
    const auto heading = [](const QString& text, QWidget* parent) {
        return sheetText(text, AppTheme::Colors::textPrimary, AppTheme::Typography::captionSemibold(), parent);
    };

    auto* header = new TimelineSheetCard(QStringLiteral("header"), body);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(16);
    header->column->addLayout(headerRow);
    auto* disc = new QLabel(header);
    disc->setFixedSize(60, 60);
    disc->setAlignment(Qt::AlignCenter);
    {
        // 120 pixels at a ratio of 2 make 60 by 60 logical units, exactly the label's size, and
        // the disc stays sharp on dense screens. The ratio is set before the painter opens, so all
        // drawing below is in logical units.
        QPixmap pixmap(120, 120);
        pixmap.setDevicePixelRatio(2);
        // A new pixmap's contents are undefined; without this the corners around the disc could
        // show garbage.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = color.resolve(this);
        fill.setAlphaF(0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(0, 0, 60, 60));
        // The symbol is centred in the disc: (60 - 28) / 2 = 16 on each side.
        SymbolIcon::paint(painter, QRectF(16, 16, 28, 28), symbolName(type), color.resolve(this));
        // Painting has to be finished before the label takes its copy of the pixmap.
        painter.end();
        disc->setPixmap(pixmap);
    }
    headerRow->addWidget(disc);
    auto* names = new QVBoxLayout;
    names->setSpacing(6);
    names->addWidget(sheetText(m_era.name(), AppTheme::Colors::textPrimary, AppTheme::Typography::headline(), header, true));
    auto* kind = sheetText(displayName(type), color, AppTheme::Typography::body(), header);
    kind->setObjectName(QStringLiteral("eraKindLabel"));
    names->addWidget(kind);
    headerRow->addLayout(names, 1);
    m_cards->addWidget(header);

    const auto start = m_era.startDate(), end = m_era.endDate();
    // Either date is enough for the card. With a start of "Year 12" and no end it shows the
    // "Began" column alone; the arrow needs both.
    if (start || end) {
        auto* card = new TimelineSheetCard(QStringLiteral("timeline"), body);
        card->column->setSpacing(8);
        card->column->addWidget(heading(tr("Timeline"), card));
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        const auto dateColumn = [&](const QString& caption, const QString& date) {
            auto* col = new QVBoxLayout;
            col->setSpacing(2);
            col->addWidget(sheetText(caption, AppTheme::Colors::textTertiary, AppTheme::Typography::captionSmall(), card));
            col->addWidget(sheetText(date, AppTheme::Colors::textPrimary, AppTheme::Typography::body(), card));
            row->addLayout(col);
        };
        if (start)
            dateColumn(tr("Began"), *start);
        if (start && end) {
            auto* arrow = symbolLabel(u"arrow.right", 14, AppTheme::Colors::textTertiary, card);
            arrow->setObjectName(QStringLiteral("eraDateArrow"));
            row->addWidget(arrow);
        }
        if (end)
            dateColumn(tr("Ended"), *end);
        row->addStretch(1);
        // The badge belongs to the dates card, so it appears only for a current era that has at
        // least one date.
        if (m_era.isCurrentEra()) {
            auto* badge = new EraCurrentBadge(card);
            badge->setObjectName(QStringLiteral("eraCurrentBadge"));
            auto* badgeRow = new QHBoxLayout(badge);
            badgeRow->setContentsMargins(8, 6, 8, 6);
            badgeRow->setSpacing(4);
            badgeRow->addWidget(symbolLabel(u"clock.fill", 12, ThemeColor::named(u"green"), badge));
            badgeRow->addWidget(sheetText(tr("Current"), ThemeColor::named(u"green"),
                                          AppTheme::Typography::captionSemibold(), badge));
            row->addWidget(badge);
        }
        card->column->addLayout(row);
        m_cards->addWidget(card);
    }
    if (const auto description = m_era.eraDescription()) {
        auto* card = new TimelineSheetCard(QStringLiteral("description"), body);
        card->column->setSpacing(8);
        card->column->addWidget(heading(tr("Description"), card));
        card->column->addWidget(sheetText(*description, AppTheme::Colors::textSecondary, AppTheme::Typography::body(), card, true));
        m_cards->addWidget(card);
    }
    const auto beginning = m_era.beginningEvent(), ending = m_era.endingEvent();
    // One defining event is enough for the card, and each row below depends on its own value.
    if (beginning || ending) {
        auto* card = new TimelineSheetCard(QStringLiteral("moments"), body);
        card->column->setSpacing(12);
        card->column->addWidget(heading(tr("Defining Moments"), card));
        // Builds one row of symbol, caption and wrapping text. The row gets an object name of its
        // own, so the beginning and the ending can be told apart inside the card.
        const auto moment = [&](QStringView symbol, const QString& tint, const QString& caption, const QString& text,
                                const QString& name) {
            auto* row = new QWidget(card);
            row->setObjectName(name);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            // Aligned to the top, so the symbol stays beside the caption when the text below it
            // wraps over several lines.
            layout->addWidget(symbolLabel(symbol, 16, ThemeColor::named(tint), row), 0, Qt::AlignTop);
            auto* col = new QVBoxLayout;
            col->setSpacing(2);
            col->addWidget(sheetText(caption, AppTheme::Colors::textTertiary, AppTheme::Typography::captionSemibold(), row));
            col->addWidget(sheetText(text, AppTheme::Colors::textPrimary, AppTheme::Typography::body(), row, true));
            layout->addLayout(col, 1);
            card->column->addWidget(row);
        };
        if (beginning)
            moment(u"sunrise.fill", QStringLiteral("orange"), tr("Beginning"), *beginning, QStringLiteral("beginningRow"));
        if (ending)
            moment(u"sunset.fill", QStringLiteral("purple"), tr("Ending"), *ending, QStringLiteral("endingRow"));
        m_cards->addWidget(card);
    }
    if (const auto history = m_era.detailedHistory()) {
        auto* card = new TimelineSheetCard(QStringLiteral("history"), body);
        card->column->setSpacing(8);
        card->column->addWidget(heading(tr("Detailed History"), card));
        card->column->addWidget(sheetText(*history, AppTheme::Colors::textSecondary, AppTheme::Typography::body(), card, true));
        m_cards->addWidget(card);
    }
    // Keeps the cards packed at the top when they are shorter than the viewport. It has to come
    // last, after every optional card.
    m_cards->addStretch(1);
}

} // namespace mirefell
