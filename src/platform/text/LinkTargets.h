#pragma once
// Which link targets an imported document may keep. Readers of outside files keep links to web
// pages (http, https), mail addresses (mailto) and anchors inside the document ("#name");
// anything else (javascript:, data:, file:, other programs' schemes, relative paths) imports as
// plain text, so clicking a link in a manuscript never runs or opens something unexpected.

#include <QLatin1String>
#include <QStringView>

namespace mirefell {

inline bool isAllowedLinkTarget(QStringView target)
{
    if (target.startsWith(u'#'))
        return true;
    // The scheme exactly as written: a blank or control character in front of it, or inside
    // it, leaves no allowed scheme.
    const qsizetype colon = target.indexOf(u':');
    if (colon <= 0)
        return false;
    const QStringView scheme = target.left(colon);
    for (const char* allowed : {"http", "https", "mailto"}) {
        if (scheme.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace mirefell
