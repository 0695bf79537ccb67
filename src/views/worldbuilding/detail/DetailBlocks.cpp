/*
 * Provides the widgets and small builder functions that detail pages are put together from: tags,
 * badges, captions, label and value pairs, a scale bar and a text field that grows with its text.
 * The painted widgets keep colour names and resolve them while painting, so a repaint picks up the
 * colours in force. TagsFlow does the most work: one routine places the tags for a width, and its
 * cached result serves size queries and painting alike. Whatever changes the tags, font or look
 * must drop the matching caches. The builders return widgets owned by the parent they are given,
 * and set object names by which many of the parts can be found.
 */
#include "views/worldbuilding/detail/DetailBlocks.h"

#include "theme/AppTheme.h"
#include "theme/ControlStyle.h"
#include "theme/SymbolIcon.h"
#include "views/components/RoundedBox.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell::detailsheet {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// The narrowest cell a tag may get. It decides how many columns fit, and is also the minimum width
// of the whole widget.
constexpr int tagColumnMinimum = 80;
constexpr int tagColumnSpacing = 8;
constexpr int tagRowSpacing = 8;

// The height of 100000 leaves the text free to wrap onto as many lines as it needs. A width of
// zero or less is raised to 1, so the rectangle stays valid.
QRect wrappedTextRect(const QFontMetrics& metrics, int width, const QString& text)
{
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text);
}

} // namespace

// The height depends on the width, since fewer columns mean more rows. The size policy has to say
// so, or a layout would not ask heightForWidth().
TagsFlow::TagsFlow(const QStringList& items, const QString& colorName, QWidget* parent)
    : QWidget(parent), m_items(items), m_colorName(colorName)
{
    setFont(T::caption());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(items.join(QStringLiteral(", ")));
}

// Replaces the tags while keeping what was measured for unchanged ones. The old height is taken
// first, then the items and caches change, then the new height is compared with the old.
void TagsFlow::setItems(const QStringList& items)
{
    // Equal lists leave the layout and the prepared texts alone.
    if (items == m_items)
        return;
    const int shownWidth = width();
    // Must run before m_items changes. It also has a side effect the next step uses: laying out
    // the old tags fills m_textWidths if it was empty.
    const int heightBefore = heightForWidth(shownWidth);
    // A keystroke changes one tag: the widths of the others are kept, not measured again.
    std::vector<int> widths;
    // Tags are compared by position. Going from a, b, c to a, bx, c measures only bx; removing the
    // first of several different tags shifts the rest, so they are measured again. If the old
    // widths are incomplete, the new list stays empty and tagRects() measures everything.
    if (m_textWidths.size() == std::size_t(m_items.size())) {
        const QFontMetrics metrics(font());
        widths.reserve(std::size_t(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            widths.push_back(i < m_items.size() && m_items[i] == items[i] ? m_textWidths[std::size_t(i)]
                                                                          : metrics.horizontalAdvance(items[i]));
    }
    m_items = items;
    // No real width is -1, so the next tagRects() call lays out afresh instead of returning the
    // old rectangles.
    m_laidOutWidth = -1;
    m_textWidths = std::move(widths);
    m_texts.resize(std::size_t(items.size())); // kept where the tag's text is the same
    setAccessibleName(items.join(QStringLiteral(", ")));
    // A keystroke mostly changes one tag's text: the page is laid out again only when the tags
    // need another height.
    if (heightForWidth(shownWidth) != heightBefore || !testAttribute(Qt::WA_WState_Visible))
        updateGeometry();
    // Repaints even when the height is unchanged, because the text or the width of a tag may still
    // differ.
    update();
}

// Padding changes the chips and the width left for their text, so rectangles and prepared texts
// are dropped. The measured text widths stay, since they don't include padding.
void TagsFlow::setLook(const ChipLook& look)
{
    m_look = look;
    m_laidOutWidth = -1;
    m_texts.clear();
    updateGeometry();
    update();
}

// Text widths, rectangles and prepared texts all depend on the font, so a font change drops all
// three.
void TagsFlow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_laidOutWidth = -1;
        m_textWidths.clear();
        m_texts.clear();
    }
    QWidget::changeEvent(event);
}

