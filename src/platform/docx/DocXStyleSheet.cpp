/*
 * Turns the styles and theme XML of a package into a lookup of formatting by style id. Parsing
 * takes the theme fonts first, because reading a style's font needs them, then collects each
 * style's own properties and the document defaults, and last merges every paragraph or character
 * style with its w:basedOn chain. The const lookups afterwards only combine those stored results.
 * Two ways of combining run through the code: underlay fills gaps within a chain, where an
 * explicit "off" counts as said, while stack lays whole levels over each other, where bold, italic
 * and strikethrough flip.
 */
#include "platform/docx/DocXStyleSheet.h"

#include "platform/docx/DocXXml.h"

#include <QXmlStreamReader>

#include <vector>

namespace mirefell {

namespace {

// OOXML on/off: "false", "0" and "off" are off; no value or any other value is on.
bool styleValueIsOn(const QXmlStreamAttributes& attributes)
{
    const QStringView val = attributes.value(QLatin1String("w:val"));
    return !(val == u"false" || val == u"0" || val == u"off");
}

// Fills a gap only. A stored false is a value, not a gap, so a derived style that says bold is off
// keeps the bold of its base from showing through.
template <typename T>
void fill(std::optional<T>& into, const std::optional<T>& from)
{
    if (!into && from)
        into = from;
}

// `into` keeps what it says and takes the rest from `from` (the level below it).
void underlay(DocXStyleSheet::ParagraphProperties& into, const DocXStyleSheet::ParagraphProperties& from)
{
    fill(into.spacingBefore, from.spacingBefore);
    fill(into.spacingAfter, from.spacingAfter);
    // The line value and its rule travel as a pair, since the rule decides the unit of the value.
    // Filling them separately could join a derived style's number to the rule of its base.
    if (!into.line) {
        into.line = from.line;
        into.lineRule = from.lineRule;
    }
    fill(into.indentLeft, from.indentLeft);
    fill(into.indentRight, from.indentRight);
    fill(into.indentFirstLine, from.indentFirstLine);
    fill(into.alignment, from.alignment);
    fill(into.keepWithNext, from.keepWithNext);
    fill(into.pageBreakBefore, from.pageBreakBefore);
    fill(into.outlineLevel, from.outlineLevel);
}

// For the colour the outer optional decides: a level that says "auto" holds a set outer value with
// an empty inner one, so it counts as said and blocks a colour from below.
void underlay(DocXStyleSheet::RunProperties& into, const DocXStyleSheet::RunProperties& from)
{
    fill(into.bold, from.bold);
    fill(into.italic, from.italic);
    fill(into.strikethrough, from.strikethrough);
    fill(into.underline, from.underline);
    fill(into.fontSize, from.fontSize);
    fill(into.fontName, from.fontName);
    fill(into.textColor, from.textColor);
}

// Non-toggle properties: the upper level wins; toggles: a level that turns one on flips it.
void stack(DocXStyleSheet::ResolvedRun& run, const DocXStyleSheet::RunProperties& level)
{
    // An explicit off does the same as silence here; it has already done its work inside the
    // chain, where it hides an "on" of the base. With nothing bold below, bold at one level gives
    // bold, and bold at two levels gives regular weight again.
    if (level.bold.value_or(false))
        run.bold = !run.bold;
    if (level.italic.value_or(false))
        run.italic = !run.italic;
    if (level.strikethrough.value_or(false))
        run.strikethrough = !run.strikethrough;
    if (level.underline)
        run.underline = *level.underline;
    if (level.fontSize)
        run.fontSize = level.fontSize;
    if (level.fontName)
        run.fontName = level.fontName;
    // Unwraps the outer optional only, so a level that says "auto" clears a colour set by a lower
    // level.
    if (level.textColor)
        run.textColor = *level.textColor;
}

} // namespace

DocXStyleSheet DocXStyleSheet::parse(const QByteArray& styles, const QByteArray& theme)
{
    DocXStyleSheet sheet;

    if (!theme.isEmpty()) {
        QXmlStreamReader reader(theme);
        docxxml::prepare(reader);
        QString major, minor;
        // These flags tie a:latin to the font element around it; an a:latin met elsewhere in the
        // theme is ignored.
        bool inMajor = false, inMinor = false;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (docxxml::declaresEntities(reader)) {
                reader.raiseError(QStringLiteral("Entity declarations are not allowed."));
                break;
            }
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = reader.qualifiedName();
                if (name == u"a:majorFont")
                    inMajor = true;
                else if (name == u"a:minorFont")
                    inMinor = true;
                else if (name == u"a:latin" && (inMajor || inMinor))
                    (inMajor ? major : minor) = reader.attributes().value(QLatin1String("typeface")).toString();
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = reader.qualifiedName();
                if (name == u"a:majorFont")
                    inMajor = false;
                else if (name == u"a:minorFont")
                    inMinor = false;
            }
        }
        // The fonts are stored only once the whole theme has been read without error, so a fault
        // after the a:latin elements still drops both names. The styles are read either way, just
        // without theme faces.
        if (!reader.hasError()) {
            sheet.m_majorLatin = major.trimmed();
            sheet.m_minorLatin = minor.trimmed();
        }
    }

    if (styles.isEmpty())
        return sheet;

    // The styles go into a second sheet so that an error halfway leaves `sheet`, with the theme
    // fonts alone, to be returned. The fonts are copied over before the loop because
    // readRunProperty looks them up on `read` while parsing.
    DocXStyleSheet read;
    read.m_majorLatin = sheet.m_majorLatin;
    read.m_minorLatin = sheet.m_minorLatin;
    QXmlStreamReader reader(styles);
    docxxml::prepare(reader);
    std::vector<QString> open;   // the names of the elements around the current one
    // The id and the content of the w:style element being read; empty outside one, which is how
    // the property branches below tell a style from the document defaults.
    std::optional<std::pair<QString, Style>> current;
    QString firstDefault;
    bool sawNormal = false;
    // Counts outwards from the element being started: 1 is its parent, 2 its grandparent. This
    // holds because an element's own name is pushed only after it has been handled.
    const auto parentIs = [&](QStringView name, size_t up) {
        return open.size() >= up && open[open.size() - up] == name;
    };
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (docxxml::declaresEntities(reader)) {
            reader.raiseError(QStringLiteral("Entity declarations are not allowed."));
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.qualifiedName();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == u"w:style" && parentIs(u"w:styles", 1)) {
                Style style;
                const QStringView type = attributes.value(QLatin1String("w:type"));
                style.kind = type == u"paragraph" ? Kind::paragraph : type == u"character" ? Kind::character : Kind::other;
                current.emplace(attributes.value(QLatin1String("w:styleId")).toString(), std::move(style));
                const QStringView isDefault = attributes.value(QLatin1String("w:default"));
                // The first marked paragraph style with an id wins; later marks are ignored.
                if (current->second.kind == Kind::paragraph && firstDefault.isEmpty() && !current->first.isEmpty()
                    && (isDefault == u"1" || isDefault == u"true" || isDefault == u"on"))
                    firstDefault = current->first;
            } else if (current && parentIs(u"w:style", 1)) {
                if (name == u"w:name")
                    current->second.name = attributes.value(QLatin1String("w:val")).toString();
                else if (name == u"w:basedOn")
                    current->second.basedOn = attributes.value(QLatin1String("w:val")).toString();
            } else if (parentIs(u"w:rPr", 1) && (parentIs(u"w:rPrDefault", 2) || (current && parentIs(u"w:style", 2)))) {
                // The grandparent test keeps out run properties that sit deeper in a style. In
                // w:style > w:pPr > w:rPr > w:b the grandparent of w:b is w:pPr, so that w:b does
                // not make the style bold.
                read.readRunProperty(name, attributes, current ? current->second.run : read.m_defaultRun);
            } else if (parentIs(u"w:pPr", 1) && (parentIs(u"w:pPrDefault", 2) || (current && parentIs(u"w:style", 2)))) {
                readParagraphProperty(name, attributes, current ? current->second.paragraph : read.m_defaultParagraph);
            }
            open.emplace_back(name.toString());
        } else if (token == QXmlStreamReader::EndElement) {
            if (!open.empty())
                open.pop_back();
            if (reader.qualifiedName() == u"w:style" && current) {
                // The first definition of an id counts, as in Word.
                if (!current->first.isEmpty() && !read.m_styles.contains(current->first)) {
                    // Noted only for the definition that is kept, and before the style is moved
                    // into the hash.
                    if (current->first == u"Normal" && current->second.kind == Kind::paragraph)
                        sawNormal = true;
                    read.m_styles.insert(current->first, std::move(current->second));
                }
                current.reset();
            }
        }
    }
    // Covers malformed XML and the entity error raised above; styles collected so far are
    // discarded along with `read`.
    if (reader.hasError())
        return sheet;
    read.m_defaultParagraphStyle = !firstDefault.isEmpty() ? firstDefault
                                 : sawNormal            ? QStringLiteral("Normal")
                                                        : QString();
    // Has to come after the loop, since a style may name a base that is defined further down in
    // the part.
    read.resolveChains();
    return read;
}

