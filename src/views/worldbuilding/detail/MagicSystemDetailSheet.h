#pragma once
// A magic system read and edited in place: header with source, rarity and hardness; tabs
// Overview, Rules, Abilities, Practitioners and Counters.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class MagicSystem;

class MagicSystemDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    MagicSystemDetailSheet(store::ModelContext& context, MagicSystem& system, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
