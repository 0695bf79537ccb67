/*
 * Converts attributed text to a QTextDocument and back so that a round trip keeps what Qt's
 * formats cannot hold. Going in, each character or paragraph style becomes native Qt properties
 * for display, with the exact values stored beside them under private property ids. Coming back,
 * the native values win where an edit changed them, and the stored ones supply the rest. The fill
 * walks the text once, paragraph by paragraph; the reverse walks the blocks. Both convert each
 * distinct format once through caches, and the reverse can also write list markers and heading
 * looks into the text.
 */
#include "platform/text/TextDocumentBridge.h"

#include "platform/text/ListBullets.h"
#include "platform/text/ParagraphStructure.h"

#include <QTextList>

#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace mirefell::textbridge {

namespace {

// U+2028 is not in this list, so a line break inside a paragraph stays inside its block.
bool isBlockTerminator(char16_t u)
{
    // What QTextCursor::insertText would turn into a block break, plus NEL, which the attributed
    // text counts as a paragraph end.
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x0085 || u == 0xFDD0 || u == 0xFDD1;
}

// Picks the stored value when the native one agrees with it (doubles that went through a
// subtraction may differ in the last bit), the native one otherwise.
double pick(double native, std::optional<double> stored)
{
    // With 0.3 stored and 0.30000000000000004 computed, 0.3 comes back. ParagraphStyle compares
    // its doubles exactly, so without this an untouched style would come back unequal to the one
    // written.
    if (stored && std::abs(*stored - native) < 1e-6)
        return *stored;
    return native;
}

// These names go into the stored style map, and alignmentFromName must know the same ones: a name
// changed on one side alone would read back as natural.
QString alignmentName(TextAlignment a)
{
    switch (a) {
    case TextAlignment::natural: return QStringLiteral("natural");
    case TextAlignment::left: return QStringLiteral("left");
    case TextAlignment::right: return QStringLiteral("right");
    case TextAlignment::center: return QStringLiteral("center");
    case TextAlignment::justified: return QStringLiteral("justified");
    }
    return QStringLiteral("natural");
}

// An unknown or empty name, such as one from a map without the key, gives natural.
TextAlignment alignmentFromName(const QString& s)
{
    if (s == u"left") return TextAlignment::left;
    if (s == u"right") return TextAlignment::right;
    if (s == u"center") return TextAlignment::center;
    if (s == u"justified") return TextAlignment::justified;
    return TextAlignment::natural;
}

// Natural follows the direction of the text, while left and right carry AlignAbsolute so that they
// keep their side in right-to-left paragraphs.
Qt::Alignment qtAlignment(TextAlignment a)
{
    switch (a) {
    case TextAlignment::natural: return Qt::AlignLeading;
    case TextAlignment::left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::center: return Qt::AlignHCenter;
    case TextAlignment::justified: return Qt::AlignJustify;
    }
    return Qt::AlignLeading;
}

// Qt gives AlignLeading and AlignLeft the same value, so the AlignAbsolute bit is all that tells
// an explicit left from natural. A right without that bit still reads as right, since natural has
// no such form.
TextAlignment fromQtAlignment(Qt::Alignment a)
{
    if (a & Qt::AlignJustify) return TextAlignment::justified;
    if (a & Qt::AlignHCenter) return TextAlignment::center;
    if ((a & Qt::AlignRight) && (a & Qt::AlignAbsolute)) return TextAlignment::right;
    if (a & Qt::AlignRight) return TextAlignment::right;
    if ((a & Qt::AlignLeft) && (a & Qt::AlignAbsolute)) return TextAlignment::left;
    return TextAlignment::natural;
}

QString attachmentResourceName(const TextAttachment& attachment)
{
    // The name comes from the picture's bytes alone, so the same picture used twice shares one
    // document resource, and fill can look for the name before it adds the data.
    const QByteArray hash = QCryptographicHash::hash(attachment.data, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("mirefell-attachment:") + QString::fromLatin1(hash);
}

// Equality and hash of what a character format holds (the paragraph style goes to the block).
bool sameCharacterAttributes(const TextAttributes& a, const TextAttributes& b)
{
    // The paragraph style is left out on purpose: runs that differ only in it can share one
    // character format. Any further attribute that charFormat writes has to be compared here too,
    // or fill would give a run the format of another set.
    return a.font == b.font && a.foregroundColor == b.foregroundColor
        && a.backgroundColor == b.backgroundColor && a.underlineStyle == b.underlineStyle
        && a.strikethroughStyle == b.strikethroughStyle && a.link == b.link
        && a.attachment == b.attachment && a.custom == b.custom;
}

// A coarse key is enough, because sameCharacterAttributes decides among sets with equal hashes. It
// may use only what that function compares, otherwise equal sets could land under different hashes
// and be converted again.
size_t characterHash(const TextAttributes& a)
{
    // The fallback of -1 keeps an absent underline or strikethrough apart from a present 0, which
    // means "none".
    size_t h = qHashMulti(0, a.custom.size(), a.custom.isEmpty() ? QString() : a.custom.firstKey(),
                          a.underlineStyle.value_or(-1), a.strikethroughStyle.value_or(-1),
                          a.link.value_or(QString()), bool(a.attachment));
    if (a.font)
        h = qHashMulti(h, a.font->family, a.font->pointSize, a.font->bold, a.font->italic, a.font->weight.value_or(0));
    if (a.foregroundColor)
        h = qHashMulti(h, quint64(a.foregroundColor->rgba64()));
    // The extra 1 makes a colour used as background hash differently from the same colour used as
    // foreground.
    if (a.backgroundColor)
        h = qHashMulti(h, quint64(a.backgroundColor->rgba64()), 1);
    if (a.attachment)
        h = qHashMulti(h, a.attachment->data.size(), a.attachment->fileType);
    return h;
}

// A relative HTML size (<small>, <big>, <font size>, "larger"), as Qt's reader gives it: steps
// from the body size, each scaled as Qt's own layout shows it.
double adjustedSize(double bodySize, int steps)
{
    // Index 2 is the body size. One step up from 12 points reads scale[3] and gives 14.4; one step
    // down reads scale[1] and gives 9.6. Steps beyond either end are clamped to 0.7 or 2.4.
    static constexpr double scale[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
    return bodySize * scale[std::clamp(steps + 2, 0, 6)];
}

// A heading of an outside page (h1 to h6 in HTML) reads as a heading of the DOCX reader does:
// bold, at the size of its level, whatever its runs say.
TextAttributes asHeading(TextAttributes a, int level)
{
    // Only size and weight are replaced: the family and italics of the run stay, and a run without
    // a font starts from the TextFont defaults.
    TextFont font = a.font.value_or(TextFont{});
    font.pointSize = paragraphstructure::headingPointSize(level);
    font.bold = true;
    a.font = font;
    return a;
}

} // namespace

// Writes the complete style under string keys, including what Qt's block format has no place for,
// such as keepWithNext. The keys must match those in paragraphStyleFromMap.
QVariantMap paragraphStyleToMap(const ParagraphStyle& s)
{
    QVariantMap map{
        {QStringLiteral("alignment"), alignmentName(s.alignment)},
        {QStringLiteral("firstLineHeadIndent"), s.firstLineHeadIndent},
        {QStringLiteral("headIndent"), s.headIndent},
        {QStringLiteral("tailIndent"), s.tailIndent},
        {QStringLiteral("lineSpacing"), s.lineSpacing},
        {QStringLiteral("lineHeightMultiple"), s.lineHeightMultiple},
        {QStringLiteral("minimumLineHeight"), s.minimumLineHeight},
        {QStringLiteral("maximumLineHeight"), s.maximumLineHeight},
        {QStringLiteral("paragraphSpacing"), s.paragraphSpacing},
        {QStringLiteral("paragraphSpacingBefore"), s.paragraphSpacingBefore},
        {QStringLiteral("pageBreakBefore"), s.pageBreakBefore},
        {QStringLiteral("keepWithNext"), s.keepWithNext},
    };
    // Only a paragraph with tab stops of its own carries them, so older stored styles compare
    // equal to the styles read back.
    if (!s.tabStops.empty()) {
        QVariantList stops;
        for (const TextTabStop& t : s.tabStops)
            stops.append(QVariantMap{{QStringLiteral("alignment"), alignmentName(t.alignment)},
                                     {QStringLiteral("location"), t.location}});
        map.insert(QStringLiteral("tabStops"), stops);
    }
    // Left out when it is 0, which is also what reading a map without the key gives.
    if (s.defaultTabInterval > 0)
        map.insert(QStringLiteral("defaultTabInterval"), s.defaultTabInterval);
    return map;
}

// Tolerates maps that lack keys: a missing number reads as 0, a missing flag as false and a
// missing alignment as natural, which are the defaults of ParagraphStyle.
ParagraphStyle paragraphStyleFromMap(const QVariantMap& m)
{
    ParagraphStyle s;
    s.alignment = alignmentFromName(m.value(QStringLiteral("alignment")).toString());
    s.firstLineHeadIndent = m.value(QStringLiteral("firstLineHeadIndent")).toDouble();
    s.headIndent = m.value(QStringLiteral("headIndent")).toDouble();
    s.tailIndent = m.value(QStringLiteral("tailIndent")).toDouble();
    s.lineSpacing = m.value(QStringLiteral("lineSpacing")).toDouble();
    s.lineHeightMultiple = m.value(QStringLiteral("lineHeightMultiple")).toDouble();
    s.minimumLineHeight = m.value(QStringLiteral("minimumLineHeight")).toDouble();
    s.maximumLineHeight = m.value(QStringLiteral("maximumLineHeight")).toDouble();
    s.paragraphSpacing = m.value(QStringLiteral("paragraphSpacing")).toDouble();
    s.paragraphSpacingBefore = m.value(QStringLiteral("paragraphSpacingBefore")).toDouble();
    s.pageBreakBefore = m.value(QStringLiteral("pageBreakBefore")).toBool();
    s.keepWithNext = m.value(QStringLiteral("keepWithNext")).toBool();
    for (const QVariant& stop : m.value(QStringLiteral("tabStops")).toList()) {
        const QVariantMap t = stop.toMap();
        const double location = t.value(QStringLiteral("location")).toDouble();
        // Stops at or before the leading margin are dropped.
        if (location > 0)
            s.tabStops.push_back({alignmentFromName(t.value(QStringLiteral("alignment")).toString()), location});
    }
    // A negative interval becomes 0, which stands for the reader's default.
    s.defaultTabInterval = std::max(0.0, m.value(QStringLiteral("defaultTabInterval")).toDouble());
    return s;
}

// Sets a property only for an attribute that is present, because attributes() takes the presence
// of a property as the presence of the attribute. The paragraph style is not written here; it goes
// through blockFormat.
QTextCharFormat charFormat(const TextAttributes& a)
{
    QTextCharFormat f;
    // The image format has to come first, since assigning it replaces everything in f. The setters
    // below then add to it and leave it an image format, which fill relies on when it asks for the
    // resource name.
    if (a.attachment) {
        QTextImageFormat image;
        image.setName(attachmentResourceName(*a.attachment));
        // Without a usable size no width or height is set, so the reader does not take zeros for a
        // size chosen in the editor.
        if (!a.attachment->displaySize.isEmpty()) {
            image.setWidth(a.attachment->displaySize.width());
            image.setHeight(a.attachment->displaySize.height());
        }
        // The encoded bytes travel in the format itself, so attributes() can rebuild the
        // attachment without looking up the document's resource.
        image.setProperty(attachmentDataProperty, a.attachment->data);
        image.setProperty(attachmentTypeProperty, a.attachment->fileType);
        image.setProperty(attachmentSizeProperty, a.attachment->displaySize);
        f = image;
    }
    if (a.font) {
        // An empty family means the default face of whoever shows the text: naming the empty
        // family instead lets font matching pick an unrelated face for bold or italic.
        if (!a.font->family.isEmpty())
            f.setProperty(QTextFormat::FontFamilies, QStringList{a.font->family});
        f.setFontPointSize(a.font->pointSize);
        // An explicit weight overrides the bold flag; without one the flag chooses between bold
        // and normal.
        f.setFontWeight(a.font->weight ? QFont::Weight(*a.font->weight) : a.font->bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(a.font->italic);
    }
    if (a.foregroundColor)
        f.setForeground(*a.foregroundColor);
    if (a.backgroundColor)
        f.setBackground(*a.backgroundColor);
    if (a.underlineStyle) {
        // A style of 0 still sets the property, so "explicitly not underlined" stays distinct from
        // "says nothing about underlining".
        f.setUnderlineStyle(*a.underlineStyle == 0 ? QTextCharFormat::NoUnderline
                                                   : QTextCharFormat::SingleUnderline);
        // Qt draws each non-zero style as a single line here, so a value such as 9 is kept beside
        // it and comes back as 9. A plain 1 needs no extra property, because the reader assumes
        // it.
        if (*a.underlineStyle != 0 && *a.underlineStyle != 1)
            f.setProperty(underlineValueProperty, *a.underlineStyle);
    }
    if (a.strikethroughStyle) {
        f.setFontStrikeOut(*a.strikethroughStyle != 0);
        // Same scheme as for the underline: the native flag holds on or off, and only values other
        // than 0 and 1 need the extra property.
        if (*a.strikethroughStyle != 0 && *a.strikethroughStyle != 1)
            f.setProperty(strikethroughValueProperty, *a.strikethroughStyle);
    }
    if (a.link) {
        f.setAnchor(true);
        f.setAnchorHref(*a.link);
    }
    if (!a.custom.isEmpty())
        f.setProperty(customAttributesProperty, QVariant(a.custom));
    return f;
}

// The inverse of charFormat, which also reads formats made by Qt's HTML reader or by the editor.
// The paragraph style stays unset; callers that need it add it from the block.
TextAttributes attributes(const QTextCharFormat& f)
{
    TextAttributes a;
    // One font property is enough to produce a whole TextFont, and whatever the format does not
    // state keeps its default, such as 12 points.
    if (f.hasProperty(QTextFormat::FontFamilies) || f.hasProperty(QTextFormat::FontFamily)
        || f.hasProperty(QTextFormat::FontPointSize) || f.hasProperty(QTextFormat::FontPixelSize)
        || f.hasProperty(QTextFormat::FontSizeAdjustment) || f.hasProperty(QTextFormat::FontWeight)
        || f.hasProperty(QTextFormat::FontItalic)) {
        TextFont font;
        // The list form of the family is preferred, and only its first entry is kept; the
        // single-name property is read when there is no list.
        const QVariant families = f.property(QTextFormat::FontFamilies);
        if (families.isValid())
            font.family = families.toStringList().value(0);
        else
            font.family = f.property(QTextFormat::FontFamily).toString();
        // An absolute size wins over pixels, and pixels over a relative step. A size of 16 pixels
        // becomes 12 points; a relative step scales the default 12 points already in the font.
        if (f.hasProperty(QTextFormat::FontPointSize))
            font.pointSize = f.fontPointSize();
        else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
            font.pointSize = f.intProperty(QTextFormat::FontPixelSize) * 0.75;   // CSS pixels: 96 to the inch
        else if (f.hasProperty(QTextFormat::FontSizeAdjustment))
            font.pointSize = adjustedSize(font.pointSize, f.intProperty(QTextFormat::FontSizeAdjustment));
        // The threshold is semibold, 600 on QFont's scale, so a weight of 600 or more reads as
        // bold.
        font.bold = f.fontWeight() >= QFont::DemiBold;
        font.italic = f.fontItalic();
        a.font = font;
    }
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        a.foregroundColor = f.foreground().color();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        a.backgroundColor = f.background().color();
    if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline)) {
        const bool on = f.fontUnderline();
        // A missing extra property converts to 0, and the next test turns that into 1, the plain
        // single underline. With underlining off, the extra value is ignored, so a line the editor
        // removed does not come back.
        a.underlineStyle = on ? f.property(underlineValueProperty).toInt() : 0;
        if (on && *a.underlineStyle == 0)
            a.underlineStyle = 1;
    }
    if (f.hasProperty(QTextFormat::FontStrikeOut)) {
        const bool on = f.fontStrikeOut();
        // As above, a remembered value counts only while the native strikeout is on.
        a.strikethroughStyle = on ? f.property(strikethroughValueProperty).toInt() : 0;
        if (on && *a.strikethroughStyle == 0)
            a.strikethroughStyle = 1;
    }
    // An anchor with an empty target is not taken as a link.
    if (f.hasProperty(QTextFormat::AnchorHref) && !f.anchorHref().isEmpty())
        a.link = f.anchorHref();
    if (f.hasProperty(attachmentDataProperty)) {
        TextAttachment att;
        att.data = f.property(attachmentDataProperty).toByteArray();
        att.fileType = f.property(attachmentTypeProperty).toString();
        att.displaySize = f.property(attachmentSizeProperty).toSizeF();
        // A width and height on the image win over the stored size, so a picture resized in the
        // document keeps its new size. Both must be present, otherwise the stored size stands.
        if (f.isImageFormat()) {
            const QTextImageFormat image = f.toImageFormat();
            if (image.hasProperty(QTextFormat::ImageWidth) && image.hasProperty(QTextFormat::ImageHeight))
                att.displaySize = QSizeF(pick(image.width(), att.displaySize.width()),
                                         pick(image.height(), att.displaySize.height()));
        }
        a.attachment = att;
    }
    const QVariant custom = f.property(customAttributesProperty);
    if (custom.isValid()) {
        const QVariantMap map = custom.toMap();
        a.custom = map;
    }
    return a;
}

// No style gives an empty format, and paragraphStyle reads that back as no style, so absence
// survives the round trip.
QTextBlockFormat blockFormat(const std::optional<ParagraphStyle>& style)
{
    QTextBlockFormat f;
    if (!style)
        return f;
    const ParagraphStyle& s = *style;
    // The map carries the exact style; the native properties set after it are what Qt lays out and
    // what an edit changes. paragraphStyle compares the two.
    f.setProperty(paragraphStyleProperty, paragraphStyleToMap(s));
    f.setAlignment(qtAlignment(s.alignment));
    f.setLeftMargin(s.headIndent);
    // Qt counts the first line from the left margin, not from the page margin: a headIndent of 36
    // with a firstLineHeadIndent of 18 gives a margin of 36 and a text indent of -18, a hanging
    // indent.
    f.setTextIndent(s.firstLineHeadIndent - s.headIndent);
    // A tailIndent of -36 becomes a right margin of 36. A positive one counts from the leading
    // margin and has no native form, so the margin is 0 and the value lives only in the map.
    f.setRightMargin(s.tailIndent <= 0 ? -s.tailIndent : 0);
    f.setTopMargin(s.paragraphSpacingBefore);
    f.setBottomMargin(s.paragraphSpacing);
    // Qt has one line height slot, so the multiple comes before the extra spacing and that before
    // the minimum. The values not shown remain in the map. A multiple of 1.5 is written as 150
    // percent.
    if (s.lineHeightMultiple > 0)
        f.setLineHeight(s.lineHeightMultiple * 100.0, QTextBlockFormat::ProportionalHeight);
    else if (s.lineSpacing > 0)
        f.setLineHeight(s.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    else if (s.minimumLineHeight > 0)
        f.setLineHeight(s.minimumLineHeight, QTextBlockFormat::MinimumHeight);
    if (s.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (!s.tabStops.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const TextTabStop& t : s.tabStops) {
            // Any alignment other than right or center becomes a left tab.
            const QTextOption::TabType type = t.alignment == TextAlignment::right  ? QTextOption::RightTab
                                            : t.alignment == TextAlignment::center ? QTextOption::CenterTab
                                                                                   : QTextOption::LeftTab;
            tabs.append(QTextOption::Tab(t.location, type));
        }
        f.setTabPositions(tabs);
    }
    return f;
}

// The inverse of blockFormat: it starts from the stored map, then overrides each value that the
// native properties contradict. For a format without the map, such as one from pasted HTML, the
// native values are laid over a default style.
std::optional<ParagraphStyle> paragraphStyle(const QTextBlockFormat& f)
{
    const bool stored = f.hasProperty(paragraphStyleProperty);
    const bool native = f.hasProperty(QTextFormat::BlockAlignment)
        || f.hasProperty(QTextFormat::BlockLeftMargin) || f.hasProperty(QTextFormat::TextIndent)
        || f.hasProperty(QTextFormat::BlockRightMargin) || f.hasProperty(QTextFormat::BlockTopMargin)
        || f.hasProperty(QTextFormat::BlockBottomMargin) || f.hasProperty(QTextFormat::LineHeight)
        || f.hasProperty(QTextFormat::PageBreakPolicy) || f.hasProperty(QTextFormat::TabPositions);
    // None of these properties means the paragraph has no style of its own, which differs from a
    // style full of defaults.
    if (!stored && !native)
        return std::nullopt;
    const ParagraphStyle base = stored ? paragraphStyleFromMap(f.property(paragraphStyleProperty).toMap())
                                       : ParagraphStyle{};
    ParagraphStyle s = base;
    // Native values are what the editor shows and edits; they win where they disagree.
    const TextAlignment nativeAlignment = fromQtAlignment(f.alignment());
    // The stored alignment stays as long as it maps to what the block shows. Otherwise the editor
    // has changed it: the new native value is used, or natural when the property was removed.
    if (!(stored && f.alignment() == qtAlignment(base.alignment)))
        s.alignment = f.hasProperty(QTextFormat::BlockAlignment) ? nativeAlignment : TextAlignment::natural;
    s.headIndent = pick(f.leftMargin(), base.headIndent);
    // Undoes the subtraction in blockFormat: a margin of 36 and a text indent of -18 give 18
    // again.
    s.firstLineHeadIndent = pick(f.leftMargin() + f.textIndent(), base.firstLineHeadIndent);
    // A positive tailIndent was written as a right margin of 0, so a margin still at 0 means it
    // was not edited and the stored value stays. Any other margin replaces it.
    if (!(base.tailIndent > 0 && f.rightMargin() == 0))
        s.tailIndent = pick(-f.rightMargin(), base.tailIndent);
    if (s.tailIndent == 0)
        s.tailIndent = 0;   // no negative zero
    s.paragraphSpacingBefore = pick(f.topMargin(), base.paragraphSpacingBefore);
    s.paragraphSpacing = pick(f.bottomMargin(), base.paragraphSpacing);
    if (f.hasProperty(QTextFormat::LineHeight)) {
        const double h = f.lineHeight();
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            s.lineHeightMultiple = pick(h / 100.0, base.lineHeightMultiple);
            break;
        case QTextBlockFormat::LineDistanceHeight:
            s.lineSpacing = pick(h, base.lineSpacing);
            // The multiple has to go, because blockFormat prefers it: left in place, it would hide
            // the new spacing the next time the style is written.
            s.lineHeightMultiple = 0;
            break;
        case QTextBlockFormat::MinimumHeight:
            s.minimumLineHeight = pick(h, base.minimumLineHeight);
            break;
        case QTextBlockFormat::FixedHeight:
            // A fixed height is expressed as equal lower and upper bounds.
            s.minimumLineHeight = s.maximumLineHeight = h;
            break;
        default:
            s.lineHeightMultiple = 0;
            break;
        }
    } else if (stored && (base.lineHeightMultiple > 0 || base.lineSpacing > 0 || base.minimumLineHeight > 0)) {
        // The editor cleared the line height: back to single spacing.
        s.lineHeightMultiple = 0;
        s.lineSpacing = 0;
        s.minimumLineHeight = 0;
    }
    // Read from the native policy alone, so a page break removed in the editor does not return
    // from the map.
    s.pageBreakBefore = f.pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore);
    if (f.hasProperty(QTextFormat::TabPositions)) {
        s.tabStops.clear();
        for (const QTextOption::Tab& t : f.tabPositions()) {
            // Any other tab type, including Qt's delimiter tab, reads as left.
            const TextAlignment alignment = t.type == QTextOption::RightTab  ? TextAlignment::right
                                          : t.type == QTextOption::CenterTab ? TextAlignment::center
                                                                             : TextAlignment::left;
            s.tabStops.push_back({alignment, t.position});
        }
    }
    return s;
}

