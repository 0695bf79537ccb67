/*
 * Draws the small controls of an editor toolbar with the app theme's colours. The button paints
 * itself entirely from its symbol, its active flag and Qt's own focus, enabled and pressed states;
 * its setters ignore a value that is already set, and otherwise renew the spoken texts and ask for
 * a repaint. Colours are resolved against the widget at each paint, so no colour is stored here.
 */
#include "views/editor/ToolbarIconButton.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace mirefell {

ToolbarIconButton::ToolbarIconButton(const QString& icon, bool isActive, QWidget* parent)
    : QToolButton(parent), m_icon(icon), m_active(isActive)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    refreshLabels();
}

// Names are matched exactly and by case; the first match in the table wins, and a name that is not
// in it falls through to the general label at the end.
QString ToolbarIconButton::label(const QString& icon)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"arrow.uturn.backward", "Undo"},
        {"arrow.uturn.forward", "Redo"},
        {"magnifyingglass", "Find and Replace"},
        {"textformat", "Text Formatting"},
        {"sparkles", "AI Assistant"},
        {"info.circle", "Document Information"},
    };
    for (const auto& [name, text] : labels)
        if (icon == QLatin1String(name))
            return QString::fromLatin1(text);
    return QStringLiteral("Editor Tool");
}

void ToolbarIconButton::setSymbol(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    refreshLabels();
    update();
}

void ToolbarIconButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    refreshLabels();
    update();
}

// The active state reaches a screen reader through the description alone, so setActive() has to
// come through here as well as setSymbol().
void ToolbarIconButton::refreshLabels()
{
    const QString text = label(m_icon);
    setToolTip(text);
    setAccessibleName(text);
    setAccessibleDescription(m_active ? tr("Selected") : QString());
}

QSize ToolbarIconButton::sizeHint() const
{
    return {28, 28};
}

void ToolbarIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-wide focus outline on whole pixels: in a 28 x 28 button the
    // box runs from 0.5 to 27.5, and the stroke covers 0 to 1 at the left edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 4, 4);
    // Borderless: only the active state has a background; hovered or pressed, an inactive
    // button stays transparent and a press dims its symbol.
    if (m_active)
        p.fillPath(clip, AppTheme::Colors::accentBackground.resolve(this));
    if (hasFocus()) {
        p.setPen(QPen(AppTheme::Colors::accent.resolve(this), 1));
        p.drawPath(clip);
    }
    QColor tint = (m_active ? AppTheme::Colors::accent : AppTheme::Colors::textSecondary).resolve(this);
    if (!isEnabled())
        tint.setAlphaF(tint.alphaF() * 0.35);
    else if (isDown())
        tint.setAlphaF(tint.alphaF() * 0.6);
    const double side = m_active ? 17 : 16; // semibold reads a touch heavier
    // Centred on the box: at 28 x 28 the centre is 14, so a 16-wide symbol spans 6 to 22 and an
    // active, 17-wide one 5.5 to 22.5.
    const QRectF glyph(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    SymbolIcon::paint(p, glyph, m_icon, tint);
}

ToolbarButtonGroup::ToolbarButtonGroup(QWidget* parent) : QFrame(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 4, 4, 4);
    m_row->setSpacing(2);
}

void ToolbarButtonGroup::addWidget(QWidget* widget)
{
    // Widgets stand in the order they are added; the layout makes them children of this group,
    // which then owns them.
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

void ToolbarButtonGroup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(box, AppTheme::Colors::backgroundSecondary.resolve(this));
}

ToolbarDivider::ToolbarDivider(QWidget* parent) : QWidget(parent)
{
    setFixedSize(13, 24);
    // Clicks on the line go to the widget beneath it, as if the divider were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToolbarDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(6, 0, 1, height()), AppTheme::Colors::divider.resolve(this));
}

} // namespace mirefell
