// The main of every test executable: a QApplication on the offscreen platform, and XDG
// folders pointed at a temporary folder so no test can touch the user's own data.
#include "platform/AppIdentity.h"
#include "support/TestFolders.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mirefell::test::TemporaryDataFolder isolation;
    mirefell::AppIdentity::apply();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
