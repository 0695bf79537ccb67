#pragma once

// How a document is laid out on real pages: paper, orientation, margins, the running header and
// footer bands, and page numbering. All lengths are points (1/72 inch); page rectangles have a
// top-left origin with y growing downward.
//
// The keyed JSON form is strict: every key is required, numbers and flags must have their JSON
// type and an enumeration must hold one of its raw values. Nothing falls back to a default, so a
// stored configuration that does not read is reported rather than silently replaced.

#include "platform/Expected.h"
#include "platform/KeyedJson.h"
#include "platform/RawEnum.h"
#include "platform/store/TypedViews.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace mirefell {

enum class PageSize { letter, a4, legal };
enum class PageOrientation { portrait, landscape };
enum class MarginPreset { normal, narrow, wide, custom };
enum class PageNumberFormat { number, pageOfTotal, dashNumber, romanLower, romanUpper };
enum class PageNumberPosition { bottomCenter, bottomRight, bottomLeft, topCenter, topRight, topLeft };
enum class HorizontalAlignment { leading, center, trailing };

template <>
struct EnumTable<PageSize> {
    static constexpr EnumCase<PageSize> cases[] = {
        {PageSize::letter, "US Letter"},
        {PageSize::a4, "A4"},
        {PageSize::legal, "US Legal"},
    };
};
template <>
struct EnumTable<PageOrientation> {
    static constexpr EnumCase<PageOrientation> cases[] = {
        {PageOrientation::portrait, "Portrait", nullptr, "rectangle.portrait"},
        {PageOrientation::landscape, "Landscape", nullptr, "rectangle"},
    };
};
template <>
struct EnumTable<MarginPreset> {
    static constexpr EnumCase<MarginPreset> cases[] = {
        {MarginPreset::normal, "Normal"},
        {MarginPreset::narrow, "Narrow"},
        {MarginPreset::wide, "Wide"},
        {MarginPreset::custom, "Custom"},
    };
};
// Each raw value is a sample of its format.
template <>
struct EnumTable<PageNumberFormat> {
    static constexpr EnumCase<PageNumberFormat> cases[] = {
        {PageNumberFormat::number, "1"},
        {PageNumberFormat::pageOfTotal, "Page 1 of N"},
        {PageNumberFormat::dashNumber, "- 1 -"},
        {PageNumberFormat::romanLower, "i"},
        {PageNumberFormat::romanUpper, "I"},
    };
};
template <>
struct EnumTable<PageNumberPosition> {
    static constexpr EnumCase<PageNumberPosition> cases[] = {
        {PageNumberPosition::bottomCenter, "Bottom Center"},
        {PageNumberPosition::bottomRight, "Bottom Right"},
        {PageNumberPosition::bottomLeft, "Bottom Left"},
        {PageNumberPosition::topCenter, "Top Center"},
        {PageNumberPosition::topRight, "Top Right"},
        {PageNumberPosition::topLeft, "Top Left"},
    };
};
template <>
struct EnumTable<HorizontalAlignment> {
    static constexpr EnumCase<HorizontalAlignment> cases[] = {
        {HorizontalAlignment::leading, "leading"},
        {HorizontalAlignment::center, "center"},
        {HorizontalAlignment::trailing, "trailing"},
    };
};

// Portrait width × height in points (A4 is 595.28 × 841.89 exactly).
QSizeF dimensions(PageSize size);
QString shortName(PageSize size);
// "8.5" × 11"" and the like; the sign is U+00D7 with a space on each side.
QString dimensionsDescription(PageSize size);

QString iconName(PageOrientation orientation);

bool isHeader(PageNumberPosition position);
HorizontalAlignment alignment(PageNumberPosition position);

// The text of page `page` of `total` in the format.
QString format(PageNumberFormat style, qint64 page, qint64 total);

// Upper-case Roman numeral for 1...3999; any other number in decimal digits.
QString toRomanNumeral(qint64 value);

struct PageMargins {
    double top = 72;
    double bottom = 72;
    double left = 72;
    double right = 72;

    static PageMargins defaults() { return {72, 72, 72, 72}; }
    static PageMargins narrow() { return {36, 36, 36, 36}; }
    static PageMargins wide() { return {72, 72, 90, 90}; }

    double horizontalTotal() const { return left + right; }
    double verticalTotal() const { return top + bottom; }

    MIREFELL_JSON_FIELDS(PageMargins, top, bottom, left, right)
};

// The margins a preset stands for (`custom` carries the normal margins).
PageMargins margins(MarginPreset preset);
QString description(MarginPreset preset);

// Heights of the header and footer bands and their gaps to the text.
struct HeaderFooterHeights {
    double headerHeight = 36;
    double footerHeight = 36;
    double headerSpacing = 12;
    double footerSpacing = 12;

    static HeaderFooterHeights defaults() { return {36, 36, 12, 12}; }
    static HeaderFooterHeights minimal() { return {0, 24, 0, 8}; }

