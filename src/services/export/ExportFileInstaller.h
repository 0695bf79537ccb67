#pragma once
// Puts a finished export, written to a temporary file, at the place the author chose: copies it
// there or replaces the file there, refuses a folder, and removes the temporary file afterwards.
// The destination is written through FileCoordinator (temporary file, flush, rename), so a
// failure never leaves a partial file behind and an existing file stays whole until replaced.
// Blocks its thread for the file operations: run it off the GUI thread.

#include "platform/Expected.h"

#include <QString>

#include <functional>

namespace mirefell {

class ExportFileInstaller {
public:
    enum class Operation { copyToDestination, replaceDestination };

    struct InstallError {
        enum class Kind { sourceIsNotARegularFile, destinationIsDirectory, fileSystem };
        Kind kind = Kind::fileSystem;
        QString message; // fileSystem: the system's reason
        QString description() const;
        bool operator==(const InstallError&) const = default;
    };

    // Consulted just before the copy or replacement; an error stops the install untouched.
    using FailureInjector = std::function<Expected<void, InstallError>(Operation)>;

    explicit ExportFileInstaller(FailureInjector failureInjector = {}) : m_failureInjector(std::move(failureInjector)) {}

    Expected<void, InstallError> install(const QString& source, const QString& destination) const;

private:
    FailureInjector m_failureInjector;
};

} // namespace mirefell
