/*
 * Empties a layout recursively, deleting the items at once and leaving their widgets to the event
 * loop.
 */
#include "views/components/LayoutRetiring.h"

#include <QLayout>
#include <QWidget>

namespace mirefell {

void retireLayoutItems(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            retireLayoutItems(inner);
        }
        // takeAt() handed over ownership. For a nested layout the item is the layout itself,
        // emptied just above.
        delete item;
    }
}

} // namespace mirefell
