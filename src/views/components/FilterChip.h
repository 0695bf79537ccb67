#pragma once
// A selectable chip of the story-bible screens: a check mark when selected, an optional symbol
// in the chip's colour, and the title; accent-tinted when selected, secondary otherwise. It
// keeps no selection of its own: the screen sets it and reacts to clicked().

#include "theme/ThemeColor.h"

#include <QAbstractButton>

namespace mirefell {

class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    FilterChip(const QString& title, const QString& icon = QString(), ThemeColor color = {}, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QString icon() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click reports itself and leaves the selection to the screen.
    void nextCheckState() override {}

private:
    QString m_icon;
    ThemeColor m_color;
    bool m_selected = false;
};

} // namespace mirefell
