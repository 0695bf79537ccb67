#include "app/MainWindow.h"
#include "platform/AppIdentity.h"
#include "platform/TerminationSignals.h"
#include "theme/Appearance.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    mirefell::AppIdentity::apply();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    mirefell::Appearance::shared().apply();
    QApplication::setDesktopFileName(QString::fromLatin1(mirefell::AppIdentity::organizationDomain));
    mirefell::TerminationSignals::install();

    mirefell::MainWindow window;
    window.show();
    return app.exec();
}
