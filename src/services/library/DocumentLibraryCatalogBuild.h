#pragma once
// Builds what the navigation shows from the library's documents and the author's manuscripts and
// series: pure, it reads nothing but its arguments.

#include "services/library/DocumentLibraryCatalog.h"

#include <QSet>
#include <QUuid>

#include <vector>

namespace mirefell {

// The documents grouped by series. A manuscript placed in a series whose document is not among
// `documents` gets a placeholder book, unless its document is one of `excludingDocumentIDs`
// (deleted documents get none).
DocumentLibraryCatalog buildDocumentLibraryCatalog(const std::vector<WritingDocument>& documents,
                                                   const std::vector<Manuscript*>& manuscripts,
                                                   const std::vector<WritingSeries*>& series,
                                                   const QSet<QUuid>& excludingDocumentIDs);

} // namespace mirefell
