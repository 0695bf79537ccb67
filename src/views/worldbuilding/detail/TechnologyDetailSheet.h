#pragma once
// A technology read and edited in place: header with level, category and availability; tabs
// Overview, Inventions, Impact and Distribution.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class Technology;

class TechnologyDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    TechnologyDetailSheet(store::ModelContext& context, Technology& technology, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
