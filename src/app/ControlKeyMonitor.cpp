/*
 * Turns Ctrl key presses that reach a widget into named application commands. Once installed on
 * the application object, the event filter reduces a press to a key name plus Shift and Alt, looks
 * that up in a fixed table and posts the command it finds to the command center, along with the
 * active editor's notification object. Plain Ctrl+P takes its own path and opens a print dialog
 * for the text around the focus. A press that matches neither goes on to the widget untouched.
 */
#include "app/ControlKeyMonitor.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "views/editor/RichPasteTextView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QTextEdit>

#include <map>

namespace mirefell {

namespace {

// The map key: the name shortcutKey() gives, plus the two modifiers. Ctrl is not stored because
// notificationForKey() already insists on it. The ordering compares all three fields, so "f"
// alone, with Shift and with Alt are three separate entries.
struct Combination {
    QString key;
    bool shift;
    bool alt;
    bool operator<(const Combination& other) const
    {
        return std::tie(key, shift, alt) < std::tie(other.key, other.shift, other.alt);
    }
};

// Letters must be written in lower case here, as shortcutKey() delivers them; an entry for "B"
// would never match. No entry has both Shift and Alt, and notificationForShortcut() refuses that
// pair before looking.
const std::map<Combination, QString>& table()
{
    static const std::map<Combination, QString> map{
        {{QStringLiteral("b"), false, false}, CommandNames::formatBold},
        {{QStringLiteral("i"), false, false}, CommandNames::formatItalic},
        {{QStringLiteral("u"), false, false}, CommandNames::formatUnderline},
        {{QStringLiteral("f"), false, false}, CommandNames::showFindPanel},
        {{QStringLiteral("g"), false, false}, CommandNames::findNextInDocument},
        {{QStringLiteral("k"), false, false}, CommandNames::openCommandPalette},
        {{QStringLiteral("]"), false, false}, CommandNames::proofingNextIssue},
        {{QStringLiteral("["), false, false}, CommandNames::proofingPreviousIssue},
        {{QStringLiteral("+"), false, false}, CommandNames::zoomIn},
        {{QStringLiteral("="), false, false}, CommandNames::zoomIn},
        {{QStringLiteral("-"), false, false}, CommandNames::zoomOut},
        {{QStringLiteral("0"), false, false}, CommandNames::zoomReset},
        {{QStringLiteral("e"), true, false}, CommandNames::formatAlignCenter},
        {{QStringLiteral("l"), true, false}, CommandNames::formatAlignLeft},
        {{QStringLiteral("r"), true, false}, CommandNames::formatAlignRight},
        {{QStringLiteral("j"), true, false}, CommandNames::formatAlignJustify},
        {{QStringLiteral("f"), true, false}, CommandNames::toggleFocusMode},
        {{QStringLiteral("g"), true, false}, CommandNames::findPreviousInDocument},
        {{QStringLiteral("p"), true, false}, CommandNames::toggleProofingPanel},
        {{QStringLiteral(","), true, false}, CommandNames::showAISettings},
        {{QStringLiteral("f"), false, true}, CommandNames::showFindReplacePanel},
        {{QStringLiteral("k"), false, true}, CommandNames::toggleAIPanel},
        {{QStringLiteral("w"), false, true}, CommandNames::zoomFitToWidth},
    };
    return map;
}

} // namespace

// Created on the first call, with the application object of that moment as its parent. It filters
// nothing until install() is called.
ControlKeyMonitor& ControlKeyMonitor::shared()
{
    static auto* monitor = new ControlKeyMonitor(CommandCenter::shared(), QCoreApplication::instance());
    return *monitor;
}

ControlKeyMonitor::ControlKeyMonitor(CommandCenter& commands, QObject* parent) : QObject(parent), m_commands(commands)
{
}

void ControlKeyMonitor::install()
{
    // A repeated call changes nothing. Without an application object the flag stays false, so a
    // later call can still install the filter.
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void ControlKeyMonitor::uninstall()
{
    if (!m_installed)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

std::optional<QString> ControlKeyMonitor::shortcutKey(const QKeyEvent& event)
{
    const int key = event.key();
    // Qt names letter keys by their capital whatever Shift does, so Key_B gives "b" with or
    // without it. This test has to come before the symbol range below, which also covers the
    // letters and would return "B".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    // Symbols as the layout gives them after Shift (Key_Plus for Shift+= on a US layout).
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(char16_t(key)));
    return std::nullopt;
}

std::optional<QString> ControlKeyMonitor::notificationForShortcut(const QString& key, bool shift, bool alt)
{
    if (shift && alt)
        return std::nullopt;
    const auto found = table().find({key, shift, alt});
    if (found == table().end())
        return std::nullopt;
    return found->second;
}

std::optional<QString> ControlKeyMonitor::notificationForKey(const QKeyEvent& event)
{
    // The keypad flag is dropped so that keypad keys match like the others: Ctrl with the keypad's
    // plus becomes "+" without Shift or Alt, which is zoom in.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Ctrl is required, and Meta held with it rules the press out.
    if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::MetaModifier))
        return std::nullopt;
    const auto key = shortcutKey(event);
    if (!key)
        return std::nullopt;
    return notificationForShortcut(*key, modifiers & Qt::ShiftModifier, modifiers & Qt::AltModifier);
}

