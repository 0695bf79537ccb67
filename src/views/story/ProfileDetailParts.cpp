/*
 * Supplies the chip grid, the label-over-value box and the comma-separated list editor that a
 * profile page is put together from. The grid is a layout whose measuring and placing run through
 * one routine, so the height it reports is the height it fills. The list editor keeps a text field
 * and a row of chips in step: typing is parsed, reported through a callback and drawn as chips,
 * while a list set from outside goes the other way into the text. A flag tells the two directions
 * apart, so that a list set from outside is not reported back as an edit.
 */
#include "views/story/ProfileDetailParts.h"

#include "services/story/DelimitedListParser.h"
#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

FlowLayout::FlowLayout(QWidget* parent, int minimumColumnWidth) : QLayout(parent), m_minimumColumnWidth(minimumColumnWidth)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(8);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, and takeAt hands each one over; it returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

// Only the tallest single item counts here, because the number of rows depends on the width; the
// full height comes from heightForWidth.
QSize FlowLayout::minimumSize() const
{
    int height = 0;
    for (QLayoutItem* item : m_items)
        height = std::max(height, item->sizeHint().height());
    return {m_minimumColumnWidth, height};
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Walks the items row by row and returns the height used; with `apply` false nothing moves, which
// lets heightForWidth measure with the same arithmetic.
int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    if (m_items.empty())
        return 0;
    const int gap = 8;
    // The extra gap in the dividend stands for the one the last column does not need: 300 wide
    // with a minimum of 80 gives 308 / 88 = 3 columns of (300 - 16) / 3 = 94. A width below the
    // minimum still gets one column.
    const int columns = std::max(1, (rect.width() + gap) / (m_minimumColumnWidth + gap));
    const int columnWidth = std::max(1, (rect.width() - (columns - 1) * gap) / columns);
    int y = rect.top();
    int rowHeight = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const int column = int(i) % columns;
        if (column == 0 && i > 0) {
            y += rowHeight + 8;
            rowHeight = 0;
        }
        const QSize hint = m_items[i]->sizeHint();
        // A narrow item keeps its own width at the column's left edge; a wide one is cut to the
        // column.
        const int w = std::min(hint.width(), columnWidth);
        if (apply)
            m_items[i]->setGeometry(QRect(rect.left() + column * (columnWidth + gap), y, w, hint.height()));
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.top();
}

namespace {

class Chip : public QLabel {
public:
    Chip(const QString& text, const ThemeColor& tint, double opacity, ChipShape shape, QWidget* parent)
        : QLabel(text, parent), m_tint(tint), m_opacity(opacity), m_radius(shape.radius)
    {
        setFont(AppTheme::Typography::caption());
        setContentsMargins(shape.horizontal, shape.vertical, shape.horizontal, shape.vertical);
        // A chip can be narrower than its text, so the full text is in the tooltip.
        setToolTip(text);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_tint.resolve(this);
        fill.setAlphaF(fill.alphaF() * m_opacity);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, fill);
        // The painter has to be finished first, since QLabel opens its own on the same widget to
        // draw the text over the fill.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    ThemeColor m_tint;
    double m_opacity;
    double m_radius;
};

} // namespace

QWidget* FlowLayout::chips(const QStringList& items, const ThemeColor& tint, double opacity, QWidget* parent,
                           const QString& prefix, ChipShape shape)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("chips"));
    auto* flow = new FlowLayout(holder);
    for (const QString& item : items)
        flow->addWidget(new Chip(prefix + item, tint, opacity, shape, holder));
    return holder;
}

AttributeCell::AttributeCell(const QString& label, const QString& value, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    auto* caption = new QLabel(label, this);
    caption->setFont(AppTheme::Typography::caption());
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, AppTheme::Colors::textSecondary.resolve(this));
    caption->setPalette(palette);
    auto* text = new QLabel(value, this);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(caption);
    column->addWidget(text);
    setAccessibleName(label);
}

void AttributeCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, AppTheme::Colors::backgroundSecondary.resolve(this));
}

EditableDelimitedTagField::EditableDelimitedTagField(const QString& label, const QStringList& items,
                                                     std::function<void(const QStringList&)> onChange, QWidget* parent)
    : QWidget(parent), m_items(items), m_onChange(std::move(onChange))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    caption->setObjectName(QStringLiteral("tagFieldLabel"));
    column->addWidget(caption);
    m_field = new QLineEdit(story::DelimitedListParser::format(items, QStringLiteral(", ")), this);
    m_field->setObjectName(QStringLiteral("tagField:") + label);
    m_field->setPlaceholderText(tr("%1 (comma separated)").arg(label));
    m_field->setAccessibleName(label);
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    // Connected after the field got its first text, so building the editor reports nothing.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_settingText)
            return;
        const QStringList parsed = story::DelimitedListParser::parse(text, QStringLiteral(","));
        if (m_onChange)
            m_onChange(parsed);
        setItems(parsed);
    });
    rebuildChips();
}

void EditableDelimitedTagField::setItems(const QStringList& items)
{
    m_items = items;
    const QString formatted = story::DelimitedListParser::format(items, QStringLiteral(", "));
    // The text is left alone while the user is in it, or a half-typed entry and the cursor would
    // be disturbed; the chips below still follow the new list.
    if (!m_field->hasFocus() && formatted != m_field->text()) {
        m_settingText = true;
        m_field->setText(formatted);
        m_settingText = false;
    }
    rebuildChips();
}

void EditableDelimitedTagField::rebuildChips()
{
    // The pointer is cleared at once because an empty list returns early, and the next call
    // deletes whatever it holds.
    delete m_chips;
    m_chips = nullptr;
    if (m_items.isEmpty())
        return;
    m_chips = FlowLayout::chips(m_items, ThemeColor::named(u"blue"), 0.1, this, QString(), {8, 3, 10});
    layout()->addWidget(m_chips);
}

bool EditableDelimitedTagField::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed, not consumed: the field still handles the loss of focus itself.
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        const QString normal = story::DelimitedListParser::format(
            story::DelimitedListParser::parse(m_field->text(), QStringLiteral(",")), QStringLiteral(", "));
        if (normal != m_field->text())
            m_field->setText(normal); // reports the same list again
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirefell
