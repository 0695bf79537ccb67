#pragma once

// The library assistant's side of library actions. Its instructions open the system prompt of a
// library chat and are matched to the character by the on-device chat client, so they never
// change; the actions they ask for are read by LibraryAction::parse, listed and fingerprinted
// against a snapshot of the library, and carried out here once the author has reviewed them.
//
// Applying is all-or-nothing where the model store is involved: every record change of one
// action is written in one save, and when a later step or that save fails the records are put
// back as they were. A file the document library already wrote (a created document) or a rename
// it already made cannot be taken back that way; the failure then says what did take effect,
// so the author is never told a partial result is a success or a failure of everything.

#include "models/ai/LibraryAction.h"
#include "platform/Expected.h"
#include "platform/store/StoreError.h"
#include "platform/text/FormatError.h"
#include "services/ai/actions/LibraryActionSnapshot.h"
#include "services/library/LibraryRecords.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace mirefell {
class DocumentManager;
namespace store { class ModelContext; }
} // namespace mirefell

namespace mirefell::ai {

// Why applying an action failed, and what of it stays done.
struct LibraryActionFailure {
    std::variant<LibraryActionError, LibraryError, store::StoreError, FormatError> cause;
    // The result text of a change that took effect before the failure and stays (for example
    // "Created document “Draft”." when placing it in its series failed); none when nothing
    // changed.
    std::optional<QString> completed;

    // The cause when it is one of the action's own errors.
    std::optional<LibraryActionError> actionError() const;
    // The text shown to the author: what stays done, then what failed.
    QString description() const;
};

class LibraryActionService {
public:
    LibraryActionService() = delete;

    using ApplyResult = Expected<QString, LibraryActionFailure>;
    // Opens the item of the given kind and id; answers whether it opened.
    using Opener = std::function<QCoro::Task<bool>(LibraryAction::Kind, QString)>;

    static const QString& instructions();

    // Every series, then every tracked document (deleted ones left out), as the library and the
    // store show them now. GUI thread.
    static Expected<LibraryActionSnapshot, store::StoreError> snapshot(const DocumentManager& library,
                                                                       store::ModelContext& context);

    // Carries out a reviewed change (create, rename, move, reorder) and gives its one-line
    // result. Refuses an action that is not pending, was not reviewed, or whose part of the
    // library changed since the review (staleReview). GUI thread.
    static ApplyResult apply(const LibraryAction& action, DocumentManager& library, store::ModelContext& context);

    // Opens the document or series of a reviewed opening action and gives the action marked
    // applied with its outcome. Every refusal before opening is staleReview.
    static QCoro::Task<Expected<LibraryAction, LibraryActionError>> openReviewed(LibraryAction action,
                                                                                LibraryActionSnapshot snapshot,
                                                                                Opener opener);
};

} // namespace mirefell::ai
