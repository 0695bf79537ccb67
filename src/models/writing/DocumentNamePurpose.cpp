/*
 * Chooses the name sheet's heading, field label, button text and suggested name from `kind`,
 * translating its own texts at each call; a suggested book name is returned as given.
 */
#include "models/writing/DocumentNamePurpose.h"

#include <QCoreApplication>

namespace mirefell {

namespace {

// The texts belong to the name sheet that shows them.
QString tr(const char* text)
{
    // Qt looks a text up by context and source text together, and returns the source text when it
    // finds no translation.
    return QCoreApplication::translate("mirefell::DocumentNameSheet", text);
}

} // namespace

QString DocumentNamePurpose::title() const
{
    switch (kind) {
    case Kind::createBook: return tr("New Book");
    case Kind::create: return tr("New Document");
    case Kind::rename: break;
    }
    return tr("Rename Document");
}

QString DocumentNamePurpose::fieldLabel() const
{
    return kind == Kind::createBook ? tr("Book name") : tr("Document name");
}

QString DocumentNamePurpose::action() const
{
    return kind == Kind::rename ? tr("Rename") : tr("Create");
}

std::optional<QString> DocumentNamePurpose::defaultName() const
{
    switch (kind) {
    case Kind::createBook: return bookDefaultName;
    case Kind::create: return tr("Untitled");
    case Kind::rename: break;
    }
    // A rename suggests nothing, which is distinct from a new book whose default name is an empty
    // text.
    return std::nullopt;
}

} // namespace mirefell
