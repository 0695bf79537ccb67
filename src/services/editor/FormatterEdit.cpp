#include "services/editor/FormatterEdit.h"

#include "platform/Settings.h"
#include "platform/preferences/EditorPreferences.h"

#include <QFontDatabase>

namespace mirefell {

bool autoIndentEnabledSetting()
{
    return autoIndentEnabledSetting(Settings::standard());
}

bool autoIndentEnabledSetting(const Settings& settings)
{
    // Only a stored Boolean false switches it off: a number (a hand-edited 0) or text counts as
    // on, as a missing key does.
    const QVariant stored = EditorPreferences::autoIndentEnabled.stored(settings);
    return !(stored.typeId() == QMetaType::Bool && !stored.toBool());
}

double autoIndentFirstLineIndent()
{
    return autoIndentEnabledSetting() ? 36.0 : 0.0;
}

TextFont systemFont(std::optional<double> pointSize, bool bold)
{
    return TextFont{QString(), pointSize.value_or(systemFontPointSize()), bold, false};
}

TextFont manuscriptTextFont(double pointSize)
{
    // Liberation Serif is the metric-compatible face the desktop draws for "Times New Roman":
    // with it the name is kept, so the text reads and exports as a manuscript face.
    static const bool installed = QFontDatabase::hasFamily(QStringLiteral("Times New Roman"))
                                  || QFontDatabase::hasFamily(QStringLiteral("Liberation Serif"));
    if (installed)
        return TextFont{QStringLiteral("Times New Roman"), pointSize, false, false};
    return systemFont(pointSize);
}

} // namespace mirefell
