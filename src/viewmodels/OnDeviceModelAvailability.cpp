#include "viewmodels/OnDeviceModelAvailability.h"

#include <QCoreApplication>

namespace mirefell {

namespace {

struct OnDeviceAnswer {
    std::function<bool()> isAvailable;
    std::function<QString()> text;
};

OnDeviceAnswer& onDeviceAnswer()
{
    static OnDeviceAnswer answer;
    return answer;
}

} // namespace

QString OnDeviceModelAvailability::unavailableText()
{
    return QCoreApplication::translate("mirefell::OnDeviceModelAvailability",
                                       "On-Device Model is unavailable on this device.");
}

bool OnDeviceModelAvailability::isAvailable()
{
    const auto& answer = onDeviceAnswer();
    return answer.isAvailable && answer.isAvailable();
}

QString OnDeviceModelAvailability::availabilityText()
{
    const auto& answer = onDeviceAnswer();
    if (!answer.text)
        return unavailableText();
    return answer.text();
}

void OnDeviceModelAvailability::install(std::function<bool()> isAvailable, std::function<QString()> availabilityText)
{
    onDeviceAnswer() = {std::move(isAvailable), std::move(availabilityText)};
}

void OnDeviceModelAvailability::reset()
{
    onDeviceAnswer() = {};
}

} // namespace mirefell
