#pragma once
// The view state the library's screens share about its document picker and its export sheet:
// whether each is up, and the series a draft imported through the picker joins. It belongs to
// the screens, not to the library; the composition root attaches one to each library it builds
// screens for (one per library, gone with the library), so that every screen given that library
// finds the same one. GUI thread only.

#include <QObject>
#include <QString>

#include <optional>

namespace mirefell {

class DocumentManager;

class LibraryViewState : public QObject {
    Q_OBJECT
public:
    // Attaches a view state to `library`, which owns it from here on.
    explicit LibraryViewState(DocumentManager& library);
    // The view state attached to `library`; none when nobody attached one (nothing is pending
    // then).
    static LibraryViewState* of(DocumentManager& library);

    // The series the next imported draft is attached to (a series workspace's "Import
    // Existing Draft"); cleared when an import takes it or is dismissed.
    std::optional<QString> pendingSeriesAttachmentID;
};

} // namespace mirefell
