/*
 * Supplies the small pieces an editor side panel is built from: a score ring, a readability bar,
 * clickable rows and chips, stat cards, and a layout that wraps its items into rows. The ring, bar
 * and card surface paint themselves and resolve theme colours at each paint. The make functions
 * build a widget from values fixed at the call and return it under the given parent, so a changed
 * count or state needs a new widget. Rows and chips are push buttons with labels laid out inside;
 * the labels let the mouse through, so a click anywhere lands on the button.
 */
#include "views/editor/EditorPanelBlocks.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

// The score is whole, so 79 and 80 meet without a gap: 80 to 100 is success, 60 to 79 warning.
// Everything else is error, including scores below 0 or above 100.
ThemeColor editorScoreColor(qint64 score)
{
    if (score >= 80 && score <= 100)
        return AppTheme::Colors::success;
    if (score >= 60 && score <= 79)
        return AppTheme::Colors::warning;
    return AppTheme::Colors::error;
}

// Ease is fractional, so the bands are cut by single limits: 69.5 is still warning, 70 is success,
// and anything under 50 or over 100 is error.
ThemeColor readabilityColor(double ease)
{
    // NaN needs its own test: every comparison with it is false, so it would pass the range checks
    // and end up as warning.
    if (std::isnan(ease) || ease < 50 || ease > 100)
        return AppTheme::Colors::error;
    return ease >= 70 ? AppTheme::Colors::success : AppTheme::Colors::warning;
}

QFont editorScoreFont()
{
    // The rounded face of the system font where one is installed; the plain face otherwise.
    QFont font = AppTheme::Typography::system(22, QFont::Bold);
    // Qt tries the families in order. The plain family is read from the font before the list
    // replaces it, and stands last as the fallback; size and weight stay as set above.
    font.setFamilies({QStringLiteral("SF Pro Rounded"), QStringLiteral("Nunito"), QStringLiteral("Varela Round"),
                      QStringLiteral("M PLUS Rounded 1c"), QStringLiteral("Quicksand"), QStringLiteral("Comfortaa"),
                      font.family()});
    return font;
}

EditorScoreRing::EditorScoreRing(qint64 score, QWidget* parent) : QWidget(parent), m_score(score)
{
    setObjectName(QStringLiteral("EditorScoreRing"));
    // The 70 pt circle and the outer half of its stroke; laid out by its frame (frameItem()).
    setFixedSize(frameSide + 2 * strokeOverflow, frameSide + 2 * strokeOverflow);
    // The ring only displays, so clicks go to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Editor score %1").arg(score));
}

