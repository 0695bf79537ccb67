/*
 * Builds a window-modal form from a RecordFormSpec and writes its values into a new or an existing
 * record. add() and edit() are the ways in: both construct the dialog, let build() make one
 * control per field, set the starting state and call refresh(). m_controls and m_moved run
 * parallel to m_spec.fields, so one index fits all three. makeControl(), valueOf() and setValue()
 * must agree on the widget behind each field type, since the last two cast without checking.
 * confirm() saves, then emits saved and closes; a failed save leaves the form open with its
 * values.
 */
#include "views/worldbuilding/RecordFormDialog.h"

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "platform/store/Record.h"
#include "theme/AppTheme.h"
#include "theme/MirefellTextEditor.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/story/StoryBibleSaves.h"
#include "views/components/SaveToSection.h"
#include "views/components/SpokenValueSlider.h"
#include "views/components/WheelFocusGuard.h"
#include "views/story/StorySheetSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

using story::SeriesCreationScope;

namespace {

// A multi-line field that shows `fromLines` lines when it holds fewer, grows with its text (its
// wrapped lines counted) up to `toLines`, and scrolls beyond.
class LineRangeTextEdit : public QPlainTextEdit {
public:
    // Needs fromLines <= toLines, as std::clamp is undefined otherwise. The vertical policy is
    // Fixed because fit() sets the height itself, and a layout must not stretch the field.
    LineRangeTextEdit(int fromLines, int toLines, QWidget* parent)
        : QPlainTextEdit(parent), m_fromLines(fromLines), m_toLines(toLines)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QPlainTextEdit::textChanged, this, &LineRangeTextEdit::fit);
        // A width change rewraps the text.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &LineRangeTextEdit::fit);
        fit();
    }
    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), heightFor(shownLines())}; }
    QSize minimumSizeHint() const override { return {QPlainTextEdit::minimumSizeHint().width(), heightFor(m_fromLines)}; }

private:
    // Counts lines as laid out, so a wrapped paragraph counts more than once: paragraphs of 1, 1
    // and 2 lines give 4. A block that has no lines yet counts as 1, so an empty field comes to 1
    // and is raised to m_fromLines.
    int shownLines() const
    {
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        return std::clamp(lines, m_fromLines, m_toLines);
    }
    // Turns a number of lines into a widget height by adding the frame and document margin twice,
    // the contents margins and 2 spare pixels. Three lines of 16 with a frame of 1, a document
    // margin of 4 and contents margins of 1 give 48 + 10 + 2 + 2 = 62.
    int heightFor(int lines) const
    {
        const QMargins margins = contentsMargins();
        return lines * fontMetrics().lineSpacing() + 2 * (frameWidth() + int(document()->documentMargin()))
               + margins.top() + margins.bottom() + 2;
    }
    void fit()
    {
        // Setting the height can bring another size change from the document, which calls fit()
        // again; the test below ends that round. It also compares the minimum height, because a
        // field may happen to have the right height without being fixed to it yet.
        const int height = heightFor(shownLines());
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }
    int m_fromLines;
    int m_toLines;
};

// A single-line field that asks for room to show its whole prompt, so a sheet sized by its form
// does not cut the examples a prompt gives.
class PromptLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Widens the hint only, so a layout may still make the field narrower. A prompt 300 pixels
    // wide with no margins asks for 316; a shorter prompt leaves the usual hint as it is.
    QSize sizeHint() const override
    {
        QSize hint = QLineEdit::sizeHint();
        if (!placeholderText().isEmpty()) {
            const QMargins margins = textMargins() + contentsMargins();
            hint.setWidth(std::max(hint.width(), fontMetrics().horizontalAdvance(placeholderText()) + margins.left()
                                                     + margins.right() + 16));
        }
        return hint;
    }
};

// The form's scroll area asks for the whole of its content, so a sheet opens at the size of its
// form (the window system keeps a tall one within the screen, and the form then scrolls).
class ContentScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // QScrollArea limits its own hint to a size based on the font, which would open a long form
    // too small. The width of the vertical scroll bar is included so that the rows still fit
    // beside it when it appears.
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return widget()->sizeHint() + QSize(frame + verticalScrollBar()->sizeHint().width(), frame);
    }
};

