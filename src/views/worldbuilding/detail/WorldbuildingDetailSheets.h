#pragma once
// Where the worldbuilding lists open a record's detail sheet, and the header tables of the kinds
// whose tabs come later.

class QWidget;

namespace mirefell {
namespace store {
class ModelContext;
class Record;
} // namespace store

namespace detailsheet {
struct HeaderSpec;
// The faction sheet's header: kind emblem in the kind's colour, type and status pickers, the
// secrecy slider (1 to 10), the kind and status badges and the motto.
HeaderSpec factionHeader();
// The region sheet's header: region kind emblem in green and teal, region kind and climate
// pickers, the kind and climate badges and the size row.
HeaderSpec regionHeader();
} // namespace detailsheet

// Opens the record's detail sheet, window-modal over `parent`, deleted when it closes. False for
// a kind that has no detail sheet yet.
bool presentWorldbuildingDetailSheet(QWidget* parent, store::ModelContext& context, store::Record& record);

} // namespace mirefell