// Places the tags in columns of equal width, row by row, and returns one rectangle per tag in the
// order of m_items. It is const but fills the caches. Only the last width is remembered, so asking
// for another one lays out again, though with the text widths already measured.
std::vector<QRect> TagsFlow::tagRects(int width) const
{
    if (width == m_laidOutWidth)
        return m_laidOut;
    std::vector<QRect> rects;
    // Stored before the width is raised to the minimum below, so the cache is keyed by the width
    // the caller asked for. A request for 50 is laid out as 80 and found again under 50.
    m_laidOutWidth = width;
    if (m_items.isEmpty()) {
        // The cached rectangles must be emptied too, because the next call with this width returns
        // them directly.
        m_laidOut.clear();
        return rects;
    }
    const QFontMetrics metrics(font());
    // A differing count means the widths were dropped or never taken. The count alone can't reveal
    // a changed text, which is why setItems() supplies matching widths itself.
    if (m_textWidths.size() != std::size_t(m_items.size())) {
        m_textWidths.clear();
        for (const QString& item : m_items)
            m_textWidths.push_back(metrics.horizontalAdvance(item));
    }
    width = std::max(width, tagColumnMinimum);
    // The spacing is added once because the last column has none after it. A width of 300 gives
    // 308 / 88 = 3 columns, each (300 - 16) / 3 = 94 wide, at x 0, 102 and 204; the 2 pixels left
    // over stay at the right.
    const int columns = std::max(1, (width + tagColumnSpacing) / (tagColumnMinimum + tagColumnSpacing));
    const int cell = (width - (columns - 1) * tagColumnSpacing) / columns;
    const int tagPadH = m_look.padH;
    const int tagPadV = m_look.padV;
    int y = 0;
    for (int start = 0; start < m_items.size(); start += columns) {
        int rowHeight = 0;
        const int end = std::min<int>(m_items.size(), start + columns);
        const std::size_t first = rects.size();
        for (int i = start; i < end; ++i) {
            const int textWidth = m_textWidths[std::size_t(i)];
            // A chip is as wide as its text needs, up to the cell. The extra pixel makes the inner
            // width strictly greater than a text that fits, which the test below relies on. With a
            // padding of 8 and a cell of 94, a text of 40 gives a chip of 57 with 41 inside, so
            // one line; a text of 90 is cut to 94 with 78 inside, so it wraps.
            const int chipWidth = std::min(cell, textWidth + 2 * tagPadH + 1);
            // Only a tag wider than its cell wraps, so only then is its text laid out.
            const int textHeight = chipWidth - 2 * tagPadH > textWidth
                ? metrics.height()
                : wrappedTextRect(metrics, chipWidth - 2 * tagPadH, m_items[i]).height();
            // Never lower than one line of text, so a tag with an empty text still gets a full
            // chip.
            const int chipHeight = std::max(textHeight, metrics.height()) + 2 * tagPadV;
            rects.emplace_back((i - start) * (cell + tagColumnSpacing), y, chipWidth, chipHeight);
            rowHeight = std::max(rowHeight, chipHeight);
        }
        (void)first;
        // The next row starts below the tallest chip of this one; lower chips keep to the top of
        // their row.
        y += rowHeight + tagRowSpacing;
    }
    m_laidOut = rects;
    return rects;
}

