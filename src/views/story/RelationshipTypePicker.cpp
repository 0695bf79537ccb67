#include "views/story/RelationshipTypePicker.h"

#include <QStandardItemModel>

namespace mirefell {

RelationshipTypePicker::RelationshipTypePicker(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("relationshipTypePicker"));
    setAccessibleName(tr("Type"));
    auto* model = qobject_cast<QStandardItemModel*>(this->model());
    for (RelationshipCategory category : allCases<RelationshipCategory>()) {
        addItem(displayName(category));
        // A header: shown, not pickable.
        if (QStandardItem* header = model->item(count() - 1)) {
            header->setFlags(Qt::NoItemFlags);
            QFont font = header->font();
            font.setBold(true);
            header->setFont(font);
        }
        for (RelationshipType type : relationshipTypes(category))
            addItem(QStringLiteral("   ") + displayName(type), toRaw(type));
    }
    setType(RelationshipType::knows);
}

RelationshipType RelationshipTypePicker::type() const
{
    return rawOr(currentData().toString(), RelationshipType::knows);
}

void RelationshipTypePicker::setType(RelationshipType type)
{
    setCurrentIndex(findData(toRaw(type)));
}

} // namespace mirefell
