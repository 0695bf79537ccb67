#pragma once
// The sheet in which the author writes one story-memory item: a new memory, a change to an
// approved one, or an AI suggestion reviewed before it is accepted. It never touches the store:
// "Save" hands the values, exactly as typed, to `onSave` once and closes; "Cancel" (or closing
// the sheet) hands nothing back.

#include "viewmodels/story/StoryMemorySectionState.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mirefell {

class StoryMemoryEditorSheet : public QDialog {
    Q_OBJECT
public:
    using SaveHandler = std::function<void(const StoryMemoryEditedValues&)>;
    StoryMemoryEditorSheet(const StoryMemoryEditorState& state, bool allowsSeriesScope, SaveHandler onSave,
                           QWidget* parent = nullptr);

    const StoryMemoryEditorState& state() const { return m_state; }
    QLineEdit* titleField() const { return m_title; }
    // Null when the scope choice is not offered.
    QComboBox* scopePicker() const { return m_scope; }
    QCheckBox* pinSwitch() const { return m_pin; }
    QPlainTextEdit* bodyEditor() const { return m_body; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    static QString navigationTitle(StoryMemoryEditorState::Mode mode);

private:
    void save();

    StoryMemoryEditorState m_state;
    SaveHandler m_onSave;
    QLineEdit* m_title = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_scope = nullptr;
    QCheckBox* m_pin = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace mirefell
