#pragma once
// The one frame of every worldbuilding detail sheet: a window-modal sheet of 700 by 600 points
// over one record, with the record's name as its title, "Done" and "Delete" and "Edit"/"Save" in
// its toolbar, and a scrolling column of the header, the tab picker and the selected tab's rows,
// all described by a DetailSheetDescriptor.
//
// Reading shows the record. "Edit" loads every buffer; the tabs then edit only the buffers,
// while the header's controls (name, kinds, flags, sliders) and the tabs' pickers and toggles
// write the record at once, so what the author changes there is kept by "Done" and stored by
// the context's next save. "Save" writes every buffer, stamps the update time and saves; a
// failed save is shown, taken back out of the store's context, and the sheet stays in editing
// with the buffers as they were. "Done" closes the sheet and drops the tabs' buffers. "Delete"
// asks first, then deletes the record alone (connections that name it stay), saves and closes.

#include "viewmodels/worldbuilding/detail/EditBufferSet.h"
#include "views/worldbuilding/detail/DetailSheetDescriptor.h"

#include <QDialog>
#include <QMap>
#include <QMultiHash>
#include <QPointer>

#include <optional>

class QButtonGroup;
class QFrame;
class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace mirefell::detailsheet {

class DetailEmblem;

class DetailSheet : public QDialog {
    Q_OBJECT
public:
    DetailSheet(DetailSheetDescriptor descriptor, store::ModelContext& context, store::Record& record,
                QWidget* parent = nullptr);
    ~DetailSheet() override;

    const DetailSheetDescriptor& descriptor() const { return m_descriptor; }
    store::Record& record() const { return m_record; }
    worldbuilding::EditBufferSet& buffers() { return m_buffers; }
    bool isEditing() const { return m_editing; }
    int selectedTab() const { return m_selectedTab; }
    // Shows the tab of that index; an index outside the tabs shows the first.
    void selectTab(int index);
    QString navigationTitle() const;

    QPushButton* doneButton() const { return m_done; }
    QPushButton* primaryButton() const { return m_primary; }
    QAbstractButton* tabButton(int index) const;
    // The page of the shown tab (its rows are its direct children, top to bottom).
    QWidget* currentPage() const;
    QWidget* headerWidget() const { return m_header; }
    QWidget* tabBar() const { return m_tabBar; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The delete confirmation while it is open.
    QMessageBox* deleteConfirmation() const;
    // The last save or delete error shown, if any.
    std::optional<QString> lastError() const { return m_lastError; }

    // "Edit" / "Save".
    void toggleEdit();
    // Opens the delete confirmation. The toolbar offers no control for it: the lists delete.
    void confirmDelete();
    // What the confirmation's destructive button does.
    bool deleteRecord();

private:
    void rebuildHeader();
    void refreshToolbar();
    void showTab();
    void dropPages();
    QWidget* buildPage(int tab);
    void addReadRow(QVBoxLayout* column, const ReadRow& row, QWidget* parent);
    bool readRowShows(const ReadRow& row) const;
    void addEditRow(QVBoxLayout* column, const EditRow& row, QWidget* parent);
    HeaderValues headerValues() const;
    // The values edited on the record itself rather than in a copy: the header's name and
    // controls, and the tabs' pickers and toggles of stored kinds and flags.
    QStringList directKeys() const;
    // Writes such a buffer into the record at once.
    void writeDirect(const QString& key);
    // Those buffers take the record's values again (they may have been set elsewhere meanwhile).
    void syncDirectBuffers();
    // Ties a field to its text buffer: typing fills the buffer, every other field of that buffer
    // follows.
    void bindField(QWidget* field, const QString& key);
    void refreshKindColouredPages();
    bool tabHasUnreadable(const TabSpec& tab) const;

    DetailSheetDescriptor m_descriptor;
    store::ModelContext& m_context;
    store::Record& m_record;
    worldbuilding::EditBufferSet m_buffers;
    bool m_editing = false;
    bool m_deleted = false;
    int m_selectedTab = 0;
    std::optional<QString> m_lastError;

    QLabel* m_title;
    QPushButton* m_done;
    QPushButton* m_primary;
    QScrollArea* m_scroll;
    QWidget* m_header;
    QFrame* m_headerDivider = nullptr;
    DetailEmblem* m_emblem = nullptr;
    QWidget* m_tabBar;
    QButtonGroup* m_tabs;
    QWidget* m_tabHost;
    QVBoxLayout* m_tabColumn;
    QMap<int, QWidget*> m_pages; // built pages of the current mode, by tab
    QPointer<QMessageBox> m_confirmation;
    QMultiHash<QString, QPointer<QWidget>> m_fields; // the shown fields of each text buffer
};

} // namespace mirefell::detailsheet
