/*
 * Builds the form for one note and hands the result to a callback that does the storing. The
 * constructor fills the combo box from the list it is given and ties the Save button to the note
 * text. Accepting looks the chosen row up in that same list, calls the callback, and closes the
 * dialog only when the answer is empty.
 */
#include "app/CaptureNoteDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirefell {

CaptureNoteDialog::CaptureNoteDialog(std::vector<ShortcutManuscript> manuscripts,
                                     const std::optional<QString>& preferredId, Save save, QWidget* parent)
    : QDialog(parent), m_list(std::move(manuscripts)), m_save(std::move(save))
{
    setWindowTitle(tr("Capture a Note"));
    setObjectName(QStringLiteral("CaptureNoteDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_manuscripts = new QComboBox(this);
    // Rows go in list order, so a combo index is also an index into m_list; accept() relies on
    // that. Sorting or filtering the combo alone would save the note to another manuscript.
    for (const ShortcutManuscript& m : m_list)
        m_manuscripts->addItem(m.title, m.id);
    // An id that matches no row leaves the combo's own first choice in place.
    if (preferredId) {
        const int index = m_manuscripts->findData(*preferredId);
        if (index >= 0)
            m_manuscripts->setCurrentIndex(index);
    }
    m_manuscripts->setAccessibleName(tr("Manuscript"));
    form->addRow(tr("Manuscript"), m_manuscripts);
    m_title = new QLineEdit(this);
    m_title->setPlaceholderText(tr("Untitled Note"));
    m_title->setAccessibleName(tr("Title"));
    form->addRow(tr("Title"), m_title);
    layout->addLayout(form);
    m_note = new QPlainTextEdit(this);
    m_note->setAccessibleName(tr("Note"));
    m_note->setPlaceholderText(tr("Note"));
    layout->addWidget(m_note, 1);
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setForegroundRole(QPalette::BrightText);
    m_error->hide();
    layout->addWidget(m_error);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CaptureNoteDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CaptureNoteDialog::reject);
    // Save needs a manuscript and some text other than white space. The direct call below sets the
    // first state, since no textChanged has come yet.
    const auto update = [this] {
        m_buttons->button(QDialogButtonBox::Save)->setEnabled(m_manuscripts->count() > 0
                                                              && !m_note->toPlainText().trimmed().isEmpty());
    };
    connect(m_note, &QPlainTextEdit::textChanged, this, update);
    update();
    if (m_list.empty()) {
        m_error->setText(tr("There is no manuscript to add a note to yet."));
        m_error->show();
    }
    resize(460, 340);
    m_note->setFocus();
}

void CaptureNoteDialog::accept()
{
    // The index is -1 when the combo is empty, and the dialog then stays open without calling
    // m_save.
    const int index = m_manuscripts->currentIndex();
    if (index < 0 || size_t(index) >= m_list.size())
        return;
    const QString title = m_title->text();
    // A title of only spaces counts as no title, while any other is passed on untrimmed, as is the
    // note.
    const QString failure = m_save(m_list[size_t(index)], m_note->toPlainText(),
                                   title.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(title));
    // On failure the dialog stays open with the author's words intact, so Save can be tried again.
    if (!failure.isEmpty()) {
        m_error->setText(failure);
        m_error->show();
        return;
    }
    QDialog::accept();
}

} // namespace mirefell
