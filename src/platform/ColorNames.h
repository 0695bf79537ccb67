#pragma once

#include <QColor>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace mirefell {

// A display colour that has one value for light surroundings and one for dark ones. Which of
// the two is drawn is decided where it is drawn, by the palette in force.
struct NamedColor {
    QColor light;
    QColor dark;

    QColor resolved(bool isDark) const { return isDark ? dark : light; }
    friend bool operator==(const NamedColor&, const NamedColor&) = default;
};

// The one table that turns the colour names of enumerated kinds and records ("blue", "indigo",
// "teal", "gold", ...) into colours. Every screen that shows a colour stored by name goes
// through it, so one name is one colour everywhere.
//
// Names are compared after locale-independent lower-casing; nothing is trimmed. A name the
// table does not know is reported as unknown rather than quietly painted gray, so a caller can
// tell a real gray from a missing entry; callers that must still draw something use neutral().
class ColorNames {
public:
    static std::optional<NamedColor> lookup(QStringView name);
    static bool isKnown(QStringView name) { return lookup(name).has_value(); }

    // The colour for `name` in light or dark surroundings; `neutral()` when the name is unknown.
    static QColor resolve(QStringView name, bool isDark);

    // The neutral colour drawn for an unknown name: the standard gray.
    static NamedColor neutral();

    // Every name the table knows, in table order.
    static QStringList knownNames();
};

} // namespace mirefell
