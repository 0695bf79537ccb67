#pragma once
// Names of the system's own custom attributes (TextAttributes::custom). Formatters, importers
// and exporters refer to these; the RTF codec and the QTextDocument bridge carry every custom
// key, listed here or not.

#include <QString>

namespace mirefell::attributeKeys {

inline const QString manualPageBreak = QStringLiteral("MirefellManualPageBreak");
inline const QString manualPageBreakValue = QStringLiteral("page-break-before");
inline const QString sceneBreak = QStringLiteral("MirefellSceneBreak");
inline const QString chapterHeadingParagraph = QStringLiteral("MirefellChapterHeadingParagraph");
inline const QString noIndentParagraph = QStringLiteral("MirefellNoIndentParagraph");
inline const QString blockQuoteParagraph = QStringLiteral("MirefellBlockQuoteParagraph");
inline const QString poetryParagraph = QStringLiteral("MirefellPoetryParagraph");
inline const QString frontBackMatterHeading = QStringLiteral("MirefellFrontBackMatterHeading");
inline const QString frontBackMatterKind = QStringLiteral("MirefellFrontBackMatterKind");
// Baseline offset in points (double): positive raises the text (superscript), negative lowers it.
inline const QString baselineOffset = QStringLiteral("MirefellBaselineOffset");
inline const QString chapterBreakSpacer = QStringLiteral("MirefellChapterBreakSpacer");

} // namespace mirefell::attributeKeys
