#pragma once
// Menu items carry a mnemonic mark ("&Save"); tests name them by the text the author reads.

#include <QAction>
#include <QString>
#include <QWidget>

namespace mirefell::test {

// `text` without its mnemonic mark; "&&", a shown ampersand, stays as it is written.
inline QString withoutMnemonic(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', QStringLiteral("&&"));
}

// The enabled action under `window` whose shown text is `text`, or null.
inline QAction* enabledAction(const QWidget& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>())
        if (withoutMnemonic(action->text()) == text && action->isEnabled())
            return action;
    return nullptr;
}

} // namespace mirefell::test
