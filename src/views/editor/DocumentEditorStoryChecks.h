#pragma once
// The story-bible checks of one editor screen: the continuity check the author starts (its sheet
// is not modal and stays while a check runs), the automatic checks once the author has paused
// typing (the entity extraction and the continuity check, each switched on in the AI settings)
// with the issues sheet that opens by itself when one of the issues found is an error, and the
// entity extraction the author asks for, told in the screen's toast. Every check reads the story
// bible from the store the screen was handed.

#include "views/editor/ContinuityIssuesSheet.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace mirefell {

class ContinuityCheckerView;
class DocumentEditorView;
class EditorAutoChecks;

class DocumentEditorStoryChecks : public QObject {
    Q_OBJECT
public:
    // The checks read the screen's story store with its provider layer; the automatic checks
    // follow the edits the screen makes to its document.
    explicit DocumentEditorStoryChecks(DocumentEditorView& screen);

    // Opens the continuity sheet on the stored issue with this id (or on its start page).
    void showContinuitySheet(std::optional<QString> focusedIssueID = std::nullopt);
    // Opens the continuity sheet and starts a check of the document as it stands; while a
    // check runs, this only brings its sheet forward.
    void startContinuityCheck();
    ContinuityCheckerView* continuitySheet() const;
    bool isCheckingContinuity() const;
    // Looks for characters, places and other entities in the document as it stands and adds
    // the new ones to the story bible, telling the author what came of it in the toast.
    QCoro::Task<void> extractEntities();
    bool isExtractingEntities() const;

    void scheduleAutoChecks();
    void setAutoCheckPause(int milliseconds);
    bool isAutoCheckPending() const;
    std::vector<ContinuityIssuesSheet::Issue> continuityIssues() const;
    // The issues sheet of the last automatic check, while it is shown.
    ContinuityIssuesSheet* continuityIssuesSheet() const;
    void showContinuityIssues();
    // Another document in the screen: the sheets and the kept issues were about the previous
    // one, a check of it still running is let go and a pending automatic run is dropped.
    void startOver();

signals:
    // A continuity check started or ended in the sheet.
    void checkingContinuityChanged(bool checking);

private:
    ContinuityCheckerView* presentContinuitySheet(std::optional<QString> focusedIssueID);

    DocumentEditorView& m_screen;
    EditorAutoChecks* m_autoChecks = nullptr;
    QPointer<ContinuityCheckerView> m_continuitySheet;
};

} // namespace mirefell
