#pragma once

#include <QMainWindow>

class QAction;

namespace mirefell {

// The application's main window. It starts empty; the library, editor and story-bible
// screens take their places in it as they are built.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QAction* quitAction() const { return m_quitAction; }

private:
    QAction* m_quitAction = nullptr;
};

} // namespace mirefell
