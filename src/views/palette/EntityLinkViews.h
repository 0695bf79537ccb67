#pragma once

// The small views of entity linking: a picker row, a category filter chip, a chosen link as a
// removable chip, the wrapping layout the chips sit in, and the view that shows a list of
// chosen links with its add and remove actions.

#include "models/story/LinkableCategory.h"
#include "theme/ThemeColor.h"

#include <QAbstractButton>
#include <QLayout>

#include <functional>
#include <optional>
#include <vector>

class QToolButton;

namespace mirefell {

// The colour a link names: "entity.<type>" for the theme's colour of an entity type, any other
// text through the colour-name table.
ThemeColor linkColor(QStringView name);
inline ThemeColor linkColor(LinkableCategory category)
{
    return linkColor(colorName(category));
}

// One record in the picker's list: an icon badge in the record's colour, its name over the
// category's label, and a chosen mark. The whole row takes clicks.
class LinkResultRow : public QAbstractButton {
    Q_OBJECT
public:
    LinkResultRow(const LinkResult& result, bool isSelected, QWidget* parent = nullptr);

    const LinkResult& result() const { return m_result; }
    bool isSelected() const { return m_isSelected; }
    // The symbol of the chosen mark: "checkmark.circle.fill" or "circle".
    QString markSymbol() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LinkResult m_result;
    bool m_isSelected;
};

// One pill of the picker's category bar: filled with its colour when selected (content in the
// primary-action foreground), tinted at 10 % otherwise.
class CategoryFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    CategoryFilterChip(const QString& label, const QString& icon, ThemeColor color, bool isSelected,
                       std::function<void()> action, QWidget* parent = nullptr);

    QString label() const { return text(); }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    QColor resolvedFill() const;
    QColor resolvedContent() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    ThemeColor m_color;
    bool m_isSelected;
};

// Places its items left to right and wraps them into lines; lines are top-aligned and start at
// the leading edge. A line break happens before an item that would pass the available width,
// never before the first item of a line.
class EntityLinkFlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit EntityLinkFlowLayout(double spacing = 8, QWidget* parent = nullptr);
    ~EntityLinkFlowLayout() override;

    struct Arrangement {
        std::vector<QPointF> positions;
        QSizeF size;
    };
    // The line breaking itself: sizes in order and the available width (none: unlimited).
    static Arrangement arrange(const std::vector<QSizeF>& sizes, std::optional<double> availableWidth, double spacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> itemSizes() const;

    double m_spacing;
    QList<QLayoutItem*> m_items;
};

// One chosen link as a tinted pill: the category's icon, the name and, when a remove action is
// given, a remove button.
class LinkedElementChip : public QWidget {
    Q_OBJECT
public:
    explicit LinkedElementChip(const SelectedLink& link, std::function<void()> onRemove = {}, QWidget* parent = nullptr);

    const SelectedLink& link() const { return m_link; }
    // Absent when the chip was built without a remove action.
    QToolButton* removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SelectedLink m_link;
    QToolButton* m_remove = nullptr;
};

// A list of chosen links: the chips in a wrapping flow with a round add button after them (when
// there is an add action), or a full-width "Add Links" button when the list is empty.
class LinkedElementsView : public QWidget {
    Q_OBJECT
public:
    LinkedElementsView(std::vector<SelectedLink> links, std::function<void(const SelectedLink&)> onRemove = {},
                       std::function<void()> onAdd = {}, QWidget* parent = nullptr);

    const std::vector<SelectedLink>& links() const { return m_links; }
    void setLinks(std::vector<SelectedLink> links);
    std::vector<LinkedElementChip*> chips() const;
    // The "Add Links" button of the empty list, or the round add button after the chips.
    QAbstractButton* addButton() const { return m_add; }

private:
    void rebuild();

    std::vector<SelectedLink> m_links;
    std::function<void(const SelectedLink&)> m_onRemove;
    std::function<void()> m_onAdd;
    QWidget* m_body = nullptr;
    QAbstractButton* m_add = nullptr;
};

} // namespace mirefell
