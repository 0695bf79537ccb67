/*
 * Maps the editor mode to its stored text, its translated labels and its icon name, and reads or
 * writes it in the settings. Reading goes through fromRaw() and writing through toRaw(), so the
 * two must use the same spellings.
 */
#include "models/editor/EditorMode.h"

#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"

#include <QCoreApplication>

namespace mirefell::EditorModes {

QString toRaw(EditorMode mode)
{
    // A further mode would silently be stored as "paginated" until it gets its own branch here;
    // the label and icon functions below choose the same way.
    return mode == EditorMode::continuous ? QStringLiteral("continuous") : QStringLiteral("paginated");
}

std::optional<EditorMode> fromRaw(QStringView raw)
{
    // The match is exact, so "Continuous" gives no mode.
    if (raw == u"continuous")
        return EditorMode::continuous;
    if (raw == u"paginated")
        return EditorMode::paginated;
    return std::nullopt;
}

QString displayName(EditorMode mode)
{
    return mode == EditorMode::continuous ? QCoreApplication::translate("EditorMode", "Continuous")
                                          : QCoreApplication::translate("EditorMode", "Paginated");
}

QString description(EditorMode mode)
{
    return mode == EditorMode::continuous ? QCoreApplication::translate("EditorMode", "Traditional scrolling editor")
                                          : QCoreApplication::translate("EditorMode", "Word-like page layout");
}

QString iconName(EditorMode mode)
{
    return mode == EditorMode::continuous ? QStringLiteral("doc.text") : QStringLiteral("doc.richtext");
}

EditorMode current(const Settings& settings)
{
    // The fallback is only returned; the stored value stays unchanged.
    return fromRaw(EditorPreferences::editorMode.value(settings)).value_or(defaultMode);
}

void store(Settings& settings, EditorMode mode)
{
    EditorPreferences::editorMode.setValue(settings, toRaw(mode));
}

} // namespace mirefell::EditorModes
