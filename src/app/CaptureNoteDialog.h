#pragma once
// "Capture a Note": a small window for a writing note, opened from the desktop's action when no
// text was given. The author picks the manuscript, may give a title, and writes the note.

#include "services/shortcuts/WritingShortcuts.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace mirefell {

class CaptureNoteDialog : public QDialog {
    Q_OBJECT
public:
    // `save` stores the note and answers the failure text, or an empty text on success.
    using Save = std::function<QString(const ShortcutManuscript&, const QString& note, const std::optional<QString>& title)>;

    CaptureNoteDialog(std::vector<ShortcutManuscript> manuscripts, const std::optional<QString>& preferredId, Save save,
                      QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QLabel* errorLabel() const { return m_error; }

    void accept() override;

private:
    std::vector<ShortcutManuscript> m_list;
    Save m_save;
    QComboBox* m_manuscripts = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_error = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace mirefell
