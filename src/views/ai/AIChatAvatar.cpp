/*
 * Paints a round avatar with a centred symbol: a gradient disc for the assistant, a plain one for
 * the other kind. The colours are resolved at each paint, and setFaint() changes the look by
 * asking for a repaint.
 */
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
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AIChatAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_kind == Kind::assistant) {
        const double opacity = m_faint ? 0.2 : 1.0;
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, AppTheme::Colors::aiGradientStart.withOpacity(opacity).resolve(this));
        gradient.setColorAt(1, AppTheme::Colors::aiGradientEnd.withOpacity(opacity).resolve(this));
        painter.setBrush(gradient);
    } else {
        painter.setBrush(AppTheme::Colors::textSecondary.resolve(this));
    }
    // The painter's default pen would draw an outline round the disc.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(bounds);
    // A diameter of 28 with a symbol size of 14 puts the symbol at 7, 7.
    const QRectF symbol(bounds.center().x() - m_symbolSize / 2.0, bounds.center().y() - m_symbolSize / 2.0,
                        m_symbolSize, m_symbolSize);
    // The faint look affects the assistant alone; the other kind keeps its solid disc and white
    // symbol.
    const QColor ink = m_faint && m_kind == Kind::assistant ? AppTheme::Colors::aiGradientStart.resolve(this) : QColor(Qt::white);
    SymbolIcon::paint(painter, symbol,
                      m_kind == Kind::assistant ? QStringLiteral("sparkles") : QStringLiteral("person.fill"), ink);
}

void AIChatAvatar::setFaint(bool faint)
{
    if (m_faint == faint)
        return;
    m_faint = faint;
    update();
}

} // namespace mirefell
