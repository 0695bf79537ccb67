#pragma once
// The read-aloud of one editor screen as the author meets it: the bar along the bottom of the
// screen (what it is doing and how far, Pause or Resume, Stop; shown while a reading is under
// way), the primary action of the menus (read from the caret, or pause), Stop, and the restart
// where the author puts the caret while it speaks. The reading itself is the controller's.

#include "views/editor/EditorReadAloudController.h"

#include <QObject>

class QLabel;
class QToolButton;
class QWidget;

namespace mirefell {

class DocumentEditorView;

class DocumentEditorReadAloud : public QObject {
    Q_OBJECT
public:
    using PrimaryAction = EditorReadAloudController::PrimaryAction;

    // The bar is made in `barParent`; the screen places it.
    DocumentEditorReadAloud(DocumentEditorView& screen, TextToSpeechService* speech, Settings& settings,
                            QWidget* barParent);

    EditorReadAloudController* controller() const { return m_controller; }
    TextToSpeechViewModel* viewModel() const { return m_controller->viewModel(); }
    QWidget* bar() const { return m_bar; }

    PrimaryAction primaryAction() const { return m_controller->primaryAction(); }
    // Pauses a reading, else reads from the caret as it is now.
    void handlePrimaryAction();
    void restart(int location);
    void stop();
    // The bar and the editor's caret follow the reading.
    void refreshBar();

private:
    DocumentEditorView& m_screen;
    EditorReadAloudController* m_controller = nullptr;
    QWidget* m_bar = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_primary = nullptr;
};

} // namespace mirefell
