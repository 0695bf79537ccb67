#pragma once

// The library actions a reply proposes (open, create, rename, move, reorder), each with Apply
// and Dismiss while pending, and its outcome once applied. Applying goes through the library
// action service: opening kinds through openReviewed and the main window's open handler, the
// rest through apply. When the library changed since the review, the action is replaced by the
// refreshed one and the author is asked to review it again. "Apply" and "Dismiss" are disabled
// while a reply streams or an action is being applied.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace mirefell {

class AIChatCoordinator;
class ChatMessage;
struct LibraryAction;
class DocumentManager;
namespace store {
class ModelContext;
}

class LibraryActionReviews : public QWidget {
    Q_OBJECT
public:
    LibraryActionReviews(DocumentManager* documents, ChatMessage* message, AIChatCoordinator& chat,
                         QWidget* parent = nullptr);

    void refresh();
    // Applies or dismisses the action with this id (the buttons' work).
    void apply(const QString& actionID);
    void dismiss(const QString& actionID);

    QPushButton* applyButton(int index) const;
    QPushButton* dismissButton(int index) const;
    QLabel* errorLabel() const { return m_error; }
    QLabel* statusLabel(int index) const;

private:
    void storeAction(const LibraryAction& action);
    void finishApplying();

    DocumentManager* m_documents;
    ChatMessage* m_message;
    AIChatCoordinator& m_chat;
    bool m_locked = false;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_error = nullptr;
    std::vector<QPushButton*> m_apply;
    std::vector<QPushButton*> m_dismiss;
    std::vector<QLabel*> m_status;
    // The button that had the focus when the rows were last rebuilt under it: the rows are
    // rebuilt while an action applies, and the focus returns to the same button afterwards.
    int m_focusedRow = -1;
    bool m_focusedApply = true;
};

} // namespace mirefell
