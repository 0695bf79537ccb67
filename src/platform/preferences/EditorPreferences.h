#pragma once
// The editor's preferences: the editor mode, typing aids, fonts and spacing, zoom, the editor's
// own dark mode, automatic saving and how many revisions are kept.

#include "platform/Preference.h"

namespace mirefell {

struct EditorPreferences {
    // The raw value of the editor mode (EditorModes reads it as an EditorMode).
    static inline const Preference<QString> editorMode{"editorMode", QStringLiteral("paginated")};
    static inline const Preference<bool> autoIndentEnabled{"autoIndentEnabled", true};
    static inline const Preference<double> paragraphSpacingAfter{"editorParagraphSpacingAfter", 0.0};
    static inline const Preference<double> chapterHeadingSpacingAfter{"editorChapterHeadingSpacingAfter", 8.0};
    static inline const Preference<bool> editorDarkMode{"editorDarkMode", false};
    static inline const Preference<QString> fontName{"selectedFontName", QStringLiteral("System")};
    static inline const Preference<double> fontSize{"selectedFontSize", 17.0};
    static inline const Preference<double> lineSpacingMultiplier{"lineSpacingMultiplier", 1.0};
    static inline const Preference<double> paginatedZoomLevel{"paginatedEditorZoomLevel", 1.0};

    static inline const Preference<bool> autoSaveEnabled{"autoSaveEnabled", true};
    // Seconds between automatic saves.
    static inline const Preference<double> autoSaveInterval{"autoSaveInterval", 2.0};
    // How many revisions each document keeps; only the offered choices count (RevisionSnapshotStore).
    static inline const Preference<qint64> revisionHistoryMaximumCount{"revisionHistoryMaximumCount", 10};
};

} // namespace mirefell
