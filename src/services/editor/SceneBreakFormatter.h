#pragma once
// Scene breaks: a paragraph that holds only "***", centred, its three characters tagged with
// "MirefellSceneBreak" = true. Recognises loosely typed scene breaks ("* * *") and rewrites
// them into that one form. (The editor's typing edits for scene breaks build on these.)

#include "platform/text/AttributedString.h"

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
    // Rewrites every scene-break paragraph of the text into the canonical form.
    static void normalizeSceneBreaks(AttributedString& text);

private:
    static void normalizeParagraph(AttributedString& text, TextRange paragraph);
};

} // namespace mirefell
