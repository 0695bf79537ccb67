#include "theme/SymbolIcon.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace mirefell {

namespace {

const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> names = [] {
        const std::initializer_list<std::pair<const char*, const char*>> entries = {
            // appearance
            {"circle.lefthalf.filled", "contrast"},
            {"sun.max.fill", "brightness-high"},
            {"moon.fill", "weather-clear-night"},
            // pickers, rows and chevrons
            {"chevron.up.chevron.down", "handle-sort"},
            {"chevron.right", "go-next"},
            {"checkmark", "checkmark"},
            {"plus.circle.fill", "list-add"},
            {"pin.fill", "window-pin"},
            // status
            {"checkmark.circle.fill", "dialog-ok-apply"},
            {"checkmark.circle", "dialog-ok-apply"},
            {"exclamationmark.triangle.fill", "data-warning"},
            {"exclamationmark.triangle", "data-warning"},
            {"xmark.circle.fill", "dialog-cancel"},
            {"info.circle.fill", "help-about"},
            {"questionmark.circle", "question"},
            {"circle.fill", "media-record"},
            {"sparkles", "kstars_stars"},
            // entity kinds
            {"person.fill", "user"},
            {"mappin.circle.fill", "mark-location"},
            {"cube.fill", "package"},
            {"building.2.fill", "view-bank"},
            {"calendar", "view-calendar"},
            {"hare.fill", "animal"},
            {"lightbulb.fill", "help-hint"},
            {"tag.fill", "tag"},
            // story event kinds
            {"flame.fill", "hotspot"},
            {"person.2.fill", "system-users"},
            {"person.2", "system-users"},
            {"magnifyingglass", "edit-find"},
            {"star.fill", "draw-star"},
            {"heart.fill", "love"},
            {"figure.walk", "go-jump"},
            {"moon.stars.fill", "weather-few-clouds-night"},
            {"bolt.fill", "run-build"},
            {"building.columns.fill", "view-bank"},
            {"bolt.horizontal.fill", "arrow-right-double"},
            {"location", "mark-location"},
            {"book", "documentation"},
            // continuity issue kinds
            {"person.crop.circle.badge.exclamationmark", "user-properties"},
            {"clock.badge.exclamationmark", "clock"},
            {"person.2.badge.gearshape", "relationship"},
            {"location.slash", "map-flat"},
            {"person.crop.circle.badge.questionmark", "emblem-question"},
            {"textformat.abc.dottedunderline", "tools-check-spelling"},
            {"calendar.badge.exclamationmark", "view-calendar-day"},
        };
        QHash<QString, QString> map;
        for (const auto& [symbol, icon] : entries)
            map.insert(QString::fromLatin1(symbol), QString::fromLatin1(icon));
        return map;
    }();
    return names;
}

void ensureThemeFallback()
{
    static const bool done = [] {
        // The desktop's own theme stays first; breeze supplies what it lacks.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QString SymbolIcon::iconName(QStringView symbol)
{
    return table().value(symbol.toString());
}

QIcon SymbolIcon::icon(QStringView symbol)
{
    const QString name = iconName(symbol);
    if (name.isEmpty())
        return {};
    ensureThemeFallback();
    return QIcon::fromTheme(name);
}

QPixmap SymbolIcon::pixmap(QStringView symbol, double size, const QColor& tint, qreal devicePixelRatio)
{
    const int side = std::max(1, int(std::ceil(size * devicePixelRatio)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QIcon themed = icon(symbol);
    if (!themed.isNull()) {
        themed.paint(&painter, QRect(0, 0, side, side));
    } else {
        // Neutral stand-in for a symbol the table or the theme lacks: a small dot.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const double d = side * 0.4;
        painter.drawEllipse(QRectF((side - d) / 2, (side - d) / 2, d, d));
    }
    // Tint: keep the glyph's shape (its alpha), replace its colours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void SymbolIcon::paint(QPainter& painter, const QRectF& rect, QStringView symbol, const QColor& tint)
{
    const double size = std::min(rect.width(), rect.height());
    if (size <= 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = pixmap(symbol, size, tint, dpr);
    painter.drawPixmap(QPointF(rect.center().x() - size / 2, rect.center().y() - size / 2), pm);
}

} // namespace mirefell
