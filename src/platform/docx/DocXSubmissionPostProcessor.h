#pragma once
// Adds a submission manuscript's running header to a finished DOCX package: one right-aligned
// line in Times New Roman 12 pt, "Last / Title " followed by the page number, on every page, or
// on every page but the first (the title page) on request. Writes "word/header1.xml" and adds
// its relationship, content-type override and the header reference in the first section
// properties. The parts are edited as text with plain substring searches.

#include "platform/Expected.h"
#include "platform/text/FormatError.h"

#include <QByteArray>

namespace mirefell {

class DocXSubmissionPostProcessor {
public:
    enum class PostProcessError {
        invalidArchive,
        missingDocumentXML,
        missingRelationshipsXML,
        missingContentTypesXML,
        writeFailed,
    };
    static inline const QString errorDomain = QStringLiteral("DocXSubmissionPostProcessor.PostProcessError");
    static FormatError error(PostProcessError error);

    static Expected<QByteArray, FormatError> applySubmissionHeader(const QByteArray& package,
                                                                   const QString& authorLastName,
                                                                   const QString& manuscriptTitle,
                                                                   bool skipFirstPage);

    static QString nextRelationshipId(const QString& relationshipsXML);
    static QString injectHeaderReferenceIfNeeded(const QString& documentXML, const QString& relationshipId,
                                                 bool skipFirstPage);
    static QString headerXML(const QString& authorLastName, const QString& manuscriptTitle);
};

} // namespace mirefell
