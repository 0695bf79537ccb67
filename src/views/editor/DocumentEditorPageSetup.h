#pragma once
// The page setup of one editor screen: this document's setup as it is kept with it (read, or
// started, when the document is shown), handed to the paged editor, taken back when Page Setup
// or the submission layout changes it, and shown in the running header of the status bar.

#include "models/writing/PageConfiguration.h"

#include <QObject>

namespace mirefell {

class DocumentEditorView;
class ManuscriptStatusBar;
class PaginatedTextEditor;
class Settings;

class DocumentEditorPageSetup : public QObject {
    Q_OBJECT
public:
    DocumentEditorPageSetup(DocumentEditorView& screen, Settings& settings, ManuscriptStatusBar& statusBar);

    const PageConfiguration& configuration() const { return m_configuration; }
    // The pages an export is laid out on: the paged editor's own, else the kept setup.
    PageConfiguration laidOutConfiguration() const;
    // Reads this document's setup (or starts one) and keeps it with the document at once.
    void restore();
    // The setup changed (Page Setup, the submission layout): kept with this document.
    void take(const PageConfiguration& configuration);
    // The paged editor lays out on this document's setup, and its own Page Setup changes this
    // document only.
    void follow(PaginatedTextEditor& paged);
    // The running header of the status bar, from the setup and the document's title.
    void showHeader();

private:
    DocumentEditorView& m_screen;
    Settings& m_settings;
    ManuscriptStatusBar& m_statusBar;
    PageConfiguration m_configuration;
};

} // namespace mirefell
