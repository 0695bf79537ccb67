/*
 * Paints and builds the small widgets that worldbuilding cards are made of. The tiles resolve
 * their theme colours while painting, so a repaint picks up the colours in force at that moment.
 * Redrawing a record starts in the store: the context's didSave signal reaches the lambda
 * connected in the RecordView constructor, which looks for the record's id among the updated rows
 * and calls redraw, and redraw swaps in a new body filled by the subclass. The subclass has to
 * make the first redraw call itself, because populate is pure virtual and out of reach while the
 * base constructor runs.
 */
#include "views/worldbuilding/WorldbuildingCardParts.h"

#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

SymbolTile::SymbolTile(const QString& symbol, double symbolSize, ThemeColor color, double fillOpacity, int side,
                       double radius, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_symbolSize(symbolSize)
    , m_color(color)
    , m_fillOpacity(fillOpacity)
    , m_side(side)
    , m_radius(radius)
{
    setFixedSize(side, side);
}

QColor SymbolTile::resolvedFill() const
{
    QColor fill = m_color.resolve(this);
    // The opacity multiplies the colour's own alpha instead of replacing it: a colour with alpha
    // 0.5 and an opacity of 0.2 fills at 0.1.
    fill.setAlphaF(float(fill.alphaF() * m_fillOpacity));
    return fill;
}

void SymbolTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    QPainterPath shape;
    if (m_radius < 0)
        shape.addEllipse(bounds);
    else
        shape.addRoundedRect(bounds, m_radius, m_radius);
    painter.fillPath(shape, resolvedFill());
    const QPointF centre = bounds.center();
    SymbolIcon::paint(painter,
                      QRectF(centre.x() - m_symbolSize / 2, centre.y() - m_symbolSize / 2, m_symbolSize, m_symbolSize),
                      m_symbol, m_color.resolve(this));
}

RecordView::RecordView(const store::Record& record, QWidget* parent)
    : QWidget(parent)
    , m_record(record)
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    if (store::ModelContext* context = record.modelContext()) {
        // Passing this as the context object ends the connection together with the view, so a
        // later save cannot call into a destroyed widget.
        connect(context, &store::ModelContext::didSave, this, [this](const store::SavedChanges& changes) {
            // Deletion is checked before the id is read; after it the view keeps the body it drew
            // last.
            if (m_record.isDeleted())
                return;
            const QString id = m_record.id();
            for (const auto& row : changes.rows) {
                if (row.kind == store::SavedChanges::Kind::Updated && row.id == id) {
                    redraw();
                    return;
                }
            }
        });
    }
}

void RecordView::redraw()
{
    // The new body is filled while the old one still stands in the layout, and then takes over its
    // position. On the first call m_body is null and the body is simply added.
    auto* fresh = new QWidget(this);
    populate(fresh);
    if (m_body) {
        layout()->replaceWidget(m_body, fresh);
        delete m_body;
    } else {
        layout()->addWidget(fresh);
    }
    m_body = fresh;
    // A child created under an already visible parent starts out hidden.
    fresh->show();
    // The surface that the view paints itself is not part of the body, so it needs a repaint of
    // its own.
    update();
}

void RecordView::paintSurface(double radius, const QColor& fill)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(surface, fill);
}

LabelValueTile::LabelValueTile(const QString& label, const QString& value, QWidget* parent) : QWidget(parent)
{
    namespace C = AppTheme::Colors;
    namespace T = AppTheme::Typography;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    auto* labelText = new ThemeLabel(label, C::textSecondary, T::captionSmall(), this);
    labelText->setObjectName(QStringLiteral("labelText"));
    labelText->setWordWrap(true);
    column->addWidget(labelText);
    auto* valueText = new ThemeLabel(value, C::textPrimary, T::body(), this);
    valueText->setObjectName(QStringLiteral("valueText"));
    valueText->setWordWrap(true);
    // Reserves one line of the body font, so a tile with an empty value is as tall as one with a
    // one-line value.
    valueText->setMinimumHeight(QFontMetrics(T::body()).height());
    column->addWidget(valueText);
}

void LabelValueTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(surface, AppTheme::Colors::backgroundSecondary.resolve(this));
}

namespace worldbuildingcards {

QWidget* symbolCaption(const QString& symbol, const QString& text, const QFont& font, ThemeColor symbolColor,
                       ThemeColor textColor, int spacing, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(new SymbolView(symbol, symbolSizeOf(font), symbolColor, box), 0, Qt::AlignVCenter);
    auto* label = new ThemeLabel(text, textColor, font, box);
    label->setObjectName(QStringLiteral("factText"));
    label->setMaximumLines(1);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return box;
}

double symbolSizeOf(const QFont& font)
{
    // Nine tenths of the line height in whole pixels: a height of 17 gives 15.3 and so 15.
    return std::round(QFontMetricsF(font).height() * 0.9);
}

} // namespace worldbuildingcards

} // namespace mirefell
