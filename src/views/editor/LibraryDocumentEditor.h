#pragma once
// The continuous editor on the library's open document, with its find bar, save status and
// version history. It writes the author's edits into the document library (coalesced, and at
// once when the library asks before a save, a switch, a restore or quitting), takes a new text
// from the library when the document changes under it (another document, a restored revision),
// and saves through the library.

#include "platform/text/AttributedString.h"
#include "services/library/LibraryRecords.h"
#include "views/editor/FindReplaceBar.h"

#include <qcoro/qcorotask.h>

#include <QUuid>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace mirefell {

class CommandCenter;
class DocumentManager;
class RichTextEditor;
class SaveStatusView;
class VersionHistoryView;

class LibraryDocumentEditor : public QWidget {
    Q_OBJECT
public:
    // `editor`, when given, is the editor to use (the paginated one); it is taken over.
    explicit LibraryDocumentEditor(DocumentManager& library, QWidget* parent = nullptr, RichTextEditor* editor = nullptr);

    RichTextEditor* editor() const { return m_editor; }
    FindReplaceBar* findBar() const { return m_findBar; }
    SaveStatusView* saveStatusView() const { return m_saveStatus; }
    VersionHistoryView* historyView() const { return m_history; }

    void showFind(FindMode mode);
    void hideFind();
    void showHistory();
    void hideHistory();
    void save();
    // "Font & Size" for the editor font, applied through the editor's font command.
    void showFontPicker();
    // "Document Info" with counts of the text as it stands now.
    void showDocumentInfo();
    double selectedFontSize() const { return m_selectedFontSize; }
    const QString& selectedFontName() const { return m_selectedFontName; }

private:
    void documentChanged();
    void takeEdit(const AttributedString& text);
    QCoro::Task<void> saveImportedDocument(QUuid id);
    void refreshStatus();

    DocumentManager& m_library;
    RichTextEditor* m_editor;
    FindReplaceBar* m_findBar;
    SaveStatusView* m_saveStatus;
    QLabel* m_title;
    QToolButton* m_historyButton;
    QStackedLayout* m_stack;
    QWidget* m_editorPage;
    VersionHistoryView* m_history = nullptr;
    std::optional<QUuid> m_shownID;
    QString m_lastPublished;
    std::optional<SaveStatus> m_statusOverride;
    bool m_importSaveTriggered = false;
    double m_selectedFontSize = 17;
    QString m_selectedFontName = QStringLiteral("System");
};

} // namespace mirefell
