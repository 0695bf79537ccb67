#pragma once
// Writes one document as an EPUB 3 publication with an EPUB 2 table of contents (NCX): the
// content is cut into chapters at chapter headings and page breaks; a title page, one XHTML file
// per chapter, the stylesheet, the package document, the NCX and the navigation document go into
// a working folder, which is then packed into the EPUB container.
//
// Runs on any thread: it touches nothing but its own working folder and the destination.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "services/export/DocumentExportError.h"
#include "services/export/EPUBMetadata.h"
#include "services/export/ExportControl.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace mirefell {

class EPUBPackageWriter {
public:
    struct Chapter {
        QString title;
        AttributedString attributedContent;
        bool usesInlineHeading = false;
    };
    struct Entry {
        QString id;       // "chapter1"
        QString filename; // "chapter1.xhtml"
        QString title;
    };

    static Expected<void, DocumentExportError> exportToEPUB(const AttributedString& content,
                                                            const EPUBMetadata& metadata,
                                                            const QString& destination,
                                                            const ExportControl& control = {});

    static std::vector<Chapter> splitIntoChapters(const AttributedString& content, const EPUBMetadata& metadata);
    static Entry entryFor(const Chapter& chapter, int number);

    static QString containerXML();
    static QString stylesheet();
    static QString generateChapterXHTML(const Entry& entry, bool usesInlineHeading, const QString& body);
    static QString generateTitlePageXHTML(const EPUBMetadata& metadata);
    static QString generateContentOPF(const EPUBMetadata& metadata, const std::vector<Entry>& chapters,
                                      const QDateTime& modified = QDateTime::currentDateTimeUtc());
    static QString generateTocNCX(const EPUBMetadata& metadata, const std::vector<Entry>& chapters);
    static QString generateNavXHTML(const std::vector<Entry>& chapters);

    static QString normalizedArchivePath(const QString& filePath, const QString& basePath);
    static Expected<void, DocumentExportError> createEPUBArchive(const QString& sourceFolder,
                                                                 const QString& destination);
    // The title the package shows: the metadata's, or "Untitled" when it is blank.
    static QString displayTitle(const EPUBMetadata& metadata);
};

} // namespace mirefell
