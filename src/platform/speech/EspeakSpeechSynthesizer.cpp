/*
 * Reads utterances aloud with two threads: one renders each request into samples, the other plays
 * them and reports progress. A request waits in a pending queue, is rendered whole into a prepared
 * queue, and is then taken by the player, which lays the utterances end to end in one byte stream.
 * A timer feeds that stream to the sound device and compares word positions with what has been
 * heard to emit the started, word and finished signals. One mutex guards the queues and flags,
 * while the player's own state is reached through calls queued to the audio thread. Stopping
 * raises a generation number, so a rendering begun earlier is dropped.
 */
#include "platform/speech/EspeakSpeechSynthesizer.h"

#include "platform/speech/EspeakEngine.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <memory>

namespace mirefell {

namespace {

// One utterance rendered in full. The length is that of its text in UTF-16 units, and the words'
// sample positions count from the start of pcm.
struct Prepared {
    quint64 id = 0;
    int length = 0;
    QByteArray pcm; // mono signed 16-bit
    std::vector<SpeechWordEvent> words;
};

// An utterance handed to the sound device, placed in the stream of bytes written to it.
struct Scheduled {
    // An entry stays here until its end has been heard, not just written; written and nextWord
    // record how far feeding and reporting have come.
    Prepared utterance;
    qint64 start = 0; // stream byte offset of its first sample
    qint64 written = 0;
    size_t nextWord = 0;
    bool started = false;
};

// Stream offsets are in bytes and word positions in samples; this factor converts between them.
constexpr int bytesPerSample = 2;

} // namespace

// Lives on the audio thread; every member is used there only.
class SpeechPlayer : public QObject {
public:
    using Take = std::function<std::optional<Prepared>()>;
    // Both callbacks run on the audio thread and lock the synthesizer's mutex. The first hands
    // over the next prepared utterance or nothing; the second empties the queues behind the
    // player.
    SpeechPlayer(EspeakSpeechSynthesizer* owner, Take take, std::function<void()> dropAll)
        : m_owner(owner), m_take(std::move(take)), m_dropAll(std::move(dropAll))
    {
    }

    // Called after each rendered utterance. The device is opened at the first one and then kept;
    // if it cannot be opened, the next call tries again.
    void wake()
    {
        if (!m_sink && !openSink())
            return;
        if (!m_timer) {
            // Created here rather than in the constructor, so that the timer belongs to the audio
            // thread it must run on.
            m_timer = new QTimer(this);
            // Much shorter than the 200 ms device buffer, so the buffer is refilled before it runs
            // dry and word signals stay close to the sound.
            m_timer->setInterval(15);
            QObject::connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
        }
        if (!m_timer->isActive())
            m_timer->start();
        tick();
    }

    void stopAll()
    {
        // Only the front entry can have been announced, since the next one is reached after the
        // front is removed. Entries not yet begun are dropped without a signal.
        if (!m_scheduled.empty() && m_scheduled.front().started)
            emit m_owner->utteranceCancelled(m_scheduled.front().utterance.id);
        m_scheduled.clear();
        m_pauseAt.reset();
        m_paused = false;
        if (m_sink) {
            // Drop what the device still holds: a new stream starts from zero.
            m_sink->reset();
            m_io = m_sink->start();
            m_streamWritten = 0;
        }
        if (m_timer)
            m_timer->stop();
    }

