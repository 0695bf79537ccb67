#pragma once
// The body text the benchmarks' manuscripts are written in, as a book is set for submission:
// Times New Roman 12, a 36-point first-line indent, double spaced.

#include "platform/text/TextAttributes.h"

namespace mirefell::bench {

inline TextAttributes manuscriptBody()
{
    TextAttributes body;
    body.font = TextFont{QStringLiteral("Times New Roman"), 12, false, false};
    ParagraphStyle style;
    style.firstLineHeadIndent = 36;
    style.lineHeightMultiple = 2;
    body.paragraphStyle = style;
    return body;
}

} // namespace mirefell::bench
