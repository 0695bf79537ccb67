#pragma once
// The relationship type picker of the add and edit sheets: the 27 types grouped under their
// category headers (Personal, Professional, Organizational, Location, Other).

#include "models/story/RelationshipType.h"

#include <QComboBox>

namespace mirefell {

class RelationshipTypePicker : public QComboBox {
    Q_OBJECT
public:
    explicit RelationshipTypePicker(QWidget* parent = nullptr);
    RelationshipType type() const;
    void setType(RelationshipType type);
};

} // namespace mirefell
