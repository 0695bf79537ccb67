#pragma once
// The field tables of the worldbuilding add and edit forms (one RecordFormDialog for all of
// them), the openers the screens call, and the detail sheets of the kinds: a row click and
// "View / Edit" open a kind's detail sheet when one is plugged in, and its edit form otherwise.

#include "services/story/SeriesScopeSupport.h"
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"
#include "views/worldbuilding/RecordFormDialog.h"

#include <functional>
#include <optional>

class QWidget;

namespace mirefell {
class WorldSetting;
namespace store {
class ModelContext;
class Record;
}

namespace WorldbuildingForms {
// The forms of a listed kind (magic ... lore).
RecordFormSpec addSpec(WorldbuildingCategory category);
RecordFormSpec editSpec(WorldbuildingCategory category);
RecordFormSpec addWorldSettingSpec();
RecordFormSpec editWorldSettingSpec();

// Each opens its form window-modal over `parent`; the form deletes itself when closed.
RecordFormDialog* openAdd(QWidget* parent, store::ModelContext& context, WorldbuildingCategory category,
                          std::optional<QString> documentId, std::optional<QString> seriesId,
                          story::SeriesCreationScope defaultScope);
RecordFormDialog* openEdit(QWidget* parent, store::ModelContext& context, WorldbuildingCategory category,
                           store::Record& record);
RecordFormDialog* openAddWorldSetting(QWidget* parent, store::ModelContext& context,
                                      std::optional<QString> documentId, std::optional<QString> seriesId,
                                      story::SeriesCreationScope defaultScope);
RecordFormDialog* openEditWorldSetting(QWidget* parent, store::ModelContext& context, WorldSetting& setting);
} // namespace WorldbuildingForms

} // namespace mirefell
