/*
 * Builds a language; `family` is assigned through its Kind view rather than by writing `familyRaw`
 * directly.
 */
#include "models/worldbuilding/Language.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(Language)

Language::Language(const QString& name, LanguageFamily family, const std::optional<QString>& documentId)
{
    this->name = name;
    this->family = family;
    this->documentId = documentId;
}

} // namespace mirefell
