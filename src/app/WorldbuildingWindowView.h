#pragma once
// The content of the worldbuilding tool window for its scope key (all documents, one document or
// one series): the worldbuilding dashboard, whose "Done" closes the window and whose overview
// opens the Characters, Timeline and Relationships windows with the same scope.

#include <QString>

class QWidget;

namespace mirefell {
namespace store {
class ModelContext;
}

namespace WorldbuildingWindowView {
QWidget* make(store::ModelContext& context, const QString& scopeKey);
} // namespace WorldbuildingWindowView

} // namespace mirefell
