/*
 * Passes the text to CLD2 as UTF-8 and turns its answer into a language code with a probability;
 * dominantLanguage() keeps only the code.
 */
#include "platform/text/LanguageRecognizer.h"

#include <cld2/public/compact_lang_det.h>

namespace mirefell {

std::optional<LanguageRecognizer::Hypothesis> LanguageRecognizer::topHypothesis(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return std::nullopt;
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    // The plain-text detector answers English for short text it cannot place; only the lack of
    // any letters means it knows nothing.
    const CLD2::Language best = CLD2::DetectLanguageSummary(utf8.constData(), int(utf8.size()), true, languages,
                                                            percents, &textBytes, &reliable);
    if (best == CLD2::UNKNOWN_LANGUAGE || best == CLD2::TG_UNKNOWN_LANGUAGE || textBytes == 0)
        return std::nullopt;
    Hypothesis hypothesis;
    hypothesis.language = QString::fromLatin1(CLD2::LanguageCode(best));
    // An unreliable guess keeps its language but leaves the probability at 0, so a caller can tell
    // the two apart.
    if (reliable) {
        for (int i = 0; i < 3; ++i) {
            // The share is looked up by language, not taken from the first slot: 80 percent
            // becomes 0.8, and a best guess absent from the three stays at 0.
            if (languages[i] == best) {
                hypothesis.probability = percents[i] / 100.0;
                break;
            }
        }
    }
    return hypothesis;
}

std::optional<QString> LanguageRecognizer::dominantLanguage(const QString& text)
{
    if (auto hypothesis = topHypothesis(text))
        return hypothesis->language;
    return std::nullopt;
}

QString LanguageRecognizer::languageCode(const QString& identifier)
{
    // Cuts at the first separator of either kind: "zh-Hant_TW" gives "zh", and an identifier
    // without one is only lowercased.
    qsizetype cut = 0;
    while (cut < identifier.size() && identifier[cut] != u'_' && identifier[cut] != u'-')
        ++cut;
    return identifier.left(cut).toLower();
}

} // namespace mirefell
