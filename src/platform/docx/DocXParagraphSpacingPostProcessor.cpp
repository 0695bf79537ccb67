/*
 * Measures each source paragraph as a Spacing in WordprocessingML units and splices it into the
 * matching w:p element with regular expressions. applyToParts drives the work: paragraphSpacings
 * reads the source, applying pairs the results with the paragraph elements by index, and apply
 * edits one element at a time. Position is the only link between the two sides, so unequal counts
 * end the edit with an error. The overload that takes a package wraps the same steps in
 * DocXPackage::rewrite.
 */
#include "platform/docx/DocXParagraphSpacingPostProcessor.h"

#include "platform/docx/DocXPackage.h"

#include <QRegularExpression>

#include <cmath>

namespace mirefell {

namespace {

qint64 rounded(double value)
{
    return qint64(std::round(value));
}

const QString spacingDocumentPath = QStringLiteral("word/document.xml");

} // namespace

FormatError DocXParagraphSpacingPostProcessor::error(PostProcessError error)
{
    // The error code is the enumerator's integer value, so reordering PostProcessError changes the
    // codes callers see.
    switch (error) {
    case PostProcessError::paragraphCountMismatch:
        return {errorDomain, int(error), QStringLiteral("The generated DOCX could not preserve paragraph spacing.")};
    case PostProcessError::invalidArchive:
        return {errorDomain, int(error), QStringLiteral("The generated DOCX archive is invalid.")};
    case PostProcessError::missingDocumentXML:
        return {errorDomain, int(error), QStringLiteral("The generated DOCX is missing document content.")};
    case PostProcessError::writeFailed:
        return {errorDomain, int(error), QStringLiteral("Failed to write paragraph spacing to the DOCX file.")};
    }
    return {};
}

QString DocXParagraphSpacingPostProcessor::Spacing::spacingAttributes() const
{
    // An unset value writes no attribute, which leaves that setting to the paragraph's style;
    // writing a zero would override the style.
    QStringList attributes;
    if (beforeTwips)
        attributes << QStringLiteral("w:before=\"%1\"").arg(*beforeTwips);
    if (afterTwips)
        attributes << QStringLiteral("w:after=\"%1\"").arg(*afterTwips);
    if (lineTwips)
        attributes << QStringLiteral("w:line=\"%1\"").arg(*lineTwips);
    if (lineRule)
        attributes << QStringLiteral("w:lineRule=\"%1\"").arg(*lineRule);
    return attributes.join(u' ');
}

std::optional<QString> DocXParagraphSpacingPostProcessor::Spacing::elementXML() const
{
    QString xml;
    const QString attributes = spacingAttributes();
    if (!attributes.isEmpty())
        xml = QStringLiteral("<w:spacing ") + attributes + QStringLiteral("/>");
    if (pageBreakBefore)
        xml += QStringLiteral("<w:pageBreakBefore/>");
    // None tells apply to stop after removing the old elements, so no empty w:pPr is added.
    if (xml.isEmpty())
        return std::nullopt;
    return xml;
}

DocXParagraphSpacingPostProcessor::Spacing DocXParagraphSpacingPostProcessor::spacing(const ParagraphStyle& style,
                                                                                       double fontPointSize)
{
    Spacing s;
    // Twips are twentieths of a point: 12 points become 240. Zero and negative values leave the
    // field unset.
    if (style.paragraphSpacingBefore > 0)
        s.beforeTwips = rounded(style.paragraphSpacingBefore * 20);
    if (style.paragraphSpacing > 0)
        s.afterTwips = rounded(style.paragraphSpacing * 20);
    // The line settings are ranked and only the first one present is used: minimum height, maximum
    // height, multiple, then extra spacing. A minimum of 18 with a maximum of 18 gives 360
    // "exact"; with a maximum of 24 it gives 360 "atLeast", and the maximum is not written.
    if (style.minimumLineHeight > 0) {
        s.lineTwips = rounded(style.minimumLineHeight * 20);
        const bool exact = style.maximumLineHeight > 0
                        && std::abs(style.maximumLineHeight - style.minimumLineHeight) < 0.01;
        s.lineRule = exact ? QStringLiteral("exact") : QStringLiteral("atLeast");
    } else if (style.maximumLineHeight > 0) {
        s.lineTwips = rounded(style.maximumLineHeight * 20);
        s.lineRule = QStringLiteral("exact");
    } else if (style.lineHeightMultiple > 0) {
        // Under the "auto" rule the line value counts 240ths of a single line, not twips, so a
        // multiple of 1.5 becomes 360.
        s.lineTwips = rounded(style.lineHeightMultiple * 240);
        s.lineRule = QStringLiteral("auto");
    } else if (style.lineSpacing > 0) {
        // Extra points between lines are turned into a multiple of the font size: 6 points at size
        // 12 give 6 / 12 + 1 = 1.5, written as 360. The lower bound of 1 keeps a zero font size
        // from dividing by zero.
        s.lineTwips = rounded((style.lineSpacing / std::max(1.0, fontPointSize) + 1) * 240);
        s.lineRule = QStringLiteral("auto");
    }
    return s;
}

std::vector<DocXParagraphSpacingPostProcessor::Spacing>
DocXParagraphSpacingPostProcessor::paragraphSpacings(const AttributedString& text)
{
    std::vector<Spacing> spacings;
    if (text.isEmpty())
        return spacings;
    const auto paragraphs = text.paragraphRanges();
    spacings.reserve(paragraphs.size());
    for (const TextRange& paragraph : paragraphs) {
        // The attributes at the paragraph's first character stand for the whole paragraph,
        // including the font size used for line spacing.
        const TextAttributes& attributes = text.attributes(paragraph.location);
        const ParagraphStyle style = attributes.paragraphStyle.value_or(ParagraphStyle());
        const double size = attributes.font ? attributes.font->pointSize : 12.0;
        Spacing s = spacing(style, size);
        // Only a break that opens the paragraph is a break before it; the writer keeps any other
        // break where it stands in the text, as it does one that opens the text.
        s.pageBreakBefore = paragraph.length > 0 && paragraph.location > 0
            && text.string().at(paragraph.location) == QChar(0x0C);
        spacings.push_back(std::move(s));
    }
    return spacings;
}

QString DocXParagraphSpacingPostProcessor::apply(const Spacing& spacing, const QString& paragraphXML)
{
    // Old elements are removed even when the new spacing is empty, so applying the same spacing
    // twice gives the same text as applying it once.
    static const QRegularExpression written(QStringLiteral("<w:(?:spacing|pageBreakBefore)\\b[^>]*/>"));
    static const QRegularExpression emptyProperties(QStringLiteral("<w:pPr(?:\\s[^>]*)?/>"));
    static const QRegularExpression properties(QStringLiteral("<w:pPr(?:\\s[^>]*)?>"));
    static const QRegularExpression paragraphStart(QStringLiteral("<w:p(?:\\s[^>]*)?>"));

    QString xml = paragraphXML;
    xml.remove(written);
    const auto elements = spacing.elementXML();
    if (!elements)
        return xml;
    // Only a self-closing paragraph ends this way, as one with content ends in its closing tag.
    // "<w:p/>" becomes "<w:p><w:pPr>...</w:pPr></w:p>".
    if (xml.endsWith(QLatin1String("/>"))) {
        xml.chop(2);
        return xml + QStringLiteral("><w:pPr>") + *elements + QStringLiteral("</w:pPr></w:p>");
    }
    // This must come before the test for an open w:pPr, whose pattern also matches a self-closing
    // tag with attributes and would place the elements after it instead of inside.
    if (auto m = emptyProperties.match(xml); m.hasMatch()) {
        const QString replacement = m.captured().chopped(2) + u'>' + *elements + QStringLiteral("</w:pPr>");
        return xml.replace(m.capturedStart(), m.capturedLength(), replacement);
    }
    if (auto m = properties.match(xml); m.hasMatch()) {
        // A paragraph style stays the first property, where readers look for it.
        static const QRegularExpression style(QStringLiteral("<w:pStyle\\b[^>]*/>"));
        // The match is anchored right behind the opening tag, so a w:pStyle further on in the
        // paragraph cannot draw the insertion point away.
        const auto styled = style.match(xml, m.capturedEnd(), QRegularExpression::NormalMatch,
                                        QRegularExpression::AnchorAtOffsetMatchOption);
        return xml.insert(styled.hasMatch() ? styled.capturedEnd() : m.capturedEnd(), *elements);
    }
    // Without any w:pPr, a new one goes in directly after the paragraph's opening tag, ahead of
    // its runs.
    if (auto m = paragraphStart.match(xml); m.hasMatch())
        return xml.insert(m.capturedEnd(), QStringLiteral("<w:pPr>") + *elements + QStringLiteral("</w:pPr>"));
    return xml;
}

Expected<QString, DocXParagraphSpacingPostProcessor::ParagraphCountMismatch> DocXParagraphSpacingPostProcessor::applying(const std::vector<Spacing>& spacings,
                                                                           const QString& documentXML,
                                                                           bool appendFinalParagraph)
{
    // A space, "/" or ">" must follow "w:p", which keeps w:pPr from matching. The attributes are
    // matched lazily so that the slash of a self-closing paragraph is left for the "/>" branch; a
    // greedy match would take it and run on to the next closing tag. Dots match line breaks
    // because a paragraph may span lines.
    static const QRegularExpression paragraph(QStringLiteral("<w:p(?:\\s[^>]*?)?(?:/>|>.*?</w:p>)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    std::vector<std::pair<qsizetype, qsizetype>> matches;
    for (auto it = paragraph.globalMatch(documentXML); it.hasNext();) {
        const auto m = it.next();
        matches.emplace_back(m.capturedStart(), m.capturedLength());
    }
    // The loop below indexes both lists with one counter, so it relies on this check.
    if (matches.size() != spacings.size())
        return Unexpected(ParagraphCountMismatch{int(spacings.size()), int(matches.size())});

    QString out;
    out.reserve(documentXML.size() + qsizetype(spacings.size()) * 48);
    qsizetype position = 0;
    qsizetype lastEnd = -1;
    for (size_t i = 0; i < matches.size(); ++i) {
        const auto [start, length] = matches[i];
        out += QStringView(documentXML).mid(position, start - position);
        out += apply(spacings[i], documentXML.mid(start, length));
        position = start + length;
        // Measured in the output, not in the input, because the edited paragraphs change length.
        lastEnd = out.size();
    }
    out += QStringView(documentXML).mid(position);

    if (appendFinalParagraph && !spacings.empty()) {
        if (lastEnd < 0)
            return Unexpected(ParagraphCountMismatch{int(spacings.size()), 0});
        // The empty paragraph after a final line break keeps the last paragraph's spacing but
        // not its page break, which would otherwise open a blank page at the end.
        Spacing last = spacings.back();
        last.pageBreakBefore = false;
        // Inserted right behind the last paragraph, ahead of whatever follows it in the body, such
        // as section properties. If the spacing says nothing, a bare "<w:p/>" is added.
        out.insert(lastEnd, apply(last, QStringLiteral("<w:p/>")));
    }
    return out;
}

Expected<QByteArray, FormatError> DocXParagraphSpacingPostProcessor::apply(const QByteArray& package,
                                                                          const AttributedString& source)
{
    // With no source text the package is returned as it came, without being opened.
    if (source.isEmpty())
        return package;
    return DocXPackage::rewrite(package, error(PostProcessError::invalidArchive), error(PostProcessError::writeFailed),
                                [&](DocXPackage::Entries& entries) { return applyToParts(entries, source); });
}

std::optional<FormatError> DocXParagraphSpacingPostProcessor::applyToParts(std::map<QString, QByteArray>& parts,
                                                                           const AttributedString& source)
{
    const auto spacings = paragraphSpacings(source);
    if (spacings.empty())
        return std::nullopt;
    const QString& plain = source.string();
    const bool appendFinal = !plain.isEmpty() && (plain.back() == u'\n' || plain.back() == u'\r');
    const auto document = DocXPackage::utf8Text(parts, spacingDocumentPath);
    if (!document)
        return error(PostProcessError::missingDocumentXML);
    auto edited = applying(spacings, *document, appendFinal);
    // The two counts are dropped here; callers receive only the general mismatch error.
    if (!edited)
        return error(PostProcessError::paragraphCountMismatch);
    // The only write to the map, made after every check has passed, so a failure leaves the parts
    // untouched.
    parts[spacingDocumentPath] = edited->toUtf8();
    return std::nullopt;
}

} // namespace mirefell
