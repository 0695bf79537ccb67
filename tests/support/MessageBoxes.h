#pragma once
// Finding the alert the application put up, and answering it as the author does: with a click
// on the button that bears the label.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace mirefell::test {

// The visible message box of that object name, or none.
inline QMessageBox* visibleMessageBox(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == objectName)
            return box;
    return nullptr;
}

// Clicks the box's button labelled `label`; a failure of the test when there is none.
inline void chooseButton(QMessageBox* box, const QString& label)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == label) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << label.toStdString();
}

// Presses `key` as the author's keyboard does: on the widget of the box that holds the keyboard
// (a focused push button takes Return itself), once the box is the active window. False when the
// box never became active.
inline bool pressKeyInBox(QMessageBox* box, Qt::Key key)
{
    if (!QTest::qWaitForWindowActive(box))
        return false;
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != box)
        target = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(target, key);
    return true;
}

// Dismisses every dialog still on screen, as Escape would: a test that ends with a question open
// leaves no window of its own behind for the next one to find.
inline void rejectVisibleDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
}

} // namespace mirefell::test
