#pragma once
// A historical era read and edited in place: header with era kind, the current-era flag, start,
// end and duration; tabs Overview, Traits, Events, Conflicts and Legacy.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class HistoricalEra;

class HistoricalEraDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    HistoricalEraDetailSheet(store::ModelContext& context, HistoricalEra& era, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
