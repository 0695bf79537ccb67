#include "services/editor/WriterParagraphFormatter.h"

#include "platform/Settings.h"
#include "platform/text/TextAttributeKeys.h"

namespace mirefell {

const QString WriterParagraphFormatter::chapterHeadingAttributeKey = attributeKeys::chapterHeadingParagraph;
const QString WriterParagraphFormatter::noIndentAttributeKey = attributeKeys::noIndentParagraph;
const QString WriterParagraphFormatter::blockQuoteAttributeKey = attributeKeys::blockQuoteParagraph;
const QString WriterParagraphFormatter::poetryAttributeKey = attributeKeys::poetryParagraph;
const QString WriterParagraphFormatter::paragraphSpacingAfterDefaultsKey = QStringLiteral("editorParagraphSpacingAfter");
const QString WriterParagraphFormatter::chapterHeadingSpacingAfterDefaultsKey =
    QStringLiteral("editorChapterHeadingSpacingAfter");

double WriterParagraphFormatter::manuscriptParagraphSpacingAfter()
{
    return Settings::standard().value<double>(paragraphSpacingAfterDefaultsKey, 0.0);
}

double WriterParagraphFormatter::chapterHeadingSpacingAfter()
{
    const QVariant stored = Settings::standard().object(chapterHeadingSpacingAfterDefaultsKey);
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float)
        return stored.toDouble();
    return 8;
}

ParagraphStyle WriterParagraphFormatter::bodyParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                            double firstLineIndent, double lineSpacing)
{
    ParagraphStyle s = from.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::left;
    s.firstLineHeadIndent = firstLineIndent;
    s.headIndent = 0;
    s.paragraphSpacing = manuscriptParagraphSpacingAfter();
    s.paragraphSpacingBefore = 0;
    s.lineSpacing = lineSpacing;
    return s;
}

ParagraphStyle WriterParagraphFormatter::noIndentParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                                double lineSpacing)
{
    return bodyParagraphStyle(from, 0, lineSpacing);
}

ParagraphStyle WriterParagraphFormatter::chapterHeadingParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                                      double lineSpacing)
{
    ParagraphStyle s = from.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::center;
    s.firstLineHeadIndent = 0;
    s.headIndent = 0;
    s.tailIndent = 0;
    s.paragraphSpacing = chapterHeadingSpacingAfter();
    s.paragraphSpacingBefore = 0;
    s.lineSpacing = lineSpacing;
    return s;
}

ParagraphStyle WriterParagraphFormatter::blockQuoteParagraphStyle(const std::optional<ParagraphStyle>& from,
                                                                  double inset, double lineSpacing)
{
    ParagraphStyle s = from.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::left;
    s.firstLineHeadIndent = 0;
    s.headIndent = inset;
    s.tailIndent = -inset;
    s.paragraphSpacing = 0;
    s.paragraphSpacingBefore = 0;
    s.lineSpacing = lineSpacing;
    return s;
}

ParagraphStyle WriterParagraphFormatter::poetryParagraphStyle(const std::optional<ParagraphStyle>& from, double inset,
                                                              double lineSpacing)
{
    ParagraphStyle s = from.value_or(ParagraphStyle{});
    s.alignment = TextAlignment::left;
    s.firstLineHeadIndent = 0;
    s.headIndent = inset;
    s.tailIndent = 0;
    s.paragraphSpacing = 0;
    s.paragraphSpacingBefore = 0;
    s.lineSpacing = lineSpacing;
    return s;
}

std::optional<ParagraphStyle>
WriterParagraphFormatter::preservedManuscriptStyle(const TextAttributes& attributes,
                                                   const std::optional<ParagraphStyle>& existingStyle)
{
    if (attributes.has(chapterHeadingAttributeKey))
        return chapterHeadingParagraphStyle(existingStyle, manuscriptLineSpacing);
    if (attributes.has(blockQuoteAttributeKey))
        return blockQuoteParagraphStyle(existingStyle, blockQuoteInset, manuscriptLineSpacing);
    if (attributes.has(noIndentAttributeKey))
        return bodyParagraphStyle(existingStyle, 0, manuscriptLineSpacing);
    if (attributes.has(poetryAttributeKey))
        return poetryParagraphStyle(existingStyle, poetryInset, manuscriptLineSpacing);
    return std::nullopt;
}

} // namespace mirefell
