/*
 * Draws the zoom strip and turns its buttons, slider and menu into one zoom value. The full row
 * and the presets button are two pages of a stacked layout, and each resize picks one by width. A
 * user's choice goes through choose(), which stores the zoom, brings the controls in line through
 * refresh() and then emits zoomLevelChosen; a value from the host enters through setZoomLevel(),
 * which does the same without the signal. Fit to Width changes nothing here and only emits its
 * request. A factory installed by the first strip supplies the accessibility objects.
 */
#include "views/editor/ZoomToolbarView.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/NativeChrome.h"
#include "theme/SymbolIcon.h"
#include "views/components/SpokenValueSlider.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>

#include <cmath>

namespace mirefell {

const std::vector<std::pair<QString, double>>& ZoomToolbarView::presets()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::vector<std::pair<QString, double>> list = {
        {QStringLiteral("50%"), 0.5},   {QStringLiteral("75%"), 0.75}, {QStringLiteral("100%"), 1.0},
        {QStringLiteral("125%"), 1.25}, {QStringLiteral("150%"), 1.5}, {QStringLiteral("200%"), 2.0},
    };
    return list;
}

QString ZoomToolbarView::zoomPercentage(double zoom)
{
    // Rounding matters because the product need not be a whole number: 0.57 * 100 comes out just
    // under 57 in binary floating point, and truncation would show 56%.
    return QStringLiteral("%1%").arg(std::llround(zoom * 100));
}

namespace {

// The percentages in a fixed-pitch face, so the digits keep their places as the zoom changes:
// a style hint alone keeps the proportional family it is given.
// Sized like every fixed size of the layout: a point of the design is a logical pixel.
QFont zoomDigitsFont(int pointSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pointSize);
    font.setWeight(weight);
    return font;
}

QToolButton* iconButton(QWidget* parent, const char* symbol, const QString& help, const QString& label,
                        const QString& hint)
{
    // Made as a ZoomStripButton although returned as a QToolButton: refresh() and the accessible
    // class cast back to reach spokenValue.
    auto* button = new ZoomStripButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol)));
    button->setToolTip(help);
    button->setAccessibleName(label);
    button->setAccessibleDescription(hint);
    accessibleControlTarget(button);
    return button;
}

// The strip's buttons speak their value (the zoom as a percentage, or "N percent" for the
// presets menu) besides their name and hint; the percentage text beside them is not read on its
// own, since every control already carries it.
class ZoomButtonAccessible : public QAccessibleWidget {
public:
    explicit ZoomButtonAccessible(QToolButton* button) : QAccessibleWidget(button, QAccessible::Button) {}
    QString text(QAccessible::Text kind) const override
    {
        // The cast holds because zoomStripAccessible() builds this class only for a
        // ZoomStripButton.
        if (kind == QAccessible::Value)
            return static_cast<ZoomStripButton*>(widget())->spokenValue;
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = static_cast<QToolButton*>(widget())->menu() != nullptr;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // click() is reached only while the button is enabled, so pressing Zoom In at 200% through
        // assistive technology does nothing.
        if (name == pressAction() && widget()->isEnabled())
            static_cast<QToolButton*>(widget())->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Two measures keep the label silent: it reports itself invisible, and it gives an empty string
// for every kind of text, whatever it shows on screen.
class UnspokenAccessible : public QAccessibleWidget {
public:
    explicit UnspokenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// The strip's vertical divider: a 1-point line, 16 high, in the theme's divider colour taken
// each time it paints (so it follows a switch of appearance).
class ZoomStripDivider : public QWidget {
public:
    explicit ZoomStripDivider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ZoomStripDivider"));
        setFixedSize(1, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::Colors::divider.resolve(this));
    }
};

// Qt asks with a class name and the object. The name is compared with the meta-object's own, which
// includes the namespace, and a null result leaves any other widget to Qt's remaining factories.
QAccessibleInterface* zoomStripAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(ZoomStripButton::staticMetaObject.className()))
        if (auto* button = qobject_cast<ZoomStripButton*>(object))
            return new ZoomButtonAccessible(button);
    if (className == QLatin1String(ZoomStripText::staticMetaObject.className()))
        if (auto* text = qobject_cast<ZoomStripText*>(object))
            return new UnspokenAccessible(text);
    return nullptr;
}

} // namespace

