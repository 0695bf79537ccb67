/*
 * Provides a combo box of relationship types grouped under unpickable headers, a helper that lets
 * a text box grow with its content, and the group of input fields for a new relationship. Each
 * type entry carries its raw value as item data, and type() and setType() go by that data, so
 * headers and order can change without affecting them. The field group combines the other two
 * parts: its picker shows or hides the custom name field, and its description box grows between
 * two and four lines.
 */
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
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QFontMetricsF>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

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
        // The base call fills option->text from the model, so the indent has to be added after it.
        // Headers are added without item data, which is how the next check tells them from types.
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
    // The flags and the font belong to the items, so the combo box's own QStandardItemModel is
    // needed; the QComboBox interface does not offer them.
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
    // QComboBox makes the first entry added to an empty box current, and here that is a header.
    // This moves the choice to a real type.
    setType(RelationshipType::knows);
}

// Falls back to knows when the current entry has no usable raw value, as with a header or with no
// selection.
RelationshipType RelationshipTypePicker::type() const
{
    return rawOr(currentData().toString(), RelationshipType::knows);
}

// Looks the entry up by raw value, so its place among the headers does not matter. A type that is
// not in the list gives index -1, which clears the selection.
void RelationshipTypePicker::setType(RelationshipType type)
{
    setCurrentIndex(findData(toRaw(type)));
}

// The layout comes back without a parent, so the caller must add it to one of its own. The label
// is made a child of the picker's parent, which should therefore be set before this call.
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

namespace {

// The lines the box's text takes at the width its viewport has now. Counted here rather than
// read from the plain text layout, which lays blocks out only as they are painted and so counts
// a paragraph as one line until then.
int wrappedLineCount(const QPlainTextEdit* box)
{
    const QTextDocument* document = box->document();
    // The document margin takes room on both sides. The floor of 1 keeps the width positive while
    // the viewport is still narrower than the margins.
    const double width = std::max(1.0, box->viewport()->width() - 2 * document->documentMargin());
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(box->wordWrapMode());
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), document->defaultFont());
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text this line takes, so it must be set before the next
            // createLine continues from there.
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        // An empty paragraph still fills a line. Paragraphs that wrap to 3 lines, none and 1 line
        // count as 3 + 1 + 1 = 5.
        lines += std::max(1, count);
    }
    return lines;
}

// Fits the box again whenever its width changes or it is first shown.
class GrowingBoxWatcher : public QObject {
public:
    // The box is the parent, so the watcher is destroyed together with it and needs no other
    // owner.
    GrowingBoxWatcher(QPlainTextEdit* box, std::function<void()> fit) : QObject(box), m_fit(std::move(fit))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            m_fit();
        // Returning false lets the box handle the event as usual; the watcher only listens.
        return false;
    }

private:
    std::function<void()> m_fit;
};

} // namespace

// Ties the box's height to its wrapped line count, held between the two limits: with 2 and 6, one
// line gives a height for 2 and nine lines a height for 6. It refits on each text change and on
// the events the watcher sees.
void growBetweenLines(QPlainTextEdit* box, int minLines, int maxLines)
{
    const auto fit = [box, minLines, maxLines] {
        const int lines = std::clamp(wrappedLineCount(box), minLines, maxLines);
        // Each line is the document font's unrounded line spacing tall; the box scrolls once its
        // text is taller than the viewport less the document margin and a pixel.
        const double line = QFontMetricsF(box->document()->defaultFont()).lineSpacing();
        // For 3 lines of 16.5 and a margin of 4: 49.5 + 8 = 57.5, rounded up to 58, plus 1 makes
        // 59. With no contents margins and a frame of 1, the box becomes 61 high.
        const double text = std::ceil(line * lines + 2 * box->document()->documentMargin()) + 1;
        const QMargins margins = box->contentsMargins();
        const int chrome = margins.top() + margins.bottom() + 2 * box->frameWidth();
        const int height = int(text) + chrome;
        // setFixedHeight resizes the box, which brings the watcher back here; once both heights
        // match, that round ends. The minimum is compared too, since a box can have the right
        // height by chance without being fixed to it.
        if (box->height() != height || box->minimumHeight() != height)
            box->setFixedHeight(height);
    };
    QObject::connect(box->document(), &QTextDocument::contentsChanged, box, fit);
    new GrowingBoxWatcher(box, fit);
    fit();
}

// The widgets belong to the group and the group to the sheet; the returned struct only points at
// them and must not be used after the sheet is gone.
NewRelationshipFields NewRelationshipFields::build(QWidget* sheet)
{
    // The texts are looked up under this context name, so changing it would lose their
    // translations.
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
    // Matches the picker's starting type, which is not custom. The connection below reports only
    // later changes, so the first state is set here.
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
    // The lambda outlives this function, so it captures copies of the two pointers rather than a
    // reference to the local struct.
    RelationshipTypePicker* type = fields.type;
    QLineEdit* customType = fields.customType;
    QObject::connect(type, &QComboBox::currentIndexChanged, customType,
                     [type, customType] { customType->setVisible(type->type() == RelationshipType::custom); });
    return fields;
}

} // namespace mirefell