// QRect::bottom() is the last row inside the rectangle, hence the + 1. Measuring the chips leaves
// out the spacing after the last row, and no tags give a height of 0.
int TagsFlow::heightForWidth(int width) const
{
    const auto rects = tagRects(width);
    int bottom = 0;
    for (const QRect& r : rects)
        bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

QSize TagsFlow::sizeHint() const
{
    // Before the widget has a width, 400 stands in for it so that a height can be worked out.
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

// The height is that of the single column which the minimum width allows. Without tags the widget
// asks for no height.
QSize TagsFlow::minimumSizeHint() const
{
    return {tagColumnMinimum, m_items.isEmpty() ? 0 : heightForWidth(tagColumnMinimum)};
}

namespace {

// The two ends of a capsule `height` pixels high in a colour, each as wide as the whole pixels
// its radius spans: a capsule of any width is its two ends with a plain fill between them. The
// ends are drawn once and copied, for an antialiased fill of a whole capsule costs far more (the
// painter shares it out to worker threads and waits for them) and a long list of tags repaints
// many of them at every keystroke in its field.
struct CapsuleEnds {
    QImage left;
    QImage right;
    int width = 0; // of each end, in points
};

// Returns the cached ends, drawing them on the first request. The cache owns them and may delete
// them when a later insert needs room, so use the reference before asking for another and don't
// store it.
const CapsuleEnds& capsuleEnds(int height, const QColor& fill, double pixelRatio)
{
    static QCache<QString, CapsuleEnds> ends(256);
    // The key holds everything the pictures depend on. The pixel ratio is part of it, so screens
    // of different density don't share images.
    const QString key = QString::number(height) + u'|' + QString::number(fill.rgba64(), 16) + u'|' + QString::number(pixelRatio);
    if (const CapsuleEnds* known = ends.object(key))
        return *known;
    auto* made = new CapsuleEnds;
    // Rounded up so that an end covers the whole curve. A height of 21 has a radius of 10.5 and
    // gives ends of 11, cut from a capsule 24 wide.
    made->width = int(std::ceil(height / 2.0));
    // A capsule with a short straight middle, cut into its ends.
    const int whole = 2 * made->width + 2;
    // The image is sized in device pixels, while the drawing below counts in points. At a ratio of
    // 2 the capsule of 24 by 21 becomes 48 by 42 pixels.
    QImage capsule(QSize(whole, height) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    capsule.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels, so the corners outside the curve have to be cleared.
    capsule.fill(Qt::transparent);
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // ends are copied out.
        QPainter painter(&capsule);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(0, 0, whole, height), height / 2.0, height / 2.0);
    }
    // copy() counts in device pixels, so the width in points is converted first: 11 points at a
    // ratio of 2 are 22 pixels.
    const int endPixels = int(std::lround(made->width * pixelRatio));
    made->left = capsule.copy(0, 0, endPixels, capsule.height());
    made->right = capsule.copy(capsule.width() - endPixels, 0, endPixels, capsule.height());
    made->left.setDevicePixelRatio(pixelRatio);
    made->right.setDevicePixelRatio(pixelRatio);
    // The cache takes ownership. The entry has the default cost of 1, well under the limit of 256,
    // so it is not thrown out by its own insertion and can still be returned.
    ends.insert(key, made);
    return *made;
}

} // namespace

// Draws each visible tag as a tinted shape with its text on top. The rectangles come from the same
// tagRects() that gave the height, so drawing and layout agree.
void TagsFlow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor color = ThemeColor::named(m_colorName).resolve(this);
    QColor fill = color;
    // Scales the colour's own alpha instead of replacing it, so a colour that is already
    // translucent becomes fainter still.
    fill.setAlphaF(color.alphaF() * 0.1);
    const auto rects = tagRects(width());
    const double pixelRatio = devicePixelRatioF();
    if (m_texts.size() != rects.size())
        m_texts.resize(rects.size()); // each is checked against its tag's text below
    painter.setFont(font());
    const int tagPadH = m_look.padH;
    const int tagPadV = m_look.padV;
    const QColor textColor = m_look.coloredText ? color : C::textPrimary.resolve(this);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (!event->rect().intersects(rects[i]))
            continue; // only what the scroll view shows is drawn
        const QRect r = rects[i];
        // A negative radius stands for a full capsule, and only then are the prepared ends used.
        const CapsuleEnds* ends = m_look.radius < 0 ? &capsuleEnds(r.height(), fill, pixelRatio) : nullptr;
        // The two ends must fit side by side without overlapping: a chip 21 high needs a width of
        // at least 22.
        if (ends && r.width() >= 2 * ends->width) {
            painter.drawImage(r.topLeft(), ends->left);
            painter.drawImage(QPoint(r.right() + 1 - ends->width, r.top()), ends->right);
            // The middle begins and stops exactly where the ends do. The fill is translucent, so
            // an overlap would be blended twice and show as a darker stripe.
            painter.fillRect(QRect(r.left() + ends->width, r.top(), r.width() - 2 * ends->width, r.height()), fill);
        } else {
            // A tag narrower than its ends, or one with a radius of its own, is drawn whole.
            const QRectF box = r;
            // Half the shorter side is the largest radius the box can hold, so a larger one from
            // the look is cut down to it.
            const double capsule = std::min(box.height(), box.width()) / 2;
            const double radius = m_look.radius < 0 ? capsule : std::min(double(m_look.radius), capsule);
            // Antialiasing, pen and brush are put back afterwards, so they don't carry over to the
            // text or the next tag.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, radius, radius);
            painter.restore();
        }
        // The tag's text is laid out once and kept until it changes.
        const QString& text = m_items[int(i)];
        const int inner = r.width() - 2 * tagPadH;
        QStaticText& shown = m_texts[i];
        // A width of -1 tells QStaticText not to wrap. It is used when the text fits inside the
        // chip; otherwise the text wraps at the inner width, which is kept at 1 or more.
        const double wrapWidth = m_textWidths.size() == rects.size() && m_textWidths[i] < inner ? -1 : double(std::max(1, inner));
        // Compares the text as well as the wrap width, because resizing the widget can make the
        // same text wrap differently.
        if (shown.text() != text || shown.textWidth() != wrapWidth) {
            shown = QStaticText(text);
            // QStaticText would otherwise guess the format, and a tag that looks like markup would
            // be shown formatted instead of as typed.
            shown.setTextFormat(Qt::PlainText);
            shown.setTextWidth(wrapWidth);
            // Prepared with the same font the painter was given above; otherwise it would be laid
            // out again when drawn.
            shown.prepare(QTransform(), font());
        }
        const double textHeight = shown.size().height();
        painter.setPen(textColor);
        // Centres the text in the space between the paddings, which matters where the laid-out
        // text is lower than the chip allows for.
        painter.drawStaticText(QPointF(r.left() + tagPadH, r.top() + tagPadV + (r.height() - 2 * tagPadV - textHeight) / 2), shown);
    }
}

