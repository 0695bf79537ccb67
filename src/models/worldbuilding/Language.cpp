#include "models/worldbuilding/Language.h"

namespace mirefell {

Language::Language(const QString& name, LanguageFamily family, const std::optional<QString>& documentId)
{
    this->name = name;
    this->family = family;
    this->documentId = documentId;
}

} // namespace mirefell
