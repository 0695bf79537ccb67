#pragma once
// The attributes one run of attributed text carries.
//
// Standard attributes are typed fields (font, colours, underline, strikethrough, link, paragraph
// style, attachment); everything else lives under a name in `custom` ("MirefellSceneBreak",
// "MirefellManualPageBreak", ...; TextAttributeKeys.h lists the system's own names). A set is an
// immutable value once it is shared by runs: AttributedString hands out `const TextAttributes&`
// and copies before it changes one.

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

struct TextFont {
    QString family;          // empty: the default family of whoever shows the text
    double pointSize = 12.0;
    bool bold = false;
    bool italic = false;
    // A weight between regular and bold (QFont's scale, 600 for semibold) where the text asks for
    // one; unset, `bold` alone decides. Writers that know only bold or regular read `bold`.
    std::optional<int> weight = std::nullopt;

    bool operator==(const TextFont&) const = default;
};

enum class TextAlignment { natural, left, right, center, justified };

// A tab stop: where a tab in the paragraph ends (points from the leading margin) and how the
// text after it lines up there (left, right, center).
struct TextTabStop {
    TextAlignment alignment = TextAlignment::left;
    double location = 0;

    bool operator==(const TextTabStop&) const = default;
};

// Values in points. `firstLineHeadIndent` and `headIndent` count from the leading margin;
// `tailIndent` counts from the leading margin when positive and from the trailing margin when
// zero or negative. `lineSpacing` is extra leading between lines; `lineHeightMultiple` 0 means
// single spacing; a `minimumLineHeight`/`maximumLineHeight` of 0 means no bound.
struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::natural;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double tailIndent = 0;
    double lineSpacing = 0;
    double lineHeightMultiple = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    double paragraphSpacing = 0;        // after the paragraph
    double paragraphSpacingBefore = 0;
    bool pageBreakBefore = false;
    // Keep this paragraph on the page of the one that follows (a heading with its first lines).
    bool keepWithNext = false;
    // The paragraph's own tab stops, by location; none: every tab goes to the next default stop.
    std::vector<TextTabStop> tabStops;
    // The distance between default tab stops past the last own stop; 0: the reader's default.
    double defaultTabInterval = 0;

    bool operator==(const ParagraphStyle&) const = default;
};

// An embedded picture. `data` holds the encoded file (PNG or JPEG); `fileType` is its
// lower-case type ("png", "jpeg"); `displaySize` in points, empty when unknown; `fileName` the
// picture's preferred file name, empty when it has none.
struct TextAttachment {
    QByteArray data;
    QString fileType;
    QSizeF displaySize;
    QString fileName;

    bool operator==(const TextAttachment& o) const
    {
        return fileType == o.fileType && displaySize == o.displaySize && fileName == o.fileName
            && data == o.data;
    }
};

struct TextAttributes {
    std::optional<TextFont> font;
    std::optional<QColor> foregroundColor;
    std::optional<QColor> backgroundColor;
    // 0 is a present attribute that means "none"; 1 single; other values are kept as given.
    std::optional<int> underlineStyle;
    std::optional<int> strikethroughStyle;
    std::optional<QString> link;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<TextAttachment> attachment;
    // Custom keys by name. Values are plain (bool, integer, double, string).
    QMap<QString, QVariant> custom;

    bool isEmpty() const
    {
        return !font && !foregroundColor && !backgroundColor && !underlineStyle
            && !strikethroughStyle && !link && !paragraphStyle && !attachment && custom.isEmpty();
    }
    bool operator==(const TextAttributes& o) const
    {
        return font == o.font && foregroundColor == o.foregroundColor
            && backgroundColor == o.backgroundColor && underlineStyle == o.underlineStyle
            && strikethroughStyle == o.strikethroughStyle && link == o.link
            && paragraphStyle == o.paragraphStyle && attachment == o.attachment
            && custom == o.custom;
    }

    // The value of a custom key, or an invalid QVariant.
    QVariant value(const QString& key) const { return custom.value(key); }
    bool has(const QString& key) const { return custom.contains(key); }
};

// Runs share their attribute sets; equal sets are often the same object, so comparisons test
// the pointer first.
using SharedTextAttributes = std::shared_ptr<const TextAttributes>;

inline bool sameAttributes(const SharedTextAttributes& a, const SharedTextAttributes& b)
{
    return a == b || *a == *b;
}

} // namespace mirefell
