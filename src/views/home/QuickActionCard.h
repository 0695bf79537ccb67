#pragma once
// A centred action card: a disc filled with a gradient under a white symbol, the title and a
// subtitle below it. The whole card is the button.

#include "views/home/HomeComponents.h"

#include <QColor>
#include <QList>

#include <functional>

namespace mirefell {

class QuickActionCard : public InteractiveCardButton {
    Q_OBJECT
public:
    QuickActionCard(const QString& icon, const QString& title, const QString& subtitle, QList<QColor> gradientColors,
                    std::function<void()> action, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    // The 50-point disc under the symbol.
    QWidget* disc() const { return m_disc; }

private:
    QString m_title;
    QWidget* m_disc = nullptr;
};

} // namespace mirefell
