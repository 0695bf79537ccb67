#pragma once

#include <QString>

namespace mirefell::store {

// A failure of the store, with a description in the application's own words and SQLite's
// detail where there is one.
struct StoreError {
    enum class Code {
        CannotOpen,     // the file or its folder cannot be opened or created
        NotAStore,      // the file is damaged, not a database, or another program's database
        NewerVersion,   // written by a newer version of the application
        MigrationFailed,
        SchemaInvalid,  // a record type declares a link without its other end
        ReadFailed,
        WriteFailed,
        UnsavedLink,    // a record links to a record that was never inserted
    };
    Code code = Code::ReadFailed;
    QString message;
    QString detail;
    // The write was refused because the disk (or the file system's quota) is full.
    bool diskFull = false;

    // The text shown to the author: the message, then SQLite's detail when there is one.
    QString description() const
    {
        return detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')');
    }
};

} // namespace mirefell::store
