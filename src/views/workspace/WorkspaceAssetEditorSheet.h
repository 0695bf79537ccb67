#pragma once
// "Asset Details": edits an asset's title, kind and notes without touching its file. The sheet
// keeps the edited values to itself and hands them to `onSave` on "Save"; the record is not
// changed while the author types, and "Cancel" (or closing the sheet) writes nothing.

#include "models/workspace/WorkspaceAssetKind.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mirefell {

class ThemeLabel;
class WorkspaceAsset;

class WorkspaceAssetEditorSheet : public QDialog {
    Q_OBJECT
public:
    using SaveHandler = std::function<void(WorkspaceAsset& asset, WorkspaceAssetKind kind, const QString& title,
                                           const QString& notes)>;
    WorkspaceAssetEditorSheet(WorkspaceAsset& asset, SaveHandler onSave, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QComboBox* kindPicker() const { return m_kind; }
    QPlainTextEdit* notesEditor() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString fileText() const;

private:
    void save();

    WorkspaceAsset& m_asset;
    SaveHandler m_onSave;
    QLineEdit* m_title = nullptr;
    QComboBox* m_kind = nullptr;
    ThemeLabel* m_file = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace mirefell
