#pragma once
// The story memory panel of one book or one series: a header with "New Memory", the error line
// of the last failed write, then the pending AI suggestions (accept, edit before accepting,
// dismiss) and the approved entries grouped by category (edit, archive after confirmation), or
// an empty state. Its lists and writes live in StoryMemorySectionState; the editor sheet only
// hands values back. Lists follow every save of the store, wherever it was made.

#include "viewmodels/story/StoryMemorySectionState.h"

#include "theme/NativeSurface.h"

#include "views/story/StoryMemoryEditorSheet.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <map>

class QAbstractButton;
class QVBoxLayout;

namespace mirefell {

class ThemeLabel;

class StoryMemorySection : public NativeSurface {
    Q_OBJECT
public:
    StoryMemorySection(store::ModelContext& context, StoryMemorySectionState::Configuration configuration,
                       QWidget* parent = nullptr);
    // An editor sheet still open takes the panel's state with it, so what the author typed can
    // still be saved after the panel has gone (another book or file opened in the window).
    ~StoryMemorySection() override;

    StoryMemorySectionState* state() const { return m_state; }

    // Opens the editor sheet for a state (one sheet at a time).
    void presentEditor(const StoryMemoryEditorState& state);

    // ---- what tests and screenshots look at ----------------------------------------------------
    QAbstractButton* newMemoryButton() const { return m_newMemory; }
    ThemeLabel* errorLine() const { return m_error; }
    // Null while not shown.
    QWidget* emptyState() const { return m_emptyShown ? m_empty : nullptr; }
    QWidget* suggestionsList() const { return m_suggestionsShown ? m_suggestionsList : nullptr; }
    QWidget* entriesList() const { return m_entriesShown ? m_entriesList : nullptr; }
    // The row of a suggestion or an entry, by record id (null when not shown, or not built yet:
    // rows below the first screenful are built on the following turns of the event loop).
    QWidget* suggestionRow(const QString& id) const;
    QWidget* entryRow(const QString& id) const;
    // The headings of the shown category groups, in order.
    QStringList groupHeadings() const;
    // Entry ids in the order shown.
    QStringList shownEntryIds() const;
    StoryMemoryEditorSheet* editorSheet() const { return m_sheet; }

signals:
    void refreshed();

private:
    // A shown row and what it was built from: kept while its record shows the same.
    struct Row {
        QWidget* widget = nullptr;
        QString built;
    };
    void refresh();
    void buildSkeleton();
    // Shows `rows` in `layout` after its first `fixed` items, in order, keeping what is already there.
    static void arrange(QVBoxLayout* layout, int fixed, const std::vector<QWidget*>& rows);
    static QString builtFrom(const StoryMemorySuggestion& suggestion);
    static QString builtFrom(const StoryMemoryEntry& entry);
    QWidget* buildSuggestionRow(StoryMemorySuggestion& suggestion, QWidget* parent);
    QWidget* buildEntryRow(StoryMemoryEntry& entry, QWidget* parent);
    void showEntryMenu(StoryMemoryEntry& entry, QAbstractButton* anchor);
    void showArchiveConfirmation();

    StoryMemorySectionState* m_state;
    QAbstractButton* m_newMemory = nullptr;
    ThemeLabel* m_error = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_suggestionsList = nullptr;
    QVBoxLayout* m_suggestionsColumn = nullptr;
    QWidget* m_entriesList = nullptr;
    QVBoxLayout* m_entriesColumn = nullptr;
    // One group per category, in category order.
    std::vector<QWidget*> m_groups;
    bool m_emptyShown = false;
    bool m_suggestionsShown = false;
    bool m_entriesShown = false;
    bool m_continuing = false; // the rows left for the next turn are queued
    std::map<QString, Row> m_suggestionRows;
    std::map<QString, Row> m_entryRows;
    QStringList m_groupHeadings;
    QStringList m_entryOrder;
    QPointer<StoryMemoryEditorSheet> m_sheet;
    QPointer<QMessageBox> m_archiveDialog;
    QPointer<QMenu> m_menu;
};

} // namespace mirefell
