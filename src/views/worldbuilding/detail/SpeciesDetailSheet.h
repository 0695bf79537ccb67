#pragma once
// A species read and edited in place: a segmented picker over the tabs Overview, Physical,
// Abilities, Society, Relations and Variants. The header (name, type, origin, rarity,
// intelligence, playable) is buffered like every other field. The ancestor species, primary
// language and primary religion are chosen among the records in the species' scope. The sheet
// has no "Delete": the species list deletes.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class Species;

class SpeciesDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    SpeciesDetailSheet(store::ModelContext& context, Species& species, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
