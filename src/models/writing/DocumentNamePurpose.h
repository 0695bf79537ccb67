#pragma once
// What a name is asked for: a new document, a new book of a series (with the name offered for
// it), or a document's new title. The name sheet shows its texts; the main window's state keeps
// the purpose of the request behind an open sheet.

#include <QString>

#include <optional>

namespace mirefell {

struct DocumentNamePurpose {
    enum class Kind { createBook, create, rename };
    Kind kind = Kind::create;
    QString bookDefaultName; // createBook

    static DocumentNamePurpose createBook(const QString& defaultName) { return {Kind::createBook, defaultName}; }
    static DocumentNamePurpose create() { return {Kind::create, {}}; }
    static DocumentNamePurpose rename() { return {Kind::rename, {}}; }

    QString title() const;
    QString fieldLabel() const;
    QString action() const;
    std::optional<QString> defaultName() const;
};

} // namespace mirefell
