#pragma once
// The page setup of one editor screen: the application's stored setup, read when the page editor
// appears (named for this screen's document, see PageConfigurationStore), handed to the paged
// editor, stored again whenever Page Setup or the submission layout changes it there, and shown
// in the running header of the status bar.

#include "models/writing/PageConfiguration.h"

#include <QObject>
#include <QString>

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
    // The pages an export is laid out on: the paged editor's own, else the screen's setup.
    PageConfiguration laidOutConfiguration() const;
    // The page editor appears: the stored setup is restored, migrated and stored again.
    void restore();
    // Another document is shown: its setup starts from the defaults again.
    void startOver();
    // The continuous editor shows a document whose setup was not read yet: the stored one is
    // taken for its exports, and nothing is written.
    void readWithoutStoring();
    // The setup changed while the page editor is shown (Page Setup, the submission layout):
    // stored for the whole application.
    void take(const PageConfiguration& configuration);
    // The paged editor lays out on the screen's setup, and its own Page Setup changes it.
    void follow(PaginatedTextEditor& paged);
    // The running header of the status bar, from the setup and the document's title.
    void showHeader();

private:
    DocumentEditorView& m_screen;
    Settings& m_settings;
    ManuscriptStatusBar& m_statusBar;
    PageConfiguration m_configuration;
    // The document whose setup the screen holds (read or restored); empty after startOver.
    QString m_readFor;
    bool m_read = false;
};

} // namespace mirefell
