/*
 * Builds one row of a timeline from two self-painting widgets: a rail that stretches over the
 * row's height and a card that keeps its own height at the top. The constructor looks up the
 * event's colour once and hands it to the rail, the card and the type capsule. Both widgets also
 * take the selection as a constructor argument and hold it from then on. The texts under the
 * description are recorded in m_metadata as their labels are made, so list and labels share one
 * order.
 */
#include "views/story/EnhancedTimelineNode.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/CapsuleLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// The rail is as wide as the selection ring, so a ring centred in it just fits; the dot, its
// symbol and the connectors share the same centre at x = 12.
constexpr double railWidth = 24;
constexpr double connectorWidth = 2;
constexpr double topConnectorHeight = 20;
constexpr double dotSize = 16;
constexpr double ringSize = 24;
constexpr double glyphSize = 8;
// The row's padding above and below, around the rail as much as the card.
constexpr int rowPadding = 6;

// The rail: top connector, dot (with a ring when selected), bottom connector to the row's end.
class TimelineRail : public QWidget {
public:
    TimelineRail(ThemeColor color, QString icon, bool isFirst, bool isLast, bool isSelected, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
        , m_icon(std::move(icon))
        , m_isFirst(isFirst)
        , m_isLast(isLast)
        , m_isSelected(isSelected)
    {
        setFixedWidth(int(railWidth));
        // top() and dotHeight() read m_isFirst and m_isSelected, which the initialiser list has
        // already set. A middle row needs 20 + 16 = 36 points, or 20 + 24 = 44 when selected; an
        // unselected first row needs 16.
        setMinimumHeight(int(top() + dotHeight()));
        // Expanding lets the layout stretch the rail to the height of the card beside it, which is
        // what gives the bottom connector its length.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    // The dot's top edge: below the top connector, unless first.
    double top() const { return m_isFirst ? 0 : topConnectorHeight; }
    // Selection makes this part taller, so the dot's centre moves down with it: in a middle row
    // from 20 + 8 = 28 to 20 + 12 = 32. The bottom connector then starts at 44 instead of 36 and
    // stays clear of the ring.
    double dotHeight() const { return m_isSelected ? ringSize : dotSize; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_color.resolve(this);
        const QColor faint = m_color.withOpacity(0.3).resolve(this);
        const double centreX = railWidth / 2;
        if (!m_isFirst)
            painter.fillRect(QRectF(centreX - connectorWidth / 2, 0, connectorWidth, top()), faint);
        const double dotCentreY = top() + dotHeight() / 2;
        if (m_isSelected) {
            painter.setPen(QPen(color, 2));
            painter.setBrush(Qt::NoBrush);
            // The radius is 12 - 1 = 11 because the pen is 2 wide: its outer edge reaches 12,
            // exactly the rail's side.
            painter.drawEllipse(QPointF(centreX, dotCentreY), ringSize / 2 - 1, ringSize / 2 - 1);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(centreX, dotCentreY), dotSize / 2, dotSize / 2);
        // The event's symbol, white on the dot whatever its colour.
        SymbolIcon::paint(painter, QRectF(centreX - glyphSize / 2, dotCentreY - glyphSize / 2, glyphSize, glyphSize),
                          m_icon, QColor(Qt::white));
        const double bottom = top() + dotHeight();
        // Without the height test, a rail no taller than its dot would ask for a rectangle of zero
        // or negative height.
        if (!m_isLast && height() > bottom)
            painter.fillRect(QRectF(centreX - connectorWidth / 2, bottom, connectorWidth, height() - bottom), faint);
    }

private:
    ThemeColor m_color;
    QString m_icon;
    bool m_isFirst;
    bool m_isLast;
    bool m_isSelected;
};

// The details card: tinted when selected, outlined in the event colour when selected.
class DetailsCard : public QWidget {
public:
    DetailsCard(ThemeColor color, bool isSelected, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
        , m_isSelected(isSelected)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, (m_isSelected ? m_color.withOpacity(0.08) : C::backgroundSecondary).resolve(this));
        if (m_isSelected) {
            painter.setPen(QPen(m_color.resolve(this), 2));
            // The painter still has its default empty brush here, so this draws the outline and
            // leaves the tint under it visible.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
        }
    }

private:
    ThemeColor m_color;
    bool m_isSelected;
};

QWidget* metadataLabel(const QString& icon, const QString& text, QWidget* parent)
{
    auto* label = new QWidget(parent);
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QFont font = T::caption();
    // The symbol is sized from the caption font's line height, so it grows and shrinks with the
    // text next to it.
    row->addWidget(new SymbolView(icon, QFontMetricsF(font).height() * 0.9, C::textTertiary, label), 0,
                   Qt::AlignVCenter);
    row->addWidget(new ThemeLabel(text, C::textTertiary, font, label), 0, Qt::AlignVCenter);
    return label;
}

} // namespace

EnhancedTimelineNode::EnhancedTimelineNode(const TimelineEventContent& event, bool isFirst, bool isLast,
                                           bool isSelected, QWidget* parent)
    : SelectableCardButton(isSelected, parent)
    , m_event(event)
{
    setAccessibleName(event.title);
    // eventColor() reads m_event, so it can be called here because the initialiser list has filled
    // that member.
    const ThemeColor color = eventColor();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, rowPadding, 0, rowPadding);
    row->setSpacing(16);
    m_rail = new TimelineRail(color, event.type.icon, isFirst, isLast, isSelected, this);
    row->addWidget(m_rail);

    m_card = new DetailsCard(color, isSelected, this);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    // The title takes the spare width and the capsule keeps its natural size at the right.
    header->addWidget(new ThemeLabel(event.title, C::textPrimary, T::headlineSemibold(), m_card), 1, Qt::AlignVCenter);
    header->addWidget(new CapsuleLabel(event.type.displayName, T::captionSmall(), color, color.withOpacity(0.12), m_card),
                      0, Qt::AlignVCenter);
    column->addLayout(header);
    if (isPresent(event.eventDescription)) {
        m_description = new ThemeLabel(*event.eventDescription, C::textSecondary, T::bodySmall(), m_card);
        m_description->setMaximumLines(2);
        column->addWidget(m_description);
    }
    auto* metadata = new QHBoxLayout;
    metadata->setSpacing(12);
    // Labels are added through this one helper, so m_metadata gets a text exactly when a label is
    // created.
    const auto addMetadata = [&](const QString& icon, const QString& text) {
        metadata->addWidget(metadataLabel(icon, text, m_card), 0, Qt::AlignVCenter);
        m_metadata << text;
    };
    if (isPresent(event.storyDate))
        addMetadata(QStringLiteral("calendar"), *event.storyDate);
    // The id just decides whether the label appears; the text is a fixed word, not the id or a
    // place's name.
    if (isPresent(event.locationId))
        addMetadata(QStringLiteral("location"), tr("Location"));
    if (event.participantCount > 0)
        addMetadata(QStringLiteral("person.2"), tr("%1").arg(event.participantCount));
    metadata->addStretch(1);
    column->addLayout(metadata);
    // Top alignment stops the layout from stretching the card.
    row->addWidget(m_card, 1, Qt::AlignTop);
}

ThemeColor EnhancedTimelineNode::eventColor() const
{
    return ThemeColor::named(m_event.type.colorName);
}

} // namespace mirefell
