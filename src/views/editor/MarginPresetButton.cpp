/*
 * Makes a checkable tile with a name above a smaller description. Two child labels carry the text,
 * while paintEvent draws the fill, outline and focus ring from the button's checked and focus
 * state. Each toggle runs showCurrent, which changes the weight of the name and asks for a
 * repaint.
 */
#include "views/editor/MarginPresetButton.h"

#include "theme/AppTheme.h"
#include "theme/ThemeLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

MarginPresetButton::MarginPresetButton(const QString& name, const QString& description, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setText(name);
    setAccessibleName(name);
    setAccessibleDescription(description);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(4);
    m_name = new ThemeLabel(name, AppTheme::Colors::textPrimary, AppTheme::Typography::caption(), this);
    m_description =
        new ThemeLabel(description, AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall(), this);
    for (ThemeLabel* label : {m_name, m_description}) {
        label->setAlignment(Qt::AlignCenter);
        // The labels cover much of the button; letting the mouse through them makes a click on the
        // text reach the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    connect(this, &QAbstractButton::toggled, this, &MarginPresetButton::showCurrent);
    // toggled fires only on a change, so the unchecked look is set once by hand.
    showCurrent(false);
}

ThemeColor MarginPresetButton::otherOutline()
{
    return ThemeColor::named(u"gray").withOpacity(0.3);
}

void MarginPresetButton::showCurrent(bool current)
{
    m_name->setFont(current ? AppTheme::Typography::captionSemibold() : AppTheme::Typography::caption());
    update();
}

QSize MarginPresetButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize MarginPresetButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void MarginPresetButton::paintEvent(QPaintEvent*)
{
    namespace C = AppTheme::Colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-wide outline inside the widget: at width 100 the path runs
    // from 0.5 to 99.5 and the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    if (isChecked())
        p.fillPath(shape, C::accent.withOpacity(currentFillOpacity).resolve(this));
    p.setPen(QPen(isChecked() ? C::accent.resolve(this) : otherOutline().resolve(this), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    // The keyboard focus: a second, inner ring in the accent colour.
    if (hasFocus()) {
        // Inset by 2, the 1.5-wide ring starts 1.25 from the edge, clear of the outline, which
        // ends at 1. It lies 1.5 further in than the outline, so its radius is 1.5 smaller to keep
        // the corners parallel.
        p.setPen(QPen(C::accent.resolve(this), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), cornerRadius - 1.5, cornerRadius - 1.5);
    }
}

} // namespace mirefell
