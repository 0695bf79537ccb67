#pragma once
// What the benchmarks share: one "name value" line per figure, the percentile of a set of
// timings (nearest rank), and the smoke run ctest asks for with "--smoke".

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>

namespace mirefell::bench {

// The process's peak resident memory is counted anew from here: what the allocator holds free
// goes back to the system first, and the kernel's high-water mark is reset.
inline void startPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory since startPeakMemory(), in MB.
inline double peakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

inline void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

// Whether "--smoke" is among the arguments; it is taken out, so the program reads the rest as
// before. A smoke run uses sizes that take a second or two and checks no goals: it shows that
// the program still runs to its figures.
inline bool& smokeFlag()
{
    static bool flag = false;
    return flag;
}
inline bool smoke() { return smokeFlag(); }
// `full` in an ordinary run, `inSmoke` in a smoke run.
inline int sized(int full, int inSmoke) { return smoke() ? inSmoke : full; }

inline bool takeSmokeFlag(int& argc, char** argv)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    if (found) {
        argc = kept;
        argv[argc] = nullptr;
    }
    smokeFlag() = found;
    return found;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Runs the event loop until `done` holds or `milliseconds` have passed; answers `done()` as it
// last answered.
template <class Predicate>
[[nodiscard]] bool pumpUntil(Predicate done, int milliseconds = 60000)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done())
            return true;
        if (timer.elapsed() >= milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
}

} // namespace mirefell::bench
