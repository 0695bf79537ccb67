#pragma once
// Where the export save panels start: the folder the last export went to, while it still
// exists, else the documents folder (never the process's working folder, which on a desktop
// launch is wherever the launcher ran).

#include <QString>

namespace mirefell::ExportFolder {

// `fileName` in the folder an export panel starts in.
QString startPath(const QString& fileName);
// Remembers the folder of `chosenPath`, where the next export panel starts.
void remember(const QString& chosenPath);

} // namespace mirefell::ExportFolder
