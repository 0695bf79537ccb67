#pragma once

#include "platform/Expected.h"

#include <QString>

namespace mirefell {

// Why a stored relative path was refused.
struct ContainedPathError {
    enum class Reason {
        Empty,           // nothing (or only "." parts) left: it would name the root itself
        Absolute,        // starts at the file-system root
        ParentReference, // holds a ".." part
        InvalidCharacter,// holds a NUL character
        OutsideRoot,     // a symbolic link on the way leads out of the root, or cannot be followed
    };
    Reason reason = Reason::Empty;
    QString path;

    // In the application's words, naming the refused path.
    QString description() const;
};

// Resolves a relative path that came from stored data (which may have been synced or imported,
// so it is outside input) against `root`, and refuses every path that would leave the root:
// absolute paths, ".." parts, and symbolic links inside the root that point outside it. Both "/"
// and "\" count as separators for these checks. The result is the clean absolute path under the
// root; the file itself need not exist.
Expected<QString, ContainedPathError> resolveContainedPath(const QString& root, const QString& relativePath);

} // namespace mirefell
