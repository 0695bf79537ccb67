#pragma once
// Which editor a document opens in, stored under "editorMode" as the raw value. The editor
// screens and the windows go through current(), so for them an absent or unrecognised value means
// paginated; the General settings page shows such a value as Continuous until the author picks.

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace mirefell {

class Settings;

enum class EditorMode { continuous, paginated };

namespace EditorModes {

inline constexpr EditorMode defaultMode = EditorMode::paginated;
inline constexpr std::array<EditorMode, 2> allCases{EditorMode::continuous, EditorMode::paginated};

QString toRaw(EditorMode mode);
std::optional<EditorMode> fromRaw(QStringView raw);
QString displayName(EditorMode mode);
QString description(EditorMode mode);
QString iconName(EditorMode mode);

// The stored mode, or the default for an absent or unrecognised value.
EditorMode current(const Settings& settings);
void store(Settings& settings, EditorMode mode);

} // namespace EditorModes

} // namespace mirefell
