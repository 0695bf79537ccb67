#pragma once
// The sheet in which a workspace note is written or edited: its title and a rich-text body
// whose editor answers only to commands addressed to this note ("workspace-note-<document
// id>-<note id or new>"). Save hands the values to the host's save operation; when that
// reports a failure the sheet stays open with the author's text and shows the reason.

#include "platform/text/AttributedString.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace mirefell {

class RichTextEditor;
class WorkspaceNote;

class WorkspaceNoteEditorSheet : public QDialog {
    Q_OBJECT
public:
    // The save operation: none on success, else the reason shown in the sheet.
    using SaveOperation = std::function<std::optional<QString>(WorkspaceNote* note, const QString& title,
                                                               const AttributedString& content)>;

    WorkspaceNoteEditorSheet(const QString& documentId, WorkspaceNote* note, SaveOperation onSave,
                             QWidget* parent = nullptr);

    static QString scopeID(const QString& documentId, const WorkspaceNote* note);

    QLineEdit* titleField() const { return m_title; }
    RichTextEditor* editor() const { return m_editor; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString errorText() const;

private:
    void save();

    WorkspaceNote* m_note;
    SaveOperation m_onSave;
    QLineEdit* m_title;
    RichTextEditor* m_editor;
    QLabel* m_error;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

} // namespace mirefell
