#include "views/story/StorySheetSupport.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace mirefell {

void StorySheetSupport::showSaveError(QWidget* parent, const QString& error)
{
    auto* box = new QMessageBox(QMessageBox::Warning,
                                QCoreApplication::translate("mirefell::StorySheetSupport", "Couldn’t Save Changes"),
                                QCoreApplication::translate("mirefell::StorySheetSupport", "Couldn’t Save Changes"),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("storySaveErrorAlert"));
    box->setInformativeText(error);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace mirefell