// A section of the grouped form style: its header above a rounded box holding the rows.
QWidget* groupedSection(const QString& header, QWidget** box, QWidget* parent)
{
    // Two widgets come back: the return value is the whole section, for the caller's column, and
    // `*box` is the inner frame on which the caller sets the form layout. The section already has
    // a layout of its own, so the rows cannot go on it directly.
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new ThemeLabel(header, AppTheme::Colors::textSecondary, AppTheme::Typography::captionSemibold(),
                                     section));
    auto* frame = new QFrame(section);
    frame->setObjectName(QStringLiteral("formSectionBox"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
    column->addWidget(frame);
    *box = frame;
    return section;
}

} // namespace

// Opens the form for a new record; the caller gets the dialog unshown. Document and series are set
// before build() because the "Save To" section is made from them. A series id that matches
// nothing, or a failed fetch, leaves m_series null, and the form then works as if no series had
// been given.
RecordFormDialog* RecordFormDialog::add(store::ModelContext& context, RecordFormSpec blueprint,
                                        std::optional<QString> documentId, std::optional<QString> seriesId,
                                        SeriesCreationScope defaultScope, QWidget* parent)
{
    auto* dialog = new RecordFormDialog(context, std::move(blueprint), nullptr, parent);
    dialog->m_documentId = std::move(documentId);
    if (seriesId)
        if (auto all = context.fetch<WritingSeries>())
            for (WritingSeries* series : *all)
                if (series->id() == *seriesId) {
                    dialog->m_series = series;
                    break;
                }
    dialog->build();
    // The suggested scope when it is offered here, else the first offered one.
    const auto scopes = dialog->availableScopes();
    // scopes.front() relies on at least one scope being offered.
    dialog->m_scope =
        std::find(scopes.begin(), scopes.end(), defaultScope) != scopes.end() ? defaultScope : scopes.front();
    dialog->m_saveTo->setScope(dialog->m_scope);
    dialog->refresh();
    return dialog;
}

// Opens the form on an existing record, which is held by pointer and must outlive the dialog.
// build() first fills the controls with the spec's initial values; a field without a load function
// keeps them.
RecordFormDialog* RecordFormDialog::edit(store::ModelContext& context, RecordFormSpec blueprint, store::Record& record,
                                         QWidget* parent)
{
    auto* dialog = new RecordFormDialog(context, std::move(blueprint), &record, parent);
    dialog->build();
    for (std::size_t i = 0; i < dialog->m_spec.fields.size(); ++i) {
        const FormField& field = dialog->m_spec.fields[i];
        if (field.load)
            dialog->setValue(field, dialog->m_controls[i], field.load(record));
    }
    // Loading is not an edit: the flags start clear, so a field with storeOnlyWhenChanged is
    // written back only after the author moves it.
    std::fill(dialog->m_moved.begin(), dialog->m_moved.end(), false);
    // Needed once more after loading, since a toggle set may have been filled before or after the
    // picker it depends on, and its boxes trigger no refresh of their own.
    dialog->refresh();
    return dialog;
}

RecordFormDialog::RecordFormDialog(store::ModelContext& context, RecordFormSpec blueprint, store::Record* record,
                                   QWidget* parent)
    : QDialog(parent), m_context(context), m_spec(std::move(blueprint)), m_record(record)
{
    setObjectName(m_spec.objectName);
    setWindowTitle(m_spec.title);
    setWindowModality(Qt::WindowModal);
}

// Worked out from m_documentId and m_series at each call, so both must be set before build() or
// add() asks.
std::vector<SeriesCreationScope> RecordFormDialog::availableScopes() const
{
    return story::SeriesScopeSupport::availableCreationScopes(
        m_documentId, m_series ? std::optional<QString>(m_series->id()) : std::nullopt);
}

