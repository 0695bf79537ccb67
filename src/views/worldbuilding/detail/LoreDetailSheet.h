#pragma once
// A lore entry read and edited in place: header with lore kind, veracity, the plot-relevance star and
// the knowledge line; tabs Overview, Content, Variants and Significance.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class WorldLore;

class LoreDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    LoreDetailSheet(store::ModelContext& context, WorldLore& lore, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
