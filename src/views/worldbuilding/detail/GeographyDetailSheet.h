#pragma once
// A geographic region read and edited in place: header with region kind, climate and size; tabs
// Overview, Geography, Demographics and Places.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class GeographicRegion;

class GeographyDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    GeographyDetailSheet(store::ModelContext& context, GeographicRegion& region, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
