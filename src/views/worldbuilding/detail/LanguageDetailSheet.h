#pragma once
// A language read and edited in place over the tabs Overview, Naming, Phrases, Grammar,
// Writing, Vocabulary and Dialects. The header (name, family, status, writing system) is
// buffered like every other field; the parent language is chosen with the reference picker and
// the related languages are ticked, both among the languages in the language's scope. The
// sheet has no "Delete": the language list deletes.

#include "views/worldbuilding/detail/DetailSheet.h"

namespace mirefell {
class Language;

class LanguageDetailSheet : public detailsheet::DetailSheet {
    Q_OBJECT
public:
    LanguageDetailSheet(store::ModelContext& context, Language& language, QWidget* parent = nullptr);
    static detailsheet::DetailSheetDescriptor descriptor();
};

} // namespace mirefell
