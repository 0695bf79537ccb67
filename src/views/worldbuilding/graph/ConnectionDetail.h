#pragma once
// One connection read and edited in place, and the window-modal sheet that shows it with "Done"
// and a delete. The ends are shown as the connection names them: the copies of the names and
// kinds taken when the records were linked, which editing changes on this connection only (the
// linked records and the ids stay). The type, strength and direction pickers and the two kind
// pickers are kept at once (saved without a new change time), so they outlast "Done"; the names,
// description and notes are buffered while editing and written on "Save" (an emptied name keeps
// the stored one). A save that fails is reported: a picker goes back to the stored value, "Save"
// stays in editing with the buffers as typed.

#include <QDialog>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace mirefell {
class WorldbuildingConnection;
namespace detailsheet {
class DetailEmblem;
}
namespace store {
class ModelContext;
}

class ConnectionDetailContent : public QWidget {
    Q_OBJECT
public:
    ConnectionDetailContent(store::ModelContext& context, WorldbuildingConnection& connection,
                            QWidget* parent = nullptr);

    bool isEditing() const { return m_editing; }
    QPushButton* editButton() const { return m_edit; }
    QComboBox* typePicker() const { return m_type; }
    QComboBox* strengthPicker() const { return m_strength; }
    QAbstractButton* bidirectionalSwitch() const { return m_bidirectional; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPlainTextEdit* notesField() const { return m_notes; }
    // The endpoint grid of edit mode: each end's name field and kind picker.
    QLineEdit* endpointNameField(bool source) const { return m_endName[source ? 0 : 1]; }
    QComboBox* endpointKindPicker(bool source) const { return m_endKind[source ? 0 : 1]; }
    // "Source name → Target name".
    QString title() const;
    // The kind and name shown for one end.
    QString endpointText(bool source) const;
    // Puts a control of the host on the content's toolbar, ahead of the title.
    void addLeadingToolbarItem(QWidget* item);

    // "Edit" loads the buffers; "Save" writes what changed and returns to reading, or reports
    // the failed save and stays in editing.
    void toggleEdit();

signals:
    void saved();

private:
    void rebuild();
    // Writes one picker's value into the record and saves; on failure the record and the pickers
    // go back and the error is shown.
    void keepAtOnce(const std::function<void()>& write);

    store::ModelContext& m_context;
    WorldbuildingConnection& m_connection;
    bool m_editing = false;
    QHBoxLayout* m_bar;
    QPushButton* m_edit;
    QVBoxLayout* m_body;
    QWidget* m_page = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_strength = nullptr;
    QAbstractButton* m_bidirectional = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLineEdit* m_endName[2] = {nullptr, nullptr};
    QComboBox* m_endKind[2] = {nullptr, nullptr};
    detailsheet::DetailEmblem* m_badge = nullptr;
    QString m_endpoints[2];
};

class ConnectionDetailSheet : public QDialog {
    Q_OBJECT
public:
    ConnectionDetailSheet(store::ModelContext& context, WorldbuildingConnection& connection,
                          QWidget* parent = nullptr);

    ConnectionDetailContent* content() const { return m_content; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    void confirmDelete();

    store::ModelContext& m_context;
    WorldbuildingConnection& m_connection;
    ConnectionDetailContent* m_content;
    QPushButton* m_done;
    QPushButton* m_delete;
};

// "This will permanently delete the connection between "A" and "B"."
QString connectionDeleteMessage(const WorldbuildingConnection& connection);

} // namespace mirefell
