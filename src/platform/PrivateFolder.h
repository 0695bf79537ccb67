#pragma once
// Folders that hold the author's text outside the documents folder (exports being made, their
// staging, imports being converted) are readable by the author alone from the moment they exist:
// under /tmp another account could otherwise read a manuscript while it is written.
//
// Every temporary copy of the program lies in one folder of the user's in the system's temporary
// folder. What a quit cut short or a kill left there goes at the next start, once that start
// knows it is the user's only running instance.

#include <QString>

namespace mirefell {

// Creates `path` (and missing parents, as usual) with the last folder made for its owner only
// (mode 0700). False when it could not be created, or exists and is not a private folder of ours.
bool createPrivateFolder(const QString& path);

// Where the program's temporary copies lie: "mirefell-<user id>" in the system's temporary
// folder. Only a path: nothing is created.
QString privateTemporaryRootPath();

// The same folder, made private when missing (or closed when an earlier version left it open);
// empty when the system's temporary folder is missing or the folder is not one of ours (another
// account's, or a link), so nothing is written where others could read it.
QString privateTemporaryRoot();

// A new private folder in that folder, named `prefix` and a unique id; empty when none could be
// made.
QString createPrivateTemporaryFolder(const QString& prefix);

// Takes the temporary root for this process, for as long as it runs, and empties it of what
// earlier runs left there. Called once the program knows it is the user's only instance; false
// (and nothing removed) when another running process holds the folder or it cannot be made.
bool claimPrivateTemporaryRoot();

} // namespace mirefell
