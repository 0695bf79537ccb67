#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace mirefell::test {

// Collects every Qt warning, critical and fatal message while it lives, so a widget test can
// require that rendering a component produced none.
class QtWarningGuard {
public:
    QtWarningGuard() { s_previous = qInstallMessageHandler(&QtWarningGuard::handle); }
    ~QtWarningGuard() { qInstallMessageHandler(s_previous); }
    QtWarningGuard(const QtWarningGuard&) = delete;
    QtWarningGuard& operator=(const QtWarningGuard&) = delete;

    QStringList warnings() const
    {
        QMutexLocker lock(&s_mutex);
        return s_warnings;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The offscreen platform itself says that it cannot pass size hints to a window
        // system; that is about the test platform, not about the widget under test.
        const bool platformNotice = message.startsWith(QLatin1String("This plugin does not support"));
        if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !platformNotice) {
            QMutexLocker lock(&s_mutex);
            s_warnings << message;
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_warnings;
};

} // namespace mirefell::test
