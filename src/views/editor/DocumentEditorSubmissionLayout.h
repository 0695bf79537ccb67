#pragma once
// The submission layout of one editor screen: the manuscript format applied to the document as
// one undoable step (the font, the spacing and the indent, the title page and the chapter
// breaks, the manuscript page setup), and the screen's exports of its document (PDF and the
// submission DOCX), whose controller it builds from the screen.

#include <QObject>

namespace mirefell {

class CommandCenter;
class DocumentEditorPageSetup;
class DocumentEditorView;
class Settings;
class SubmissionExportController;

class DocumentEditorSubmissionLayout : public QObject {
    Q_OBJECT
public:
    DocumentEditorSubmissionLayout(DocumentEditorView& screen, DocumentEditorPageSetup& pageSetup, Settings& settings,
                                   CommandCenter& commands);

    // Applies the submission layout; true also when the text already has it. False (nothing
    // changed, nothing to report) when the document refuses edits or did not take the text.
    bool apply();

private:
    DocumentEditorView& m_screen;
    DocumentEditorPageSetup& m_pageSetup;
    Settings& m_settings;
    CommandCenter& m_commands;
    // Under the screen (their dialogs' parent), as "SubmissionExports".
    SubmissionExportController* m_exports = nullptr;
};

} // namespace mirefell
