// The values of a chat's turns: the labels of the attachment status, who answers a turn and where
// it goes, the notice, and the on-device client of this platform (none).

#include "services/ai/chat/AIChatTurnTypes.h"

#include "services/ai/providers/OpenAICompatibleLocalService.h"
#include "services/ai/series/SeriesOnDeviceChat.h"

#include <QUrl>

namespace mirefell {

using namespace mirefell::ai;

// ---- attachment status ---------------------------------------------------------------------------------

QString DocumentContextStatus::label() const
{
    switch (kind) {
    case Kind::current:
        // The condensed flag matters for this kind alone; equality of two statuses ignores it for
        // the others too.
        return condensed ? QStringLiteral("Document context ready") : QStringLiteral("Full document context ready");
    case Kind::unavailable:
        return QStringLiteral("No document context");
    case Kind::stale:
        return QStringLiteral("Document context needs refresh");
    case Kind::rebuilding:
        return QStringLiteral("Refreshing document context");
    case Kind::forceResend:
        return QStringLiteral("Resending full context each turn");
    }
    // Each kind returns inside the switch, so this empty text serves only a value outside the
    // enum.
    return {};
}

QString DocumentContextStatus::systemImage() const
{
    switch (kind) {
    case Kind::current:
        return QStringLiteral("checkmark.circle");
    case Kind::unavailable:
        return QStringLiteral("doc.slash");
    case Kind::stale:
        return QStringLiteral("arrow.triangle.2.circlepath.circle");
    case Kind::rebuilding:
        return QStringLiteral("arrow.clockwise.circle");
    case Kind::forceResend:
        return QStringLiteral("exclamationmark.arrow.trianglehead.2.clockwise.rotate.90");
    }
    return {};
}

QString DocumentContextStatus::helpText() const
{
    switch (kind) {
    case Kind::current:
        return condensed ? QStringLiteral("A refreshed manuscript context artifact is ready for this chat. It is condensed "
                                          "to preserve full-manuscript coverage within model limits.")
                         : QStringLiteral("The full manuscript context is current for this chat session.");
    case Kind::unavailable:
        return QStringLiteral("No manuscript context is currently attached to this chat.");
    case Kind::stale:
        return QStringLiteral("The manuscript changed since the last grounded context refresh. Send a message or "
                              "refresh manually to rebuild it.");
    case Kind::rebuilding:
        return QStringLiteral("The manuscript context artifact is being rebuilt from the latest document text.");
    case Kind::forceResend:
        return QStringLiteral("Force resend mode bypasses artifact reuse and rebuilds full document context for every "
                              "message.");
    }
    return {};
}

namespace {

// Gives none for text that does not parse or parses without a host, as an empty endpoint or the
// bare word "models" does; callers then fall back to the raw endpoint text.
std::optional<QString> hostOf(const QString& endpoint)
{
    const QUrl url(endpoint);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

} // namespace

// Decides in order: a cloud provider by its type alone, then an Ollama model by its name, then the
// endpoint's host. The relay is named only for cloud providers, since the other branches do not
// read the flag.
std::optional<QString> ConfiguredChatTarget::cloudDestination(bool usesRelay) const
{
    if (isCloudProvider(provider)) {
        QString text = providerDisplayName(provider);
        if (usesRelay)
            text += QStringLiteral(" via the Mirefell relay");
        return text;
    }
    // Has to come before the host test: an Ollama server on a private address would otherwise
    // report no destination even for a model whose name marks it as running in the cloud. Case is
    // ignored, so "name:Cloud" matches.
    if (provider == AIProviderType::ollama && model.toLower().endsWith(QStringLiteral("cloud")))
        return QStringLiteral("Ollama Cloud via ") + hostOf(endpoint).value_or(endpoint);
    // Only a host that can be read and is private counts as staying local. An endpoint without a
    // readable host is reported as a destination, shown by its raw text.
    const auto host = hostOf(endpoint);
    if (host && OpenAICompatibleLocalService::isPrivateNetworkHost(*host))
        return std::nullopt;
    return providerDisplayName(provider) + QStringLiteral(" · ") + host.value_or(endpoint);
}

QString ConfiguredChatTarget::label(bool usesRelay) const
{
    // With no outside destination the plain provider name is the label, so a label is given in
    // both cases.
    return cloudDestination(usesRelay).value_or(providerDisplayName(provider));
}

QString ChatProviderNotice::message() const
{
    // Collecting the parts first keeps the joining space out when only one is present; with
    // neither, the message is empty.
    QStringList parts;
    if (reason)
        parts << *reason;
    if (sendsManuscriptToCloud)
        parts << QStringLiteral("This request includes manuscript context.");
    return parts.join(QLatin1Char(' '));
}

QString onDeviceModelName() { return SeriesOnDeviceChat::modelName(); }

} // namespace mirefell
