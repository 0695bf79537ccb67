#pragma once
// The main window's toolbar with the strip below it: the sidebar toggle, the current document's
// title with its rename button and save state, the document filter of home and the library, the
// new-or-open menu, the export menu, the focus-mode button, the AI assistant button, and the
// library's error banner.
//
// The library's failures often arrive while the author types (an autosave that could not
// write, a full disk under the store), so they are shown in a banner that never takes the
// keyboard, not in a dialog. The banner stays until closed; closing it ends the library's
// error. The header places it in its own column; the main window may move it out of the
// header (errorBanner()) so that it stays in sight when the header hides.

#include "services/export/DocumentExportFormat.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace mirefell {

class CommandCenter;
class DocumentManager;
class DocumentNameSheet;
class ErrorBanner;
class ExportStatusRow;
class SaveStatusView;

class HeaderBar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString subtitle;
        bool showsDocumentFilter = false;
        bool isFocusModeAvailable = false;
        bool showingSidebar = true;
        bool showingAIPanel = false;
        bool isFocusMode = false;
    };

    HeaderBar(DocumentManager& library, CommandCenter& commands, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    // While the header's title is the open document's own title.
    bool isDocumentTitleShown() const;
    bool isFilterRowShown() const;
    QLineEdit* filterField() const { return m_filterField; }
    QToolButton* focusButton() const { return m_focusButton; }
    QToolButton* aiButton() const { return m_aiButton; }
    QToolButton* sidebarButton() const { return m_sidebarButton; }
    QToolButton* filterButton() const { return m_filterButton; }
    QToolButton* exportButton() const { return m_exportButton; }
    SaveStatusView* saveStatusView() const { return m_saveStatus; }
    ExportStatusRow* exportStatusRow() const { return m_exportStatus; }
    DocumentNameSheet* renameSheet() const { return m_renameSheet; }
    ErrorBanner* errorBanner() const { return m_errorBanner; }
    // Opens the rename sheet for the open document.
    void rename();
    void cancelFilter();

signals:
    void toggleSidebarRequested();
    void toggleFocusModeRequested();
    // The header never flips the AI panel itself: the window decides (it may ask for the AI
    // setup first).
    void toggleAIPanelRequested();
    void newDocumentRequested();
    void openDocumentRequested();
    void exportRequested(mirefell::DocumentExportFormat format);

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeDocumentTitle();
    void refresh();
    void applyCancelColour();
    void setSearching(bool searching);
    void refreshError();

    DocumentManager& m_library;
    CommandCenter& m_commands;
    Inputs m_inputs;
    bool m_isSearching = false;
    bool m_animateFilterRow = false;
    QToolButton* m_sidebarButton;
    QLabel* m_title;
    QWidget* m_documentTitle;
    QToolButton* m_renameButton;
    QHBoxLayout* m_renameLayout;
    QLabel* m_renameTitle;
    QHBoxLayout* m_titleRow;
    QHBoxLayout* m_bar = nullptr;
    int m_leadingEnd = 0; // the bar's items before this index sit on the leading side
    QWidget* m_saveDivider;
    SaveStatusView* m_saveStatus;
    QToolButton* m_filterButton;
    QToolButton* m_newButton;
    QToolButton* m_exportButton;
    QToolButton* m_focusButton;
    QToolButton* m_aiButton;
    QWidget* m_filterRow;
    QWidget* m_filterCapsule;
    QLineEdit* m_filterField;
    QToolButton* m_clearButton;
    QToolButton* m_cancelButton;
    ExportStatusRow* m_exportStatus;
    QPointer<DocumentNameSheet> m_renameSheet;
    ErrorBanner* m_errorBanner = nullptr; // may live in another parent (see errorBanner())
};

} // namespace mirefell
