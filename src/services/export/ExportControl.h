#pragma once
// What a running export reports and listens to: progress (0 to 1) and a cancel flag, both safe
// to use from the worker thread.

#include <atomic>
#include <functional>
#include <memory>

namespace mirefell {

struct ExportControl {
    std::function<void(double)> progress;
    std::shared_ptr<std::atomic_bool> cancelled;

    void report(double value) const
    {
        if (progress)
            progress(value);
    }
    bool isCancelled() const { return cancelled && cancelled->load(); }
};

} // namespace mirefell