void DocXStyleSheet::readRunProperty(QStringView name, const QXmlStreamAttributes& attributes, RunProperties& into) const
{
    // An absent w:val gives an empty view, so a bare w:u counts as underlined.
    const QStringView val = attributes.value(QLatin1String("w:val"));
    if (name == u"w:b")
        into.bold = styleValueIsOn(attributes);
    else if (name == u"w:i")
        into.italic = styleValueIsOn(attributes);
    else if (name == u"w:strike" || name == u"w:dstrike")
        into.strikethrough = styleValueIsOn(attributes);
    else if (name == u"w:u")
        into.underline = val != u"none";
    else if (name == u"w:sz") {
        // Sizes are written in half points: 21 becomes 10.5 points. Zero, negative or unreadable
        // sizes leave the property unsaid, so a lower level still supplies it.
        if (const auto halfPoints = docxxml::number(val); halfPoints && *halfPoints > 0)
            into.fontSize = *halfPoints * 0.5;
    } else if (name == u"w:rFonts") {
        if (auto font = fontName(attributes))
            into.fontName = font;
    } else if (name == u"w:color" && attributes.hasAttribute(QLatin1String("w:val"))) {
        if (val.compare(u"auto", Qt::CaseInsensitive) == 0) {
            // The inner optional is empty but the outer one is set, which records "auto" as a
            // statement of this level.
            into.textColor = std::optional<QColor>();
        } else if (const auto rgb = docxxml::hexColor(val)) {
            // Splits 0xRRGGBB into its channels: 1F4E79 gives red 31, green 78 and blue 121. A
            // value that does not parse leaves the colour unsaid.
            into.textColor = std::optional<QColor>(QColor(int((*rgb >> 16) & 0xFF), int((*rgb >> 8) & 0xFF), int(*rgb & 0xFF)));
        }
    }
}

