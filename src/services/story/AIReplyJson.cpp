/*
 * Cuts the fenced part out of a reply and parses it strictly, so prose around a fence is tolerated
 * while prose around bare JSON yields nothing.
 */
#include "services/story/AIReplyJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace mirefell::story {

QString fencedJsonText(const QString& reply)
{
    const QString fence = QStringLiteral("```");
    QString taken = reply;
    qsizetype start = reply.indexOf(fence + QStringLiteral("json"));
    if (start >= 0) {
        // The 4 skips "json"; a tagged fence wins even over an earlier untagged one.
        taken = reply.mid(start + fence.size() + 4);
    } else if ((start = reply.indexOf(fence)) >= 0) {
        taken = reply.mid(start + fence.size());
    }
    if (start >= 0) {
        const qsizetype end = taken.indexOf(fence);
        // Without a closing fence, the rest of the reply is kept.
        if (end >= 0)
            taken.truncate(end);
    }
    return taken.trimmed();
}

std::optional<QJsonObject> replyObject(const QString& reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fencedJsonText(reply).toUtf8(), &error);
    // A top-level array parses but is still refused.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace mirefell::story
