/*
 * Stacks the given rows in a vertical layout and paints a rounded background behind them. The
 * constructor adds its rows through addRow, so both ways in behave alike.
 */
#include "views/components/ContextualMenuCard.h"

#include "theme/AppStyles.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

ContextualMenuCard::ContextualMenuCard(const QList<QWidget*>& rows, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (QWidget* row : rows)
        addRow(row);
    applyShadow(this, AppTheme::Shadow::floating());
}

void ContextualMenuCard::addRow(QWidget* row)
{
    // Null rows are skipped. The layout makes the card the row's parent, so the card then owns it.
    if (row)
        m_layout->addWidget(row, 0, Qt::AlignLeft);
}

void ContextualMenuCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The primary background in a rounded card; the floating shadow sets it apart.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), AppTheme::Radius::md, AppTheme::Radius::md);
    painter.fillPath(shape, AppTheme::Colors::backgroundPrimary.resolve(this));
}

} // namespace mirefell