bool ControlKeyMonitor::isPrintKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // The modifiers must be Ctrl and nothing else. Ctrl+Shift+P therefore fails here and reaches
    // the table, where it toggles the proofing panel.
    return modifiers == Qt::ControlModifier && shortcutKey(event) == QStringLiteral("p");
}

QPrintDialog* ControlKeyMonitor::printFrom(QWidget* focus)
{
    // The text the keyboard is in prints its document; a view that has no text to print leaves
    // it to the text around it, and with none nothing happens.
    QTextEdit* text = nullptr;
    // Starts at the focused widget itself and climbs through its parents, stopping at the nearest
    // QTextEdit. A null focus ends in the same way as finding none.
    for (QWidget* w = focus; w && !text; w = w->parentWidget())
        text = qobject_cast<QTextEdit*>(w);
    if (!text)
        return nullptr;
    // The dialog holds only a plain pointer to the printer, so ownership lies with the two lambdas
    // below that capture the shared pointer.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), text->window());
    dialog->setObjectName(QStringLiteral("PrintDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog is not waited for, so printing happens in this handler once the author accepts.
    // The text view may be gone by then, which the guarded pointer detects.
    QObject::connect(dialog, qOverload<QPrinter*>(&QPrintDialog::accepted), text,
                     [text = QPointer<QTextEdit>(text), printer](QPrinter*) {
                         if (text)
                             text->print(printer.get());
                     });
    // The printer lives as long as the dialog that prints with it.
    QObject::connect(dialog, &QObject::destroyed, [printer] {});
    // open() returns at once, and the dialog deletes itself on closing, so a caller that keeps the
    // returned pointer must allow for it becoming invalid.
    dialog->open();
    return dialog;
}

bool ControlKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses that reach a widget: a key a menu item owns was taken as a shortcut before.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    if (isPrintKey(*static_cast<QKeyEvent*>(event))) {
        // Printing is the focused view's: asked once the key press has been dealt with.
        QPointer<QWidget> focus = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(watched);
        // The widget may be deleted before the timer fires; the guarded pointer is then null and
        // no dialog opens.
        QTimer::singleShot(0, this, [focus] {
            if (focus)
                printFrom(focus);
        });
        // The press is consumed even when printFrom() later finds no text to print.
        return true;
    }
    // Whatever view has the focus: a field's own editing keys (select all, copy, undo...) are
    // not in the table and stay the field's.
    const auto name = notificationForKey(*static_cast<QKeyEvent*>(event));
    if (!name)
        return QObject::eventFilter(watched, event);
    // The scope object is read at the moment of the press, so the command carries the editor that
    // is active then.
    m_commands.post(*name, ActiveDocumentEditorScopeStore::shared().activeNotificationObject());
    // Returning true stops the press here; otherwise the focused field would handle the same key
    // as well.
    return true;
}

} // namespace mirefell