ZoomToolbarView::ZoomToolbarView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZoomToolbarView"));
    // The static initialiser runs once per process, so later strips do not install the factory
    // again; the comma expression only gives the variable a value.
    static const bool spoken = (QAccessible::installFactory(zoomStripAccessible), true);
    Q_UNUSED(spoken);
    m_stack = new QStackedLayout(this);
    // The size hints, resizeEvent() and paintEvent() repeat these margins as 16 (8 + 8) across and
    // 8 (4 + 4) down, so a change here must be made there too.
    m_stack->setContentsMargins(8, 4, 8, 4);

    m_row = new QWidget(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_zoomOut = iconButton(m_row, "minus.magnifyingglass", tr("Zoom Out (Ctrl+-)"), tr("Zoom Out"),
                           tr("Decreases document zoom."));
    auto* slider = new SpokenValueSlider(Qt::Horizontal, m_row);
    slider->setScale(0.1);
    // Read as the zoom's percentage; a zoom outside the slider's range still reads as it is.
    slider->setValueText([this](double) { return zoomPercentage(m_zoom); });
    m_slider = slider;
    m_slider->setRange(5, 20); // tenths: 0.5 ... 2.0 in steps of 0.1
    m_slider->setFixedWidth(80);
    m_slider->setToolTip(tr("Zoom Level"));
    m_slider->setAccessibleName(tr("Zoom Level"));
    m_slider->setAccessibleDescription(tr("Adjusts document zoom."));
    m_zoomIn = iconButton(m_row, "plus.magnifyingglass", tr("Zoom In (Ctrl++)"), tr("Zoom In"),
                          tr("Increases document zoom."));
    m_percentage = new ZoomStripText(m_row);
    m_percentage->setFixedWidth(40);
    m_percentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percentage->setFont(zoomDigitsFont(11, QFont::Medium));
    m_percentage->setForegroundRole(QPalette::PlaceholderText);
    auto* divider = new ZoomStripDivider(m_row);
    m_fit = iconButton(m_row, "arrow.left.and.right.square", tr("Fit to Width"), tr("Fit Page to Width"),
                       tr("Adjusts zoom so the page fits the editor width."));
    m_reset = iconButton(m_row, "1.magnifyingglass", tr("Reset to 100%"), tr("Reset Zoom"),
                         tr("Sets document zoom to 100 percent."));
    // The element type is spelled out because the pointers are of different classes and no common
    // type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_zoomOut, m_slider, m_zoomIn, m_percentage, divider, m_fit, m_reset})
        row->addWidget(w);
    m_stack->addWidget(m_row);

    m_presets = new ZoomStripButton(this);
    m_presets->setAutoRaise(true);
    m_presets->setPopupMode(QToolButton::InstantPopup);
    m_presets->setIcon(SymbolIcon::icon(QStringLiteral("magnifyingglass")));
    m_presets->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_presets->setFixedWidth(70);
    m_presets->setFont(zoomDigitsFont(11, QFont::Normal));
    m_presets->setAccessibleName(tr("Zoom Presets"));
    m_presets->setAccessibleDescription(tr("Opens common document zoom levels."));
    auto* menu = new QMenu(m_presets);
    for (const auto& [label, value] : presets()) {
        // Each action keeps its own copy of the value, independent of the loop.
        const double zoom = value;
        menu->addAction(label, this, [this, zoom] { choose(zoom); });
    }
    menu->addSeparator();
    menu->addAction(tr("Fit to Width"), this, &ZoomToolbarView::fitToWidthRequested);
    m_presets->setMenu(menu);
    m_stack->addWidget(m_presets);

    // The limits cut a step short: from 0.55, Zoom Out chooses 0.5 and not 0.45.
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { choose(std::max(m_zoom - step, lowestZoom)); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { choose(std::min(m_zoom + step, highestZoom)); });
    connect(m_reset, &QToolButton::clicked, this, [this] { choose(1.0); });
    connect(m_fit, &QToolButton::clicked, this, &ZoomToolbarView::fitToWidthRequested);
    // Connected only after setRange(), which moves the slider from 0 to 5 and would otherwise
    // choose 50%. The test ignores a position that already stands for the current zoom: 0.75 is
    // shown at 8 (7.5 rounded up), so 8 does not turn it into 0.8.
    connect(m_slider, &QSlider::valueChanged, this, [this](int tenths) {
        if (std::lround(m_zoom * 10) != tenths)
            choose(tenths / 10.0);
    });
    refresh();
}

