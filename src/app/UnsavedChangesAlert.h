#pragma once
// The "Unsaved Changes" question asked before a document with unsaved edits is let go while
// autosave is off: Save (the default button, so Return saves), Don't Save and Cancel. It is
// modal to the whole application and waits for the answer; closing it any other way answers
// Cancel, so nothing is given up that the author did not choose to give up.

#include "services/library/DocumentManager.h"

class QString;
class QWidget;

namespace mirefell {

DocumentManager::UnsavedChangesAnswer askAboutUnsavedChanges(QWidget* parent, const QString& informativeText);

} // namespace mirefell
