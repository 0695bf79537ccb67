#pragma once
// The empty worksheet of a story-structure template: its name and summary, every section with
// its guidance and room under each field (or eight blank story cards per section for a card
// template), and the template's learning link, written as a paginated PDF with page numbers.
// Built from the template alone: never a plan's answers or cards. Uses only objects it makes,
// so it may run on a worker thread.

#include "models/story/StoryStructureTemplate.h"
#include "platform/Expected.h"
#include "platform/text/AttributedString.h"

#include <QString>

namespace mirefell {

class StoryStructureWorksheetPDFExporter {
public:
    StoryStructureWorksheetPDFExporter() = delete;

    struct ExportError {
        enum class Kind { failedToCreateFile, fileSystem };
        Kind kind = Kind::failedToCreateFile;
        QString message; // fileSystem: the system's reason
        // "The worksheet PDF could not be created." or the system's reason.
        QString description() const;
    };

    static AttributedString worksheetContent(const StoryStructureTemplate& storyTemplate);

    // Writes the worksheet into a new folder of its own in the system's temporary folder and
    // returns the file's path; the caller removes that folder when done with the file. When the
    // folder cannot be made, the error carries the file system's own reason; a failed write
    // leaves no folder behind.
    static Expected<QString, ExportError> exportTemplate(const StoryStructureTemplate& storyTemplate);

    // The whole save: writes the worksheet, installs it at `destination` (replacing a file there)
    // and removes the temporary folder whatever the outcome. Returns the text to show on failure.
    static Expected<void, QString> exportTo(const StoryStructureTemplate& storyTemplate, const QString& destination);

    // The name the save panel proposes: "<sanitised template name>-worksheet.pdf".
    static QString proposedFileName(const StoryStructureTemplate& storyTemplate);
};

} // namespace mirefell