void ZoomToolbarView::setZoomLevel(double zoom)
{
    // An unchanged value ends here, so a host that answers zoomLevelChosen by handing the same
    // zoom back sets off no further work.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    refresh();
}

void ZoomToolbarView::choose(double zoom)
{
    // Stored and shown before the signal, so a slot that reads zoomLevel() gets the new value.
    // There is no test for a change: picking the current preset again emits again.
    m_zoom = zoom;
    refresh();
    emit zoomLevelChosen(zoom);
}

void ZoomToolbarView::refresh()
{
    const QString percentage = zoomPercentage(m_zoom);
    m_percentage->setText(percentage);
    m_zoomOut->setEnabled(m_zoom > lowestZoom);
    m_zoomIn->setEnabled(m_zoom < highestZoom);
    m_reset->setEnabled(m_zoom != 1.0);
    {
        // Without the blocker a zoom outside the range could be overwritten: 3.0 puts the slider
        // at 20, the valueChanged handler would find 30 instead, and it would choose 2.0.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(std::lround(std::clamp(m_zoom, lowestZoom, highestZoom) * 10)));
    }
    for (QToolButton* w : {m_zoomOut, m_zoomIn, m_reset})
        static_cast<ZoomStripButton*>(w)->spokenValue = percentage;
    m_presets->setText(percentage);
    static_cast<ZoomStripButton*>(m_presets)->spokenValue = tr("%1 percent").arg(std::llround(m_zoom * 100));
}

QSize ZoomToolbarView::sizeHint() const
{
    // Asks for the full row even while the menu is shown, so a layout with room to spare brings
    // the row back. The height is that of the taller page.
    const QSize row = m_row->sizeHint();
    return QSize(row.width() + 16, std::max(row.height(), m_presets->sizeHint().height()) + 8);
}

QSize ZoomToolbarView::minimumSizeHint() const
{
    // Counts the presets button alone, which lets a layout shrink the strip below the row's width
    // and so reach the compact form.
    return QSize(m_presets->sizeHint().width() + 16, m_presets->sizeHint().height() + 8);
}

void ZoomToolbarView::paintEvent(QPaintEvent*)
{
    // The strip is chrome clipped to a rounded rectangle: its corners show what lies behind.
    // In the narrow form the chrome frames the presets menu and its padding, not the whole width.
    QPainter painter(this);
    QRectF frame(rect());
    // The button's width is fixed at 70, so the compact frame is 86 wide, or the strip's own width
    // if that is less.
    if (isCompact())
        frame.setWidth(std::min(frame.width(), qreal(m_presets->width() + 16)));
    NativeChrome::paint(painter, frame, 8, this);
}

bool ZoomToolbarView::isCompact() const
{
    return m_stack->currentWidget() == m_presets;
}

void ZoomToolbarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The full row only at its ideal width; any narrower, the presets menu.
    const int needed = m_row->sizeHint().width() + 16;
    m_stack->setCurrentWidget(width() >= needed ? m_row : static_cast<QWidget*>(m_presets));
    m_presets->setAccessibleName(isCompact() ? tr("Document Zoom") : tr("Zoom Presets"));
    // The chrome's frame depends on which page is shown, so the strip is painted anew after the
    // switch.
    update();
}

} // namespace mirefell
