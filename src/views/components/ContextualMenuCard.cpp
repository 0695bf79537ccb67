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
    if (row)
        m_layout->addWidget(row, 0, Qt::AlignLeft);
}

void ContextualMenuCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A raised surface with a visible edge: on the window colour alone it would vanish in dark.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), AppTheme::Radius::md, AppTheme::Radius::md);
    painter.fillPath(shape, AppTheme::Colors::backgroundRaised.resolve(this));
    painter.setPen(QPen(AppTheme::Colors::borderRaised.resolve(this), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::Radius::md - 0.5,
                            AppTheme::Radius::md - 0.5);
}

} // namespace mirefell