void DocXStyleSheet::readParagraphProperty(QStringView name, const QXmlStreamAttributes& attributes,
                                           ParagraphProperties& into)
{
    const auto number = [&](const char* key) { return docxxml::number(attributes.value(QLatin1String(key))); };
    const QStringView val = attributes.value(QLatin1String("w:val"));
    if (name == u"w:spacing") {
        // Lengths are written in twentieths of a point, so 240 becomes 12 points.
        if (auto v = number("w:before"))
            into.spacingBefore = *v / 20;
        if (auto v = number("w:after"))
            into.spacingAfter = *v / 20;
        if (auto v = number("w:line")) {
            // Kept as written, because the unit depends on the rule. The rule is set with it even
            // when w:lineRule is absent, and is then an empty string rather than none.
            into.line = *v;
            into.lineRule = attributes.value(QLatin1String("w:lineRule")).toString().toLower();
        }
    } else if (name == u"w:ind") {
        if (auto v = number("w:left"))
            into.indentLeft = *v / 20;
        else if (auto start = number("w:start"))
            into.indentLeft = *start / 20;
        if (auto v = number("w:right"))
            into.indentRight = *v / 20;
        else if (auto end = number("w:end"))
            into.indentRight = *end / 20;
        if (auto v = number("w:firstLine"))
            into.indentFirstLine = *v / 20;
        // Read after w:firstLine, so a hanging indent wins when both are given. A value of 360
        // becomes -18 points.
        if (auto v = number("w:hanging"))
            into.indentFirstLine = *v / -20;
    } else if (name == u"w:jc" && attributes.hasAttribute(QLatin1String("w:val"))) {
        // Any value not listed, "start" included, counts as left; without w:val the alignment
        // stays unsaid.
        into.alignment = val == u"center"                       ? Alignment::center
                       : (val == u"right" || val == u"end")     ? Alignment::right
                       : (val == u"both" || val == u"distribute") ? Alignment::justified
                                                                : Alignment::left;
    } else if (name == u"w:keepNext") {
        into.keepWithNext = styleValueIsOn(attributes);
    } else if (name == u"w:pageBreakBefore") {
        into.pageBreakBefore = styleValueIsOn(attributes);
    } else if (name == u"w:outlineLvl") {
        if (auto level = docxxml::integer(val); level && *level >= 0 && *level <= 9)
            into.outlineLevel = *level;
    }
}

