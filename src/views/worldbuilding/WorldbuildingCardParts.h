#pragma once
// What the worldbuilding cards and rows share: a symbol on a tinted tile or circle, a caption with
// its symbol in front, a rounded surface, and a frame that draws one record and draws it again
// whenever a save changes that record.

#include "theme/ThemeColor.h"

#include <QWidget>

namespace mirefell {
namespace store {
class Record;
}

// A symbol centred on a shape filled with its colour at a low opacity: a rounded square of
// `radius`, or a circle when `radius` is negative.
class SymbolTile : public QWidget {
    Q_OBJECT
public:
    SymbolTile(const QString& symbol, double symbolSize, ThemeColor color, double fillOpacity, int side, double radius,
               QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return QSize(m_side, m_side); }
    // The fill as drawn now.
    QColor resolvedFill() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_symbolSize;
    ThemeColor m_color;
    double m_fillOpacity;
    int m_side;
    double m_radius;
};

// A widget that shows one record: `populate` fills a fresh body, and every save that updates the
// record fills a new one, so the view never shows stale values. A record outside any context
// (a sample) is drawn once.
class RecordView : public QWidget {
    Q_OBJECT
public:
    const store::Record& record() const { return m_record; }

protected:
    RecordView(const store::Record& record, QWidget* parent);
    // Throws away the body and fills a new one; call it once at the end of the constructor.
    void redraw();
    virtual void populate(QWidget* body) = 0;
    // Fills the widget's rounded rectangle.
    void paintSurface(double radius, const QColor& fill);

private:
    const store::Record& m_record;
    QWidget* m_body = nullptr;
};

// A label over its value on a rounded tile stretched to the full width: the label in the small
// caption font and the secondary colour, the value in the body font and the primary colour, 6
// apart, padded 12. An empty value keeps the tile and its label.
class LabelValueTile : public QWidget {
    Q_OBJECT
public:
    LabelValueTile(const QString& label, const QString& value, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace worldbuildingcards {
// A caption with its symbol in front, `spacing` apart; the symbol in `symbolColor`, the text in
// `textColor` and `font`. The text label is named "factText".
QWidget* symbolCaption(const QString& symbol, const QString& text, const QFont& font, ThemeColor symbolColor,
                       ThemeColor textColor, int spacing, QWidget* parent);
// The pixel size of a symbol drawn at a text style's size.
double symbolSizeOf(const QFont& font);
} // namespace worldbuildingcards

} // namespace mirefell