    // A band of height 0 or less takes no space, its spacing included.
    double totalHeaderSpace() const { return headerHeight > 0 ? headerHeight + headerSpacing : 0; }
    double totalFooterSpace() const { return footerHeight > 0 ? footerHeight + footerSpacing : 0; }

    MIREFELL_JSON_FIELDS(HeaderFooterHeights, headerHeight, footerHeight, headerSpacing, footerSpacing)
};

// The left, centre and right texts of a band; "{page}" in a text stands for the page number.
template <class Tag>
struct BandContent {
    QString leftText;
    QString centerText;
    QString rightText;
    bool showOnFirstPage = true;

    static BandContent empty() { return {}; }
    // All three texts empty; the first-page flag plays no part.
    bool isEmpty() const { return leftText.isEmpty() && centerText.isEmpty() && rightText.isEmpty(); }

    MIREFELL_JSON_FIELDS(BandContent, leftText, centerText, rightText, showOnFirstPage)
};

// Header and footer are two distinct types with the same fields.
struct HeaderContentTag;
struct FooterContentTag;

struct HeaderContent : BandContent<HeaderContentTag> {
    static HeaderContent empty() { return {}; }
    // The running header of a submission manuscript: "Last / Title / {page}" at the right edge,
    // hidden on the first page; blank names read "[Last Name]" and "[Title]".
    static HeaderContent submissionManuscript(const QString& authorLastName, const QString& manuscriptTitle);
    // A copy in which each text ending with " / {page}" loses exactly that ending.
    HeaderContent removingGeneratedPageNumberPlaceholder() const;

    static HeaderContent fromJson(const json::Json& j) { return {BandContent::fromJson(j)}; }
    bool operator==(const HeaderContent&) const = default;
};

struct FooterContent : BandContent<FooterContentTag> {
    static FooterContent empty() { return {}; }
    static FooterContent pageNumberOnly()
    {
        FooterContent f;
        f.centerText = QStringLiteral("{page}");
        return f;
    }

    static FooterContent fromJson(const json::Json& j) { return {BandContent::fromJson(j)}; }
    bool operator==(const FooterContent&) const = default;
};

struct PageConfiguration {
    PageSize pageSize = PageSize::letter;
    PageOrientation orientation = PageOrientation::portrait;
    PageMargins margins = PageMargins::defaults();
    HeaderFooterHeights headerFooterHeights = HeaderFooterHeights::minimal();
    bool showPageNumbers = true;
    PageNumberFormat pageNumberFormat = PageNumberFormat::number;
    PageNumberPosition pageNumberPosition = PageNumberPosition::bottomCenter;
    qint64 startingPageNumber = 1;
    HeaderContent headerContent = HeaderContent::empty();
    FooterContent footerContent = FooterContent::empty();

    // Both are a configuration made with every default.
    static PageConfiguration defaults() { return {}; }
    static PageConfiguration phase1Default() { return {}; }
    // The standard manuscript layout for submissions: US Letter portrait, 1" margins, 36-point
    // header and footer bands, page number at the bottom centre.
    static PageConfiguration submissionManuscript(const HeaderContent& headerContent = HeaderContent::empty());

    // The page size, width and height swapped in landscape.
    QSizeF effectivePageSize() const;
    double textAreaWidth() const;
    double textAreaHeight() const;
    QSizeF textAreaSize() const { return {textAreaWidth(), textAreaHeight()}; }
    QPointF textAreaOrigin() const;
    QRectF textAreaFrame() const { return {textAreaOrigin(), textAreaSize()}; }
    // Just inside the top margin; the zero rectangle when the header has no height.
    QRectF headerFrame() const;
    // Just inside the bottom margin; the zero rectangle when the footer has no height.
    QRectF footerFrame() const;

    // The preset whose margins equal these exactly, else custom.
    MarginPreset marginPreset() const;
    PageConfiguration withMarginPreset(MarginPreset preset) const;
    // Page and total count from 1 for the first physical page and are shifted by the starting
    // number.
    QString formattedPageNumber(qint64 page, qint64 total) const;

    // A copy with the page number at the bottom centre that, when it is then a submission layout
    // whose header lost its page number, gets " / {page}" back at the end of the header.
    PageConfiguration movingGeneratedPageNumbersToFooter() const;
    // A copy with the header page number put back on such a submission layout; nothing else.
    PageConfiguration removingGeneratedHeaderPageNumberWhenUsingFooter() const;

    MIREFELL_JSON_FIELDS(PageConfiguration, pageSize, orientation, margins, headerFooterHeights, showPageNumbers,
                         pageNumberFormat, pageNumberPosition, startingPageNumber, headerContent, footerContent)
    // The keyed form as bytes, keys in field order; absent when a length is not a finite number,
    // which JSON cannot hold.
    std::optional<QByteArray> encoded() const;
    static Expected<PageConfiguration, json::DecodingError> decode(const QByteArray& bytes);

private:
    bool shouldRestoreGeneratedSubmissionHeaderPageNumber() const;
};

} // namespace mirefell
