/*
 * Swaps characters one for one in a copy of the name, so the length stays the same: "a/b:c" gives
 * "a_b_c".
 */
#include "platform/SanitizedFileName.h"

namespace mirefell {

QString sanitizedFileName(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        switch (c.unicode()) {
        case u':': case u'/': case u'\\': case u'?': case u'%':
        case u'*': case u'|': case u'"': case u'<': case u'>':
            c = u'_';
            break;
        default:
            break;
        }
    }
    return result;
}

} // namespace mirefell
