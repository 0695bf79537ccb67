#pragma once
// A religion read and edited in place: header with type, organised and dominant flags and
// followers; tabs Overview (with the hierarchy), Deities, Practices, Sacred and Afterlife.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class Religion;

class ReligionDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    ReligionDetailSheet(store::ModelContext& context, Religion& religion, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
