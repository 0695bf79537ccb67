#pragma once

#include "platform/RawEnum.h"

namespace mirefell {

// Who owns a workspace asset: one book, or a series bible.
enum class WorkspaceAssetScope {
    manuscript,
    series,
};

template <>
struct EnumTable<WorkspaceAssetScope> {
    static constexpr EnumCase<WorkspaceAssetScope> cases[] = {
        {WorkspaceAssetScope::manuscript, "manuscript", "Manuscript"},
        {WorkspaceAssetScope::series, "series", "Series"},
    };
};

} // namespace mirefell
