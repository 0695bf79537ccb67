/*
 * Builds a three-button message box, blocks in its own event loop until it is answered, and maps
 * the clicked button to an UnsavedChangesAnswer.
 */
#include "app/UnsavedChangesAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace mirefell {

DocumentManager::UnsavedChangesAnswer askAboutUnsavedChanges(QWidget* parent, const QString& informativeText)
{
    QMessageBox alert(QMessageBox::Warning, QObject::tr("Unsaved Changes"), QObject::tr("Unsaved Changes"),
                      QMessageBox::NoButton, parent);
    alert.setObjectName(QStringLiteral("unsavedChangesAlert"));
    alert.setInformativeText(informativeText);
    QPushButton* save = alert.addButton(QObject::tr("Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = alert.addButton(QObject::tr("Don't Save"), QMessageBox::DestructiveRole);
    alert.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(save);
    alert.setWindowModality(Qt::ApplicationModal);
    // With buttons added by hand, the value exec() returns does not identify a standard button, so
    // the answer is read from clickedButton() instead.
    alert.exec();
    if (alert.clickedButton() == save)
        return DocumentManager::UnsavedChangesAnswer::save;
    if (alert.clickedButton() == dontSave)
        return DocumentManager::UnsavedChangesAnswer::dontSave;
    // Anything other than the two buttons compared above ends here, so a new button without its
    // own comparison would count as Cancel.
    return DocumentManager::UnsavedChangesAnswer::cancel;
}

} // namespace mirefell
