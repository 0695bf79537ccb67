// Writes PATH through the file coordinator in small, slow chunks of the byte FILL, printing
// "started" once the first chunk is out, so a test can kill it in the middle of the write.
#include "platform/FileCoordinator.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const char fill = argv[2][0];
    const QByteArray chunk(64 * 1024, fill);
    auto result = mirefell::FileCoordinator::shared().write(path, [&](QIODevice& device, QString&) {
        for (int i = 0; i < 400; ++i) {
            if (device.write(chunk) != chunk.size())
                return false;
            if (i == 0) {
                std::puts("started");
                std::fflush(stdout);
            }
            QThread::msleep(10);
        }
        return true;
    });
    return result ? 0 : 1;
}
