/*
 * Supplies the paper sizes, page number text and page geometry behind a page configuration, and
 * recognises the submission layout. Geometry starts from the paper size, turns it for landscape,
 * then takes off margins and header and footer bands, so the frames and the text area must use the
 * same terms to stay aligned. Page numbers are shifted by the starting number before they are
 * formatted. The configuration methods that change something work on a copy and leave the original
 * as it was.
 */
#include "models/writing/PageConfiguration.h"

#include <limits>

namespace mirefell {

namespace {

struct PageSizeInfo {
    double width;
    double height;
    const char* shortName;
    const char* description;
};

// Letter leaves the switch and shares the final return, which also catches a value outside the
// enum.
PageSizeInfo info(PageSize size)
{
    switch (size) {
    case PageSize::a4:
        return {595.28, 841.89, "A4", "210 \u00D7 297 mm"};
    case PageSize::legal:
        return {612, 1008, "Legal", "8.5\" \u00D7 14\""};
    case PageSize::letter:
        break;
    }
    return {612, 792, "Letter", "8.5\" \u00D7 11\""};
}

// The sum of two page numbers, held at the ends of the integer range instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Two numbers of opposite sign can't overflow, so the sign of `b` alone tells which end was
    // passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Shared by the code that adds, removes and restores the header page number; all three must use
// the same text, spaces included.
const QString pagePlaceholderSuffix = QStringLiteral(" / {page}");

} // namespace

QSizeF dimensions(PageSize size)
{
    const auto i = info(size);
    return {i.width, i.height};
}

QString shortName(PageSize size)
{
    return QString::fromUtf8(info(size).shortName);
}

QString dimensionsDescription(PageSize size)
{
    // The multiplication sign takes two bytes in UTF-8, so reading this text as Latin-1 would
    // garble it.
    return QString::fromUtf8(info(size).description);
}

QString iconName(PageOrientation orientation)
{
    return symbolName(orientation);
}

bool isHeader(PageNumberPosition position)
{
    switch (position) {
    case PageNumberPosition::topCenter:
    case PageNumberPosition::topRight:
    case PageNumberPosition::topLeft:
        return true;
    default:
        return false;
    }
}

HorizontalAlignment alignment(PageNumberPosition position)
{
    switch (position) {
    case PageNumberPosition::bottomRight:
    case PageNumberPosition::topRight:
        return HorizontalAlignment::trailing;
    case PageNumberPosition::bottomLeft:
    case PageNumberPosition::topLeft:
        return HorizontalAlignment::leading;
    default:
        return HorizontalAlignment::center;
    }
}

QString toRomanNumeral(qint64 value)
{
    // The upper bound also keeps the loop below short, since a huge value would add one "M" per
    // thousand.
    if (value < 1 || value > 3999)
        return QString::number(value);
    // Must stay in descending order with the subtractive pairs in place: 1994 gives M, CM, XC, IV,
    // so "MCMXCIV". Without the pair for 4, it would end in "IIII".
    static const std::pair<int, const char*> pairs[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"},
    };
    QString text;
    for (const auto& [amount, letters] : pairs) {
        while (value >= amount) {
            text += QLatin1String(letters);
            value -= amount;
        }
    }
    return text;
}

// Only `pageOfTotal` uses `total`. In the Roman styles a page outside 1...3999 comes out in
// digits, which lower-casing leaves alone.
QString format(PageNumberFormat style, qint64 page, qint64 total)
{
    switch (style) {
    case PageNumberFormat::pageOfTotal:
        return QStringLiteral("Page %1 of %2").arg(page).arg(total);
    case PageNumberFormat::dashNumber:
        return QStringLiteral("- %1 -").arg(page);
    case PageNumberFormat::romanLower:
        return toRomanNumeral(page).toLower();
    case PageNumberFormat::romanUpper:
        return toRomanNumeral(page);
    case PageNumberFormat::number:
        break;
    }
    return QString::number(page);
}

PageMargins margins(MarginPreset preset)
{
    switch (preset) {
    case MarginPreset::narrow:
        return PageMargins::narrow();
    case MarginPreset::wide:
        return PageMargins::wide();
    default:
        return PageMargins::defaults();
    }
}

QString description(MarginPreset preset)
{
    switch (preset) {
    case MarginPreset::narrow:
        return QStringLiteral("0.5\" all sides");
    case MarginPreset::wide:
        return QStringLiteral("1.25\" left/right");
    case MarginPreset::custom:
        return QStringLiteral("Custom values");
    case MarginPreset::normal:
        break;
    }
    return QStringLiteral("1\" all sides");
}

// ---- coding -------------------------------------------------------------------------------

std::optional<QByteArray> PageConfiguration::encoded() const
{
    return store::encoded(*this);
}

Expected<PageConfiguration, json::DecodingError> PageConfiguration::decode(const QByteArray& bytes)
{
    return json::decode<PageConfiguration>(bytes);
}

// ---- geometry -----------------------------------------------------------------------------

QSizeF PageConfiguration::effectivePageSize() const
{
    const QSizeF size = dimensions(pageSize);
    // Only the paper turns; the margins keep their sides in landscape.
    return orientation == PageOrientation::landscape ? size.transposed() : size;
}

double PageConfiguration::textAreaWidth() const
{
    return effectivePageSize().width() - (margins.left + margins.right);
}

double PageConfiguration::textAreaHeight() const
{
    // With the submission layout this is 792 - 144 - 48 - 48 = 552 points.
    return effectivePageSize().height() - (margins.top + margins.bottom) - headerFooterHeights.totalHeaderSpace()
        - headerFooterHeights.totalFooterSpace();
}

QPointF PageConfiguration::textAreaOrigin() const
{
    // The header band and its gap push the text down: 72 + 36 + 12 = 120 in the submission layout.
    return {margins.left, margins.top + headerFooterHeights.totalHeaderSpace()};
}

QRectF PageConfiguration::headerFrame() const
{
    // The same test as `totalHeaderSpace`, so a header without a frame takes no room from the text
    // either. Written as a negation, it also catches NaN.
    if (!(headerFooterHeights.headerHeight > 0))
        return {};
    return {margins.left, margins.top, effectivePageSize().width() - (margins.left + margins.right),
            headerFooterHeights.headerHeight};
}

QRectF PageConfiguration::footerFrame() const
{
    if (!(headerFooterHeights.footerHeight > 0))
        return {};
    const QSizeF page = effectivePageSize();
    // In the submission layout the footer starts at 792 - 72 - 36 = 684, which is 12 points below
    // the end of the text at 120 + 552 = 672.
    return {margins.left, page.height() - margins.bottom - headerFooterHeights.footerHeight,
            page.width() - (margins.left + margins.right), headerFooterHeights.footerHeight};
}

MarginPreset PageConfiguration::marginPreset() const
{
    const PageMargins& m = margins;
    // The comparison is exact, so a margin of 72.5 makes the whole set custom.
    if (m.top == 72 && m.bottom == 72 && m.left == 72 && m.right == 72)
        return MarginPreset::normal;
    if (m.top == 36 && m.bottom == 36 && m.left == 36 && m.right == 36)
        return MarginPreset::narrow;
    if (m.top == 72 && m.bottom == 72 && m.left == 90 && m.right == 90)
        return MarginPreset::wide;
    return MarginPreset::custom;
}

PageConfiguration PageConfiguration::withMarginPreset(MarginPreset preset) const
{
    PageConfiguration copy = *this;
    // `custom` keeps the current margins, because looking it up would reset them to the normal
    // ones. The lookup needs its namespace, since the member `margins` hides the function of that
    // name.
    if (preset != MarginPreset::custom)
        copy.margins = mirefell::margins(preset);
    return copy;
}

QString PageConfiguration::formattedPageNumber(qint64 page, qint64 total) const
{
    // The first page takes the starting number itself: starting at 5, page 1 of 10 is shifted by 4
    // and reads as page 5 of 14.
    const qint64 shift = saturatingAdd(startingPageNumber, -1);
    return format(pageNumberFormat, saturatingAdd(page, shift), saturatingAdd(total, shift));
}

// ---- submission layout --------------------------------------------------------------------

HeaderContent HeaderContent::submissionManuscript(const QString& authorLastName, const QString& manuscriptTitle)
{
    // Trimming comes first so that a name made only of spaces counts as blank.
    const QString lastName = authorLastName.trimmed();
    const QString title = manuscriptTitle.trimmed();
    HeaderContent header;
    header.rightText = (lastName.isEmpty() ? QStringLiteral("[Last Name]") : lastName) + QStringLiteral(" / ")
        + (title.isEmpty() ? QStringLiteral("[Title]") : title) + pagePlaceholderSuffix;
    header.showOnFirstPage = false;
    return header;
}

HeaderContent HeaderContent::removingGeneratedPageNumberPlaceholder() const
{
    HeaderContent copy = *this;
    // The ending includes the slash, so "Smith / Novel / {page}" becomes "Smith / Novel", while a
    // text of just "{page}" stays whole.
    for (QString* text : {&copy.leftText, &copy.centerText, &copy.rightText})
        if (text->endsWith(pagePlaceholderSuffix))
            text->chop(pagePlaceholderSuffix.size());
    return copy;
}

PageConfiguration PageConfiguration::submissionManuscript(const HeaderContent& headerContent)
{
    PageConfiguration c;
    // The default bands are `minimal`, which gives the header no height; without this line the
    // header would have no frame.
    c.headerFooterHeights = HeaderFooterHeights::defaults();
    c.headerContent = headerContent;
    return c;
}

// Recognises the layout by its values, as no flag records it. The numbers repeat those of the
// default margins and band heights, so a change there must be made here too. Refusing a header
// that already holds "{page}" keeps the ending from being added twice.
bool PageConfiguration::shouldRestoreGeneratedSubmissionHeaderPageNumber() const
{
    const PageMargins& m = margins;
    const HeaderFooterHeights& h = headerFooterHeights;
    return showPageNumbers && pageSize == PageSize::letter && orientation == PageOrientation::portrait
        && m.top == 72 && m.bottom == 72 && m.left == 72 && m.right == 72
        && h.headerHeight == 36 && h.footerHeight == 36 && h.headerSpacing == 12 && h.footerSpacing == 12
        && pageNumberFormat == PageNumberFormat::number && pageNumberPosition == PageNumberPosition::bottomCenter
        && headerContent.leftText.isEmpty() && headerContent.centerText.isEmpty()
        && !headerContent.rightText.isEmpty() && !headerContent.rightText.contains(QStringLiteral("{page}"))
        && !headerContent.showOnFirstPage && footerContent.isEmpty();
}

PageConfiguration PageConfiguration::movingGeneratedPageNumbersToFooter() const
{
    PageConfiguration copy = *this;
    // Set before the test, which requires this position; otherwise a layout numbered at the top
    // right would never get its header ending back.
    copy.pageNumberPosition = PageNumberPosition::bottomCenter;
    if (copy.shouldRestoreGeneratedSubmissionHeaderPageNumber())
        copy.headerContent.rightText += pagePlaceholderSuffix;
    return copy;
}

PageConfiguration PageConfiguration::removingGeneratedHeaderPageNumberWhenUsingFooter() const
{
    PageConfiguration copy = *this;
    // Tests the position as it stands, so a layout numbered at the top comes back unchanged.
    if (shouldRestoreGeneratedSubmissionHeaderPageNumber())
        copy.headerContent.rightText += pagePlaceholderSuffix;
    return copy;
}

} // namespace mirefell
