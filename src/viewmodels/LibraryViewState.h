#pragma once
// The view state the library's screens share about its document picker and its export sheet:
// whether each is up, and the series a draft imported through the picker joins. It belongs to
// the screens, not to the library; it is attached to a library (one per library, created on
// first use, gone with the library) so that every screen given that library finds the same one.
// GUI thread only.

#include <QObject>
#include <QString>

#include <optional>

namespace mirefell {

class DocumentManager;

class LibraryViewState : public QObject {
    Q_OBJECT
public:
    // The view state of `library`.
    static LibraryViewState& of(DocumentManager& library);

    // The series the next imported draft is attached to (a series workspace's "Import
    // Existing Draft"); cleared when an import takes it or is dismissed.
    std::optional<QString> pendingSeriesAttachmentID;

private:
    explicit LibraryViewState(QObject* parent);
};

} // namespace mirefell
