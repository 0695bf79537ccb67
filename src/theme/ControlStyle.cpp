/*
 * Paints controls in two layers: free functions draw fields, indicators, bezels and focus rings on
 * a given painter, and MirefellStyle calls most of them from Qt's style hooks for the plain
 * widgets. The hooks turn the flags of the style option into a State or a few booleans and pass
 * the widget along, so that colours are resolved for that widget at each paint. What a hook does
 * not handle goes on to the base style, which is Fusion unless another one is given. Within a
 * control the fill comes first, then the border, then the focus ring, so the ring is never
 * covered.
 */
#include "theme/ControlStyle.h"

#include "theme/AppTheme.h"
#include "theme/ControlLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace K = ControlLook;

namespace ControlStyle {

namespace {
// The radius is capped at half the shorter side, so a small rectangle becomes a pill instead of
// getting distorted corners: 20 by 8 with radius 6 is drawn with radius 4.
QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

// A pen is centred on its path, so the path moves in by half the pen width to keep the whole
// stroke within rect. The radius shrinks by the same amount to stay concentric with the fill:
// width 2 and radius 6 give an inset of 1 and a radius of 5. The painter's pen and brush stay
// changed, so a caller that paints on must save and restore them.
void strokeInside(QPainter& painter, const QRectF& rect, const QColor& color, double width, double radius)
{
    const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    const double r = std::max(0.0, std::min(radius, std::min(rect.width(), rect.height()) / 2) - width / 2);
    painter.drawRoundedRect(inner, r, r);
}
} // namespace

// These return unresolved theme colours rather than a QColor; the painting functions resolve them
// for the widget at hand, so a palette change shows at the next repaint.
ThemeColor fieldBackground() { return C::backgroundSecondary; }
ThemeColor fieldBorder() { return C::textPrimary.withOpacity(0.22); }
ThemeColor bezelFill() { return ThemeColor::palette(QPalette::Button); }
ThemeColor bezelBorder() { return C::textPrimary.withOpacity(0.2); }

void paintFocusRing(QPainter& painter, const QRectF& rect, const QWidget* widget, double radius)
{
    strokeInside(painter, rect, C::accent.withOpacity(0.75).resolve(widget), 2, radius);
}

void paintField(QPainter& painter, const QRectF& rect, const QWidget* widget, bool focused, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity covers everything drawn until restore(), so fill, border and ring fade together.
    painter.setOpacity(enabled ? 1.0 : 0.6);
    painter.fillPath(rounded(rect, K::radius), fieldBackground().resolve(widget));
    strokeInside(painter, rect, fieldBorder().resolve(widget), 1, K::radius);
    // Drawn after the border: the ring is 2 wide along the same edge and covers the 1-wide
    // hairline.
    if (focused)
        paintFocusRing(painter, rect, widget, K::radius);
    painter.restore();
}

void paintIndicator(QPainter& painter, const QRectF& box, const QWidget* widget, bool round, Qt::CheckState check,
                    bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(enabled ? 1.0 : 0.5);
    // Square and centred in the space offered, so the mark is the same in every row.
    const double side = std::floor(std::min(box.width(), box.height()));
    // A 17 by 14 box at the origin gives a side of 14 and a left edge of 8.5 - 7 = 1.5.
    const QRectF rect(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // Half the side turns the rounded square into a circle, so both kinds of indicator share the
    // code below.
    const double radius = round ? side / 2 : 3;
    if (check == Qt::Unchecked) {
        // An unchecked box keeps a visible edge on light and dark windows alike.
        painter.fillPath(rounded(rect, radius), fieldBackground().resolve(widget));
        strokeInside(painter, rect, C::textPrimary.withOpacity(0.45).resolve(widget), 1, radius);
    } else {
        const QColor accent = C::accent.resolve(widget);
        painter.fillPath(rounded(rect, radius), accent);
        // The mark has to stand out from the accent, whatever colour that is: near-black on an
        // accent with lightness above 0.6, white on a darker one.
        const QColor mark = accent.lightnessF() > 0.6 ? QColor(0x1C, 0x1C, 0x1E) : QColor(Qt::white);
        if (round) {
            // The dot's diameter is 36% of the side; drawEllipse takes radii, hence the halving
            // below. A side of 16 gives a dot 5.76 across.
            const double dot = side * 0.36;
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            painter.drawEllipse(rect.center(), dot / 2, dot / 2);
        } else {
            // The stroke grows with the box but never gets thinner than 1.5: a side of 16 gives 2,
            // and below 12 the minimum applies.
            QPen pen(mark, std::max(1.5, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            if (check == Qt::PartiallyChecked) {
                painter.drawLine(QPointF(rect.left() + side * 0.28, rect.center().y()),
                                 QPointF(rect.right() - side * 0.28, rect.center().y()));
            } else {
                QPainterPath tick;
                // The tick's corners are fractions of the side, so it scales with the box. With a
                // side of 16 it runs from (4, 8.32) down to (6.88, 11.2) and up to (12.16, 5.12),
                // measured from the top left corner.
                tick.moveTo(rect.left() + side * 0.25, rect.top() + side * 0.52);
                tick.lineTo(rect.left() + side * 0.43, rect.top() + side * 0.70);
                tick.lineTo(rect.left() + side * 0.76, rect.top() + side * 0.32);
                painter.drawPath(tick);
            }
        }
    }
    painter.restore();
}

void paintBezel(QPainter& painter, const QRectF& rect, const QWidget* widget, State state, bool focused)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = bezelFill().resolve(widget);
    // Without a widget the application's palette decides which way the fill shifts.
    const bool dark = widget ? isDarkPalette(widget->palette()) : isDarkPalette(QApplication::palette());
    // Feedback moves the fill away from its surroundings: lighter in a dark palette, darker in a
    // light one, and further for pressed than for hovered. The factors are percentages, so
    // darker(112) divides the colour's brightness by 1.12.
    if (state == State::pressed)
        fill = dark ? fill.lighter(125) : fill.darker(112);
    else if (state == State::hovered)
        fill = dark ? fill.lighter(112) : fill.darker(104);
    if (state == State::disabled)
        painter.setOpacity(0.55);
    painter.fillPath(rounded(rect, K::radius), fill);
    strokeInside(painter, rect, bezelBorder().resolve(widget), 1, K::radius);
    if (focused)
        paintFocusRing(painter, rect, widget, K::radius);
    painter.restore();
}

// The widget goes unused because the fill arrives as a finished colour with nothing left to
// resolve.
void paintFilledBezel(QPainter& painter, const QRectF& rect, const QWidget*, const QColor& fill, State state,
                      bool focused)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = fill;
    // A filled bezel keeps its tint under the pointer: only pressing darkens it.
    if (state == State::pressed)
        color = color.darker(115);
    if (state == State::disabled)
        painter.setOpacity(0.4);
    painter.fillPath(rounded(rect, K::radius), color);
    if (focused) {
        // The ring sits 1 px in from the edge, with its radius reduced to match, so a rim of the
        // fill stays visible around it. Its colour is chosen against the fill as drawn, after any
        // darkening for a press, because an accent ring could vanish on an accent fill.
        const QRectF ring = rect.adjusted(1, 1, -1, -1);
        strokeInside(painter, ring, Contrast::foregroundOn(color).lighter(100), 1, K::radius - 1);
    }
    painter.restore();
}

} // namespace ControlStyle

// --- MirefellStyle ------------------------------------------------------------------------

MirefellStyle::MirefellStyle(QStyle* base)
    : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void MirefellStyle::install()
{
    // A repeated call changes nothing; setting a new style would replace the current one and
    // polish every widget again. The application takes ownership of the style created below.
    if (qobject_cast<MirefellStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new MirefellStyle);
}

void MirefellStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // With WA_Hover Qt repaints the widget when the pointer enters or leaves; without it the
    // hovered look could appear late or linger.
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QLineEdit*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void MirefellStyle::unpolish(QWidget* widget)
{
    QProxyStyle::unpolish(widget);
}

// A case that paints the element itself returns; one that breaks out of the switch leaves the
// element to the base style.
void MirefellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // A line edit with its frame switched off has a line width of 0 and keeps the base panel,
        // so it gets no border or ring of ours.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0) {
            ControlStyle::paintField(*painter, QRectF(option->rect), widget, option->state & State_HasFocus,
                                     option->state & State_Enabled);
            return;
        }
        break;
    case PE_FrameLineEdit:
        return; // the panel draws the border
    case PE_IndicatorRadioButton:
    case PE_IndicatorCheckBox: {
        // State_On is tested first, so it wins over State_NoChange; with neither flag the box
        // counts as unchecked.
        const Qt::CheckState check = option->state & State_On          ? Qt::Checked
                                     : option->state & State_NoChange ? Qt::PartiallyChecked
                                                                      : Qt::Unchecked;
        ControlStyle::paintIndicator(*painter, QRectF(option->rect), widget, element == PE_IndicatorRadioButton, check,
                                     option->state & State_Enabled);
        return;
    }
    case PE_FrameFocusRect:
        if (qobject_cast<const QPushButton*>(widget))
            return; // the bezel draws its own ring
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Takes over the push button's bevel and two kinds of menu item, plain dividers and destructive
// entries. The button's label is a separate element and stays with the base style.
void MirefellStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    if (element == CE_PushButtonBevel) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            if (button->features & QStyleOptionButton::Flat) {
                // A flat button has no bezel at rest: a faint wash of the text colour appears only
                // while it is enabled and hovered or pressed, stronger when pressed.
                if (option->state & (State_Sunken | State_MouseOver) && option->state & State_Enabled) {
                    painter->save();
                    painter->setRenderHint(QPainter::Antialiasing);
                    QPainterPath path;
                    path.addRoundedRect(QRectF(option->rect), K::radius, K::radius);
                    painter->fillPath(path, C::textPrimary.withOpacity(option->state & State_Sunken ? 0.12 : 0.06)
                                                .resolve(widget));
                    painter->restore();
                }
                if (option->state & State_HasFocus)
                    ControlStyle::paintFocusRing(*painter, QRectF(option->rect), widget, K::radius);
                return;
            }
            // The order of the tests sets the priority: disabled beats everything, and pressed
            // beats hovered. A checked button carries State_On and therefore keeps the pressed
            // look after the mouse is released.
            ControlStyle::State state = ControlStyle::State::normal;
            if (!(option->state & State_Enabled))
                state = ControlStyle::State::disabled;
            else if (option->state & (State_Sunken | State_On))
                state = ControlStyle::State::pressed;
            else if (option->state & State_MouseOver)
                state = ControlStyle::State::hovered;
            ControlStyle::paintBezel(*painter, QRectF(option->rect), widget, state, option->state & State_HasFocus);
            return;
        }
    }
    if (element == CE_MenuItem) {
        // Fusion draws a menu's divider in a blend of the window and shadow colours: in the dark
        // palette that is black on the near-black menu and the groups run together. The divider
        // is the text colour, faint, over whatever the menu is: visible in both appearances.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        // Only a divider without text is drawn here; a titled section goes to the base style,
        // which draws its text.
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator && item->text.isEmpty()) {
            painter->save();
            const int margin = 5;
            // The half pixel puts the 1 px line on the middle of a pixel row: an item 9 high
            // starting at 0 has its centre at 4, so the line runs at 4.5 and fills row 4.
            const double y = item->rect.center().y() + 0.5;
            painter->setPen(QPen(ThemeColor::palette(QPalette::WindowText, 0.25, 0.25).resolve(option->palette), 1));
            painter->drawLine(QPointF(item->rect.left() + margin, y), QPointF(item->rect.right() - margin, y));
            painter->restore();
            return;
        }
        // A destructive item ("Delete") is written in the error colour, so it stands apart from
        // the harmless items beside it; under the highlight it takes the highlight's text colour.
        const auto* menu = qobject_cast<const QMenu*>(widget);
        if (item && menu && !(item->state & State_Selected)) {
            // The style option does not say which action it belongs to, so the action is looked up
            // by the item's position in the menu. That works only while the option's rectangle is
            // in the menu's own coordinates.
            const QAction* action = menu->actionAt(item->rect.center());
            if (action && action->property(ControlStyle::destructiveProperty).toBool()) {
                QStyleOptionMenuItem tinted(*item);
                const QColor ink = AppTheme::Colors::error.resolve(widget);
                // The colour goes into a copy, as the option is const. Only the active and
                // inactive groups change, so a disabled destructive item keeps the palette's
                // disabled colour.
                for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
                    tinted.palette.setColor(QPalette::Active, role, ink);
                    tinted.palette.setColor(QPalette::Inactive, role, ink);
                }
                QProxyStyle::drawControl(element, &tinted, painter, widget);
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void MirefellStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Fusion draws the handle in the button colour, which in both of our palettes is
            // within a shade of the track: the author could not see where in the book they are.
            // The track stays the window's; the handle is the text colour, softened.
            QStyleOptionSlider arrows(*bar);
            // The base style is asked for the two arrow buttons alone. With the groove or slider
            // left in the set it would paint its own handle as well.
            arrows.subControls = bar->subControls & (SC_ScrollBarAddLine | SC_ScrollBarSubLine);
            QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
            painter->save();
            // The track takes the colour of what it scrolls (a light page keeps a light track in
            // the dark appearance), so the handle is drawn against the track, not the theme.
            const QColor track = option->palette.color(QPalette::Window);
            // The groove is filled before the handle is drawn, since the fill would otherwise
            // erase it.
            painter->fillRect(subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget), track);
            const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
            // With minimum equal to maximum there is nothing to scroll, so the track stays empty.
            if (handle.isValid() && bar->minimum != bar->maximum) {
                // The state flags describe the whole scroll bar; activeSubControls narrows them to
                // the handle, so pressing an arrow does not highlight it.
                const bool pressed = (bar->state & State_Sunken) && bar->activeSubControls & SC_ScrollBarSlider;
                const bool hovered = (bar->state & State_MouseOver) && bar->activeSubControls & SC_ScrollBarSlider;
                const double opacity = pressed ? 0.7 : hovered ? 0.6 : 0.5;
                // The handle is drawn slimmer than the area that can be grabbed: 16 px across
                // becomes 11, with fully round ends of radius 5.5.
                const QRectF shape = QRectF(handle).adjusted(2.5, 2.5, -2.5, -2.5);
                const double radius = std::min(shape.width(), shape.height()) / 2;
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                QColor ink = track.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
                ink.setAlphaF(opacity);
                painter->setBrush(ink);
                painter->drawRoundedRect(shape, radius, radius);
            }
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Takes the base style's size and only ever enlarges it. A push button with contents 50 wide gets
// at least 50 + 2 * 12 = 74, and a result 20 high is raised to 28.
QSize MirefellStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_PushButton || type == CT_LineEdit)
        result.setHeight(std::max(result.height(), K::height));
    if (type == CT_PushButton)
        result.setWidth(std::max(result.width(), size.width() + 2 * K::horizontalPadding));
    return result;
}

int MirefellStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ButtonMargin:
        return K::horizontalPadding;
    case PM_DefaultFrameWidth:
        // The wider frame is limited to line edits, because other framed widgets ask for the same
        // metric. A null widget fails the cast and gets the base value.
        if (qobject_cast<const QLineEdit*>(widget))
            return 4;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace mirefell
