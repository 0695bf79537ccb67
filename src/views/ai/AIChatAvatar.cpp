#include "views/ai/AIChatAvatar.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QLinearGradient>
#include <QPainter>

namespace mirefell {

AIChatAvatar::AIChatAvatar(Kind kind, int diameter, int symbolSize, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_symbolSize(symbolSize)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AIChatAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_kind == Kind::assistant) {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, AppTheme::Colors::aiGradientStart.resolve(this));
        gradient.setColorAt(1, AppTheme::Colors::aiGradientEnd.resolve(this));
        painter.setBrush(gradient);
    } else {
        painter.setBrush(AppTheme::Colors::textSecondary.resolve(this));
    }
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(bounds);
    const QRectF symbol(bounds.center().x() - m_symbolSize / 2.0, bounds.center().y() - m_symbolSize / 2.0,
                        m_symbolSize, m_symbolSize);
    SymbolIcon::paint(painter, symbol,
                      m_kind == Kind::assistant ? QStringLiteral("sparkles") : QStringLiteral("person.fill"),
                      Qt::white);
}

} // namespace mirefell
