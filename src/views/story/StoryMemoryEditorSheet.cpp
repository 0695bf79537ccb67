/*
 * Lets the user edit one story memory in a window-modal form and hands the result to a callback.
 * The constructor fills the fields from the given state and keeps the Save button in step with the
 * body text. Save gathers the field values, adds the parts of the state the form does not edit,
 * closes the dialog and then calls the handler. Cancel only rejects the dialog, so the handler is
 * not called.
 */
#include "views/story/StoryMemoryEditorSheet.h"

#include "theme/AppTheme.h"
#include "theme/MirefellTextEditor.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace mirefell {

namespace {
namespace MC = AppTheme::Colors;
namespace MT = AppTheme::Typography;
} // namespace

QString StoryMemoryEditorSheet::navigationTitle(StoryMemoryEditorState::Mode mode)
{
    switch (mode) {
    case StoryMemoryEditorState::Mode::newEntry: return tr("New Memory");
    case StoryMemoryEditorState::Mode::editEntry: return tr("Edit Memory");
    case StoryMemoryEditorState::Mode::editSuggestion: return tr("Review Memory");
    }
    // The switch has no default, so a compiler can warn about a mode that lacks a title. This line
    // covers a value outside the enum.
    return {};
}

StoryMemoryEditorSheet::StoryMemoryEditorSheet(const StoryMemoryEditorState& state, bool allowsSeriesScope,
                                               SaveHandler onSave, QWidget* parent)
    : QDialog(parent), m_state(state), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("StoryMemoryEditorSheet"));
    setWindowTitle(navigationTitle(state.mode));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(560, 580);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(new ThemeLabel(navigationTitle(state.mode), MC::textPrimary, MT::headlineSemibold(), this));

    auto* organization = new QGroupBox(tr("Organization"), this);
    auto* orgColumn = new QVBoxLayout(organization);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(state.title, organization);
    m_title->setObjectName(QStringLiteral("memoryTitle"));
    m_title->setPlaceholderText(tr("A short, memorable name"));
    form->addRow(tr("Title"), m_title);
    m_category = new QComboBox(organization);
    m_category->setObjectName(QStringLiteral("memoryCategory"));
    // Each item carries its enum value as data, which save() reads back, so the order and the
    // labels can change without affecting what is saved.
    for (const auto& c : EnumTable<StoryMemoryCategory>::cases)
        m_category->addItem(SymbolIcon::icon(icon(c.value)), displayName(c.value), int(c.value));
    m_category->setCurrentIndex(m_category->findData(int(state.category)));
    form->addRow(tr("Category"), m_category);
    // Without series scope the picker is not created, and save() takes the missing picker as the
    // sign to keep the scope of the incoming state.
    if (allowsSeriesScope) {
        m_scope = new QComboBox(organization);
        m_scope->setObjectName(QStringLiteral("memoryScope"));
        m_scope->addItem(tr("This Manuscript"), int(StoryMemoryScope::manuscript));
        m_scope->addItem(tr("Series Memory"), int(StoryMemoryScope::series));
        m_scope->setCurrentIndex(m_scope->findData(int(state.scope)));
        form->addRow(tr("Applies to"), m_scope);
    }
    m_pin = new QCheckBox(tr("Pin to top"), organization);
    m_pin->setObjectName(QStringLiteral("memoryPinned"));
    m_pin->setChecked(state.isPinned);
    form->addRow(QString(), m_pin);
    orgColumn->addLayout(form);
    auto* footer = new ThemeLabel(
        tr("Keep important story facts here for reference while writing. Pinned memories appear first."),
        MC::textSecondary, MT::caption(), organization);
    footer->setWordWrap(true);
    orgColumn->addWidget(footer);
    layout->addWidget(organization);

    auto* details = new QGroupBox(tr("Details"), this);
    auto* detailsColumn = new QVBoxLayout(details);
    // The writing surface of forms: 8 points inside a box of radius 8 on the primary background,
    // edged in the secondary text colour at 35 %.
    auto* bodyBox = new MirefellTextEditor(tr("Memory details"), 200, details);
    bodyBox->setObjectName(QStringLiteral("memoryBodyBox"));
    // The box supplies the frame, while m_body is the editor inside it, whose text is checked and
    // saved.
    m_body = bodyBox->editor();
    m_body->setObjectName(QStringLiteral("memoryBody"));
    m_body->setPlainText(state.body);
    // Tab moves on to the next field instead of entering a tab character, so the form can be
    // walked by keyboard.
    m_body->setTabChangesFocus(true);
    m_body->setAccessibleName(tr("Memory details"));
    m_body->setAccessibleDescription(tr("Enter the story facts you want to remember. Required to save."));
    detailsColumn->addWidget(bodyBox, 1);
    auto* hint = new ThemeLabel(tr("Details are required. Include the facts you want to keep consistent in your story."),
                                MC::textSecondary, MT::caption(), details);
    hint->setWordWrap(true);
    detailsColumn->addWidget(hint);
    layout->addWidget(details, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_cancel = new StyledButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new StyledButton(tr("Save"), PrimaryButtonStyle{});
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Both buttons are made without a parent; the button box takes ownership of them here.
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_save, QDialogButtonBox::AcceptRole);
    m_cancel->setAutoDefault(false);
    // Return in the title field triggers Save, while in the body it still starts a new line.
    m_save->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &StoryMemoryEditorSheet::save);
    layout->addWidget(buttons);

    // A body of only spaces and line breaks trims to nothing and disables Save.
    const auto updateSave = [this] { m_save->setEnabled(!m_body->toPlainText().trimmed().isEmpty()); };
    connect(m_body, &QPlainTextEdit::textChanged, this, updateSave);
    // The body was filled before the signal was connected, so the first state of the button has to
    // be set by hand.
    updateSave();
    resize(600, 640);
}

void StoryMemoryEditorSheet::save()
{
    // Repeats the button's condition, so a direct call cannot send an empty body either.
    if (m_body->toPlainText().trimmed().isEmpty())
        return;
    StoryMemoryEditedValues values;
    values.mode = m_state.mode;
    values.entry = m_state.entry;
    values.suggestion = m_state.suggestion;
    values.title = m_title->text();
    // Trimming serves only the check above; the body is passed on with its spaces and line breaks
    // as typed.
    values.body = m_body->toPlainText();
    values.category = static_cast<StoryMemoryCategory>(m_category->currentData().toInt());
    values.scope = m_scope ? static_cast<StoryMemoryScope>(m_scope->currentData().toInt()) : m_state.scope;
    values.documentId = m_state.documentId;
    values.seriesId = m_state.seriesId;
    values.isPinned = m_pin->isChecked();
    // Taking the handler out of the member leaves it empty, so a second call of save() finds
    // nothing to run. The handler and the values are locals, so nothing is read from the dialog
    // once it has been accepted.
    SaveHandler handler = std::exchange(m_onSave, {});
    accept();
    if (handler)
        handler(values);
}

} // namespace mirefell
