#pragma once
// A culture read and edited in place: header with government and population; tabs Overview,
// Values, Traditions, Expression, Economy and Society. Linked religions are ticked from the
// religions in the culture's scope.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class Culture;

class CultureDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    CultureDetailSheet(store::ModelContext& context, Culture& culture, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
