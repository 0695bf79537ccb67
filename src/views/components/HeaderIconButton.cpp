/*
 * Builds a flat tool button that carries its label only as tooltip and accessible name.
 */
#include "views/components/HeaderIconButton.h"

#include "theme/SymbolIcon.h"
#include "theme/ThemeColor.h"

#include <QToolButton>

namespace mirefell {

QToolButton* makeHeaderIconButton(const char* symbol, const QString& label, int iconSide, ThemeColor color,
                                  std::function<void()> action, QWidget* parent, QSize minimumSize)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol), color));
    button->setIconSize(QSize(iconSide, iconSide));
    // A default QSize is -1 by -1 and so invalid, which leaves the button's own minimum in place.
    if (minimumSize.isValid())
        button->setMinimumSize(minimumSize);
    button->setToolTip(label);
    button->setAccessibleName(label);
    // The button is also the connection's context, so the stored action lives as long as the
    // button does.
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

} // namespace mirefell