namespace {

// Lays the ring out by its 70 pt frame and gives the widget 4 pt more on every side, so the
// stroke is painted where it overflows the frame without taking room from its neighbours.
class ScoreRingFrameItem final : public QWidgetItem {
public:
    using QWidgetItem::QWidgetItem;
    // The three sizes are equal and no direction expands, so a layout can neither stretch nor
    // squeeze the ring's place.
    QSize sizeHint() const override { return frame(); }
    QSize minimumSize() const override { return frame(); }
    QSize maximumSize() const override { return frame(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override
    {
        // A hidden widget makes its item empty, and an empty item takes no geometry.
        if (isEmpty())
            return;
        QRect drawn(QPoint(), widget()->size());
        // Only the top left of the given rectangle counts; its size is replaced by the frame's.
        // With a frame side of 70 and an overflow of 4, a rectangle at (0, 0) puts the 78-wide
        // widget at (-4, -4).
        drawn.moveCenter(QRect(rect.topLeft(), frame()).center());
        widget()->setGeometry(drawn);
    }
    QRect geometry() const override
    {
        // The reverse of setGeometry(): the layout is told the frame, not the larger widget. A
        // widget at (-4, -4) reports a frame at (0, 0) again, so the position does not drift
        // between the two.
        QRect framed(QPoint(), frame());
        framed.moveCenter(widget()->geometry().center());
        return framed;
    }

private:
    static QSize frame() { return {EditorScoreRing::frameSide, EditorScoreRing::frameSide}; }
};

} // namespace

// The ring must already have its parent, since adding a bare item to a layout does not reparent
// the widget. The layout that receives the item owns it, but the item does not own the ring.
QLayoutItem* EditorScoreRing::frameItem(EditorScoreRing* ring)
{
    // A widget added by its own item is not shown by the layout; a parent on screen needs it.
    if (ring->parentWidget() && ring->parentWidget()->isVisible())
        ring->show();
    return new ScoreRingFrameItem(ring);
}

void EditorScoreRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = editorScoreColor(m_score).resolve(this);
    // The stroke's centre line is a 70 pt circle; half the 8 pt stroke lies outside it.
    const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
    QColor track = color;
    track.setAlphaF(0.2);
    p.setPen(QPen(track, 8));
    p.drawEllipse(ring);
    // Clamped for the arc only: a score of 120 draws a full ring, yet the number in the middle
    // still reads 120.
    const double fraction = std::clamp(double(m_score) / 100.0, 0.0, 1.0);
    // At 0 the arc is left out, because the round cap would still paint a dot at the top.
    if (fraction > 0) {
        p.setPen(QPen(color, 8, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. So 90 * 16
        // starts at the top and the minus sign runs clockwise: a score of 75 gives 0.75 * 360 * 16
        // = 4320, three quarters of the way round.
        p.drawArc(ring, 90 * 16, -int(fraction * 360 * 16));
    }
    p.setFont(editorScoreFont());
    p.setPen(color);
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_score));
}

ReadabilityBar::ReadabilityBar(double score, QWidget* parent) : QWidget(parent), m_score(score)
{
    setObjectName(QStringLiteral("ReadabilityBar"));
    setFixedHeight(12);
    setMinimumWidth(60);
}

void ReadabilityBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans the whole bar, not the part up to the score; the knob alone marks the
    // value.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, AppTheme::Colors::error.resolve(this));
    gradient.setColorAt(0.5, AppTheme::Colors::warning.resolve(this));
    gradient.setColorAt(1, AppTheme::Colors::success.resolve(this));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    // The track is 6 high and starts at 3, which centres it on the 12 high widget. Track, shadow
    // and knob are painted in this order so that each covers the one before.
    p.drawRoundedRect(QRectF(0, 3, width(), 6), 3, 3);
    // The knob's soft shadow: black at 20 %, blurred over 2 pt, 1 pt below the knob.
    const QRectF knob(knobOffset(m_score, width()), 0, 12, 12);
    const QPointF centre = knob.center() + QPointF(0, 1);
    // The knob's radius of 6 plus the blur of 2 gives 8, so the stop at 0.75 falls at radius 6 and
    // the fade starts at 0.5, radius 4.
    QRadialGradient shadow(centre, 6 + 2);
    shadow.setColorAt(0, QColor(0, 0, 0, 51));
    shadow.setColorAt(0.5, QColor(0, 0, 0, 51));
    shadow.setColorAt(0.75, QColor(0, 0, 0, 26)); // the knob's edge: half the shadow's strength
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(centre, 6 + 2, 6 + 2);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

namespace {

// Every symbol and text of these pieces takes a theme colour, so it follows the appearance.
QLabel* symbol(const QString& name, int size, ThemeColor tint, QWidget* parent, const char* role)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(role));
    SymbolIcon::showOnLabel(l, name, size, tint);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

ThemeLabel* text(const QString& s, const QFont& font, ThemeColor color, QWidget* parent, const char* role)
{
    auto* l = new ThemeLabel(s, color, font, parent);
    l->setObjectName(QLatin1String(role));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A symbol drawn in its own colour whether or not its row is enabled.
class SteadySymbolLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPixmap pm = pixmap();
        // No pixmap, nothing to paint; the label is simply blank.
        if (pm.isNull())
            return;
        QPainter p(this);
        // Centring needs the size in layout units: a 28 pixel pixmap at ratio 2 measures 14, so in
        // a label 20 wide it starts at 3.
        const QSizeF size = pm.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), pm);
    }
};

// The button has no text of its own. The style sheet takes away border and padding, so the margins
// of the layout put inside are the only insets.
QPushButton* flatButton(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
    return b;
}

} // namespace

void EditorStatCardSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::Colors::backgroundSecondary.resolve(this));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

// The mark at the end depends on the count: a check when nothing is left, otherwise a badge with
// the number. The action may be empty; the row then does nothing when clicked.
QPushButton* makeCorrectionTypeRow(const QString& icon, const QString& title, qint64 count, ThemeColor color,
                                   std::function<void()> action, QWidget* parent)
{
    QPushButton* b = flatButton(parent);
    b->setAccessibleName(QStringLiteral("%1 %2").arg(title).arg(count));
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(0, 6, 0, 6);
    QLabel* glyph = symbol(icon, 14, color, b, "RowIcon");
    // A fixed width for the glyph lines up the titles of rows whose symbols differ in width.
    glyph->setFixedWidth(24);
    row->addWidget(glyph);
    row->addWidget(text(title, AppTheme::Typography::bodySmall(), AppTheme::Colors::textPrimary, b, "RowTitle"));
    row->addStretch(1);
    if (count <= 0) {
        // The row is disabled at 0, which would grey the mark: it keeps the success colour.
        auto* done = new SteadySymbolLabel(b);
        done->setObjectName(QStringLiteral("RowDone"));
        SymbolIcon::showOnLabel(done, QStringLiteral("checkmark.circle.fill"), 14, AppTheme::Colors::success);
        done->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(done);
    } else {
        QLabel* badge = new QLabel(QString::number(count), b);
        badge->setObjectName(QStringLiteral("RowCount"));
        badge->setFont(AppTheme::Typography::captionSemibold());
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setContentsMargins(8, 4, 8, 4);
        badge->setAlignment(Qt::AlignCenter);
        // A capsule: its ends are half circles of the badge's full height, insets included.
        const int height = badge->fontMetrics().height() + 8;
        badge->setFixedHeight(height);
        badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: %2px; }")
                                 .arg(color.resolve(parent).name())
                                 .arg(height / 2));
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    row->addWidget(symbol(QStringLiteral("chevron.right"), 12, AppTheme::Colors::textTertiary, b, "RowChevron"));
    // As tall as its row needs, so the badge keeps its insets above and below.
    b->setMinimumHeight(std::max(30, row->sizeHint().height()));
    b->setEnabled(count != 0);
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] {
        if (action)
            action();
    });
    return b;
}

