#pragma once
// Folders that hold the author's text outside the documents folder (exports being made, their
// staging) are readable by the author alone from the moment they exist: under /tmp another
// account could otherwise read a manuscript while it is written.

#include <QString>

namespace mirefell {

// Creates `path` (and missing parents, as usual) with the last folder made for its owner only
// (mode 0700). False when it could not be created, or exists and is not a private folder of ours.
bool createPrivateFolder(const QString& path);

// A new private folder under the system's temporary folder, named `prefix` and a unique id;
// empty when none could be made.
QString createPrivateTemporaryFolder(const QString& prefix);

} // namespace mirefell
