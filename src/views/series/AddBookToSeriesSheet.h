#pragma once
// The add-book sheet of a series workspace: create a new book in the series, import a draft
// from disk, attach the draft open in the editor, or attach one of the recent drafts that
// belong to no series. It decides nothing itself: it reports the author's choice through the
// screen's callbacks. A choice that leads elsewhere (attach, import) closes the sheet first and
// runs its callback on the next turn of the event loop; "Done" runs nothing.

#include "models/writing/WritingDocument.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace mirefell {

class AddBookToSeriesSheet : public QDialog {
    Q_OBJECT
public:
    AddBookToSeriesSheet(std::vector<WritingDocument> availableDrafts, std::optional<WritingDocument> currentDraft,
                         std::function<void(const WritingDocument&)> onAttach, std::function<void()> onCreateNewBook,
                         std::function<void()> onImportExistingBook, QWidget* parent = nullptr);

    // The available drafts other than the current one, in the order given.
    QAbstractButton* createNewBookButton() const { return m_create; }
    QAbstractButton* attachCurrentButton() const { return m_attachCurrent; }
    QAbstractButton* doneButton() const { return m_done; }
    std::vector<QAbstractButton*> recentDraftButtons() const { return m_recentButtons; }

private:
    // Closes the sheet now; runs `action` on a later turn of the event loop.
    void dismissThenPerform(std::function<void()> action);

    std::vector<WritingDocument> m_recent;
    QAbstractButton* m_create = nullptr;
    QAbstractButton* m_import = nullptr;
    QAbstractButton* m_attachCurrent = nullptr;
    QAbstractButton* m_done = nullptr;
    std::vector<QAbstractButton*> m_recentButtons;
};

} // namespace mirefell
