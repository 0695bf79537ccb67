#include "viewmodels/OnDeviceModelAvailability.h"

#include "platform/ondevice/OnDeviceModel.h"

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

QString OnDeviceModelAvailability::availableText()
{
    return QCoreApplication::translate("mirefell::OnDeviceModelAvailability",
                                       "On-Device Model is available on this device.");
}

bool OnDeviceModelAvailability::isAvailable()
{
    const auto& answer = onDeviceAnswer();
    if (answer.isAvailable)
        return answer.isAvailable();
    // The shared model keeps its last probe's answer, so this never waits on the server.
    return OnDeviceModel::shared().isAvailable();
}

QString OnDeviceModelAvailability::availabilityText()
{
    const auto& answer = onDeviceAnswer();
    if (answer.text)
        return answer.text();
    return isAvailable() ? availableText() : unavailableText();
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