// An unavailable kind keeps its place but swaps the chevron for a "Soon" badge, takes the tertiary
// colour, is faded and cannot be clicked.
QPushButton* makeRefinementRow(const QString& icon, const QString& title, const QString& subtitle, bool isAvailable,
                               std::function<void()> action, QWidget* parent)
{
    QPushButton* b = flatButton(parent);
    b->setAccessibleName(title);
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(0, 6, 0, 6);
    QLabel* glyph =
        symbol(icon, 14, isAvailable ? AppTheme::Colors::accent : AppTheme::Colors::textTertiary, b, "RowIcon");
    glyph->setFixedWidth(24);
    row->addWidget(glyph);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(text(title, AppTheme::Typography::bodySmall(),
                           isAvailable ? AppTheme::Colors::textPrimary : AppTheme::Colors::textTertiary, b, "RowTitle"));
    column->addWidget(text(subtitle, AppTheme::Typography::captionSmall(), AppTheme::Colors::textTertiary, b,
                           "RowSubtitle"));
    row->addLayout(column);
    row->addStretch(1);
    if (isAvailable) {
        row->addWidget(symbol(QStringLiteral("chevron.right"), 12, AppTheme::Colors::textTertiary, b, "RowChevron"));
    } else {
        ThemeLabel* soon =
            text(QObject::tr("Soon"), AppTheme::Typography::captionSmall(), AppTheme::Colors::textSecondary, b, "SoonBadge");
        soon->setContentsMargins(8, 4, 8, 4);
        soon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; }")
                                .arg(AppTheme::Colors::backgroundTertiary.resolve(parent).name()));
        row->addWidget(soon);
        // An unavailable kind is drawn faded.
        auto* fade = new QGraphicsOpacityEffect(b);
        fade->setOpacity(0.6);
        // The button takes ownership of the effect, which fades its child labels along with it.
        b->setGraphicsEffect(fade);
    }
    // A push button's own size hint counts its text and icon, not a layout placed inside, so the
    // height is set by hand: at least 40, more if larger fonts need it.
    b->setMinimumHeight(std::max(40, row->sizeHint().height()));
    b->setEnabled(isAvailable);
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] {
        if (action)
            action();
    });
    return b;
}

// The colours follow isSelected as passed, not the checked state a click toggles. The action is
// called untested, so it must not be empty.
QPushButton* makeFilterChip(const QString& title, bool isSelected, std::optional<qint64> count,
                            std::function<void()> action, QWidget* parent)
{
    // A capsule of the title and, when known, its count in the semibold weight.
    auto* b = new QPushButton(parent);
    b->setCheckable(true);
    b->setChecked(isSelected);
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(count ? QStringLiteral("%1 %2").arg(title).arg(*count) : title);
    const ThemeColor fg = isSelected ? AppTheme::Colors::primaryActionForeground : AppTheme::Colors::textSecondary;
    const QColor bg = (isSelected ? AppTheme::Colors::primaryAction : AppTheme::Colors::backgroundSecondary).resolve(parent);
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(text(title, AppTheme::Typography::captionSmall(), fg, b, "ChipTitle"));
    // Tests whether a count is known, not its value: a count of 0 still shows "0".
    if (count) {
        QFont semibold = AppTheme::Typography::captionSmall();
        semibold.setWeight(QFont::DemiBold);
        row->addWidget(text(QString::number(*count), semibold, fg, b, "ChipCount"));
    }
    // Fixed before the style sheet below is written, because the corner radius there is taken from
    // the button's height.
    b->setFixedSize(row->sizeHint());
    // Rounded by half its height whatever the text size: a capsule.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px; padding: 0; }")
                         .arg(bg.name())
                         .arg(b->height() / 2.0));
    QObject::connect(b, &QPushButton::clicked, b, [action = std::move(action)] { action(); });
    return b;
}

