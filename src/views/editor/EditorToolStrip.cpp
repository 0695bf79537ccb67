#include "views/editor/EditorToolStrip.h"

#include "theme/AppTheme.h"
#include "views/editor/EditorFormattingBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>


namespace mirefell {

EditorToolStrip::EditorToolStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditorToolbar"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 2, 8, 2);
    rows->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(6);
    m_row->addStretch(1);
    m_menus = new QHBoxLayout;
    m_menus->setContentsMargins(0, 0, 0, 0);
    m_menus->setSpacing(6);
    m_row->addLayout(m_menus);
    rows->addLayout(m_row);
    // Used only when one row cannot hold everything: the formatting controls move here.
    m_second = new QHBoxLayout;
    m_second->setContentsMargins(12, 0, 0, 0);
    m_second->setSpacing(6);
    m_second->addStretch(1);
    rows->addLayout(m_second);
    // The row asks for no width of its own: in a window narrower than even its folded,
    // two-row form its end is cut off rather than holding the whole window wide (and out of
    // its compact layout).
    rows->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize EditorToolStrip::minimumSizeHint() const
{
    return {0, layout()->minimumSize().height()};
}

void EditorToolStrip::setToolSection(QWidget* section)
{
    m_section = section;
    section->setParent(this);
    // Its natural width, no more: the room left over goes between the formatting and the menus.
    section->setSizePolicy(QSizePolicy::Preferred, section->sizePolicy().verticalPolicy());
    m_row->insertWidget(0, section);
    fit();
}

void EditorToolStrip::setFormattingBar(EditorFormattingBar* bar)
{
    m_formatting = bar;
    bar->setParent(this);
    bar->setEmbedded(true);
    m_row->insertWidget(m_section ? 1 : 0, bar);
    fit();
}

void EditorToolStrip::addMenuWidget(QWidget* widget)
{
    widget->setParent(this);
    m_menus->addWidget(widget);
    fit();
}

void EditorToolStrip::setHostWidget(QWidget* widget)
{
    if (m_host == widget)
        return;
    if (m_host) {
        m_row->removeWidget(m_host);
        m_host = nullptr;
    }
    m_host = widget;
    if (widget) {
        widget->setParent(this);
        m_row->addWidget(widget);
        widget->show();
    }
    fit();
}

void EditorToolStrip::setTwoRows(bool two)
{
    if (m_twoRows == two)
        return;
    m_twoRows = two;
    if (!m_formatting)
        return;
    m_row->removeWidget(m_formatting);
    m_second->removeWidget(m_formatting);
    if (two)
        m_second->insertWidget(0, m_formatting);
    else
        m_row->insertWidget(m_section ? 1 : 0, m_formatting);
}

void EditorToolStrip::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const int spacing = m_row->spacing();
    int fixed = 0;
    const auto count = [&](int itemWidth) { fixed += itemWidth + spacing; };
    if (m_section && !m_section->isHidden())
        count(m_section->sizeHint().width());
    if (m_menus->sizeHint().width() > 0)
        count(m_menus->sizeHint().width());
    if (m_host && !m_host->isHidden())
        count(m_host->sizeHint().width());
    const bool formatting = m_formatting && !m_formatting->isHidden();
    const auto fits = [&](int base, bool compactFormatting) {
        return base + (formatting ? m_formatting->preferredWidth(compactFormatting) + spacing : 0) <= available;
    };
    // One row when it holds everything, the menus folded into "Format" if need be; else the
    // formatting controls take a second row rather than be cut off. Past that the tool strip
    // scrolls sideways.
    bool compact = false;
    bool two = false;
    if (!fits(fixed, false)) {
        compact = true;
        if (!fits(fixed, true)) {
            two = formatting;
            compact = !fits(m_second->contentsMargins().left(), false);
        }
    }
    setTwoRows(two);
    if (m_formatting && m_formatting->isCompact() != compact)
        m_formatting->setCompact(compact);
    m_fitting = false;
}

void EditorToolStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::Colors::backgroundPrimary.resolve(this));
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider.resolve(this));
}

void EditorToolStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

bool EditorToolStrip::event(QEvent* event)
{
    // A part shown or hidden (the formatting controls with focus mode) changes what fits.
    if (event->type() == QEvent::LayoutRequest)
        fit();
    return QWidget::event(event);
}

} // namespace mirefell
