/*
 * Fills the standard client's callbacks with calls into SeriesOnDeviceChat and the shared
 * OnDeviceModel, and words the two kinds of failure.
 */
#include "services/ai/series/OnDeviceChatClient.h"

#include "services/ai/series/SeriesOnDeviceChat.h"

#include "platform/ondevice/OnDeviceModel.h"

namespace mirefell {

using namespace mirefell::ai;

QString OnDeviceChatError::description() const
{
    return m_kind == Kind::overflow ? QStringLiteral("This request is too large for On-Device Model.")
                                    : QStringLiteral("On-Device Model is unavailable on this device.");
}

OnDeviceChatClient OnDeviceChatClient::system()
{
    OnDeviceChatClient client;
    client.isAvailable = [] { return SeriesOnDeviceChat::isAvailable(); };
    // The lambda is itself a coroutine, so it captures nothing: captures would live in the
    // closure, which may be gone by the time the suspended body resumes.
    client.refreshAvailability = []() -> QCoro::Task<void> { co_await OnDeviceModel::shared().probeAvailability(); };
    client.respond = [](AIChatRequest request, bool groundedAnswer) {
        return SeriesOnDeviceChat::route(std::move(request), groundedAnswer);
    };
    client.interpretOpening = [](QString question, QStringList titles) {
        return SeriesOnDeviceChat::interpretOpening(std::move(question), std::move(titles));
    };
    return client;
}

} // namespace mirefell
