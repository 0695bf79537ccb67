#pragma once
// The proofing of one editor screen's text: the corrections the proofing panel applies, the
// refinement sheet (conciseness, clarity, formality), "Proofread Selection" with its sheet, and
// the editor's context menu with the spelling and grammar items. Every fix goes in as one
// undoable edit of the words it changes, and only while the text is the one it was made for;
// the action picked in the proofreading sheet runs once the sheet has closed.

#include "services/proofreading/LocalProofreadingSource.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QPoint;

namespace mirefell {

class CommandCenter;
class DocumentEditorView;
class LocalProofreadingSheet;
class RefinementView;
struct ProofingCorrection;
struct ProofingCorrectionApplicationResult;

class DocumentEditorProofing : public QObject {
    Q_OBJECT
public:
    DocumentEditorProofing(DocumentEditorView& screen, CommandCenter& commands);

    // The proofing panel's corrections, against the document's text as it stands.
    ProofingCorrectionApplicationResult applyCorrections(const std::vector<ProofingCorrection>& corrections);
    // Opens the refinement sheet of a type (0 conciseness, 1 clarity, 2 formality) over the
    // document's text.
    RefinementView* showRefinement(int refinementType);
    RefinementView* refinementSheet() const;
    // "Proofread Selection": captures the selection and opens the proofreading sheet for it, or
    // tells the author to select text.
    void startLocalProofreading();
    bool isCurrentLocalProofreadingSource(const LocalProofreadingSource& source);
    LocalProofreadingSheet* localProofreadingSheet() const;
    // Another document: the picked action is dropped and the proofreading sheet closes.
    void startOver();
    // The editor's own menu at `position` (in the text view's viewport), with the spelling and
    // grammar items of the word there.
    void showContextMenu(const QPoint& position);

private:
    struct LocalProofreadingAction {
        enum class Kind { show, apply } kind;
        LocalProofreadingSource source;
        LocalProofreadingSuggestion suggestion;
    };
    void performPendingLocalProofreadingAction();

    DocumentEditorView& m_screen;
    CommandCenter& m_commands;
    QPointer<RefinementView> m_refinementSheet;
    QPointer<LocalProofreadingSheet> m_localProofreadingSheet;
    std::optional<LocalProofreadingAction> m_pendingLocalProofreadingAction;
};

} // namespace mirefell
