#pragma once
// The form that links two records of the screen's scope with a typed, weighted connection. Each
// end offers only the records the scope admits, by the same rule for all thirteen kinds; a kind
// change clears that end's choice, and "Add" stays disabled until both ends name an offered
// record. A save that fails is reported and leaves the form open with its input.

#include "models/worldbuilding/WorldbuildingConnection.h"

#include <QDialog>

#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace mirefell {
class WorldbuildingGraphModel;
namespace store {
class ModelContext;
}

class AddConnectionSheet : public QDialog {
    Q_OBJECT
public:
    AddConnectionSheet(store::ModelContext& context, std::optional<QString> documentId,
                       std::optional<QString> seriesId, QWidget* parent = nullptr);
    ~AddConnectionSheet() override;

    QComboBox* typePicker() const { return m_type; }
    QComboBox* strengthPicker() const { return m_strength; }
    QCheckBox* bidirectionalSwitch() const { return m_bidirectional; }
    QComboBox* kindPicker(bool source) const { return source ? m_sourceKind : m_targetKind; }
    QComboBox* elementPicker(bool source) const { return source ? m_sourceElement : m_targetElement; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPlainTextEdit* notesField() const { return m_notes; }
    // The "Save To" choice: null when only one place is possible.
    QWidget* scopePicker() const { return m_scopeRow; }
    QPushButton* addButton() const { return m_add; }
    // The connection stored by "Add" (null until then).
    WorldbuildingConnection* added() const { return m_added; }

private:
    void fillElements(bool source);
    void refreshOffered();
    void updateAddButton();
    void addConnection();
    bool offered(WorldbuildingNodeType type, const QString& id) const;

    store::ModelContext& m_context;
    std::optional<QString> m_documentId;
    WorldbuildingGraphModel* m_model;
    std::vector<WorldbuildingNode> m_offered;
    QComboBox* m_type;
    QComboBox* m_strength;
    QCheckBox* m_bidirectional;
    QComboBox* m_sourceKind;
    QComboBox* m_sourceElement;
    QComboBox* m_targetKind;
    QComboBox* m_targetElement;
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_notes;
    QWidget* m_scopeRow = nullptr;
    QButtonGroup* m_scope = nullptr;
    QPushButton* m_add;
    WorldbuildingConnection* m_added = nullptr;
};

} // namespace mirefell