// Replaces the whole content of the document. Each terminator in the text becomes a block break,
// so text that ends with one leaves an empty last block, and convert turns that back into the same
// ending.
void fill(QTextDocument& document, const AttributedString& text)
{
    // Qt discards the undo history when undo is switched off, so the fill can't be undone; the
    // earlier setting is restored at the end.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);

    // Clearing inside the edit block makes the whole fill one change that covers the entire
    // document, which a text view's layout takes as a new text: it lays out what is shown first
    // and the rest in steps from the event loop, instead of the whole text before returning.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    document.clear();

    // Convert each distinct attribute set once. Equal sets are often separate objects (every
    // run a reader or an append makes gets its own), so look them up by value as well.
    std::unordered_map<const TextAttributes*, QTextCharFormat> formats;
    std::unordered_multimap<size_t, std::pair<const TextAttributes*, QTextCharFormat>> formatsByValue;
    const auto formatFor = [&](const SharedTextAttributes& a) -> const QTextCharFormat& {
        // The pointer is tried first because it is cheap. A new pointer is then looked up by value
        // and remembered, so the next run with the same object skips the hash. The returned
        // references stay valid while the maps grow, since unordered_map does not move its
        // elements.
        auto it = formats.find(a.get());
        if (it != formats.end())
            return it->second;
        const size_t hash = characterHash(*a);
        const auto [first, last] = formatsByValue.equal_range(hash);
        for (auto same = first; same != last; ++same) {
            if (sameCharacterAttributes(*same->second.first, *a))
                return formats.emplace(a.get(), same->second.second).first->second;
        }
        QTextCharFormat format = charFormat(*a);
        formatsByValue.emplace(hash, std::pair{a.get(), format});
        return formats.emplace(a.get(), std::move(format)).first->second;
    };

    const QString& s = text.string();
    const auto& runs = text.runs();
    const int len = text.length();
    size_t run = 0;
    int paragraphStart = 0;

    // Block formats by paragraph style, converted once per distinct style.
    std::vector<std::pair<ParagraphStyle, QTextBlockFormat>> styleFormats;
    // An index at the end of the text belongs to the empty paragraph after a final terminator, or
    // to an empty text, and gets a plain format.
    const auto blockFormatFor = [&](int index) {
        if (index >= len)
            return QTextBlockFormat();
        const std::optional<ParagraphStyle> style = text.paragraphStyle(text.paragraphRange(index));
        if (!style)
            return QTextBlockFormat();
        // Searched from the newest entry, since neighbouring paragraphs often have the same style.
        for (auto it = styleFormats.rbegin(); it != styleFormats.rend(); ++it) {
            if (it->first == *style)
                return it->second;
        }
        styleFormats.emplace_back(*style, blockFormat(style));
        return styleFormats.back().second;
    };
    // Inserts the characters from `from` up to `to`, split where runs change. With runs starting
    // at 0, 5 and 9, the span 3 to 7 goes in as 3 to 5 and 5 to 7. `run` only moves forward
    // between calls, so spans must be passed in ascending order.
    const auto insertSpan = [&](int from, int to) {
        while (from < to) {
            while (run + 1 < runs.size() && runs[run + 1].start <= from)
                ++run;
            const int runEnd = run + 1 < runs.size() ? runs[run + 1].start : len;
            const int end = std::min(to, runEnd);
            const SharedTextAttributes& a = runs[run].attributes;
            if (a->attachment) {
                // One image per attachment character.
                const QTextCharFormat& f = formatFor(a);
                const QString name = f.toImageFormat().name();
                // The resource is added once per distinct picture, since its name depends only on
                // the data.
                if (!document.resource(QTextDocument::ImageResource, QUrl(name)).isValid())
                    document.addResource(QTextDocument::ImageResource, QUrl(name), a->attachment->data);
                for (int i = from; i < end; ++i) {
                    if (s[i] == QChar::ObjectReplacementCharacter)
                        cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
                    else
                        cursor.insertText(QString(s[i]), f);
                }
            } else {
                // A view on the source text: insertText copies it into the document anyway.
                cursor.insertText(QString::fromRawData(s.constData() + from, end - from), formatFor(a));
            }
            from = end;
        }
    };

    // The first block exists already; give it its format.
    cursor.setBlockFormat(blockFormatFor(0));
    // The first block has no separator before it to supply a character format, so it takes that of
    // the first character. An empty text has none to ask for.
    if (len > 0)
        cursor.setBlockCharFormat(formatFor(text.sharedAttributes(0)));
    for (int i = 0; i < len; ++i) {
        const char16_t u = s[i].unicode();
        if (!isBlockTerminator(u))
            continue;
        insertSpan(paragraphStart, i);
        int termEnd = i + 1;
        // CR followed by LF is one paragraph end, not two. In "ab\r\ncd" the terminator starts at
        // 2, termEnd is 4, and the next paragraph begins at 4.
        if (u == u'\r' && i + 1 < len && s[i + 1] == u'\n')
            termEnd = i + 2;
        const QString terminator = s.mid(i, termEnd - i);
        // A plain newline is what convert assumes, so only other terminators are stored. This goes
        // on the block being closed, so it must happen before insertBlock moves the cursor to the
        // next one.
        if (terminator != QStringLiteral("\n")) {
            QTextBlockFormat bf = cursor.blockFormat();
            bf.setProperty(paragraphTerminatorProperty, terminator);
            cursor.setBlockFormat(bf);
        }
        // The separator carries the terminator's attributes; the next block the style of the
        // next paragraph.
        cursor.insertBlock(blockFormatFor(termEnd), formatFor(text.sharedAttributes(i)));
        paragraphStart = termEnd;
        // The loop's own increment then lands on termEnd, past both characters of a CR LF pair.
        i = termEnd - 1;
    }
    insertSpan(paragraphStart, len);

    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

namespace {

// Counts a to z, then aa, with no digit for zero, hence the n - 1. For 28 the first step gives b
// and leaves n at 1, the second gives a, so the result is "ab". Zero or less gives an empty label.
QString alphabetic(int number, bool upper)
{
    QString out;
    for (int n = number; n > 0; n = (n - 1) / 26)
        out.prepend(QChar((upper ? u'A' : u'a') + (n - 1) % 26));
    return out;
}

QString roman(int number, bool upper)
{
    // Numbers without a usual Roman form are written in decimal digits.
    if (number <= 0 || number >= 5000)
        return QString::number(number);
    // Ordered from large to small with the subtractive pairs as entries of their own, so taking
    // the largest value that fits is enough: 1994 becomes m, cm, xc, iv.
    static const std::pair<int, const char*> digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"},
    };
    QString out;
    for (const auto& [value, letters] : digits) {
        for (; number >= value; number -= value)
            out += QLatin1String(letters);
    }
    return upper ? out.toUpper() : out;
}

// The marker of the `number`th item (from 1) of a list, with its tab.
QString listMarker(const QTextListFormat& format, int number)
{
    QString label;
    switch (format.style()) {
    case QTextListFormat::ListDecimal: label = QString::number(number); break;
    case QTextListFormat::ListLowerAlpha: label = alphabetic(number, false); break;
    case QTextListFormat::ListUpperAlpha: label = alphabetic(number, true); break;
    case QTextListFormat::ListLowerRoman: label = roman(number, false); break;
    case QTextListFormat::ListUpperRoman: label = roman(number, true); break;
    default: {
        // Bullets by nesting level, as the DOCX import draws them.
        const int level = std::clamp(format.indent() - 1, 0, 3);
        return QString(listBullet(level)) + u'\t';
    }
    }
    // Tests for the property, not for an empty string, so a list whose suffix was deliberately set
    // to nothing doesn't get the default dot.
    const QString suffix = format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix()
                                                                           : QStringLiteral(".");
    return format.numberPrefix() + label + suffix + u'\t';
}

// The result indexes the seven caches in convert, so it must stay within 0 to 6; 0 means the block
// is not a heading.
int headingLevel(const QTextBlockFormat& format)
{
    return std::clamp(format.headingLevel(), 0, 6);
}

// The blocks `first` to `last` (none: to the end), each with its terminator when a block follows.
AttributedString convert(const QTextBlock& first, const QTextBlock& last, bool listMarkers,
                         ListNumbering* numbering = nullptr)
{
    // Text and runs are built side by side: each piece is appended with its attribute set, and a
    // run begins wherever the set changes. An invalid `last` never equals a block of the loop, so
    // the walk then goes on to the end of the document.
    QString text;
    std::vector<AttributedString::Run> runs;
    // What a block format gives every block of it, found once per format: its paragraph style,
    // heading level and paragraph terminator.
    struct BlockLook {
        std::optional<ParagraphStyle> style;
        int heading = 0;
        QString terminator;
    };
    // The loop holds a reference to one block's look while it asks for the next block's, which may
    // add an entry. That is valid with unordered_map, whose elements stay in place; a container
    // that moves them would leave the reference dangling.
    std::unordered_map<int, BlockLook> blockCache;
    const auto blockLook = [&](const QTextBlock& block) -> const BlockLook& {
        const int index = block.blockFormatIndex();
        auto it = blockCache.find(index);
        if (it == blockCache.end()) {
            const QTextBlockFormat bf = block.blockFormat();
            QString terminator = bf.property(paragraphTerminatorProperty).toString();
            if (terminator.isEmpty())
                terminator = QStringLiteral("\n");
            it = blockCache.emplace(index, BlockLook{paragraphStyle(bf), headingLevel(bf), terminator}).first;
        }
        return it->second;
    };
    // Formats are shared by index inside the document; convert each (char, block) pair once,
    // by the heading level of the block whose characters take the format (0: none). The
    // character format is asked for only then: finding it costs more than the lookup.
    std::array<std::unordered_map<quint64, SharedTextAttributes>, 7> combined;
    std::unordered_map<const QTextList*, int> listCounters;

    const auto append = [&](const QString& piece, const SharedTextAttributes& a) {
        if (piece.isEmpty())
            return;
        // Pieces with equal attributes extend the current run, so fragments that Qt splits for its
        // own reasons do not split the text. The start is taken before the text grows.
        if (runs.empty() || !sameAttributes(runs.back().attributes, a))
            runs.push_back(AttributedString::Run{int(text.size()), a});
        text += piece;
    };
    const auto lookup = [&](int formatIndex, const auto& format, int blockFormatIndex,
                            const std::optional<ParagraphStyle>& style, int heading) -> const SharedTextAttributes& {
        // The two 32-bit indexes are packed into one key. The heading level has to select a
        // separate cache, because a terminator combines this block's format with the next block's
        // level, so one pair of indexes can occur with two levels.
        const quint64 key = (quint64(quint32(formatIndex)) << 32) | quint32(blockFormatIndex);
        auto& cache = combined[size_t(heading)];
        auto it = cache.find(key);
        if (it == cache.end()) {
            TextAttributes a = attributes(format());
            if (heading > 0)
                a = asHeading(std::move(a), heading);
            // Set after the heading look, and from the block, because attributes() leaves it
            // empty.
            a.paragraphStyle = style;
            it = cache.emplace(key, AttributedString::share(a)).first;
        }
        return it->second;
    };

    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int bfIndex = block.blockFormatIndex();
        const BlockLook& look = blockLook(block);
        const std::optional<ParagraphStyle>& style = look.style;
        const int heading = look.heading;
        const auto blockCharFormat = [&block] { return block.charFormat(); };

        if (listMarkers) {
            // A block outside a list gets no marker, and its text is copied as it is.
            if (const QTextList* list = block.textList()) {
                // Items are numbered in document order; counting here keeps it linear.
                const auto [counter, firstItem] = listCounters.try_emplace(list, 0);
                const int level = list->format().indent();
                // Only the first item met of a list may take over an earlier count. If the last
                // number at its level was 3 and the block is marked as continued, the count starts
                // from 3 and this item becomes 4; unmarked lists start at 1.
                if (numbering && firstItem && block.userState() == ListNumbering::continuedListState)
                    counter->second = numbering->lastNumberAtLevel[level];
                const int number = ++counter->second;
                if (numbering)
                    numbering->lastNumberAtLevel[level] = number;
                // The marker becomes ordinary text at the start of the paragraph, in the block's
                // own character format rather than that of its first fragment.
                append(listMarker(list->format(), number),
                       lookup(block.charFormatIndex(), blockCharFormat, bfIndex, style, heading));
            }
        }

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                append(fragment.text(), lookup(fragment.charFormatIndex(), [&fragment] { return fragment.charFormat(); },
                                               bfIndex, style, heading));
        }
        // The last block of the document gets no terminator, as in the text that fill started
        // from.
        const QTextBlock next = block.next();
        if (!next.isValid())
            break;
        // The terminator takes the next block's character format, and so its heading size.
        append(look.terminator, lookup(next.charFormatIndex(), [&next] { return next.charFormat(); }, bfIndex, style,
                                       blockLook(next).heading));
        // Tested after the terminator is written, so a range that ends before the document does
        // includes the paragraph end of its last block.
        if (block == last)
            break;
    }
    return AttributedString::fromRuns(text, std::move(runs));
}

} // namespace