// Makes the whole form once, in spec order: sections and controls, the "Save To" section, the
// scroll area, then the buttons and the size. The confirm button comes after the controls, and
// refresh() does nothing until it exists.
void RecordFormDialog::build()
{
    auto* outer = new QVBoxLayout(this);
    // The shared sheet padding; a grouped form instead runs to the sheet's edges and insets its
    // sections itself, leaving the title and the buttons their own margins.
    const int padding = m_spec.grouped ? 0 : 20;
    outer->setContentsMargins(padding, padding, padding, padding);
    outer->setSpacing(12);
    auto* title = new ThemeLabel(m_spec.title, AppTheme::Colors::textPrimary, AppTheme::Typography::headline(), this);
    if (m_spec.grouped)
        title->setContentsMargins(20, 16, 20, 0);
    outer->addWidget(title);
    auto* scroll = new ContentScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    if (m_spec.grouped)
        column->setContentsMargins(20, 4, 20, 12);
    else
        column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    QWidget* section = nullptr;
    QString sectionTitle;
    QFormLayout* form = nullptr;
    m_controls.assign(m_spec.fields.size(), nullptr);
    m_moved.assign(m_spec.fields.size(), false);
    for (std::size_t i = 0; i < m_spec.fields.size(); ++i) {
        FormField& field = m_spec.fields[i];
        // A new section starts whenever the title differs from that of the field before, so
        // sections A, A, B, A give three boxes, two of them titled A; fields of one section must
        // stand together. The test for a null section opens the first box even when its title is
        // empty, which would otherwise equal the empty sectionTitle and leave `form` null.
        if (!section || sectionTitle != field.section) {
            QWidget* holder = nullptr;
            if (m_spec.grouped) {
                holder = groupedSection(field.section, &section, body);
            } else {
                // A group box is both the widget in the column and the holder of the rows, so the
                // two pointers are the same here.
                section = holder = new QGroupBox(field.section, body);
            }
            holder->setObjectName(QStringLiteral("section_") + field.section);
            sectionTitle = field.section;
            form = new QFormLayout(section);
            form->setRowWrapPolicy(QFormLayout::WrapLongRows);
            column->addWidget(holder);
            m_sections.push_back(field.section);
        }
        QWidget* control = makeControl(field, section);
        m_controls[i] = control;
        const bool labelAbove = field.type == FormField::Type::multiLine || field.type == FormField::Type::editor
                                || field.type == FormField::Type::slider || field.type == FormField::Type::toggleSet
                                || field.type == FormField::Type::commaList || field.captionAbove;
        // A check box shows the label as its own text, so a caption beside it would say it twice.
        if (field.type == FormField::Type::toggle || field.label.isEmpty()) {
            form->addRow(control);
        } else if (labelAbove) {
            // The caption stands 4 points above its control, closer than the rows are apart.
            auto* stack = new QWidget(section);
            auto* rows = new QVBoxLayout(stack);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(4);
            auto* label = new ThemeLabel(field.label, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(),
                                         stack);
            label->setBuddy(control);
            rows->addWidget(label);
            rows->addWidget(control);
            form->addRow(stack);
        } else {
            form->addRow(field.label, control);
        }
    }

    // "Save To": the last section, only when both scopes can be chosen.
    if (isAddForm()) {
        auto* saveTo = new SaveToSection({SeriesCreationScope::thisBook, SeriesCreationScope::sharedSeries},
                                         m_series ? std::optional<QString>(m_series->id()) : std::nullopt, body);
        saveTo->setObjectName(QStringLiteral("saveToSection"));
        connect(saveTo, &SaveToSection::scopeChosen, this, [this](SeriesCreationScope scope) { m_scope = scope; });
        column->addWidget(saveTo);
        m_saveTo = saveTo;
        // An add form has the section even when there is nothing to choose; it is merely hidden.
        // So saveToSection() may return a hidden widget.
        saveTo->setVisible(availableScopes().size() >= 2);
        // The dialog is not shown yet, so isVisible() would be false here. isVisibleTo() tells
        // whether the section will appear along with the dialog, and its title is listed only
        // then.
        if (saveTo->isVisibleTo(this))
            m_sections.push_back(saveTo->title());
    }
    column->addStretch(1);
    scroll->setWidget(body);
    // A field that grows (a multi-line field taking more lines) makes the sheet taller with it.
    body->installEventFilter(this);
    outer->addWidget(scroll, 1);
    // A form taller than its sheet scrolls: whichever field takes the focus, by Tab, a click or
    // a shortcut, is brought into view whole (not only its text cursor, as the scroll area
    // would do for a multi-line field).
    connect(qApp, &QApplication::focusChanged, scroll, [scroll, body](QWidget*, QWidget* now) {
        // The signal reports focus changes across the application, and null when focus leaves it.
        // isAncestorOf() also accepts a widget nested inside a control, such as the editor within
        // a styled field.
        if (!now || !body->isAncestorOf(now))
            return;
        const QRect shown(now->mapTo(body, QPoint()), now->size());
        // The margins are half the field's size plus 4, measured from its centre: a field 200
        // pixels tall asks for 104 above and below, so the whole of it and a small border.
        scroll->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + 4, shown.height() / 2 + 4);
    });
    // The wheel scrolls the form; it turns a picker or the slider only once it has the focus.
    WheelFocusGuard::install(this);

    QVBoxLayout* buttonRow = outer;
    if (m_spec.grouped) {
        buttonRow = new QVBoxLayout;
        buttonRow->setContentsMargins(20, 0, 20, 16);
        outer->addLayout(buttonRow);
    }
    m_confirm = StorySheetSupport::addClosingButtons(this, buttonRow, isAddForm() ? tr("Create") : tr("Save"),
                                                     QStringLiteral("confirmButton"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &RecordFormDialog::confirm);
    // A fixed size overrides the other two. An ideal size below the minimum is raised to it, as
    // resize() keeps to the minimum set just before.
    if (m_spec.fixedSize.isValid()) {
        setFixedSize(m_spec.fixedSize);
    } else {
        if (m_spec.minimumSize.isValid())
            setMinimumSize(m_spec.minimumSize);
        // Without a size of its own the sheet takes its form's size when it is shown.
        if (m_spec.idealSize.isValid())
            resize(m_spec.idealSize);
    }
    // The keyboard starts in the name (else the first field): the scroll area ahead of it in
    // the focus chain would otherwise take what the author types.
    QWidget* first = control(QStringLiteral("nameField"));
    if (!first && !m_controls.empty())
        first = m_controls.front();
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

// The body gets a LayoutRequest when the size hint of something in its layout changes. The
// follow-up is queued so that the layout has dealt with the request before the sheet is measured,
// and the event itself is passed on untouched. Before the sheet is shown there is nothing to
// follow.
bool RecordFormDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && isVisible())
        QMetaObject::invokeMethod(this, &RecordFormDialog::followContent, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void RecordFormDialog::followContent()
{
    // Only a sheet without a size of its own follows its form, and only upwards, within the
    // room the window system gives a new window (a third of the screen is left free).
    if (m_spec.fixedSize.isValid() || m_spec.idealSize.isValid() || !screen())
        return;
    // The scroll area's hint follows its form, but the sheet's layout keeps the one it had.
    if (auto* scroll = findChild<QScrollArea*>())
        scroll->updateGeometry();
    // On a screen with 1080 usable pixels the room is 720: a form that wants 620 gets 620, one
    // that wants 900 gets 720. A sheet the author has already made taller is left alone, because
    // it is resized only when the wanted height is the larger.
    const int room = screen()->availableGeometry().height() * 2 / 3;
    const int wanted = std::min(sizeHint().height(), room);
    if (wanted > height())
        resize(width(), wanted);
}

// Makes the control for one field and gives it its initial value. `field` must be an element of
// m_spec.fields, not a copy, because the slider works out its index from the address. Signals are
// connected after the value is set, so filling a control does not call refresh().
QWidget* RecordFormDialog::makeControl(FormField& field, QWidget* parent)
{
    QWidget* control = nullptr;
    switch (field.type) {
    case FormField::Type::line:
    case FormField::Type::commaList: {
        auto* edit = new PromptLineEdit(parent);
        edit->setPlaceholderText(field.placeholder);
        edit->setText(field.initial.toString());
        connect(edit, &QLineEdit::textChanged, this, &RecordFormDialog::refresh);
        control = edit;
        break;
    }
    case FormField::Type::multiLine:
    case FormField::Type::editor: {
        if (field.styled) {
            // For a styled field the wrapper, not its inner editor, becomes the control; valueOf()
            // and setValue() test the same flag before they cast. Heights below 40 are raised to
            // 40.
            auto* styled = new MirefellTextEditor(field.accessibleName, std::max(field.minHeight, 40), parent);
            styled->editor()->setTabChangesFocus(true);
            styled->editor()->setPlaceholderText(field.placeholder);
            styled->setText(field.initial.toString());
            control = styled;
            break;
        }
        QPlainTextEdit* edit = nullptr;
        if (field.type == FormField::Type::multiLine) {
            edit = new LineRangeTextEdit(3, 6, parent);
        } else {
            edit = new QPlainTextEdit(parent);
            edit->setMinimumHeight(std::max(field.minHeight, 40));
        }
        // Tab goes on to the next field instead of putting a tab into the text.
        edit->setTabChangesFocus(true);
        edit->setPlaceholderText(field.placeholder);
        edit->setPlainText(field.initial.toString());
        control = edit;
        break;
    }
    case FormField::Type::picker: {
        auto* picker = new QComboBox(parent);
        for (const FormOption& option : field.options) {
            if (option.icon.isEmpty())
                picker->addItem(option.label, option.value);
            else
                picker->addItem(SymbolIcon::icon(option.icon), option.label, option.value);
        }
        // findData() gives -1 for a value not among the options; the picker then shows the first
        // option instead of none.
        picker->setCurrentIndex(std::max(0, picker->findData(field.initial.toInt())));
        connect(picker, &QComboBox::currentIndexChanged, this, &RecordFormDialog::refresh);
        control = picker;
        break;
    }
    case FormField::Type::toggle: {
        auto* box = new QCheckBox(field.label, parent);
        box->setChecked(field.initial.toBool());
        control = box;
        break;
    }
    case FormField::Type::slider: {
        auto* holder = new QWidget(parent);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto* ends = new QHBoxLayout;
        ends->addWidget(new ThemeLabel(tr("Soft Magic"), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), holder));
        ends->addStretch(1);
        ends->addWidget(new ThemeLabel(tr("Hard Magic"), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), holder));
        column->addLayout(ends);
        auto* slider = new SpokenValueSlider(Qt::Horizontal, holder);
        // The holder gets the field's own object name further down, so the slider needs a distinct
        // one.
        slider->setObjectName(field.objectName + QStringLiteral("Slider"));
        slider->setRange(0, 100);
        slider->setSingleStep(10);
        slider->setPageStep(10);
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setValue(field.initial.toInt());
        if (!field.accessibleName.isEmpty()) {
            slider->setAccessibleName(field.accessibleName);
            slider->setValueText([](double hardness) { return tr("%1 out of 100").arg(qint64(hardness)); });
        }
        if (!field.accessibleHint.isEmpty())
            slider->setAccessibleDescription(field.accessibleHint);
        column->addWidget(slider);
        if (!field.note.isEmpty()) {
            auto* note = new ThemeLabel(field.note, AppTheme::Colors::textTertiary, AppTheme::Typography::captionSmall(), holder);
            note->setWordWrap(true);
            column->addWidget(note);
        }
        const std::size_t index = &field - m_spec.fields.data();
        // Every move the author makes lands on a step of ten.
        connect(slider, &QSlider::actionTriggered, this, [this, slider, index](int) {
            // Set by this signal alone, which comes from the author's actions and not from
            // setValue(). Other field types never set their flag, so storeOnlyWhenChanged has a
            // use for sliders only.
            m_moved[index] = true;
            // actionTriggered arrives after the slider position has moved but before the value
            // follows, so rounding at once would read the old value. Queued, it sees the new one:
            // from a stored 47 a step right gives 57, which becomes 60, and a step left gives 37,
            // which becomes 40.
            QMetaObject::invokeMethod(slider, [slider] {
                slider->setValue(int(std::lround(slider->value() / 10.0)) * 10);
            }, Qt::QueuedConnection);
        });
        // Settles the end of a drag on a step as well: 44 becomes 40, and 45 becomes 50, since
        // lround rounds halves away from zero.
        connect(slider, &QSlider::sliderReleased, this, [slider] {
            slider->setValue(int(std::lround(slider->value() / 10.0)) * 10);
        });
        control = holder;
        break;
    }
    case FormField::Type::toggleSet: {
        auto* holder = new QWidget(parent);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        for (const FormOption& option : field.options) {
            auto* box = new QCheckBox(option.label, holder);
            box->setObjectName(field.objectName + QStringLiteral("_") + QString::number(option.value));
            if (!option.icon.isEmpty())
                box->setIcon(SymbolIcon::icon(option.icon));
            // Ties the box to its option: valueOf(), setValue() and refresh() know a box by this
            // property, not by its label or position.
            box->setProperty("optionValue", option.value);
            column->addWidget(box);
        }
        control = holder;
        break;
    }
    }
    control->setObjectName(field.objectName);
    // The slider's control is only a holder, and the slider inside was named above. For the others
    // the field's accessible name, set second, replaces the label.
    if (!field.label.isEmpty() && field.type != FormField::Type::slider)
        control->setAccessibleName(field.label);
    if (!field.accessibleName.isEmpty() && field.type != FormField::Type::slider)
        control->setAccessibleName(field.accessibleName);
    return control;
}

