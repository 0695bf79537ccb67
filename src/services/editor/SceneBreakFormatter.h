#pragma once
// Scene breaks: a paragraph that holds only "***", centred, its three characters tagged with
// "MirefellSceneBreak" = true. Recognises loosely typed scene breaks ("* * *") and rewrites
// them into that one form. (The editor's typing edits for scene breaks build on these.)

#include "platform/text/AttributedString.h"
#include "services/editor/FormatterEdit.h"

namespace mirefell {

class SceneBreakFormatter {
public:
    static const QString marker;                 // "***"
    static const QString sceneBreakAttributeKey; // "MirefellSceneBreak"

    // True when the text, trimmed and with every white-space character removed, is "***".
    static bool isSceneBreakText(const QString& text);
    // A copy of `base` (or a default style) centred, without indents or paragraph spacing,
    // with line spacing 12 when the base had none.
    static ParagraphStyle sceneBreakParagraphStyle(const std::optional<ParagraphStyle>& base);
    // "***" with the reference attributes, the scene-break style and the scene-break key.
    static AttributedString sceneBreakAttributedString(const TextAttributes& referenceAttributes);
    using Edit = FormatterEdit;

    // The attributes of the body paragraph after a scene break: no scene-break key, left
    // aligned with the given first-line indent, no paragraph spacing, line spacing 12 when 0.
    static TextAttributes bodyTypingAttributes(const TextAttributes& afterSceneBreakFrom, double firstLineIndent);
    // The insert-scene-break command: "***" on its own line at the selection (replacing it).
    static std::optional<Edit> insertionEdit(const AttributedString& text, TextRange selectedRange,
                                             double firstLineIndent);
    // Return after a typed scene break: the paragraph becomes the canonical break and the caret
    // lands on the body paragraph after it.
    static std::optional<Edit> newlineEdit(const AttributedString& text, TextRange selectedRange,
                                           double firstLineIndent);
    // After an ordinary Return: restyles a scene break just before the caret in place and
    // answers where the caret goes, or nothing when nothing changed.
    static std::optional<int> normalizeSceneBreakBeforeCursor(AttributedString& text, int cursorLocation);
    // Rewrites every scene-break paragraph of the text into the canonical form.
    static void normalizeSceneBreaks(AttributedString& text);

private:
    static void normalizeParagraph(AttributedString& text, TextRange paragraph);
};

} // namespace mirefell
