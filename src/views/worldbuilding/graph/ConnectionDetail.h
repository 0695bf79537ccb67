#pragma once
// One connection read and edited in place, and the window-modal sheet that shows it with "Done"
// and a delete. The two ends are shown read-only, kind and name taken from the linked records
// (the copies on the connection when a record has gone): an end is changed by linking anew, so
// the kind can never disagree with the record the id points at. Type, strength, direction,
// description and notes are buffered while editing and written on "Save", only those that
// changed; a save that fails is reported and the content stays in editing.

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace mirefell {
class WorldbuildingConnection;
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
    QCheckBox* bidirectionalSwitch() const { return m_bidirectional; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPlainTextEdit* notesField() const { return m_notes; }
    // "Source name → Target name".
    QString title() const;
    // The kind and name shown for one end.
    QString endpointText(bool source) const;

    // "Edit" loads the buffers; "Save" writes what changed and returns to reading, or reports
    // the failed save and stays in editing.
    void toggleEdit();

signals:
    void saved();

private:
    void rebuild();

    store::ModelContext& m_context;
    WorldbuildingConnection& m_connection;
    bool m_editing = false;
    QPushButton* m_edit;
    QVBoxLayout* m_body;
    QWidget* m_page = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_strength = nullptr;
    QCheckBox* m_bidirectional = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPlainTextEdit* m_notes = nullptr;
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
