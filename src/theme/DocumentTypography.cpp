/*
 * Derives the point-to-pixel factor from the primary screen's vertical logical dpi, and the
 * default text font from the application's font.
 */
#include "theme/DocumentTypography.h"

#include "platform/text/SystemFontSize.h"

#include <QGuiApplication>
#include <QScreen>

namespace mirefell::DocumentTypography {

double screenPixelsPerPoint()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // The fallback of 96 dpi gives 96 / 72 = 1.333.
    return (dpi > 0 ? dpi : 96.0) / 72.0;
}

QFont body()
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(systemFontPointSize());
    return f;
}

} // namespace mirefell::DocumentTypography
