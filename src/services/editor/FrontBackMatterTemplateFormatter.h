#pragma once
// Ready-made front and back matter sections (dedication, epigraph, ...): a centred heading and
// bracketed placeholder paragraphs, every character tagged with the section's kind so that the
// submission formatter and the exporters can recognise them.

#include "platform/text/AttributedString.h"

#include <QVariantMap>

#include <array>
#include <optional>

namespace mirefell {

enum class FrontBackMatterKind { dedication, epigraph, acknowledgments, authorNote, aboutTheAuthor, copyrightPage };

namespace FrontBackMatter {
const std::array<FrontBackMatterKind, 6>& allCases();
QString toRaw(FrontBackMatterKind kind);
std::optional<FrontBackMatterKind> fromRaw(const QString& raw);
QString menuTitle(FrontBackMatterKind kind);
} // namespace FrontBackMatter

class FrontBackMatterTemplateFormatter {
public:
    static const QString sectionKindAttributeKey;    // "MirefellFrontBackMatterKind"
    static const QString sectionHeadingAttributeKey; // "MirefellFrontBackMatterHeading"

    static AttributedString templateFor(FrontBackMatterKind kind);
    // The kind named by the "kind" entry of a command's user info (its raw value).
    static std::optional<FrontBackMatterKind> kind(const std::optional<QVariantMap>& userInfo);
    static bool isSectionHeading(const TextAttributes& attributes);
};

} // namespace mirefell
