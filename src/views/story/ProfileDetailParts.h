#pragma once
// The small pieces of the profile detail page: a wrapping grid of chips (equal columns of at
// least 80 points), a label over a value on a tinted box, and the comma-separated list editor.

#include "theme/ThemeColor.h"

#include <QLayout>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace mirefell {

// How a chip is padded and rounded: the page's chips 10/4 with radius 12, a list editor's 8/3
// with radius 10.
struct ChipShape {
    int horizontal = 10;
    int vertical = 4;
    double radius = 12;
};

// Lays its items out in as many equal columns of at least `minimumColumnWidth` as fit, row by
// row, 8 points between rows.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int minimumColumnWidth = 80);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    // A row of chips: text in the caption font on `tint` at `opacity`, rounded. The tint is
    // resolved when a chip paints, so the chips follow a switch between light and dark.
    static QWidget* chips(const QStringList& items, const ThemeColor& tint, double opacity, QWidget* parent,
                          const QString& prefix = QString(), ChipShape shape = {});

private:
    int arrange(const QRect& rect, bool apply) const;
    std::vector<QLayoutItem*> m_items;
    int m_minimumColumnWidth;
};

class AttributeCell : public QWidget {
    Q_OBJECT
public:
    AttributeCell(const QString& label, const QString& value, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A list edited as text: every keystroke reports the parsed list; leaving the field rewrites
// the text in its normal form; a new list from outside replaces the text only while the field
// does not have focus.
class EditableDelimitedTagField : public QWidget {
    Q_OBJECT
public:
    EditableDelimitedTagField(const QString& label, const QStringList& items,
                              std::function<void(const QStringList&)> onChange, QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    QLineEdit* field() const { return m_field; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildChips();
    QStringList m_items;
    std::function<void(const QStringList&)> m_onChange;
    QLineEdit* m_field;
    QWidget* m_chips = nullptr;
    bool m_settingText = false;
};

} // namespace mirefell
