#include "views/story/RelationshipTypePicker.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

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

QHBoxLayout* RelationshipTypePicker::labelledRow()
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Type"), parentWidget());
    label->setObjectName(QStringLiteral("relationshipTypeLabel"));
    label->setBuddy(this);
    row->addWidget(label);
    row->addWidget(this, 1);
    return row;
}

NewRelationshipFields NewRelationshipFields::build(QWidget* sheet)
{
    const auto text = [](const char* source) { return QCoreApplication::translate("mirefell::NewRelationshipFields", source); };
    NewRelationshipFields fields{};
    fields.group = new QGroupBox(text("Relationship"), sheet);
    auto* column = new QVBoxLayout(fields.group);
    fields.type = new RelationshipTypePicker(fields.group);
    column->addLayout(fields.type->labelledRow());
    fields.customType = new QLineEdit(fields.group);
    fields.customType->setObjectName(QStringLiteral("customTypeField"));
    fields.customType->setPlaceholderText(text("Custom type name"));
    fields.customType->setAccessibleName(text("Custom type name"));
    fields.customType->setVisible(false);
    column->addWidget(fields.customType);
    fields.bidirectional = new QCheckBox(text("Bidirectional"), fields.group);
    fields.bidirectional->setObjectName(QStringLiteral("bidirectionalToggle"));
    fields.bidirectional->setChecked(true);
    column->addWidget(fields.bidirectional);
    fields.description = new QPlainTextEdit(fields.group);
    fields.description->setObjectName(QStringLiteral("relationshipDescriptionField"));
    fields.description->setPlaceholderText(text("Description (optional)"));
    fields.description->setAccessibleName(text("Description (optional)"));
    fields.description->setTabChangesFocus(true);
    fields.description->setFixedHeight(fields.description->fontMetrics().lineSpacing() * 3 + 12);
    column->addWidget(fields.description);
    RelationshipTypePicker* type = fields.type;
    QLineEdit* customType = fields.customType;
    QObject::connect(type, &QComboBox::currentIndexChanged, customType,
                     [type, customType] { customType->setVisible(type->type() == RelationshipType::custom); });
    return fields;
}

} // namespace mirefell
