#include "views/story/StorySheetSupport.h"

#include "models/story/EntityProfile.h"
#include "theme/SymbolIcon.h"
#include "views/components/LayoutRetiring.h"
#include "views/components/StoryBibleColors.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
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

QPushButton* StorySheetSupport::addClosingButtons(QDialog* sheet, QBoxLayout* column, const QString& title,
                                                 const QString& objectName)
{
    auto* buttons = new QDialogButtonBox(sheet);
    buttons->addButton(QCoreApplication::translate("mirefell::StorySheetSupport", "Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* accept = buttons->addButton(title, QDialogButtonBox::AcceptRole);
    accept->setObjectName(objectName);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    return accept;
}

QLabel* StorySheetSupport::profileTypeIcon(const EntityProfile& profile, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    SymbolIcon::showOnLabel(icon, symbolName(profile.type()), 14, StoryBibleColors::entityType(profile.typeRaw()));
    icon->setFixedWidth(24);
    return icon;
}

void StorySheetSupport::clearLater(QLayout* layout)
{
    retireLayoutItems(layout);
}

} // namespace mirefell
