// The desktop decides the order of a dialog's buttons (Cancel before or after the action, the action
// at the end): every dialog hands its buttons to a QDialogButtonBox with their roles.

#include "platform/Settings.h"
#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "views/components/MirefellReferencePicker.h"
#include "views/editor/ContinuityCheckerView.h"
#include "views/proofreading/DictionaryManagementView.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// The role each named button has in the dialog's one button box.
std::map<QString, QDialogButtonBox::ButtonRole> rolesByText(QWidget& dialog)
{
    const QList<QDialogButtonBox*> boxes = dialog.findChildren<QDialogButtonBox*>();
    EXPECT_EQ(boxes.size(), 1);
    std::map<QString, QDialogButtonBox::ButtonRole> roles;
    if (boxes.isEmpty())
        return roles;
    for (QAbstractButton* button : boxes.first()->buttons())
        roles[button->objectName().isEmpty() ? button->text() : button->objectName()] = boxes.first()->buttonRole(button);
    return roles;
}

} // namespace

TEST(DialogButtonRolesTest, DialogsLayTheirButtonsOutByRole)
{
    using Role = QDialogButtonBox::ButtonRole;
    auto settings = Settings::inMemory();

    ReferencePickerSheet picker(QStringLiteral("Character"), QString(),
                                {{QStringLiteral("a"), QStringLiteral("Ada")}}, nullptr);
    EXPECT_EQ(rolesByText(picker), (std::map<QString, Role>{{QStringLiteral("Cancel"), Role::RejectRole}}));

    ContinuityCheckerView checker(QStringLiteral("Text."), std::nullopt, nullptr);
    EXPECT_EQ(rolesByText(checker), (std::map<QString, Role>{{QStringLiteral("RecheckButton"), Role::ActionRole},
                                                             {QStringLiteral("CloseButton"), Role::RejectRole}}));

    // The custom dictionary window has no button box: its "Done" sits in its toolbar
    // (DictionaryManagementViewTests).
}