    // Picks a word start as the place to halt, so that speech resumes with a whole word. With
    // 17640 bytes written and words at samples 5000 and 11025, the offsets are 10000 and 22050,
    // and the boundary becomes 22050.
    void requestPause()
    {
        if (m_paused || m_pauseAt)
            return;
        // The next word that has not been handed to the device yet; else the end of what is queued.
        qint64 boundary = m_streamWritten;
        bool found = false;
        for (const auto& s : m_scheduled) {
            for (const auto& w : s.utterance.words) {
                const qint64 at = s.start + w.sample * bytesPerSample;
                if (at >= m_streamWritten) {
                    boundary = at;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
            boundary = std::max(boundary, s.start + s.utterance.pcm.size());
        }
        m_pauseAt = boundary;
        tick();
    }

    void resume()
    {
        // Cleared even when the device is still playing: a pause that has not been reached yet is
        // simply called off.
        m_pauseAt.reset();
        if (m_paused && m_sink) {
            m_paused = false;
            m_sink->resume();
        }
        tick();
    }

private:
    bool openSink()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        // The samples are written as the engine made them, so the device must accept the engine's
        // own rate. Asking for it takes the engine's mutex and can wait for a rendering in
        // progress.
        format.setSampleRate(EspeakEngine::shared().sampleRate());
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (device.isNull() || !device.isFormatSupported(format)) {
            fail();
            return false;
        }
        m_sink = new QAudioSink(device, format, this);
        // The duration is in microseconds: 0.2 s, or 8820 bytes at 22,050 Hz.
        m_sink->setBufferSize(format.bytesForDuration(200000));
        // Started without a source, the sink returns the device that tick() writes into.
        m_io = m_sink->start();
        if (!m_io || m_sink->error() != QAudio::NoError) {
            delete m_sink;
            m_sink = nullptr;
            fail();
            return false;
        }
        m_rate = format.sampleRate();
        return true;
    }

    // The queues are emptied before the signal goes out, and the raised generation also discards
    // an utterance still being rendered.
    void fail()
    {
        m_dropAll();
        m_scheduled.clear();
        emit m_owner->speakingFailed(EspeakSpeechSynthesizer::noOutputDeviceMessage());
    }

    // The stream position the device has played up to. Whole samples are worked out before the
    // factor of two, so the result does not fall inside a sample: 500000 µs at 22,050 Hz is 11025
    // samples, or 22050 bytes.
    qint64 heardBytes() const
    {
        if (!m_sink)
            return 0;
        return m_sink->processedUSecs() * m_rate / 1000000 * bytesPerSample;
    }

    // One beat of playback: take, feed, report, then pause or rest. Reporting follows feeding
    // because it looks at what has been written.
    void tick()
    {
        if (!m_sink)
            return;
        if (m_sink->error() == QAudio::OpenError || m_sink->error() == QAudio::FatalError) {
            fail();
            return;
        }
        // Take newly prepared utterances into the stream.
        for (;;) {
            qint64 end = m_streamWritten;
            if (!m_scheduled.empty())
                end = m_scheduled.back().start + m_scheduled.back().utterance.pcm.size();
            // Two entries are enough for the next utterance to follow without a gap; the rest stay
            // in the prepared queue, which holds the renderer back.
            if (m_scheduled.size() >= 2)
                break;
            auto next = m_take();
            if (!next)
                break;
            m_scheduled.push_back({std::move(*next), std::max(end, m_streamWritten), 0, 0, false});
        }
        // Feed the device, never past a pending pause boundary.
        qint64 free = m_paused ? 0 : m_sink->bytesFree();
        for (auto& s : m_scheduled) {
            if (free <= 0)
                break;
            qint64 remaining = s.utterance.pcm.size() - s.written;
            // With the boundary at 22050 and 17640 bytes written from a start of 0, at most 4410
            // more may go out.
            if (m_pauseAt)
                remaining = std::min(remaining, *m_pauseAt - (s.start + s.written));
            if (remaining <= 0) {
                // Samples left over mean the pause boundary was reached, so nothing later may be
                // written. A fully written entry is merely passed over.
                if (s.written < s.utterance.pcm.size())
                    break;
                continue;
            }
            const qint64 n = m_io->write(s.utterance.pcm.constData() + s.written, std::min(free, remaining));
            if (n <= 0)
                break;
            s.written += n;
            m_streamWritten += n;
            free -= n;
        }
        // Report what has been heard.
        const qint64 heard = heardBytes();
        while (!m_scheduled.empty()) {
            Scheduled& s = m_scheduled.front();
            // An utterance without samples has nothing to be heard, so it counts as begun once the
            // stream has been written up to its start.
            if (heard < s.start && !(s.utterance.pcm.isEmpty() && s.start <= m_streamWritten))
                break;
            if (!s.started) {
                s.started = true;
                emit m_owner->utteranceStarted(s.utterance.id, s.utterance.length);
            }
            while (s.nextWord < s.utterance.words.size()
                   && s.start + s.utterance.words[s.nextWord].sample * bytesPerSample <= heard) {
                const auto& w = s.utterance.words[s.nextWord++];
                emit m_owner->willSpeakRange(s.utterance.id, w.location, w.length, s.utterance.length);
            }
            const qint64 end = s.start + s.utterance.pcm.size();
            // The device's count may stop short of the end, so a fully written entry also ends
            // when the device has gone idle.
            if (heard < end && !(s.written == s.utterance.pcm.size() && m_sink->state() == QAudio::IdleState))
                break;
            // Words the count did not reach are reported now, so that they still come before the
            // finished signal.
            while (s.nextWord < s.utterance.words.size()) {
                const auto& w = s.utterance.words[s.nextWord++];
                emit m_owner->willSpeakRange(s.utterance.id, w.location, w.length, s.utterance.length);
            }
            emit m_owner->utteranceFinished(s.utterance.id, s.utterance.length);
            m_scheduled.pop_front();
        }
        // Suspends slightly early, within an eighth of the buffer: 1102 of 8820 bytes, about 25
        // ms. The boundary must also have been written, or a boundary near the start would suspend
        // the device before its samples arrived.
        if (m_pauseAt && !m_paused && heard >= *m_pauseAt - m_sink->bufferSize() / 8
            && m_streamWritten >= *m_pauseAt) {
            m_paused = true;
            m_sink->suspend();
        }
        if (m_scheduled.empty() && !m_paused && m_timer)
            m_timer->stop();
    }

    EspeakSpeechSynthesizer* m_owner;
    Take m_take;
    std::function<void()> m_dropAll;
    QAudioSink* m_sink = nullptr;
    QIODevice* m_io = nullptr;
    QTimer* m_timer = nullptr;
    int m_rate = 22050;
    std::deque<Scheduled> m_scheduled;
    qint64 m_streamWritten = 0;
    // The stream offset that feeding may not pass. It is set from the request until resume or
    // stop, while m_paused turns true only once the device is suspended.
    std::optional<qint64> m_pauseAt;
    bool m_paused = false;
};

struct EspeakSpeechSynthesizer::Private {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<quint64, SpeechUtterance>> pending;
    std::deque<Prepared> prepared;
    // Raised whenever the queues are dropped. The renderer notes it when it takes a request and
    // compares it before handing over the result.
    quint64 generation = 0;
    bool active = false; // something is queued, being made or being played
    // What the caller asked for, known at once; the player halts later, at the boundary.
    bool pauseRequested = false;
    bool quitting = false;
    // Atomic because the engine polls it during synthesis without holding this mutex.
    std::atomic_bool stopCurrent{false};
    // Takes the speak requests one at a time, in order, and renders them for the audio thread.
    std::unique_ptr<QThread> synthesis;
    QThread audioThread;
    SpeechPlayer* player = nullptr;
};

QString EspeakSpeechSynthesizer::noOutputDeviceMessage()
{
    return QObject::tr("No sound output device is available, so the text cannot be read aloud.");
}

EspeakSpeechSynthesizer::EspeakSpeechSynthesizer(QObject* parent) : SpeechSynthesizer(parent), d(new Private)
{
    d->audioThread.setObjectName(QStringLiteral("Lorvane.TextToSpeechService.audio"));
    auto take = [p = d.get()]() -> std::optional<Prepared> {
        std::lock_guard lock(p->mutex);
        if (p->prepared.empty())
            return std::nullopt;
        Prepared next = std::move(p->prepared.front());
        p->prepared.pop_front();
        // Room in the prepared queue may be what the renderer is waiting for.
        p->wake.notify_all();
        return next;
    };
    auto dropAll = [p = d.get()] {
        std::lock_guard lock(p->mutex);
        ++p->generation;
        p->pending.clear();
        p->prepared.clear();
        p->active = false;
        p->pauseRequested = false;
        p->stopCurrent = true;
        p->wake.notify_all();
    };
    // Given no parent, since an object with one cannot be moved to another thread. It is deleted
    // when the audio thread finishes.
    d->player = new SpeechPlayer(this, take, dropAll);
    d->player->moveToThread(&d->audioThread);
    QObject::connect(&d->audioThread, &QThread::finished, d->player, &QObject::deleteLater);
    d->audioThread.start();

    // Utterances ended by playback mark the synthesizer idle again.
    connect(this, &SpeechSynthesizer::utteranceFinished, this, [p = d.get()](quint64, int) {
        std::lock_guard lock(p->mutex);
        if (p->pending.empty() && p->prepared.empty())
            p->active = false;
    }, Qt::DirectConnection);

    d->synthesis.reset(QThread::create([this, p = d.get()] {
        for (;;) {
            quint64 id = 0;
            SpeechUtterance utterance;
            quint64 generation = 0;
            {
                std::unique_lock lock(p->mutex);
                // Holding at two prepared utterances keeps a long queue from being rendered far
                // ahead of the voice.
                p->wake.wait(lock, [p] { return p->quitting || (!p->pending.empty() && p->prepared.size() < 2); });
                if (p->quitting)
                    return;
                std::tie(id, utterance) = std::move(p->pending.front());
                p->pending.pop_front();
                generation = p->generation;
                // Cleared under the lock that took the request, so an earlier stop does not end
                // this one and a later stop is not lost.
                p->stopCurrent = false;
            }
            Prepared made;
            made.id = id;
            made.length = int(utterance.text.size());
            const auto result = EspeakEngine::shared().synthesize(
                utterance,
                [&made](const qint16* samples, int count, const std::vector<SpeechWordEvent>& words) {
                    // Positions count from the start of the utterance, not of the block, so they
                    // need no shift when blocks are joined.
                    made.words.insert(made.words.end(), words.begin(), words.end());
                    made.pcm.append(reinterpret_cast<const char*>(samples), qsizetype(count) * bytesPerSample);
                    return true;
                },
                &p->stopCurrent);
            if (result == EspeakEngine::Result::failed) {
                emit speakingFailed(EspeakEngine::shared().errorString().isEmpty()
                                        ? tr("The speech engine could not speak the text.")
                                        : EspeakEngine::shared().errorString());
            }
            {
                std::lock_guard lock(p->mutex);
                // The generation is needed besides the result, because a stop that comes after the
                // engine's last poll still yields finished.
                if (generation != p->generation || result != EspeakEngine::Result::finished)
                    continue;
                p->prepared.push_back(std::move(made));
            }
            // Queued, so that wake() runs on the audio thread, where the timer and the sink live.
            QMetaObject::invokeMethod(p->player, [player = p->player] { player->wake(); }, Qt::QueuedConnection);
        }
    }));
    d->synthesis->setObjectName(QStringLiteral("Lorvane.TextToSpeechService.synthesizer"));
    d->synthesis->start();
}

EspeakSpeechSynthesizer::~EspeakSpeechSynthesizer()
{
    {
        // With both set under the lock, the renderer cannot clear stopCurrent after quitting is
        // set.
        std::lock_guard lock(d->mutex);
        d->quitting = true;
        d->stopCurrent = true;
    }
    d->wake.notify_all();
    // The renderer ends first because it posts calls to the player, which goes away with the audio
    // thread.
    d->synthesis->wait();
    d->audioThread.quit();
    d->audioThread.wait();
}

void EspeakSpeechSynthesizer::speak(quint64 utteranceId, const SpeechUtterance& utterance)
{
    {
        std::lock_guard lock(d->mutex);
        d->pending.emplace_back(utteranceId, utterance);
        d->active = true;
    }
    d->wake.notify_all();
}

// True means the pause was accepted, not that the sound has stopped. It is false with nothing
// active or a pause already asked for.
bool EspeakSpeechSynthesizer::pauseSpeaking()
{
    {
        std::lock_guard lock(d->mutex);
        if (!d->active || d->pauseRequested)
            return false;
        d->pauseRequested = true;
    }
    QMetaObject::invokeMethod(d->player, [player = d->player] { player->requestPause(); }, Qt::QueuedConnection);
    return true;
}

bool EspeakSpeechSynthesizer::continueSpeaking()
{
    {
        std::lock_guard lock(d->mutex);
        if (!d->pauseRequested)
            return false;
        d->pauseRequested = false;
    }
    QMetaObject::invokeMethod(d->player, [player = d->player] { player->resume(); }, Qt::QueuedConnection);
    return true;
}

// The queues are emptied here at once; the sound itself ends when the audio thread runs stopAll().
void EspeakSpeechSynthesizer::stopSpeaking()
{
    {
        std::lock_guard lock(d->mutex);
        ++d->generation;
        d->pending.clear();
        d->prepared.clear();
        d->active = false;
        d->pauseRequested = false;
        d->stopCurrent = true;
    }
    d->wake.notify_all();
    QMetaObject::invokeMethod(d->player, [player = d->player] { player->stopAll(); }, Qt::QueuedConnection);
}

QList<SpeechVoice> EspeakSpeechSynthesizer::voices() const
{
    return EspeakEngine::shared().voices();
}

} // namespace mirefell
