// The main of every test executable: a QApplication on the offscreen platform, and XDG
// folders pointed at a temporary folder so no test can touch the user's own data.
#include "platform/AppIdentity.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mirefell::test::TemporaryDataFolder isolation;
    // Each test process gets a temporary folder of its own too, so a test that looks at what
    // was left in the temporary folder never sees another test's files.
    QTemporaryDir processTemp;
    if (processTemp.isValid())
        qputenv("TMPDIR", QFile::encodeName(processTemp.path()));
    mirefell::AppIdentity::apply();
    QApplication app(argc, argv);
    // Widget tests see the icons the application draws with, not an empty theme.
    QIcon::setThemeName(QStringLiteral("breeze"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
