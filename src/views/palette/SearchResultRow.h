#pragma once

#include "models/writing/SearchableItem.h"

#include <QAbstractButton>

#include <functional>
#include <memory>

namespace mirefell {

// One result of the search palette: the kind's icon, the title over a line of the subtitle, a
// chip with the kind's name and, when the result belongs to a named document, a chip with that
// name. The selected row is tinted; that tint is the only mark of the keyboard selection. A
// click only reports itself through `onSelect`.
class SearchResultRow : public QAbstractButton {
    Q_OBJECT
public:
    SearchResultRow(std::shared_ptr<const SearchableItem> item, bool isSelected, std::function<void()> onSelect,
                    QWidget* parent = nullptr);

    const SearchableItem& item() const { return *m_item; }
    const std::shared_ptr<const SearchableItem>& itemPointer() const { return m_item; }
    // Shows another result in the same row (rows are reused from one keystroke to the next).
    void setItem(std::shared_ptr<const SearchableItem> item, bool isSelected);
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    // The corner radius of the panel the row sits in: the selected background is clipped to the
    // panel's rounded corners, so a first or last row does not square them off. 0 clips nothing.
    void setContainerRadius(double radius);
    double containerRadius() const { return m_containerRadius; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const SearchableItem> m_item;
    bool m_isSelected;
    double m_containerRadius = 0;
};

// A key's caption in a small rounded chip, as in "Press ↑↓ to navigate".
class KeyboardHintView : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardHintView(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace mirefell
