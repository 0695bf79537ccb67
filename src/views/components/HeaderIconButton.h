#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QToolButton;
class QWidget;

namespace mirefell {

class ThemeColor;

// A flat icon-only button of a panel header: the symbol at `iconSide` in `color`, the label as
// tooltip and accessible name, `action` on a click. A valid `minimumSize` keeps a small icon an
// easy target.
QToolButton* makeHeaderIconButton(const char* symbol, const QString& label, int iconSide, ThemeColor color,
                                  std::function<void()> action, QWidget* parent, QSize minimumSize = {});

} // namespace mirefell
