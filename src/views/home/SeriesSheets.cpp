/*
 * Provides the dialogs that create, edit and confirm deleting a series. SeriesDetailsForm is a
 * shared form that requires a title and calls save() on confirm: an empty result closes it, and
 * other text is shown as the error. EditSeriesDetailsSheet fills that form from a series and
 * supplies save(), while CreateSeriesSheet is a dialog of its own with its own fields and alert.
 * Both write through a StoreRollback and stay open with the typed text when the save is refused.
 * The deletion box only asks and reports the answer through callbacks; the deleting is left to the
 * caller.
 */
#include "views/home/SeriesSheets.h"

#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/ThemeLabel.h"
#include "views/components/AccessibleLabels.h"

#include "theme/MirefellTextEditor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// `withSummary` adds the summary and notes editors and a larger window. Without it m_summary and
// m_notes are not set here, so a form that uses them must pass true.
SeriesDetailsForm::SeriesDetailsForm(const QString& heading, const QString& action, bool withSummary, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(heading);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(new ThemeLabel(heading, C::textPrimary, T::headline()));
    const auto sectionHeader = [this, layout](const QString& text) {
        auto* header = new ThemeLabel(text, C::textSecondary, T::captionSemibold(), this);
        header->setObjectName(QStringLiteral("section:") + text);
        layout->addSpacing(4);
        layout->addWidget(header);
    };
    sectionHeader(tr("Series"));
    auto* form = new QFormLayout;
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("seriesTitle"));
    m_subtitle = new QLineEdit;
    m_subtitle->setObjectName(QStringLiteral("seriesSubtitle"));
    form->addRow(tr("Title"), m_title);
    form->addRow(tr("Subtitle"), m_subtitle);
    layout->addLayout(form);
    if (withSummary) {
        // The two long texts each under their own heading, tall enough for a paragraph or two.
        const auto longText = [this, layout, &sectionHeader](const QString& section, const QString& label,
                                                             const QString& name) {
            sectionHeader(section);
            auto* box = new MirefellTextEditor(label, 140, this);
            box->setObjectName(name + QStringLiteral("Editor"));
            box->editor()->setObjectName(name);
            box->editor()->setAccessibleName(label);
            // Tab moves on to the next field and does not type a tab, so the form can be walked
            // with the keyboard.
            box->editor()->setTabChangesFocus(true);
            // Both long texts get a stretch of 1, so they share the extra height equally when the
            // dialog grows.
            layout->addWidget(box, 1);
            return box->editor();
        };
        m_summary = longText(tr("Summary"), tr("Series summary"), QStringLiteral("seriesSummary"));
        m_notes = longText(tr("Notes"), tr("Series notes"), QStringLiteral("seriesNotes"));
    }
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    // A hidden label takes no room in the layout; it appears with the first failed save.
    m_error->hide();
    layout->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = new StyledButton(tr("Cancel"));
    m_confirm = new StyledButton(action, PrimaryButtonStyle{});
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_confirm, QDialogButtonBox::AcceptRole);
    // Return confirms (set once the button is inside the dialog, or the dialog picks Cancel).
    cancel->setAutoDefault(false);
    m_confirm->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes to confirm and not straight to accept, so the dialog closes only after save() has
    // succeeded.
    connect(m_confirm, &QPushButton::clicked, this, &SeriesDetailsForm::confirm);
    layout->addWidget(buttons);
    const auto enable = [this] { m_confirm->setEnabled(!m_title->text().trimmed().isEmpty()); };
    connect(m_title, &QLineEdit::textChanged, this, enable);
    // Run once by hand: the title starts empty and textChanged has not fired, so the button would
    // otherwise start enabled.
    enable();
    if (withSummary) {
        setMinimumSize(560, 540);
        resize(600, 620);
    } else {
        resize(440, sizeHint().height());
    }
}

QString SeriesDetailsForm::errorText() const
{
    // A child counts as visible only while its window is shown, so a closed form reports no error.
    return m_error->isVisible() ? m_error->text() : QString();
}

