#pragma once
// The layout of a page, as opposed to its text: the margins a page's rules give its body (to
// centre a column, "margin: 0 auto", or to set it off the window's edge) and the colour they
// give its text as a whole. Qt's HTML reader adds the body's margins to every paragraph and
// gives every run the body's colour; the text read from a page keeps neither, as a browser
// window or a printout does not make them part of the text either. Margins and colours that a
// paragraph or a run has of its own stay.

#include "platform/text/AttributedString.h"

#include <QColor>
#include <QString>

#include <optional>

namespace mirefell::htmlpagelayout {

struct BodyLook {
    double leftMargin = 0;
    double rightMargin = 0;
    std::optional<QColor> color;
    bool isEmpty() const { return leftMargin == 0 && rightMargin == 0 && !color; }
};

// What Qt's reader gives text standing in the body of a page that opens with `head` (its html,
// head and body start tags and its style sheets): the body's margins and colour.
BodyLook bodyLook(const QString& head);

// Takes `look` off every paragraph and run of `text` read from that page.
void removeBodyLook(AttributedString& text, const BodyLook& look);

} // namespace mirefell::htmlpagelayout
