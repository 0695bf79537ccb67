#pragma once
// What the text benchmarks share: one "name value" line per figure, and the percentile of a
// set of timings (nearest rank).

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mirefell::bench {

inline void print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
    std::fflush(stdout);
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace mirefell::bench
