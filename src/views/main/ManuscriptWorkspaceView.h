#pragma once
// The workspace of an open book: a tab bar over five views of the book. Write and History show
// the editor the host hands in; Overview shows the header, the counts, the chapter landmarks;
// Notes & Assets the private notes (and the asset browser the host supplies); Story Bible the
// worldbuilding references and the story-bible tools. The host owns the selected tab: the bar
// asks for a change with tabRequested() and shows whatever the host sets.

#include "models/writing/WritingDocument.h"
#include "platform/text/AttributedString.h"
#include "viewmodels/ManuscriptWorkspaceTab.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace mirefell {

class ManuscriptWorkspaceState;
class WorkspaceNote;
class WorkspaceWorldbuildingSummaryView;
namespace store {
class ModelContext;
}

class ManuscriptWorkspaceView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(std::optional<TextRange>)> onNavigateToEditor;
        std::function<void()> onShowProfiles;
        std::function<void()> onShowTimeline;
        std::function<void()> onShowRelationships;
        std::function<void()> onShowWorldbuilding;
        std::function<void(const QString&)> onOpenSeries;
    };

    ManuscriptWorkspaceView(store::ModelContext* context, QWidget* editorContent, Callbacks callbacks,
                            QWidget* parent = nullptr);
    ~ManuscriptWorkspaceView() override;

    ManuscriptWorkspaceState* state() const { return m_state; }
    QWidget* editorContent() const { return m_editor; }

    void setDocument(const WritingDocument& document);
    void setSelectedTab(ManuscriptWorkspaceTab tab);
    ManuscriptWorkspaceTab selectedTab() const { return m_tab; }
    void setFocusMode(bool on);
    void setRestoringRevision(bool restoring);
    // The asset browser of the Notes & Assets tab, made afresh each time the tab is shown.
    void setAssetsSectionFactory(std::function<QWidget*(const QString& documentId, QWidget* parent)> factory);

    // ---- what tests and the host look at -----------------------------------------------------
    QWidget* tabBar() const { return m_tabBar; }
    QWidget* segmentedControl() const { return m_segments; }
    QComboBox* sectionPicker() const { return m_picker; }
    QAbstractButton* tabButton(ManuscriptWorkspaceTab tab) const;
    // The scrolling page of the Overview, Notes & Assets and Story Bible tabs (null for Write).
    QWidget* tabPage() const;
    bool showsEditor() const;

    // Segmented below 620 px (and from 520 px on); a pop-up menu when narrower.
    static constexpr int segmentedMinimumWidth = 520;
    static constexpr int segmentedMaximumWidth = 620;

signals:
    void tabRequested(mirefell::ManuscriptWorkspaceTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTabBar();
    void updateTabBarForm();
    void syncTabBar();
    void showTab();
    void rebuildPage();
    void refreshSections();

    QWidget* buildOverview(QWidget* parent);
    QWidget* buildNotesAndAssets(QWidget* parent);
    QWidget* buildStoryBible(QWidget* parent);
    QWidget* workspaceHeader(QWidget* parent);
    QWidget* chaptersAndActsSection(QWidget* parent);
    // Opens or closes the landmark list of the card shown now to the state's expansion, sliding
    // unless motion is reduced; false when no such card is shown.
    bool showOutlineExpansion();
    QWidget* workspaceNotesSection(QWidget* parent);
    bool updateNoteRowsInPlace();
    QWidget* mirefellShortcuts(QWidget* parent);
    void replaceSection(QWidget*& slot, QWidget* fresh);

    void openNoteEditor(WorkspaceNote* note);
    void confirmNoteDeletion(WorkspaceNote* note);
    void moveNote(WorkspaceNote* note, int offset);
    void showNoteFailure(const QString& message);

    ManuscriptWorkspaceState* m_state;
    QWidget* m_editor;
    Callbacks m_callbacks;
    std::function<QWidget*(const QString&, QWidget*)> m_assetsFactory;
    ManuscriptWorkspaceTab m_tab = ManuscriptWorkspaceTab::write;
    bool m_focusMode = false;
    bool m_restoring = false;

    QWidget* m_tabBar = nullptr;
    QWidget* m_segments = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QComboBox* m_picker = nullptr;
    QWidget* m_pickerBox = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_editorSlot = nullptr;
    QScrollArea* m_scroll = nullptr;
    std::optional<ManuscriptWorkspaceTab> m_pageTab;
    bool m_refreshQueued = false;

    // The replaceable sections of the page shown now.
    QWidget* m_header = nullptr;
    QWidget* m_seriesButton = nullptr;
    QWidget* m_facts = nullptr;
    QWidget* m_chapters = nullptr;
    QWidget* m_notes = nullptr;
    // How many notes the notes card was built for (its header and its "more" line say so).
    qsizetype m_notesCardCount = -1;
    WorkspaceWorldbuildingSummaryView* m_worldbuilding = nullptr;
};

} // namespace mirefell
