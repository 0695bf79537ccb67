/*
 * Builds the small widgets of the worldbuilding screens: a figure tile, a tappable card per
 * category, a selectable chip and a placeholder panel with an action button. The widgets hold no
 * records; callers pass in texts, counts and colours, and taps leave through a callback or a
 * signal. Card and panel create their labels empty and fill them through the same setters that
 * later updates use. The chip paints itself from its colour and selected flag, while the panel
 * draws its icon with the gradient helper, using the accent stored at that moment.
 */
#include "views/worldbuilding/WorldbuildingSmallViews.h"

#include "theme/AppStyles.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace mirefell {

// Paints the gradient over the full square, then cuts it to the symbol's shape. Colours are
// resolved once, so the pixmap keeps those that applied to the widget at the time of the call.
QPixmap worldbuildingGradientSymbol(const QString& symbol, int size, const QWidget* widget, const QString& from,
                                    const QString& to)
{
    // Without a widget the pixmap is drawn at one device pixel per logical pixel.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QPixmap mask = SymbolIcon::pixmap(symbol, size, Qt::white, ratio);
    QPixmap result(mask.size());
    // mask.size() counts device pixels, so the ratio must be set before the painter opens; after
    // that the painter takes logical coordinates. A result 128 pixels wide at ratio 2 is covered
    // by a fill of size 64.
    result.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so it is cleared before painting.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    QLinearGradient gradient(QPointF(0, 0), QPointF(size, size));
    gradient.setColorAt(0, ThemeColor::named(from).resolve(widget));
    gradient.setColorAt(1, ThemeColor::named(to).resolve(widget));
    painter.fillRect(QRectF(0, 0, size, size), gradient);
    // DestinationIn keeps the gradient only where the mask is opaque and scales it by the mask's
    // alpha, so smooth edges survive. The mask's white never shows.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawPixmap(0, 0, mask);
    return result;
}

WorldbuildingStatCard::WorldbuildingStatCard(const QString& title, const QString& value, const QString& icon,
                                             ThemeColor color, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* symbol = new QLabel(content);
    SymbolIcon::showOnLabel(symbol, icon, 20, color);
    column->addWidget(symbol, 0, Qt::AlignLeft);
    column->addWidget(new ThemeLabel(value, AppTheme::Colors::textPrimary, AppTheme::Typography::displayMedium(), content));
    column->addWidget(new ThemeLabel(title, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), content));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the styled card a child of this widget, which then owns it.
    layout->addWidget(surfaceCardStyle(content, 12, 12, AppTheme::Colors::backgroundSecondary));
}

CategoryCard::CategoryCard(WorldbuildingCategory category, int count, std::function<void()> onTap, QWidget* parent)
    : InteractiveCardButton(16, 12, parent), m_category(category)
{
    setObjectName(QStringLiteral("categoryCard_") + toRaw(category));
    setAccessibleName(displayName(category));
    QBoxLayout* column = contentLayout();
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    SymbolIcon::showOnLabel(symbol, symbolName(category), 22, ThemeColor::named(colorName(category)));
    top->addWidget(symbol);
    top->addStretch(1);
    m_count = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::headlineSemibold(), this);
    top->addWidget(m_count);
    column->addLayout(top);
    column->addWidget(
        new ThemeLabel(displayName(category), AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold(), this));
    m_description = new ThemeLabel(WorldbuildingCategories::description(category), AppTheme::Colors::textTertiary,
                                   AppTheme::Typography::caption(), this);
    m_description->setWordWrap(true);
    m_description->setMaximumLines(2);
    column->addWidget(m_description);
    setCount(count);
    // The callback is moved into the connection and lives as long as the card. An empty one is
    // allowed: the check is needed because calling an empty std::function throws.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void CategoryCard::setCount(int count)
{
    m_count->setText(QString::number(count));
}

QString CategoryCard::countText() const
{
    return m_count->text();
}

QString CategoryCard::descriptionText() const
{
    return m_description->text();
}

WorldbuildingFilterChip::WorldbuildingFilterChip(const QString& title, ThemeColor color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(title);
    setFont(AppTheme::Typography::caption());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
}

// The constructor connects no click to this, so whoever handles the click sets the new state. The
// state also goes into the accessible description, since on screen it shows only as colour.
void WorldbuildingFilterChip::setSelected(bool selected)
{
    m_selected = selected;
    setAccessibleDescription(selected ? tr("Selected") : QString());
    update();
}

QSize WorldbuildingFilterChip::sizeHint() const
{
    // Leaves 12 pixels at each side and 8 above and below the text: a label 50 wide and 14 high
    // gives 74 by 30.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 16};
}

void WorldbuildingFilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset leaves room for the outline, which is centred on the path.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_color.resolve(this);
    // An unselected chip uses its own colour as a faint tint and again, at full strength, for the
    // text; a selected one is filled solid and takes the foreground colour.
    if (!m_selected)
        fill.setAlphaF(0.1);
    painter.fillPath(capsulePath(bounds), fill);
    if (hasFocus()) {
        painter.setPen(QPen(AppTheme::Colors::accent.resolve(this), 1.5));
        painter.drawPath(capsulePath(bounds));
    }
    // Set after the focus ring, because the text would otherwise be drawn with the ring's pen.
    painter.setPen(m_selected ? AppTheme::Colors::primaryActionForeground.resolve(this) : m_color.resolve(this));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

WorldbuildingEmptyStateView::WorldbuildingEmptyStateView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("worldbuildingEmptyState"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);
    m_icon = new QLabel(this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new ThemeLabel(QString(), AppTheme::Colors::textPrimary, AppTheme::Typography::displaySmall(), this);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_message = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::body(), this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFixedWidth(300);
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    // Teal like the panel's symbol; a kind with a colour of its own sets it with setAccent().
    m_button = new StyledButton(QString(), PrimaryButtonStyle{false, ThemeColor::named(u"teal")}, this);
    m_button->setObjectName(QStringLiteral("emptyStateActionButton"));
    m_button->setSymbol(QStringLiteral("plus.circle.fill"));
    m_button->setFont(AppTheme::Typography::headlineSemibold());
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_button, &QAbstractButton::clicked, this, &WorldbuildingEmptyStateView::actionTriggered);
}

// Fills the panel's content and, unlike QWidget::show(), does not change its visibility. It can be
// called again to replace the content.
void WorldbuildingEmptyStateView::show(const QString& icon, const QString& title, const QString& message,
                                       const QString& actionTitle)
{
    m_icon->setPixmap(worldbuildingGradientSymbol(icon, m_symbolSize, this, m_gradientFrom, m_gradientTo));
    m_title->setText(title);
    // The text must be set before the height is measured below, and the 300 there must match the
    // fixed width given in the constructor.
    m_message->setText(message);
    // Centred in the column, the message keeps the lines it needs at its width.
    m_message->setMinimumHeight(m_message->heightForWidth(300));
    m_button->setText(actionTitle);
}

// The button changes at once, but the gradient and the symbol size of 64 are only stored and reach
// the icon at the next show() with content, so call this first.
void WorldbuildingEmptyStateView::setAccent(const QString& from, const QString& to, const ThemeColor& tint)
{
    m_gradientFrom = from;
    m_gradientTo = to;
    m_symbolSize = 64;
    m_button->setButtonStyle(PrimaryButtonStyle{false, tint});
}

QString WorldbuildingEmptyStateView::title() const
{
    return m_title->text();
}

QString WorldbuildingEmptyStateView::message() const
{
    return m_message->text();
}

} // namespace mirefell