// The attributes come from the block's own format, not from its text, so this also works for an
// empty block. The heading look is applied as in convert, but the paragraph style is not included.
TextAttributes blockCharacterAttributes(const QTextBlock& block)
{
    const TextAttributes a = attributes(block.charFormat());
    const int heading = headingLevel(block.blockFormat());
    return heading > 0 ? asHeading(a, heading) : a;
}

AttributedString toAttributedString(const QTextDocument& document)
{
    return convert(document.begin(), QTextBlock(), false);
}

AttributedString toAttributedString(const QTextDocument& document, const QTextBlock& first, const QTextBlock& last)
{
    // The range must lie in this document and run forward. The assertion checks that in debug
    // builds only; a `last` placed before `first` would not be met, and the walk would go on to
    // the end.
    Q_ASSERT(first.document() == &document && last.document() == &document && first.position() <= last.position());
    return convert(first, last, false);
}

AttributedString toAttributedStringWithListMarkers(const QTextDocument& document)
{
    return convert(document.begin(), QTextBlock(), true);
}

// The numbering is read and updated in place, so passing the same object for several documents in
// order lets a list marked as continued carry on from the one before.
AttributedString toAttributedStringWithListMarkers(const QTextDocument& document, ListNumbering& numbering)
{
    return convert(document.begin(), QTextBlock(), true, &numbering);
}

// Starts at a given block and runs to the end. List items before `first` are not counted here; an
// earlier count enters only through `numbering`.
AttributedString toAttributedStringWithListMarkers(const QTextBlock& first, ListNumbering& numbering)
{
    return convert(first, QTextBlock(), true, &numbering);
}

} // namespace mirefell::textbridge
