#pragma once
// Where the export save panels start: the folder the last export went to, while it still
// exists, else the documents folder (never the process's working folder, which on a desktop
// launch is wherever the launcher ran).

#include <QString>

namespace mirefell::ExportFolder {

// `fileName` (a title plus its extension) in the folder an export panel starts in. It stays
// one name: only what no file name may hold ("/" and NUL) becomes "_", so a title such as
// "Dawn/Dusk" is never read as a folder and a name.
QString startPath(const QString& fileName);
// `name` with "/" and NUL replaced by "_", everything else as written.
QString fileNameFor(QString name);
// Remembers the folder of `chosenPath`, where the next export panel starts.
void remember(const QString& chosenPath);

} // namespace mirefell::ExportFolder
