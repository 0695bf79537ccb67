/*
 * Paints a symbol in a two-colour gradient over a faint disc of the same colours, and can size
 * itself from another widget. followRoomOf() makes the emblem an event filter of that widget; a
 * later resize of it reaches eventFilter(), which fixes a new square size, and paintEvent()
 * derives its measures from the size it finds.
 */
#include "views/story/EmptyStateEmblem.h"

#include "views/components/GradientSymbol.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace mirefell {

EmptyStateEmblem::EmptyStateEmblem(const QString& objectName, QString symbol, ThemeColor from, ThemeColor to,
                                   double symbolShare, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_from(from), m_to(to), m_symbolShare(symbolShare)
{
    setObjectName(objectName);
    setFixedSize(120, 120);
}

void EmptyStateEmblem::followRoomOf(QWidget* area)
{
    m_area = area;
    area->installEventFilter(this);
}

bool EmptyStateEmblem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        // The type test makes this cast valid. A 400 x 300 room gives a side of 75, a 900 x 680
        // one gives 170 and is held to 120, and an empty one still gives 1.
        const QSize room = static_cast<QResizeEvent*>(event)->size();
        const int side = std::max(1, std::min(int(0.25 * std::min(room.width(), room.height())), 120));
        setFixedSize(side, side);
    }
    return QWidget::eventFilter(watched, event);
}

void EmptyStateEmblem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const QColor from = m_from.resolve(this);
    const QColor to = m_to.resolve(this);
    QColor faintFrom = from, faintTo = to;
    faintFrom.setAlphaF(from.alphaF() * 0.15);
    faintTo.setAlphaF(to.alphaF() * 0.15);
    QLinearGradient tint(QPointF(0, 0), QPointF(s, s));
    tint.setColorAt(0, faintFrom);
    tint.setColorAt(1, faintTo);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(0, 0, s, s));
    const double side = s * m_symbolShare;
    paintGradientSymbol(painter, QRectF((s - side) / 2, (s - side) / 2, side, side), m_symbol, from, to);
}

} // namespace mirefell