// Reads a control in the form that a field's store function receives: text for lines, comma lists
// and editors, the option value for a picker, a bool for a toggle, an int for a slider, and a list
// of option values for a toggle set. A comma list comes back as typed, not split.
QVariant RecordFormDialog::valueOf(const FormField& field, QWidget* control) const
{
    switch (field.type) {
    case FormField::Type::line:
    case FormField::Type::commaList: return static_cast<QLineEdit*>(control)->text();
    case FormField::Type::multiLine:
    case FormField::Type::editor:
        if (field.styled)
            return static_cast<MirefellTextEditor*>(control)->text();
        return static_cast<QPlainTextEdit*>(control)->toPlainText();
    case FormField::Type::picker: return static_cast<QComboBox*>(control)->currentData();
    case FormField::Type::toggle: return static_cast<QCheckBox*>(control)->isChecked();
    case FormField::Type::slider: return control->findChild<QSlider*>()->value();
    case FormField::Type::toggleSet: {
        QVariantList chosen;
        for (QCheckBox* box : control->findChildren<QCheckBox*>())
            if (box->isChecked())
                chosen << box->property("optionValue");
        return chosen;
    }
    }
    return {};
}

// The counterpart of valueOf(): it takes the same kinds of value, so what one returns the other
// can show. A toggle set is replaced as a whole, and a box whose option is not in the list is
// cleared.
void RecordFormDialog::setValue(const FormField& field, QWidget* control, const QVariant& value)
{
    switch (field.type) {
    case FormField::Type::line:
    case FormField::Type::commaList: static_cast<QLineEdit*>(control)->setText(value.toString()); break;
    case FormField::Type::multiLine:
    case FormField::Type::editor:
        if (field.styled)
            static_cast<MirefellTextEditor*>(control)->setText(value.toString());
        else
            static_cast<QPlainTextEdit*>(control)->setPlainText(value.toString());
        break;
    case FormField::Type::picker: {
        auto* picker = static_cast<QComboBox*>(control);
        // As on creation, a value that no option has selects the first one.
        picker->setCurrentIndex(std::max(0, picker->findData(value.toInt())));
        break;
    }
    case FormField::Type::toggle: static_cast<QCheckBox*>(control)->setChecked(value.toBool()); break;
    case FormField::Type::slider: {
        // Shown as stored: a value between two steps is not snapped until the author moves it.
        auto* slider = control->findChild<QSlider*>();
        const QSignalBlocker block(slider);
        slider->setValue(value.toInt());
        break;
    }
    case FormField::Type::toggleSet: {
        const QVariantList chosen = value.toList();
        for (QCheckBox* box : control->findChildren<QCheckBox*>())
            box->setChecked(chosen.contains(box->property("optionValue")));
        break;
    }
    }
}

