#pragma once

#include "platform/RawEnum.h"

namespace mirefell {

// What an attached file is to the author, in the order pickers and filters list the kinds.
enum class WorkspaceAssetKind {
    image,
    map,
    cover,
    research,
    reference,
};

template <>
struct EnumTable<WorkspaceAssetKind> {
    static constexpr EnumCase<WorkspaceAssetKind> cases[] = {
        {WorkspaceAssetKind::image, "image", "Image", "photo"},
        {WorkspaceAssetKind::map, "map", "Map", "map"},
        {WorkspaceAssetKind::cover, "cover", "Cover", "book.closed"},
        {WorkspaceAssetKind::research, "research", "Research", "doc.text.magnifyingglass"},
        {WorkspaceAssetKind::reference, "reference", "Reference", "paperclip"},
    };
};

} // namespace mirefell
