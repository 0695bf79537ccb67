#pragma once
// Small pieces the story-bible sheets share: the alert for a save that failed, and a combo box
// entry per enumeration case with its symbol.

#include <QString>

class QWidget;

namespace mirefell {

namespace StorySheetSupport {
// "Couldn’t Save Changes" with the store's error text; window-modal over `parent`.
void showSaveError(QWidget* parent, const QString& error);
} // namespace StorySheetSupport

} // namespace mirefell
