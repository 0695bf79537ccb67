#pragma once
// A window that a sheet or dialog blocks takes no keys, yet the desktop still activates it when
// the author clicks it (the sidebar behind the New Document sheet, say): the keys typed next
// would go nowhere. The keyboard goes back to the sheet that blocks the window instead, as the
// author expects of a sheet.

#include <QObject>

class QWidget;
class QWindow;

namespace mirefell {

class BlockedWindowKeyboard : public QObject {
public:
    // Watches the application's focus window; a second install keeps the first.
    static void install();

    // The modal window that blocks `window` from input, or null.
    static QWidget* blockingSheet(QWindow* window);

private:
    explicit BlockedWindowKeyboard(QObject* parent);
    void focusWindowChanged(QWindow* window);
};

} // namespace mirefell
