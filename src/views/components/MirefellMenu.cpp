/*
 * Shows a tool button whose popup menu runs callbacks supplied by the host. Both setters store
 * their value and then build the menu again from m_callbacks and m_checking, so no entry is ever
 * patched in place.
 */
#include "views/components/MirefellMenu.h"

#include "theme/SymbolIcon.h"
#include "views/components/MenuText.h"

#include <QMenu>

namespace mirefell {

MirefellMenu::MirefellMenu(Callbacks callbacks, bool isCheckingContinuity, QWidget* parent)
    : QToolButton(parent), m_callbacks(std::move(callbacks)), m_checking(isCheckingContinuity)
{
    setObjectName(QStringLiteral("MirefellMenu"));
    setText(tr("Mirefell"));
    setIcon(SymbolIcon::icon(u"books.vertical.fill"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAccessibleName(tr("Mirefell"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    // The menu must exist before rebuild(), which starts by clearing it.
    m_menu = new QMenu(this);
    setMenu(m_menu);
    rebuild();
}

void MirefellMenu::setCheckingContinuity(bool checking)
{
    // An unchanged flag returns early, so a repeated report from the host does not replace the
    // entries for nothing.
    if (checking == m_checking)
        return;
    m_checking = checking;
    rebuild();
}

void MirefellMenu::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    rebuild();
}

void MirefellMenu::rebuild()
{
    // Clearing deletes the actions the menu owns and their connections with them, so no entry
    // keeps an earlier callback.
    m_menu->clear();
    const auto add = [this](const char* symbol, const QString& text, const std::function<void()>& run) {
        QAction* a = m_menu->addAction(SymbolIcon::icon(QString::fromLatin1(symbol)), menuText(text));
        // The lambda copies the callback, so it does not refer into m_callbacks, which
        // setCallbacks() replaces.
        connect(a, &QAction::triggered, this, [run] {
            if (run)
                run();
        });
        return a;
    };
    // The five entries are always offered; an entry whose callback the host left empty runs
    // nothing.
    add("person.3.fill", tr("Character Profiles"), m_callbacks.onProfiles);
    add("calendar.day.timeline.left", tr("Story Timeline"), m_callbacks.onTimeline);
    add("point.3.connected.trianglepath.dotted", tr("Relationship Graph"), m_callbacks.onRelationships);
    m_menu->addSeparator();
    m_menu->addSection(tr("Analysis"));
    QAction* check = add(m_checking ? "hourglass" : "checkmark.shield",
                         m_checking ? tr("Checking...") : tr("Check Continuity"), m_callbacks.onContinuityCheck);
    // Disabled during a check, so a second one cannot be started from this menu.
    check->setEnabled(!m_checking);
    add("sparkle.magnifyingglass", tr("Extract Entities"), m_callbacks.onExtractEntities);
}

} // namespace mirefell
