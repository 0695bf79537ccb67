#pragma once
// The Control-key shortcuts that no menu item owns: formatting, find, zoom, proofing
// navigation and panel toggles become command notifications addressed to the active editor.
// Menu items keep their own shortcuts (a key a menu owns never reaches the monitor: Qt's
// shortcut map takes it first), and the editing keys (select all, copy, cut, paste, undo, redo)
// stay with the focused widget, which handles them itself on Linux. The table's keys act on the
// active editor whatever view has the focus (none of them is a field's own editing key). Ctrl+P
// prints the text the keyboard is in, through the print dialog.

#include <QObject>
#include <QString>

#include <optional>

class QKeyEvent;
class QPrintDialog;
class QWidget;

namespace mirefell {

class CommandCenter;

class ControlKeyMonitor : public QObject {
    Q_OBJECT
public:
    static ControlKeyMonitor& shared();
    explicit ControlKeyMonitor(CommandCenter& commands, QObject* parent = nullptr);

    // Watches every key press of the application; a second install keeps the first.
    void install();
    void uninstall();
    bool isInstalled() const { return m_installed; }

    // The notification a Control-key press stands for, or none. Only Control, with Shift or
    // Alt (not both) besides; the key is taken after Shift ("Ctrl+Shift+=" is "+").
    static std::optional<QString> notificationForKey(const QKeyEvent& event);
    static std::optional<QString> notificationForShortcut(const QString& key, bool shift, bool alt);
    // The printable key of a press: a letter in lower case, a digit or a symbol.
    static std::optional<QString> shortcutKey(const QKeyEvent& event);
    // Ctrl+P (Control alone): print.
    static bool isPrintKey(const QKeyEvent& event);
    // Opens the print dialog for the document of the text `focus` is in (or inside of); none
    // when there is no such text. Accepting prints it.
    static QPrintDialog* printFrom(QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CommandCenter& m_commands;
    bool m_installed = false;
};

} // namespace mirefell
