#pragma once

// Screenshots of a widget in both appearances, for galleries and for looking at screens:
// the widget is built afresh under the light palette and under the dark one, and a third
// copy is built light and switched to dark while shown, so a screen that does not follow a
// live switch shows up as a difference between "dark" and "switched".

#include "theme/Appearance.h"
#include "theme/ControlStyle.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace mirefell::test {

// The look every screenshot and widget test shares: the Fusion-based control style and the
// Breeze icons.
inline void useStandardLook()
{
    MirefellStyle::install();
    QIcon::setThemeName(QStringLiteral("breeze"));
}

struct AppearanceShots {
    QImage light;
    QImage dark;
    QImage switched; // built light, then switched to dark while shown
};

// Renders the widget `build` makes, at `size` (its size hint when invalid), in each appearance.
inline QImage shootIn(ColorScheme scheme, const std::function<QWidget*()>& build, QSize size,
                      std::optional<ColorScheme> switchTo = std::nullopt)
{
    QApplication::setPalette(Appearance::palette(scheme));
    std::unique_ptr<QWidget> widget(build());
    widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    widget->resize(size.isValid() ? size : widget->sizeHint().expandedTo(QSize(1, 1)));
    widget->show();
    QApplication::processEvents();
    if (switchTo) {
        QApplication::setPalette(Appearance::palette(*switchTo));
        QApplication::processEvents();
    }
    if (!size.isValid()) {
        // A widget whose texts wrap settles on its height only after it has been laid out at
        // its real width.
        for (int round = 0; round < 3; ++round) {
            widget->adjustSize();
            QApplication::processEvents();
        }
    }
    return widget->grab().toImage();
}

inline AppearanceShots shootInAppearances(const std::function<QWidget*()>& build, QSize size = QSize())
{
    useStandardLook();
    const QPalette previous = QApplication::palette();
    AppearanceShots shots;
    shots.light = shootIn(ColorScheme::light, build, size);
    shots.dark = shootIn(ColorScheme::dark, build, size);
    shots.switched = shootIn(ColorScheme::light, build, size, ColorScheme::dark);
    QApplication::setPalette(previous);
    return shots;
}

// Saves the three shots as <folder>/<name>-light.png, -dark.png and -switched.png; returns
// whether all three were written.
inline bool saveShots(const AppearanceShots& shots, const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    return shots.light.save(dir.filePath(name + QStringLiteral("-light.png")))
        && shots.dark.save(dir.filePath(name + QStringLiteral("-dark.png")))
        && shots.switched.save(dir.filePath(name + QStringLiteral("-switched.png")));
}

} // namespace mirefell::test