std::optional<QString> SeriesDetailsForm::optionalText(const QString& text)
{
    // Blank text becomes no value, so "  Part one " is kept as "Part one" and "   " as nullopt.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

void SeriesDetailsForm::confirm()
{
    // The same rule that enables the button, held here too, so a blank title does not get as far
    // as save().
    if (m_title->text().trimmed().isEmpty())
        return;
    const QString failure = save();
    if (failure.isEmpty()) {
        accept();
        return;
    }
    // The form stays open for another try; a second failure replaces this text.
    m_error->setText(failure);
    m_error->show();
}

CreateSeriesSheet::CreateSeriesSheet(store::ModelContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("CreateSeriesSheet"));
    setWindowTitle(tr("New Series"));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(16);
    auto* heading = new ThemeLabel(tr("New Series"), C::textPrimary, T::displaySmall(), this);
    heading->setAccessibleName(tr("New Series"));
    markAccessibleHeading(heading);
    fields->addWidget(heading);
    // Puts a visible label above a control and gives the control the same words as its accessible
    // name. The label itself is hidden from accessibility so that they are not read twice.
    const auto group = [this, fields](const QString& label, QWidget* control) {
        auto* box = new QVBoxLayout;
        box->setSpacing(6);
        auto* text = new ThemeLabel(label, C::textPrimary, T::headline(), this);
        hideLabelFromAccessibility(text);
        box->addWidget(text);
        box->addWidget(control);
        control->setAccessibleName(label);
        fields->addLayout(box);
    };
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("seriesTitle"));
    m_title->setPlaceholderText(tr("Required"));
    group(tr("Series title"), m_title);
    m_subtitle = new QLineEdit(this);
    m_subtitle->setObjectName(QStringLiteral("seriesSubtitle"));
    group(tr("Subtitle (optional)"), m_subtitle);
    m_summary = new MirefellTextEditor(tr("Summary (optional)"), 112, this);
    m_summary->setObjectName(QStringLiteral("seriesSummary"));
    m_summary->setFixedHeight(112);
    m_summary->editor()->setTabChangesFocus(true);
    group(tr("Summary (optional)"), m_summary);
    // group() named the surrounding widget; the inner editor is what the user types in, so it
    // needs the name as well.
    m_summary->editor()->setAccessibleName(tr("Summary (optional)"));
    column->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new StyledButton(tr("Cancel"), SecondaryButtonStyle{}, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_create = new StyledButton(tr("Create"), PrimaryButtonStyle{}, this);
    m_create->setObjectName(QStringLiteral("createButton"));
    // Return is handled here (title, subtitle, and the dialog's default outside the summary),
    // never by a button that happens to have focus.
    m_cancel->setAutoDefault(false);
    m_create->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &CreateSeriesSheet::createSeries);
    connect(m_title, &QLineEdit::returnPressed, this, &CreateSeriesSheet::createSeries);
    connect(m_subtitle, &QLineEdit::returnPressed, this, &CreateSeriesSheet::createSeries);
    connect(m_title, &QLineEdit::textChanged, this, &CreateSeriesSheet::updateCreateButton);
    // "Create" answers Return everywhere but in the summary, where Return is a line break.
    installEventFilter(this);
    updateCreateButton();
    setFixedWidth(440);
    m_title->setFocus(Qt::OtherFocusReason);
}

// Gives the inner text field, not the widget around it.
QPlainTextEdit* CreateSeriesSheet::summaryField() const
{
    return m_summary->editor();
}

QString CreateSeriesSheet::errorText() const
{
    return m_alert && m_alert->isVisible() ? m_alert->text() : QString();
}

