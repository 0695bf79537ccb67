#pragma once
// The page of a settings pane: a frameless scroll area filling the pane, holding one column
// padded 20 points with 8 between its rows. Seen only by the panes' own files.

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirefell {

struct SettingsScrollPage {
    QVBoxLayout* outer;   // the pane's own layout: the scroll area, then whatever goes below it
    QWidget* content;     // what scrolls
    QVBoxLayout* page;    // the column of `content`
};

inline SettingsScrollPage buildSettingsScrollPage(QWidget* pane)
{
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pane);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The area only holds controls: Tab goes straight to the first of them, and the area
    // still scrolls to whichever control has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(8);
    scroll->setWidget(content);
    return {outer, content, page};
}

} // namespace mirefell