// A wrapping paragraph that can be selected with the mouse. As plain text, markup in a stored
// value is shown literally.
ThemeLabel* detailText(const QString& text, QWidget* parent)
{
    auto* label = new ThemeLabel(text, C::textSecondary, T::body(), parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Puts a title above the content, which the layout makes a child of the section. A null content is
// allowed and gives the title alone; the spacing is the gap between the two.
QWidget* detailSection(const QString& title, QWidget* content, QWidget* parent, int spacing)
{
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    auto* heading = new ThemeLabel(title, C::textPrimary, T::headlineSemibold(), section);
    heading->setObjectName(QStringLiteral("detailSectionTitle"));
    heading->setTextFormat(Qt::PlainText);
    column->addWidget(heading);
    if (content)
        column->addWidget(content);
    section->setAccessibleName(title);
    return section;
}

// One label beside its value. Both are aligned to the top, so a value of several lines starts
// level with its label.
QWidget* detailRow(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detailRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* name = new ThemeLabel(label, C::textTertiary, T::captionSemibold(), row);
    name->setWordWrap(true);
    name->setTextFormat(Qt::PlainText);
    // A fixed width makes the values of separate rows line up, though each row has its own layout.
    // Longer labels wrap within it.
    name->setFixedWidth(120);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* shown = new ThemeLabel(value, C::textPrimary, T::body(), row);
    shown->setObjectName(QStringLiteral("detailRowValue"));
    shown->setWordWrap(true);
    shown->setTextFormat(Qt::PlainText);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(name, 0, Qt::AlignTop);
    line->addWidget(shown, 1, Qt::AlignTop);
    row->setAccessibleName(label);
    return row;
}


// The label stands above the value in a rounded box. The box expands sideways, so it fills its
// column in a grid such as the one from twoColumnGrid().
QWidget* detailCell(const QString& label, const QString& value, QWidget* parent)
{
    auto* cell = new RoundedBox(C::backgroundSecondary, 8, parent);
    cell->setObjectName(QStringLiteral("detailCell"));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    auto* name = new ThemeLabel(label, C::textSecondary, T::caption(), cell);
    name->setObjectName(QStringLiteral("detailCellLabel"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    auto* shown = new ThemeLabel(value, C::textPrimary, T::font(T::TextStyle::subheadline, QFont::Normal), cell);
    shown->setObjectName(QStringLiteral("detailCellValue"));
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(name);
    column->addWidget(shown);
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    cell->setAccessibleName(label);
    return cell;
}

ThemeLabel* detailHeading(const QString& text, QWidget* parent)
{
    auto* label = new ThemeLabel(text, C::textPrimary, T::headline(), parent);
    label->setObjectName(QStringLiteral("detailHeading"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Changes the given label in place and returns the same pointer, so a call can be wrapped around
// the creation of a title. Null is passed through, and a look with neither setting leaves the
// label as it was.
ThemeLabel* asHeading(ThemeLabel* title, const SheetLook& look)
{
    if (!title)
        return title;
    if (look.headlineSectionTitles)
        title->setFont(T::headline());
    if (look.headingTopInset > 0)
        title->setContentsMargins(0, look.headingTopInset, 0, 0);
    return title;
}

ThemeLabel* emptyStateText(const QString& text, QWidget* parent)
{
    auto* label = new ThemeLabel(text, C::textTertiary, T::body(), parent);
    label->setObjectName(QStringLiteral("emptyStateText"));
    label->setWordWrap(true);
    return label;
}

// Two flexible columns of equal share, 8 apart both ways, for label-over-value cells.
QGridLayout* twoColumnGrid(QWidget* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Equal stretch shares the spare width evenly. The small minimum keeps a column from shrinking
    // to nothing.
    for (int c = 0; c < 2; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 10);
    }
    return grid;
}

ThemeLabel* detailCaption(const QString& text, QWidget* parent)
{
    auto* label = new ThemeLabel(text, C::textPrimary, T::captionSemibold(), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The quiet form is a lighter caption with an object name of its own; the other one is exactly a
// detailCaption().
ThemeLabel* controlCaption(const QString& text, bool quiet, QWidget* parent)
{
    if (!quiet)
        return detailCaption(text, parent);
    auto* label = new ThemeLabel(text, C::textSecondary, T::caption(), parent);
    label->setObjectName(QStringLiteral("fieldCaption"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The fixed size policy keeps the pill at its size hint, so a layout doesn't stretch it.
PillBadge::PillBadge(const QString& text, const QString& fillName, bool whiteText, QWidget* parent)
    : QWidget(parent), m_text(text), m_fillName(fillName), m_whiteText(whiteText)
{
    setFont(T::caption());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

// The padding is part of the size hint, so the layout is told as well as the painting.
void PillBadge::setPadding(int horizontal, int vertical)
{
    m_padX = horizontal;
    m_padY = vertical;
    updateGeometry();
    update();
}

// With a text 30 wide and a horizontal padding of 8 the pill is 30 + 16 + 1 = 47 wide; the last
// pixel is a little room to spare for the text.
QSize PillBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 2 * m_padX + 1, metrics.height() + 2 * m_padY};
}

void PillBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty colour name selects the neutral pill. White text applies only to a named fill, so
    // on the neutral one m_whiteText has no effect.
    const QColor fill = m_fillName.isEmpty() ? C::backgroundTertiary.resolve(this) : ThemeColor::named(m_fillName).resolve(this);
    const QColor text = m_fillName.isEmpty() ? C::textSecondary.resolve(this)
                        : m_whiteText       ? QColor(Qt::white)
                                            : C::textSecondary.resolve(this);
    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(r, Qt::AlignCenter, m_text);
}

// A label and not a control: it takes no focus, and mouse events pass through to the widget below,
// so a clickable parent still gets them.
SpeciesTag::SpeciesTag(const QString& label, const QString& symbol, const QString& colorName, QWidget* parent)
    : QWidget(parent), m_label(label), m_symbol(symbol), m_colorName(colorName)
{
    setObjectName(QStringLiteral("speciesTag"));
    setFont(T::captionSmall());
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

// The symbol is as high as the small caption font. QFontInfo gives the size in pixels even where
// the font was set in points. Zero means there is no symbol, and both the size hint and the
// painting rely on that.
int SpeciesTag::symbolSide() const
{
    return m_symbol.isEmpty() ? 0 : QFontInfo(T::captionSmall()).pixelSize();
}

QSize SpeciesTag::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int side = symbolSide();
    // A symbol of 11 and a text of 40 give 11 + 4 + 40 + 1 = 56, and with 8 on either side 72.
    // Painting uses the same 8 and 4, so change them together.
    const int content = (side > 0 ? side + 4 : 0) + metrics.horizontalAdvance(m_label) + 1;
    return {content + 16, std::max(side, metrics.height()) + 8};
}

void SpeciesTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ThemeColor::named(m_colorName).resolve(this);
    QColor wash = color;
    wash.setAlphaF(0.1);
    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    double x = 8;
    if (const int side = symbolSide(); side > 0) {
        painter.drawPixmap(QPointF(x, (height() - side) / 2.0), SymbolIcon::pixmap(m_symbol, side, color, devicePixelRatioF()));
        // Moves the text past the symbol and its gap; without a symbol it starts at the left
        // padding.
        x += side + 4;
    }
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

DetailEmblem::DetailEmblem(QWidget* parent) : QWidget(parent)
{
    setFixedSize(64, 64);
}

// Keeps the names rather than the colours, which are resolved at painting time. The size is left
// alone; setMeasures() handles that.
void DetailEmblem::set(const QString& symbol, const QString& first, const QString& second, const QString& iconColor)
{
    m_symbol = symbol;
    m_first = first;
    m_second = second;
    m_iconColor = iconColor;
    setAccessibleName(symbol);
    update();
}

// Changes the circle and the symbol separately. The symbol is centred but not scaled to the
// circle, so the caller has to pick sizes that go together.
void DetailEmblem::setMeasures(int side, int symbolSize, double firstOpacity)
{
    m_side = side;
    m_symbolSize = symbolSize;
    m_firstOpacity = firstOpacity;
    setFixedSize(side, side);
    update();
}

void DetailEmblem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor a = ThemeColor::named(m_first).resolve(this);
    QColor b = ThemeColor::named(m_second).resolve(this);
    // These calls replace the alpha of the resolved colours. The gradient fades from the first
    // opacity at the top left to 0.1 at the bottom right, so two equal colours still give a
    // visible gradient.
    a.setAlphaF(m_firstOpacity);
    b.setAlphaF(0.1);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(rect());
    const QPixmap icon =
        SymbolIcon::pixmap(m_symbol, m_symbolSize, ThemeColor::named(m_iconColor).resolve(this), devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - m_symbolSize) / 2.0, (height() - m_symbolSize) / 2.0), icon);
}

SymbolTextButton::SymbolTextButton(const QString& symbol, const QString& text, const QString& colorName, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_colorName(colorName)
{
    setText(text);
    setFont(T::body());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
}

// The icon is as high as a line of text. With a line height of 16 and a text of 50 the size is 16
// + 6 + 50 + 8 = 80 by 24.
QSize SymbolTextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int icon = metrics.height();
    return {icon + 6 + metrics.horizontalAdvance(text()) + 8, metrics.height() + 8};
}

void SymbolTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty colour name gives the secondary text colour. Symbol and text share the colour, so
    // both fade while the button is held down.
    QColor color = m_colorName.isEmpty() ? C::textSecondary.resolve(this) : ThemeColor::named(m_colorName).resolve(this);
    if (isDown())
        color.setAlphaF(0.6);
    const QFontMetrics metrics(font());
    const int icon = metrics.height();
    const int y = (height() - icon) / 2;
    painter.drawPixmap(QPointF(4, y), SymbolIcon::pixmap(m_symbol, icon, color, devicePixelRatioF()));
    painter.setPen(color);
    painter.setFont(font());
    // The text starts after a margin of 4, the icon and a gap of 6, and its box runs to the right
    // edge: with an icon of 16 it starts at 26 and is width - 26 wide.
    painter.drawText(QRect(4 + icon + 6, 0, width() - icon - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidthF(1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Moved in by 1 so that the stroke, which is centred on its path, is not cut off at the
        // widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// Uses the button's drawing for a plain label. Focus, the hand cursor and mouse input are all
// turned off again, so it neither reacts to clicks nor takes them from what lies below.
SymbolTextButton* symbolLabel(const QString& symbol, const QString& text, const QString& colorName, QWidget* parent)
{
    auto* label = new SymbolTextButton(symbol, text, colorName, parent);
    label->setObjectName(QStringLiteral("symbolLabel"));
    label->setFont(T::caption());
    label->setFocusPolicy(Qt::NoFocus);
    label->setCursor(Qt::ArrowCursor);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The value is a percentage and is clamped once here, so painting can never draw the bar beyond
// its track.
ScaleBar::ScaleBar(int value, const QString& colorName, QWidget* parent)
    : QWidget(parent), m_value(std::clamp(value, 0, 100)), m_colorName(colorName)
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ScaleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(C::backgroundTertiary.resolve(this));
    painter.drawRoundedRect(track, 3, 3);
    QRectF filled = track;
    // A value of 35 on a track of 200 fills 70. The corner radius of 3 is half the fixed height of
    // 6, which gives round ends.
    filled.setWidth(track.width() * m_value / 100.0);
    painter.setBrush(ThemeColor::named(m_colorName).resolve(this));
    painter.drawRoundedRect(filled, 3, 3);
}

ThemeLabel* fieldLabel(const QString& text, bool quiet, QWidget* parent)
{
    auto* label = quiet ? new ThemeLabel(text, C::textSecondary, T::caption(), parent)
                        : new ThemeLabel(text, C::textTertiary, T::captionSemibold(), parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The label also serves as placeholder and accessible name. The edit is returned through the
// pointer if the caller passes one; the box owns it, so that pointer lasts no longer than the box.
QWidget* labelledField(const QString& label, const QString& text, QLineEdit** field, QWidget* parent, bool quietLabel)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = fieldLabel(label, quietLabel, box);
    auto* edit = new QLineEdit(text, box);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    column->addWidget(caption);
    column->addWidget(edit);
    if (field)
        *field = edit;
    return box;
}

// A text field as high as its content, between two line counts. Its height follows from
// shownLines() through sizeHint() to fit(), which runs once here and again whenever the text
// changes.
GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), m_minLines(minLines), m_maxLines(maxLines)
{
    // Tab moves on to the next field instead of being typed into the text.
    setTabChangesFocus(true);
    setFont(T::body());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(4, 3, 4, 3);
    // The viewport lies on top of the widget, so its own background would hide the field that
    // event() paints beneath.
    viewport()->setAutoFillBackground(false);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &GrowingTextEdit::fit);
    fit();
}

// Counts lines as they are wrapped, not only paragraphs. A block without laid-out lines counts as
// one, so an empty text still has a line. With limits of 3 and 8, one line gives 3 and twelve give
// 8. std::clamp needs the minimum not to exceed the maximum.
int GrowingTextEdit::shownLines() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(lines, m_minLines, m_maxLines);
}

QSize GrowingTextEdit::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Everything above and below the text, including the document's margin on both sides. If
    // something were left out, the last line would be partly hidden.
    const int frame = 2 * frameWidth() + int(2 * document()->documentMargin()) + contentsMargins().top()
                      + contentsMargins().bottom() + viewportMargins().top() + viewportMargins().bottom();
    return {QPlainTextEdit::sizeHint().width(), shownLines() * metrics.lineSpacing() + frame + 2};
}

// The minimum height equals the hinted one, so a layout can narrow the field but not squeeze its
// lines.
QSize GrowingTextEdit::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

bool GrowingTextEdit::event(QEvent* event)
{
    // This is the paint event of the widget itself, which would draw the frame. The text is
    // painted through the viewport by a separate event, so ending this one here does not suppress
    // it.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        ControlStyle::paintField(painter, QRectF(rect()), this, hasFocus(), isEnabled());
        return true;
    }
    return QPlainTextEdit::event(event);
}

// The field is painted according to hasFocus(), so the whole widget is repainted, not just the
// viewport with the text.
void GrowingTextEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    update();
}

void GrowingTextEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
}

// Fixes the minimum and the maximum height at once. Beyond the maximum line count the height stays
// put and the text scrolls inside.
void GrowingTextEdit::fit()
{
    setFixedHeight(sizeHint().height());
}

} // namespace mirefell::detailsheet
