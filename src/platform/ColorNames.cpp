#include "platform/ColorNames.h"

#include <array>

namespace mirefell {

namespace {

struct Entry {
    const char16_t* name;
    QRgb light;
    QRgb dark;
};

// The standard system colours (each with its value for light and for dark surroundings), plus
// the few names the kinds use that are not system colours: "gold", "white", "black" and the
// secondary label colour. "grey" is the British spelling of "gray".
constexpr std::array kEntries{
    Entry{u"blue", qRgb(0, 122, 255), qRgb(10, 132, 255)},
    Entry{u"green", qRgb(40, 205, 65), qRgb(50, 215, 75)},
    Entry{u"orange", qRgb(255, 149, 0), qRgb(255, 159, 10)},
    Entry{u"purple", qRgb(175, 82, 222), qRgb(191, 90, 242)},
    Entry{u"red", qRgb(255, 59, 48), qRgb(255, 69, 58)},
    Entry{u"brown", qRgb(162, 132, 94), qRgb(172, 142, 104)},
    Entry{u"cyan", qRgb(50, 173, 230), qRgb(100, 210, 255)},
    Entry{u"pink", qRgb(255, 45, 85), qRgb(255, 55, 95)},
    Entry{u"yellow", qRgb(255, 204, 0), qRgb(255, 214, 10)},
    Entry{u"gray", qRgb(142, 142, 147), qRgb(152, 152, 157)},
    Entry{u"grey", qRgb(142, 142, 147), qRgb(152, 152, 157)},
    Entry{u"indigo", qRgb(88, 86, 214), qRgb(94, 92, 230)},
    Entry{u"teal", qRgb(48, 176, 199), qRgb(64, 200, 224)},
    Entry{u"mint", qRgb(0, 199, 190), qRgb(99, 230, 226)},
    Entry{u"gold", qRgb(191, 144, 0), qRgb(255, 204, 51)},
    Entry{u"white", qRgb(255, 255, 255), qRgb(255, 255, 255)},
    Entry{u"black", qRgb(0, 0, 0), qRgb(0, 0, 0)},
    Entry{u"secondary", qRgba(0, 0, 0, 128), qRgba(255, 255, 255, 140)},
};

NamedColor toNamed(const Entry& entry)
{
    return NamedColor{QColor::fromRgba(entry.light), QColor::fromRgba(entry.dark)};
}

} // namespace

std::optional<NamedColor> ColorNames::lookup(QStringView name)
{
    // Locale-independent lower-casing: a Turkish locale must not turn "PINK" into "pınk".
    const QString lowered = name.toString().toLower();
    for (const Entry& entry : kEntries) {
        if (lowered == QStringView(entry.name))
            return toNamed(entry);
    }
    return std::nullopt;
}

QColor ColorNames::resolve(QStringView name, bool isDark)
{
    return lookup(name).value_or(neutral()).resolved(isDark);
}

NamedColor ColorNames::neutral()
{
    return *lookup(u"gray");
}

QStringList ColorNames::knownNames()
{
    QStringList names;
    for (const Entry& entry : kEntries)
        names << QString::fromUtf16(entry.name);
    return names;
}

} // namespace mirefell
