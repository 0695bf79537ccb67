#pragma once
// A plain button whose label is a row of widgets laid out inside it (a symbol and a text, a
// figure and a space): it asks for the room its row needs, never less than its minimum size, and
// again whenever the row's text or font changes. A shrinking one may be given less, down to its
// row's minimum (a flexible space in the row gives way first).

#include <QEvent>
#include <QLayout>
#include <QToolButton>

namespace mirefell {

class LayoutLabelButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        return layout() ? layout()->sizeHint().expandedTo(minimumSize()) : QToolButton::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        return m_shrinks && layout() ? layout()->minimumSize().expandedTo(minimumSize()) : sizeHint();
    }
    void setShrinks(bool shrinks) { m_shrinks = shrinks; }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QToolButton::event(event);
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return handled;
    }

private:
    bool m_shrinks = false;
};

} // namespace mirefell
