#pragma once
// A faction read and edited in place: header with type, status, secrecy and motto; tabs
// Overview, Goals, Resources, Structure and Relations.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class Faction;

class FactionDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    FactionDetailSheet(store::ModelContext& context, Faction& faction, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
