#include "views/story/RelationshipTypePicker.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mirefell {

namespace {

// Sets the types in the open list in under their category headers; the closed picker shows the
// chosen type's name as it is, without the indent.
class TypeEntryIndent : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(Qt::UserRole).toString().isEmpty())
            option->text = QStringLiteral("    ") + option->text;
    }
};

} // namespace

RelationshipTypePicker::RelationshipTypePicker(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("relationshipTypePicker"));
    setAccessibleName(tr("Type"));
    setItemDelegate(new TypeEntryIndent(this));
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
            addItem(displayName(type), toRaw(type));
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

void growBetweenLines(QPlainTextEdit* box, int minLines, int maxLines)
{
    const auto fit = [box, minLines, maxLines] {
        // A plain text layout measures its document in lines.
        const int lines = std::clamp(int(std::ceil(box->document()->documentLayout()->documentSize().height())),
                                     minLines, maxLines);
        const QMargins margins = box->contentsMargins();
        box->setFixedHeight(lines * box->fontMetrics().lineSpacing() + int(2 * box->document()->documentMargin())
                            + margins.top() + margins.bottom() + 2 * box->frameWidth());
    };
    QObject::connect(box->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, box, fit);
    fit();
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
    growBetweenLines(fields.description, 2, 4);
    column->addWidget(fields.description);
    RelationshipTypePicker* type = fields.type;
    QLineEdit* customType = fields.customType;
    QObject::connect(type, &QComboBox::currentIndexChanged, customType,
                     [type, customType] { customType->setVisible(type->type() == RelationshipType::custom); });
    return fields;
}

} // namespace mirefell
