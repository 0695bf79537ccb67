/*
 * Measures the margins and text colour that a page's body hands down to its text, then takes them
 * back out of converted text. The first function lays out a one-letter probe behind the page's
 * head markup and reads the resulting block. The second subtracts that result, in place, from
 * attributed text.
 */
#include "platform/text/HtmlPageLayout.h"

#include "platform/text/InertTextDocument.h"

#include <QTextBlock>

#include <algorithm>

namespace mirefell::htmlpagelayout {

BodyLook bodyLook(const QString& head)
{
    BodyLook look;
    if (!head.contains(QLatin1String("<style"), Qt::CaseInsensitive) && !head.contains(QLatin1String("style="), Qt::CaseInsensitive)
        && !head.contains(QLatin1String("text="), Qt::CaseInsensitive))
        return look;   // nothing styles the body
    // Text of an element no rule names, standing directly in the body: it has only what the
    // body hands down.
    InertTextDocument probe;
    probe.setHtml(head + QStringLiteral("<mirefell-probe>x</mirefell-probe>"));
    const QTextBlock block = probe.begin();
    if (!block.isValid())
        return look;
    // Negative margins count as zero, so the later subtraction can't enlarge an indent.
    look.leftMargin = std::max(0.0, block.blockFormat().leftMargin());
    look.rightMargin = std::max(0.0, block.blockFormat().rightMargin());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
            look.color = format.foreground().color();
        break;
    }
    return look;
}

void removeBodyLook(AttributedString& text, const BodyLook& look)
{
    if (look.isEmpty() || text.isEmpty())
        return;
    text.modifyAttributes({0, text.length()}, [&](TextAttributes& a) {
        // Only an exact match is reset; a run in another colour keeps it.
        if (look.color && a.foregroundColor && *a.foregroundColor == *look.color)
            a.foregroundColor.reset();
        if (a.paragraphStyle) {
            ParagraphStyle& s = *a.paragraphStyle;
            // With a left margin of 30, an indent of 40 becomes 10 and one of 20 stops at 0.
            s.headIndent = std::max(0.0, s.headIndent - look.leftMargin);
            s.firstLineHeadIndent = std::max(0.0, s.firstLineHeadIndent - look.leftMargin);
            // With a right margin of 30, -50 becomes -20 and -10 becomes 0; zero or positive
            // values stay.
            if (s.tailIndent < 0)   // counted from the trailing margin
                s.tailIndent = std::min(0.0, s.tailIndent + look.rightMargin) + 0.0;   // no negative zero
        }
    });
}

} // namespace mirefell::htmlpagelayout