// Finds a control by its field's object name; null for an unknown name, and the first match if two
// fields share one. For a slider field this is the holder, not the slider.
QWidget* RecordFormDialog::control(const QString& objectName) const
{
    for (std::size_t i = 0; i < m_spec.fields.size(); ++i)
        if (m_spec.fields[i].objectName == objectName)
            return m_controls[i];
    return nullptr;
}

// The current value as confirm() would store it, or an invalid QVariant for an unknown name.
QVariant RecordFormDialog::value(const QString& objectName) const
{
    for (std::size_t i = 0; i < m_spec.fields.size(); ++i)
        if (m_spec.fields[i].objectName == objectName)
            return valueOf(m_spec.fields[i], m_controls[i]);
    return {};
}

QWidget* RecordFormDialog::saveToSection() const
{
    return m_saveTo;
}

// Null in a form that has no "Save To" section.
QAbstractButton* RecordFormDialog::scopeSegment(SeriesCreationScope scope) const
{
    return m_saveTo ? m_saveTo->segment(scope) : nullptr;
}

std::vector<QString> RecordFormDialog::sectionTitles() const
{
    return m_sections;
}

// Brings what depends on other values up to date. The first field of the spec counts as the name
// that must be filled in, whatever it is called. Line and picker changes lead here, and add() and
// edit() call it once at the end.
void RecordFormDialog::refresh()
{
    if (m_spec.fields.empty() || !m_confirm)
        return;
    const QString name = valueOf(m_spec.fields.front(), m_controls.front()).toString();
    // With nameTrimmed a name of spaces alone keeps the button disabled; without it, such a name
    // is accepted.
    m_confirm->setEnabled(m_spec.nameTrimmed ? !name.trimmed().isEmpty() : !name.isEmpty());
    // A toggle set hides the option its picker has chosen.
    for (std::size_t i = 0; i < m_spec.fields.size(); ++i) {
        const FormField& field = m_spec.fields[i];
        if (field.type != FormField::Type::toggleSet || field.excludeField.isEmpty())
            continue;
        const int excluded = value(field.excludeField).toInt();
        for (QCheckBox* box : m_controls[i]->findChildren<QCheckBox*>())
            box->setVisible(box->property("optionValue").toInt() != excluded);
    }
}

