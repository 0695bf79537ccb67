#pragma once
// The relationship type picker of the add and edit sheets: the 27 types grouped under their
// category headers (Personal, Professional, Organizational, Location, Other).

#include "models/story/RelationshipType.h"

#include <QComboBox>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;

namespace mirefell {

class RelationshipTypePicker : public QComboBox {
    Q_OBJECT
public:
    explicit RelationshipTypePicker(QWidget* parent = nullptr);
    RelationshipType type() const;
    void setType(RelationshipType type);
    // The picker after its "Type" label, as a form row shows it.
    QHBoxLayout* labelledRow();
};

// Makes a description box grow with its text from `minLines` to `maxLines` lines (wrapped lines
// counted), then scroll.
void growBetweenLines(QPlainTextEdit* box, int minLines, int maxLines);

// The "Relationship" group of the add sheets: the type picker, the custom type name (shown only
// while the custom type is picked), Bidirectional (on) and an optional description of 2 to 4 lines.
struct NewRelationshipFields {
    QGroupBox* group;
    RelationshipTypePicker* type;
    QLineEdit* customType;
    QCheckBox* bidirectional;
    QPlainTextEdit* description;

    static NewRelationshipFields build(QWidget* sheet);
};

} // namespace mirefell
