#pragma once
// One segment of a small segmented choice (a workspace's sections, where a new record is saved,
// a page's orientation): the chosen segment filled with the accent colour, the others outlined,
// so the choice reads at a glance in light and dark appearance alike. A segment may carry a
// symbol before its text, drawn in the text colour. Checkable; group the segments with a
// QButtonGroup.

#include <QToolButton>

namespace mirefell {

class SegmentButton : public QToolButton {
    Q_OBJECT
public:
    explicit SegmentButton(QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    // A segment gives up its side padding before its text, so a choice fits a fixed width.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolSide() const;
    int contentWidth() const;

    QString m_symbol;
};

} // namespace mirefell
