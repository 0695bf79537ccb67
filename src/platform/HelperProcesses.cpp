#include "platform/HelperProcesses.h"

#include <QProcess>

#include <csignal>
#include <mutex>
#include <set>
#include <sys/prctl.h>
#include <unistd.h>

namespace mirefell::HelperProcesses {

namespace {

struct Registry {
    std::mutex mutex;
    std::set<pid_t> groups;
    bool ending = false;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

} // namespace

qint64 start(QProcess& process, const QString& program, const QStringList& arguments)
{
    auto& r = registry();
    {
        const std::lock_guard guard(r.mutex);
        if (r.ending)
            return 0;
    }
    const pid_t parent = ::getpid();
    // Runs in the child before the program: only calls that are safe after a fork.
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program ended before the line above
            ::_exit(127);
    });
    process.start(program, arguments);
    if (!process.waitForStarted())
        return 0;
    const auto group = pid_t(process.processId());
    const std::lock_guard guard(r.mutex);
    if (r.ending) {
        // The quit came while it started.
        ::kill(-group, SIGKILL);
        process.waitForFinished();
        return 0;
    }
    r.groups.insert(group);
    return group;
}

void finished(qint64 helper)
{
    auto& r = registry();
    if (helper <= 0)
        return;
    const std::lock_guard guard(r.mutex);
    if (r.groups.erase(pid_t(helper)) > 0)
        ::kill(-pid_t(helper), SIGKILL);
}

bool stopping()
{
    auto& r = registry();
    const std::lock_guard guard(r.mutex);
    return r.ending;
}

void stopAll()
{
    auto& r = registry();
    const std::lock_guard guard(r.mutex);
    r.ending = true;
    // Each group holds the helper and whatever it started (LibreOffice's launcher starts the
    // office itself as a child).
    for (pid_t group : r.groups)
        ::kill(-group, SIGKILL);
    r.groups.clear();
}

} // namespace mirefell::HelperProcesses
