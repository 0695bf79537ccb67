#pragma once
// Outside programs the application starts to do work for it (LibreOffice converting an old Word
// document): each runs in a process group of its own, and none outlives the program. A quit
// ends every one still running, with all it started; a program killed outright takes its
// direct helpers down with it.

#include <QStringList>

class QProcess;

namespace mirefell::HelperProcesses {

// Starts `program` in `process` as a helper: its own process group, ended when the program
// ends. The helper's id, for finished(); 0 when it did not start, or the program is ending (no
// helper starts then).
qint64 start(QProcess& process, const QString& program, const QStringList& arguments);

// The helper of that id (from start()) has ended or is given up: whatever is left of its group
// is ended, and the helper is forgotten.
void finished(qint64 helper);

// True once stopAll() ran: a helper that ended since was stopped by the quit, not by a fault
// of its own.
bool stopping();

// Ends every helper still running, and all it started, and lets none start from here on.
// Called as the program ends; safe from any thread.
void stopAll();

} // namespace mirefell::HelperProcesses