std::optional<QString> DocXStyleSheet::themeFont(QStringView name) const
{
    // A name that begins with neither prefix gives an empty face and so no font. The conditional
    // yields a temporary string, which the const reference keeps alive until the function returns.
    const QString& face = name.startsWith(u"major") ? m_majorLatin : name.startsWith(u"minor") ? m_minorLatin : QString();
    // The Latin face serves the Latin slots only; the East Asian and complex-script slots name
    // other faces the theme may leave empty.
    if (face.isEmpty() || !(name.endsWith(u"HAnsi") || name.endsWith(u"Ascii")))
        return std::nullopt;
    return face;
}

std::optional<QString> DocXStyleSheet::fontName(const QXmlStreamAttributes& attributes) const
{
    // Each slot tries its theme font and then its plain face before the next slot is looked at.
    // With w:ascii="Arial" and w:hAnsiTheme="minorHAnsi" the result is Arial.
    for (const char* theme : {"w:asciiTheme", "w:hAnsiTheme"}) {
        if (auto face = themeFont(attributes.value(QLatin1String(theme))))
            return face;
        // The third character tells the two keys apart: 'a' in "w:asciiTheme", 'h' in
        // "w:hAnsiTheme".
        const char* plain = theme[2] == 'a' ? "w:ascii" : "w:hAnsi";
        const QStringView face = attributes.value(QLatin1String(plain));
        if (attributes.hasAttribute(QLatin1String(plain)) && !face.trimmed().isEmpty())
            return face.toString();
    }
    for (const char* key : {"w:cs", "w:eastAsia"}) {
        const QStringView face = attributes.value(QLatin1String(key));
        if (attributes.hasAttribute(QLatin1String(key)) && !face.trimmed().isEmpty())
            return face.toString();
    }
    return std::nullopt;
}

const DocXStyleSheet::Style* DocXStyleSheet::find(const QString& id, Kind kind) const
{
    if (id.isEmpty())
        return nullptr;
    const auto found = m_styles.constFind(id);
    // The kind must match as well, so a character style's id asked for as a paragraph style counts
    // as missing. The pointer leads into the hash and holds only while the hash is unchanged.
    return found != m_styles.constEnd() && found->kind == kind ? &*found : nullptr;
}

bool DocXStyleSheet::hasParagraphStyle(const QString& id) const { return find(id, Kind::paragraph); }
bool DocXStyleSheet::hasCharacterStyle(const QString& id) const { return find(id, Kind::character); }

QString DocXStyleSheet::styleName(const QString& id) const
{
    const auto found = m_styles.constFind(id);
    return found != m_styles.constEnd() ? found->name : QString();
}

DocXStyleSheet::Style* DocXStyleSheet::findMutable(const QString& id, Kind kind)
{
    if (id.isEmpty())
        return nullptr;
    const auto found = m_styles.find(id);
    return found != m_styles.end() && found->kind == kind ? &*found : nullptr;
}