// Saves in one of two ways: an edit changes the record within StoryBibleSaves::change, while an
// add makes a new record and inserts it. In both, an error is shown and the method returns before
// m_done is set, so the author can try again.
void RecordFormDialog::confirm()
{
    // A disabled button sends no clicks; the test holds the same rule for a call that does not
    // come from the button.
    if (!m_confirm->isEnabled())
        return;
    const auto storeFields = [this](store::Record& record) {
        for (std::size_t i = 0; i < m_spec.fields.size(); ++i) {
            const FormField& field = m_spec.fields[i];
            // A field without a store function is for display only. An unmoved slider with
            // storeOnlyWhenChanged is skipped too, so in a new record the value that make() gave
            // it stands.
            if (!field.store || (field.storeOnlyWhenChanged && !m_moved[i]))
                continue;
            field.store(record, valueOf(field, m_controls[i]));
        }
    };
    if (m_record) {
        store::Record& record = *m_record;
        // Fields and stamp are written inside the callback, so they belong to the one change that
        // is saved. The stamp comes after the fields, and new records do not get it.
        const auto failed = StoryBibleSaves::change(m_context, record, [&] {
            storeFields(record);
            if (m_spec.stamp)
                m_spec.stamp(record);
        });
        if (failed) {
            StorySheetSupport::showSaveError(this, *failed);
            return;
        }
        m_done = m_record;
    } else {
        // A new record is made for each attempt, as a failed insert has already taken the one
        // before it.
        std::unique_ptr<store::Record> record = m_spec.make();
        storeFields(*record);
        // The record goes to the series if there is one and either the shared scope is chosen or
        // no document was given. With both a document and a series, thisBook passes null for the
        // series; without a series it is null whatever the scope.
        const bool toBible = m_series
                             && (m_scope == SeriesCreationScope::sharedSeries || !m_documentId);
        m_spec.place(*record, m_documentId, toBible ? m_series : nullptr);
        store::Record* inserted = nullptr;
        // Ownership passes to the insert here, so from now on the record is reached through
        // `inserted`, not through the moved-from pointer.
        if (const auto failed = StoryBibleSaves::insert(m_context, std::move(record), &inserted)) {
            StorySheetSupport::showSaveError(this, *failed);
            return;
        }
        m_done = inserted;
    }
    // Listeners get the saved record before the dialog reports that it is finished.
    emit saved(m_done);
    accept();
}

} // namespace mirefell
