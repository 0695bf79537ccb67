/*
 * Builds the styled text of a front or back matter section and converts its kind to and from a raw
 * string. That string is the link between the parts: the template writes it into the text as an
 * attribute, and a command names the section to insert with the same spelling. Heading and
 * placeholder wording come from separate helpers, so text shown to the author can change without
 * touching the raw values.
 */
#include "services/editor/FrontBackMatterTemplateFormatter.h"

#include "platform/text/TextAttributeKeys.h"
#include "services/editor/FormatterEdit.h"
#include "services/editor/WriterParagraphFormatter.h"

#include <QCoreApplication>

namespace mirefell {

const QString FrontBackMatterTemplateFormatter::sectionKindAttributeKey = attributeKeys::frontBackMatterKind;
const QString FrontBackMatterTemplateFormatter::sectionHeadingAttributeKey = attributeKeys::frontBackMatterHeading;

namespace FrontBackMatter {

const std::array<FrontBackMatterKind, 6>& allCases()
{
    static const std::array<FrontBackMatterKind, 6> all{
        FrontBackMatterKind::dedication,  FrontBackMatterKind::epigraph,       FrontBackMatterKind::acknowledgments,
        FrontBackMatterKind::authorNote, FrontBackMatterKind::aboutTheAuthor, FrontBackMatterKind::copyrightPage};
    return all;
}

// These spellings are data, not display text: they are stored as attribute values and compared by
// fromRaw. Changing one means text already tagged with the old spelling no longer converts back to
// a kind. A value outside the enumeration gives a null string.
QString toRaw(FrontBackMatterKind kind)
{
    switch (kind) {
    case FrontBackMatterKind::dedication: return QStringLiteral("dedication");
    case FrontBackMatterKind::epigraph: return QStringLiteral("epigraph");
    case FrontBackMatterKind::acknowledgments: return QStringLiteral("acknowledgments");
    case FrontBackMatterKind::authorNote: return QStringLiteral("authorNote");
    case FrontBackMatterKind::aboutTheAuthor: return QStringLiteral("aboutTheAuthor");
    case FrontBackMatterKind::copyrightPage: return QStringLiteral("copyrightPage");
    }
    return {};
}

// Compares exactly, including case, so "authorNote" is found but "authornote" gives nullopt.
// Searching through toRaw keeps the two directions in step, provided a new kind is also added to
// allCases.
std::optional<FrontBackMatterKind> fromRaw(const QString& raw)
{
    for (FrontBackMatterKind kind : allCases()) {
        if (toRaw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString menuTitle(FrontBackMatterKind kind)
{
    switch (kind) {
    case FrontBackMatterKind::dedication: return QCoreApplication::translate("FrontBackMatter", "Dedication");
    case FrontBackMatterKind::epigraph: return QCoreApplication::translate("FrontBackMatter", "Epigraph");
    case FrontBackMatterKind::acknowledgments: return QCoreApplication::translate("FrontBackMatter", "Acknowledgments");
    case FrontBackMatterKind::authorNote: return QCoreApplication::translate("FrontBackMatter", "Author Note");
    case FrontBackMatterKind::aboutTheAuthor: return QCoreApplication::translate("FrontBackMatter", "About the Author");
    case FrontBackMatterKind::copyrightPage: return QCoreApplication::translate("FrontBackMatter", "Copyright Page");
    }
    return {};
}

} // namespace FrontBackMatter

namespace {

QString heading(FrontBackMatterKind kind)
{
    return kind == FrontBackMatterKind::copyrightPage ? QStringLiteral("Copyright") : FrontBackMatter::menuTitle(kind);
}

QStringList placeholders(FrontBackMatterKind kind)
{
    switch (kind) {
    case FrontBackMatterKind::dedication: return {QStringLiteral("For [dedication].")};
    case FrontBackMatterKind::epigraph: return {QStringLiteral("[Quote]"), QStringLiteral("- [Attribution]")};
    case FrontBackMatterKind::acknowledgments: return {QStringLiteral("[Write acknowledgments here.]")};
    case FrontBackMatterKind::authorNote: return {QStringLiteral("[Write author note here.]")};
    case FrontBackMatterKind::aboutTheAuthor: return {QStringLiteral("[Write author bio here.]")};
    case FrontBackMatterKind::copyrightPage:
        return {QStringLiteral("Copyright (c) [Year] [Author Name]"), QStringLiteral("All rights reserved.")};
    }
    return {};
}

} // namespace

// Every piece ends in two line feeds, so the blank line after it carries the same attributes. An
// untranslated dedication is "Dedication" and "For [dedication]." with their breaks: 10 + 2 + 17 +
// 2 = 31 UTF-16 units.
AttributedString FrontBackMatterTemplateFormatter::templateFor(FrontBackMatterKind kind)
{
    const QString raw = FrontBackMatter::toRaw(kind);
    TextAttributes base;
    base.font = manuscriptTextFont(12);

    AttributedString result;
    TextAttributes head = base;
    ParagraphStyle headStyle;
    headStyle.alignment = TextAlignment::center;
    headStyle.paragraphSpacing = WriterParagraphFormatter::chapterHeadingSpacingAfter();
    headStyle.lineSpacing = 12;
    head.paragraphStyle = headStyle;
    // Only the presence of this key marks a heading; isSectionHeading does not look at the value,
    // so storing false would still count as one.
    head.custom.insert(sectionHeadingAttributeKey, true);
    head.custom.insert(sectionKindAttributeKey, raw);
    result.append(heading(kind) + QStringLiteral("\n\n"), head);

    TextAttributes body = base;
    body.paragraphStyle = WriterParagraphFormatter::bodyParagraphStyle(std::nullopt, 0, 12);
    body.custom.insert(WriterParagraphFormatter::noIndentAttributeKey, true);
    body.custom.insert(sectionKindAttributeKey, raw);
    for (const QString& line : placeholders(kind))
        result.append(line + QStringLiteral("\n\n"), body);
    // Both kinds of append already carry the tag. This pass covers the whole result, so a piece
    // added above without it would be tagged as well.
    result.addAttribute({0, result.length()}, sectionKindAttributeKey, raw);
    return result;
}

// Missing user info, a missing "kind" entry, a value that is not a string and an unknown spelling
// all give nullopt. The type test comes first so that a number is not converted to text and looked
// up.
std::optional<FrontBackMatterKind> FrontBackMatterTemplateFormatter::kind(const std::optional<QVariantMap>& userInfo)
{
    if (!userInfo)
        return std::nullopt;
    const QVariant value = userInfo->value(QStringLiteral("kind"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return FrontBackMatter::fromRaw(value.toString());
}

bool FrontBackMatterTemplateFormatter::isSectionHeading(const TextAttributes& attributes)
{
    return attributes.has(sectionHeadingAttributeKey);
}

} // namespace mirefell