bool CreateSeriesSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog filters its own events, so this sees key presses sent to it, among them those
    // that a focused child has passed up.
    if (watched == this && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            QWidget* focus = QApplication::focusWidget();
            // The title and subtitle are left out because returnPressed already calls createSeries
            // and a line edit then passes the key up: one press would get there twice. In the
            // summary Return belongs to the text, and on Cancel it must not create.
            if (focus != m_title && focus != m_subtitle && !m_summary->isAncestorOf(focus) && focus != m_cancel
                && m_create->isEnabled())
                createSeries();
            // Consumed whether or not a series was created, so QDialog does not go on to press a
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CreateSeriesSheet::updateCreateButton()
{
    m_create->setEnabled(!m_title->text().trimmed().isEmpty() && !m_isCreating);
}

void CreateSeriesSheet::createSeries()
{
    const QString title = m_title->text().trimmed();
    // Return in the title or subtitle arrives here without passing the button, so its conditions
    // are checked again. The flag is cleared only on failure; after a success, a further call
    // creates no second series.
    if (title.isEmpty() || m_isCreating)
        return;
    m_isCreating = true;
    updateCreateButton();
    // A refused save takes the new series out of the context again, so neither Cancel nor the
    // next save leaves it behind.
    story::StoreRollback rollback(m_context);
    auto* series = rollback.inserted(m_context.create<WritingSeries>(title));
    series->subtitle = SeriesDetailsForm::optionalTextOf(m_subtitle->text());
    series->summary = SeriesDetailsForm::optionalTextOf(m_summary->text());
    if (auto saved = rollback.save(); !saved) {
        // Cleared before the alert opens, so Create works again once the alert is closed.
        m_isCreating = false;
        updateCreateButton();
        m_alert = new QMessageBox(QMessageBox::Warning, tr("Couldn\u2019t create the series"),
                                  tr("Your entries are still here. Try creating the series again."), QMessageBox::NoButton,
                                  this);
        m_alert->setObjectName(QStringLiteral("createSeriesFailedAlert"));
        m_alert->setWindowModality(Qt::WindowModal);
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        // OK is also the escape button, so Escape dismisses the alert.
        m_alert->setEscapeButton(m_alert->addButton(tr("OK"), QMessageBox::RejectRole));
        // open() returns at once and does not wait for an answer, which is why the alert lives on
        // the heap and deletes itself on closing.
        m_alert->open();
        return;
    }
    // Set before accept(), so code that reacts to the dialog's acceptance can already read the new
    // series.
    m_created = series;
    accept();
}

// Passes true for the long texts, since the constructor and save() both use m_summary and m_notes.
// The series is held by reference and must outlive the sheet.
EditSeriesDetailsSheet::EditSeriesDetailsSheet(store::ModelContext& context, WritingSeries& series, QWidget* parent)
    : SeriesDetailsForm(tr("Edit Series"), tr("Save"), true, parent), m_context(context), m_series(series)
{
    setObjectName(QStringLiteral("EditSeriesDetailsSheet"));
    // Setting the title fires textChanged, which enables Save if the title is not blank.
    m_title->setText(series.title());
    // A missing value shows as an empty field, and optionalText in save() turns an empty field
    // back into a missing value, so an untouched one stays missing.
    m_subtitle->setText(series.subtitle().value_or(QString()));
    m_summary->setPlainText(series.summary().value_or(QString()));
    m_notes->setPlainText(series.notes().value_or(QString()));
}

QString EditSeriesDetailsSheet::save()
{
    // A refused save puts the series back as it was: the typing stays in the fields, and
    // neither "Cancel" nor the next autosave leaves the refused values behind.
    story::StoreRollback rollback(m_context);
    // Must come before the assignments, since the values to return to are the ones the series
    // holds now.
    rollback.keep(&m_series);
    m_series.title = m_title->text().trimmed();
    m_series.subtitle = optionalText(m_subtitle->text());
    m_series.summary = optionalText(m_summary->toPlainText());
    m_series.notes = optionalText(m_notes->toPlainText());
    // Called before the save, so that what it changes is written along with the fields.
    m_series.touch();
    if (auto saved = rollback.save(); !saved)
        return tr("The series could not be saved: %1").arg(saved.error().description());
    // Empty text tells confirm() that the save succeeded and the form may close.
    return {};
}

// Opens the box without blocking and returns it while it is still showing. It deletes itself on
// closing, so the caller must not use the pointer after that. Exactly one path is taken at the
// end, and either callback may be empty.
QMessageBox* openSeriesDeletionConfirmation(QWidget& parent, const QString& seriesTitle,
                                            std::function<void()> onConfirm, std::function<void()> onCancel)
{
    auto* box = new QMessageBox(&parent);
    box->setObjectName(QStringLiteral("DeleteSeriesConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    // A free function has no tr() of its own, so the translation context is named by hand.
    box->setWindowTitle(QCoreApplication::translate("SeriesDeletion", "Delete Series"));
    // The title stays in view whatever the window manager does with the window's own title.
    box->setText(QCoreApplication::translate("SeriesDeletion", "Delete Series"));
    box->setInformativeText(QCoreApplication::translate("SeriesDeletion",
                                                        "%1 and its shared series data will be deleted. Linked books "
                                                        "will remain in your library as standalone drafts.")
                                .arg(seriesTitle));
    QPushButton* confirm =
        box->addButton(QCoreApplication::translate("SeriesDeletion", "Delete Series"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel is both the default and the escape button, so a stray Return or Escape deletes
    // nothing.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The clicked button is compared, since the result code of a button added by text carries no
    // fixed meaning. Anything but the confirm button counts as cancelling, closing the window
    // included.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, confirm, onConfirm = std::move(onConfirm), onCancel = std::move(onCancel)] {
                         if (box->clickedButton() == confirm) {
                             if (onConfirm)
                                 onConfirm();
                         } else if (onCancel) {
                             onCancel();
                         }
                     });
    box->open();
    return box;
}

} // namespace mirefell
