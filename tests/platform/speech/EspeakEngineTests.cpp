/*
 * Runs the shared speech engine on real text and checks the audio blocks and word events handed to
 * the callback, ending early through a stop flag, and the choice of voices. The engine must be
 * available on the machine.
 */
#include "platform/speech/EspeakEngine.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(EspeakEngine, WordsOfARealSynthesisMapToUtf16Offsets)
{
    auto& engine = EspeakEngine::shared();
    ASSERT_TRUE(engine.isAvailable()) << engine.errorString().toStdString();
    EXPECT_EQ(engine.sampleRate(), 22050);

    SpeechUtterance utterance;
    // Accents, an emoji (a surrogate pair) and a second sentence.
    utterance.text = QString::fromUtf8("Héllo 😀 wörld. The café opens!");
    qint64 samples = 0;
    std::vector<SpeechWordEvent> words;
    // Events are collected over all blocks, since each block brings only its own words.
    const auto result = engine.synthesize(utterance, [&](const qint16*, int count, const std::vector<SpeechWordEvent>& w) {
        samples += count;
        words.insert(words.end(), w.begin(), w.end());
        return true;
    });
    EXPECT_EQ(result, EspeakEngine::Result::finished);
    EXPECT_GT(samples, engine.sampleRate()); // over a second of speech
    QStringList spoken;
    qint64 lastSample = -1;
    for (const auto& w : words) {
        // Offsets count UTF-16 units: the emoji starts at 6 and takes two, so "wörld" starts at 9.
        // Punctuation belongs to no word.
        spoken << utterance.text.mid(w.location, w.length);
        EXPECT_GE(w.sample, lastSample);
        lastSample = w.sample;
    }
    EXPECT_EQ(spoken, (QStringList{QString::fromUtf8("Héllo"), QString::fromUtf8("😀"), QString::fromUtf8("wörld"),
                                   "The", QString::fromUtf8("café"), "opens"}));
}

TEST(EspeakEngine, StopEndsASynthesisAndVoicesHaveLanguageTags)
{
    auto& engine = EspeakEngine::shared();
    SpeechUtterance utterance;
    // Builds 1200 words, far more than a few blocks can hold.
    utterance.text = QString(60, u'a').replace(u'a', QStringLiteral("word ")).repeated(20);
    std::atomic_bool stop{false};
    int blocks = 0;
    const auto result = engine.synthesize(utterance, [&](const qint16*, int, const std::vector<SpeechWordEvent>&) {
        if (++blocks == 2)
            stop = true;
        return true;
    }, &stop);
    // The callback returns true throughout, so only the flag can end the run. It is set in the
    // second block, and one more may still arrive.
    EXPECT_EQ(result, EspeakEngine::Result::stopped);
    EXPECT_LE(blocks, 3);

    const auto voices = engine.voices();
    EXPECT_TRUE(std::any_of(voices.begin(), voices.end(), [](const SpeechVoice& v) { return v.languageCode == u"en-US"; }));
    EXPECT_EQ(engine.voice(std::nullopt, QStringLiteral("en-US"))->languageCode, QStringLiteral("en-US"));
    // An unknown voice name falls back to the language.
    EXPECT_EQ(engine.voice(QStringLiteral("no/such-voice"), QStringLiteral("fr-FR"))->languageCode.left(2), QStringLiteral("fr"));
    // The last entry is the end of the text.
    EXPECT_EQ(codePointOffsets(QString::fromUtf8("a😀b")), (std::vector<int>{0, 1, 3, 4}));
}