// A chain read from a style follows w:basedOn to styles of its own kind until one is missing or
// the walk comes back to a style it has passed. Each style is resolved once: on top of the
// resolved chain of its base, or, for the styles of a loop, by going round the loop twice from
// its end so each member sees every other member once, nearest first.
void DocXStyleSheet::resolveChains()
{
    // Holds pointers into m_styles, so nothing may be inserted or removed while chains are being
    // resolved.
    std::vector<Style*> path;
    const auto merge = [this](Style& style, const Style* base) {
        style.chainedParagraph = style.paragraph;
        style.chainedRun = style.run;
        if (base) {
            underlay(style.chainedParagraph, base->chainedParagraph);
            underlay(style.chainedRun, base->chainedRun);
        }
        ++m_chainMerges;
    };
    for (auto it = m_styles.begin(); it != m_styles.end(); ++it) {
        if (it->kind == Kind::other || it->resolved)
            continue;
        path.clear();
        Style* next = &*it;
        // Stops at a missing base, at a base resolved by an earlier walk, or at a style already on
        // this walk. Only the last leaves `next` set but unresolved, which is how a loop is
        // recognised below.
        while (next && !next->resolved && next->pathIndex < 0) {
            next->pathIndex = int(path.size());
            path.push_back(next);
            next = findMutable(next->basedOn, next->kind);
        }
        size_t tailEnd = path.size();
        if (next && !next->resolved) {
            // The walk met itself: path[next->pathIndex..] is a loop.
            const size_t loopStart = size_t(next->pathIndex);
            ParagraphProperties paragraph;
            RunProperties run;
            // For A based on B, B on C and C on A, the path is A, B, C and each round visits C, B,
            // A. After round one the running result is A over B over C. Round two then gives C
            // over A over B, B over C over A, and A over B over C. One round would leave C without
            // the other two.
            for (int round = 0; round < 2; ++round) {
                for (size_t i = path.size(); i-- > loopStart;) {
                    Style& style = *path[i];
                    ParagraphProperties ownParagraph = style.paragraph;
                    RunProperties ownRun = style.run;
                    underlay(ownParagraph, paragraph);
                    underlay(ownRun, run);
                    paragraph = std::move(ownParagraph);
                    run = std::move(ownRun);
                    ++m_chainMerges;
                    if (round == 1) {
                        style.chainedParagraph = paragraph;
                        style.chainedRun = run;
                        style.resolved = true;
                    }
                }
            }
            // The loop's members are finished; what remains is the styles that lead into it, and
            // the first of these builds on the loop member at loopStart.
            tailEnd = loopStart;
        }
        const Style* base = next;
        // Runs from the base end towards the style the walk began with, so each base has its
        // merged properties before the style derived from it reads them. A null base leaves a
        // style with just its own.
        for (size_t i = tailEnd; i-- > 0;) {
            merge(*path[i], base);
            path[i]->resolved = true;
            base = path[i];
        }
        for (Style* style : path)
            style->pathIndex = -1;
    }
}

DocXStyleSheet::ParagraphProperties DocXStyleSheet::chainParagraph(const QString& id) const
{
    const Style* style = find(id, Kind::paragraph);
    return style ? style->chainedParagraph : ParagraphProperties();
}

DocXStyleSheet::RunProperties DocXStyleSheet::chainRun(const QString& id, Kind kind) const
{
    const Style* style = find(id, kind);
    return style ? style->chainedRun : RunProperties();
}

DocXStyleSheet::ParagraphProperties DocXStyleSheet::paragraphProperties(const QString& paragraphStyle) const
{
    // An empty or unknown id yields the document defaults alone. The default paragraph style is
    // not substituted here; its id comes from defaultParagraphStyle().
    ParagraphProperties properties = chainParagraph(paragraphStyle);
    underlay(properties, m_defaultParagraph);
    return properties;
}

DocXStyleSheet::ResolvedRun DocXStyleSheet::runProperties(const QString& paragraphStyle, const QString& characterStyle) const
{
    ResolvedRun run;
    // The defaults are absolute; each style level above them toggles.
    run.bold = m_defaultRun.bold.value_or(false);
    run.italic = m_defaultRun.italic.value_or(false);
    run.strikethrough = m_defaultRun.strikethrough.value_or(false);
    // The toggles were copied into `run` above and are cleared here, or stack would flip them
    // back: a default of bold would turn true and then false again. With bold as the default, a
    // bold paragraph style gives regular weight, and a bold character style on top gives bold once
    // more.
    RunProperties defaults = m_defaultRun;
    defaults.bold.reset();
    defaults.italic.reset();
    defaults.strikethrough.reset();
    stack(run, defaults);
    stack(run, chainRun(paragraphStyle, Kind::paragraph));
    stack(run, chainRun(characterStyle, Kind::character));
    return run;
}

} // namespace mirefell
