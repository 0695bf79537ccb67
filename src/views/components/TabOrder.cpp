#include "views/components/TabOrder.h"

#include <QLayout>
#include <QList>
#include <QWidget>

namespace mirefell {

namespace {

void collect(QWidget* widget, QWidget* root, QList<QWidget*>& order);

void collectLayout(QLayout* layout, QWidget* root, QList<QWidget*>& order)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* child = item->widget())
            collect(child, root, order);
        else if (QLayout* inner = item->layout())
            collectLayout(inner, root, order);
    }
}

void collect(QWidget* widget, QWidget* root, QList<QWidget*>& order)
{
    if (widget != root && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
        order << widget;
    if (QLayout* layout = widget->layout())
        collectLayout(layout, root, order);
}

} // namespace

void chainTabOrderByLayout(QWidget* root)
{
    if (!root)
        return;
    QList<QWidget*> order;
    collect(root, root, order);
    if (order.isEmpty())
        return;
    // The sequence starts where the root stands in its window's chain, so the widgets before and
    // after the root keep their places around it.
    QWidget::setTabOrder(root, order.front());
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace mirefell