// The value stands above its title, the reverse of the parameter order; makeInsightRow() does the
// same below its icon.
QWidget* makeStatCard(const QString& title, const QString& value, QWidget* parent)
{
    auto* card = new EditorStatCardSurface(parent);
    card->setObjectName(QStringLiteral("EditorStatCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    QLabel* v = text(value, AppTheme::Typography::headline(), AppTheme::Colors::textPrimary, card, "StatValue");
    v->setAlignment(Qt::AlignCenter);
    QLabel* t = text(title, AppTheme::Typography::captionSmall(), AppTheme::Colors::textTertiary, card, "StatTitle");
    t->setAlignment(Qt::AlignCenter);
    column->addWidget(v);
    column->addWidget(t);
    return card;
}

QWidget* makeInsightRow(const QString& icon, const QString& title, const QString& value, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* i = symbol(icon, 14, AppTheme::Colors::textTertiary, w, "InsightIcon");
    i->setAlignment(Qt::AlignCenter);
    column->addWidget(i);
    QLabel* v = text(value, AppTheme::Typography::captionSemibold(), AppTheme::Colors::textPrimary, w, "InsightValue");
    v->setAlignment(Qt::AlignCenter);
    column->addWidget(v);
    QLabel* t = text(title, AppTheme::Typography::captionSmall(), AppTheme::Colors::textTertiary, w, "InsightTitle");
    t->setAlignment(Qt::AlignCenter);
    column->addWidget(t);
    return w;
}

// Places items left to right and starts a row when the next would pass the available width. With
// widths 40, 50 and 30, heights 20, 24 and 20, a width of 100 and spacing 6, the second ends at 96
// and fits; the third would end at 132, so it goes to (0, 30), below the row's tallest item, and
// the height is 50.
SuggestionFlowLayout::FlowResult SuggestionFlowLayout::flow(const std::vector<QSize>& sizes, int available, int spacing)
{
    FlowResult result;
    int x = 0, y = 0, rowHeight = 0, width = 0;
    for (const QSize& s : sizes) {
        // The test for x > 0 keeps an item wider than the available width from leaving an empty
        // row before it: it simply gets a row to itself.
        if (x > 0 && x + s.width() > available) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.positions.emplace_back(x, y);
        rowHeight = std::max(rowHeight, s.height());
        x += s.width() + spacing;
        width = std::max(width, x);
    }
    result.size = QSize(width, y + rowHeight);
    return result;
}

SuggestionFlowLayout::SuggestionFlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    // flow() and setGeometry() use the full rectangle and know nothing of margins, so these are
    // zero.
    setContentsMargins(0, 0, 0, 0);
}

// A QLayout subclass has to delete the items it holds. This frees the items, not the widgets in
// them, which belong to their parent widget.
SuggestionFlowLayout::~SuggestionFlowLayout()
{
    for (QLayoutItem* item : m_items)
        delete item;
}

void SuggestionFlowLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

// Qt walks a layout by raising the index until it gets null, so an index past the end is an
// ordinary call here.
QLayoutItem* SuggestionFlowLayout::itemAt(int index) const
{
    return index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)] : nullptr;
}

// The item leaves the list undeleted, and the caller owns it from then on.
QLayoutItem* SuggestionFlowLayout::takeAt(int index)
{
    if (index < 0 || size_t(index) >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

// Asked anew at each call and in the order of m_items, which setGeometry() relies on to match
// positions to items by index.
std::vector<QSize> SuggestionFlowLayout::sizes() const
{
    std::vector<QSize> out;
    for (QLayoutItem* item : m_items)
        out.push_back(item->sizeHint());
    return out;
}

QSize SuggestionFlowLayout::sizeHint() const
{
    // The size for an open width: no width to fill, so every item after the first starts a row.
    return flow(sizes(), 0, m_spacing).size;
}

// The largest width and the largest height, which may come from different items: 40 x 20 and 30 x
// 24 give 40 x 24. Any narrower and an item would not fit even alone in a row.
QSize SuggestionFlowLayout::minimumSize() const
{
    QSize widest;
    for (const QSize& s : sizes())
        widest = widest.expandedTo(s);
    return widest;
}

// Runs the same flow as setGeometry(), so the height promised for a width is the height the rows
// then take.
int SuggestionFlowLayout::heightForWidth(int width) const
{
    return flow(sizes(), width, m_spacing).size.height();
}

void SuggestionFlowLayout::setGeometry(const QRect& rect)
{
    // The base class records the rectangle, which geometry() reports afterwards.
    QLayout::setGeometry(rect);
    const FlowResult result = flow(sizes(), rect.width(), m_spacing);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(QRect(rect.topLeft() + result.positions[i], m_items[i]->sizeHint()));
}

} // namespace mirefell
