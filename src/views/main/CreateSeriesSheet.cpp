/*
 * Builds and runs two modal sheets, one that adds a series to the model store and one that edits a
 * series already there. Both follow the same path: the title field's text enables the confirming
 * button, the button's accepted signal goes to the sheet's own slot, and that slot trims the
 * fields, writes them to the series and saves the context. The dialog is accepted only after a
 * save that succeeded; otherwise it stays open with the error shown under the form.
 */
#include "views/main/CreateSeriesSheet.h"

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// Turns a field's text into an optional value, so a blank field is stored as no value rather than
// as an empty string. For example "  Part One " gives "Part One", and "   " gives nullopt.
std::optional<QString> optionalText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The label starts hidden and takes no room in the column until a save fails. Its colour is
// resolved once, here, against the sheet; the parent owns the label.
QLabel* makeErrorLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("sheetError"));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::Colors::error.resolve(parent));
    label->setPalette(palette);
    label->hide();
    return label;
}

} // namespace

CreateSeriesSheet::CreateSeriesSheet(store::ModelContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("CreateSeriesSheet"));
    setWindowTitle(tr("New Series"));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("New Series"), this);
    heading->setFont(AppTheme::Typography::headlineSemibold());
    column->addWidget(heading);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("seriesTitleField"));
    m_title->setPlaceholderText(tr("Series Title"));
    form->addRow(tr("Title"), m_title);
    m_subtitle = new QLineEdit(this);
    form->addRow(tr("Subtitle"), m_subtitle);
    m_summary = new QPlainTextEdit(this);
    // Tab moves on to the next control instead of typing a tab character, which keeps the whole
    // form reachable from the keyboard.
    m_summary->setTabChangesFocus(true);
    m_summary->setFixedHeight(80);
    form->addRow(tr("Summary"), m_summary);
    column->addLayout(form);
    m_error = makeErrorLabel(this);
    column->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_create = buttons->addButton(tr("Create Series"), QDialogButtonBox::AcceptRole);
    m_create->setDefault(true);
    // The title is empty at this point and textChanged has not fired yet, so the button has to be
    // disabled by hand. From then on the connection below keeps it in step, and a title of spaces
    // counts as empty.
    m_create->setEnabled(false);
    connect(m_title, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_create->setEnabled(!text.trimmed().isEmpty()); });
    // Goes to create() and not straight to accept(), because the sheet may close only once the
    // store has been saved.
    connect(buttons, &QDialogButtonBox::accepted, this, &CreateSeriesSheet::create);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(420, sizeHint().height());
}

void CreateSeriesSheet::create()
{
    const QString title = m_title->text().trimmed();
    // Tested again here, so that no series without a title is made whatever state the button is
    // in.
    if (title.isEmpty())
        return;
    auto* series = m_context.create<WritingSeries>(title);
    series->subtitle = optionalText(m_subtitle->text());
    series->summary = optionalText(m_summary->toPlainText());
    // The series is already in the context when the save runs, so a failure has to take it out
    // again. The second save's result is dropped on purpose: the user is told of the first error,
    // which is still held in saved.
    if (auto saved = m_context.save(); !saved) {
        // Nothing half-made stays behind.
        m_context.remove(series);
        (void)m_context.save();
        m_error->setText(tr("Couldn’t create the series") + QStringLiteral("\n") + saved.error().description());
        m_error->show();
        return;
    }
    // Set before accept(), since accept() ends the dialog and a caller may then read
    // createdSeries(). After a cancel or a failed save it is still null.
    m_created = series;
    accept();
}

// Holds the series and the context by reference, so both must outlive the sheet. The fields are
// filled once from the series and do not follow later changes to it.
EditSeriesDetailsSheet::EditSeriesDetailsSheet(WritingSeries& series, store::ModelContext& context, QWidget* parent)
    : QDialog(parent), m_series(series), m_context(context)
{
    setObjectName(QStringLiteral("EditSeriesDetailsSheet"));
    setWindowTitle(tr("Edit Series"));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(series.title(), this);
    form->addRow(tr("Title"), m_title);
    m_subtitle = new QLineEdit(series.subtitle().value_or(QString()), this);
    form->addRow(tr("Subtitle"), m_subtitle);
    m_summary = new QPlainTextEdit(series.summary().value_or(QString()), this);
    m_summary->setTabChangesFocus(true);
    m_summary->setFixedHeight(80);
    form->addRow(tr("Summary"), m_summary);
    m_notes = new QPlainTextEdit(series.notes().value_or(QString()), this);
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(80);
    form->addRow(tr("Notes"), m_notes);
    column->addLayout(form);
    m_error = makeErrorLabel(this);
    column->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    m_save->setDefault(true);
    // Connected after the title was filled in, so the button starts enabled and changes with the
    // first edit. save() tests the title for itself.
    connect(m_title, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_save->setEnabled(!text.trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &EditSeriesDetailsSheet::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(460, sizeHint().height());
}

void EditSeriesDetailsSheet::save()
{
    const QString title = m_title->text().trimmed();
    if (title.isEmpty())
        return;
    m_series.title = title;
    m_series.subtitle = optionalText(m_subtitle->text());
    m_series.summary = optionalText(m_summary->toPlainText());
    m_series.notes = optionalText(m_notes->toPlainText());
    // Called before the save, so that whatever it changes on the series goes into the same save as
    // the fields.
    m_series.touch();
    if (auto saved = m_context.save(); !saved) {
        m_error->setText(saved.error().description());
        m_error->show();
        return;
    }
    accept();
}

} // namespace mirefell
