#pragma once

#include "viewmodels/EntityLinkPickerState.h"

#include <QDialog>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace mirefell {

class CategoryFilterChip;
class LinkResultRow;

// A sheet in which the author picks story-bible and worldbuilding records into a list of links:
// a search field, a bar of category chips and the matching records. A click on a row adds the
// record to the list or takes it out at once (selectedLinksChanged); Cancel and Done only close
// the sheet. Records changed elsewhere show up while it is open.
class EntityLinkPickerSheet : public QDialog {
    Q_OBJECT
public:
    EntityLinkPickerSheet(store::ModelContext& context, std::vector<SelectedLink> selectedLinks,
                          EntityLinkPickerState::Options options = {}, const QString& title = QString(),
                          QWidget* parent = nullptr);

    EntityLinkPickerState& state() const { return *m_state; }
    const std::vector<SelectedLink>& selectedLinks() const { return m_state->selectedLinks(); }
    QLineEdit* searchField() const { return m_field; }
    QAbstractButton* clearButton() const { return m_clear; }
    QWidget* searchBar() const { return m_bar; }
    QWidget* categoryStrip() const { return m_strip; }
    std::vector<CategoryFilterChip*> chips() const { return m_chips; }
    std::vector<LinkResultRow*> rows() const;

signals:
    void selectedLinksChanged(const std::vector<mirefell::SelectedLink>& links);

protected:
    bool event(QEvent* event) override;

private:
    void rebuildChips();
    void rebuildRows();
    // Rebuilds the rows when the store's records give other ones than those shown (records
    // changed elsewhere and not saved yet show up when the author comes back to the sheet).
    void followRecords();

    EntityLinkPickerState* m_state;
    QLineEdit* m_field = nullptr;
    QAbstractButton* m_clear = nullptr;
    QWidget* m_bar = nullptr;
    QWidget* m_strip = nullptr; // the chips' sideways-scrolling strip
    QWidget* m_chipBar = nullptr;
    std::vector<CategoryFilterChip*> m_chips;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::vector<LinkResult> m_shown; // the rows on screen
};

} // namespace mirefell
