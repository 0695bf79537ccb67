/*
 * Sorts finish reasons into normal and incomplete, and picks the text shown for the incomplete
 * ones. The notice asks isNormalFinishReason before it looks at its own cases, so the list of
 * normal reasons is kept in one place.
 */
#include "models/ai/FinishReason.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("FinishReason", text);
}
} // namespace

bool isNormalFinishReason(QStringView reason)
{
    const QString r = reason.toString().toLower();
    return r == u"stop" || r == u"end_turn" || r == u"stop_sequence" || r == u"completed";
}

bool isNormallyCompleted(const std::optional<QString>& reason)
{
    // The absent case is tested first because the reason is dereferenced after it. An empty string
    // is a reported reason and does not count as normal.
    return !reason || isNormalFinishReason(*reason);
}

std::optional<QString> incompleteResponseNotice(QStringView reason)
{
    const QString r = reason.toString().toLower();
    if (isNormalFinishReason(r))
        return std::nullopt;
    if (r == u"length" || r == u"max_tokens" || r == u"max_output_tokens")
        return tr("Response reached its output limit and may be incomplete. Increase the response limit "
                  "or ask to continue.");
    if (r == u"incomplete")
        return tr("The connection ended before the provider confirmed completion. Partial text was saved; "
                  "retry the request.");
    if (r == u"error")
        return tr("The response was interrupted. Partial text was saved; retry the request.");
    if (r == u"request_too_large")
        return tr("This request was not sent because it exceeds the estimated context budget. Shorten the "
                  "request or attached context, reduce the response limit, or increase the model context.");
    // Reached by every reason not named above, the empty one included, so an unfamiliar reason
    // still gives a notice.
    return tr("The provider did not confirm a normal completion. This response may be incomplete; retry "
              "or check that the provider service is up to date.");
}

} // namespace mirefell
