#pragma once
// Whether the on-device model (a language model served on this computer by a local model
// server) can answer now, and the sentence that says so. The AI settings caption of the chat
// preference and the main window's AI setup prompt read it here and only here. It answers from
// the shared on-device model's last probe; tests may install an answer of their own.
// GUI thread only.

#include <QString>

#include <functional>

namespace mirefell {

class OnDeviceModelAvailability {
public:
    OnDeviceModelAvailability() = delete;

    static bool isAvailable();
    static QString availabilityText();
    // `isAvailable` must answer from a cached state: it is asked on the GUI thread.
    static void install(std::function<bool()> isAvailable, std::function<QString()> availabilityText);
    // Back to the shared model's answer.
    static void reset();

    static QString availableText();
    static QString unavailableText();
};

} // namespace mirefell
