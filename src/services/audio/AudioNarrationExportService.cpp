/*
 * Turns text into one spoken audio file. An entry point copies its inputs, publishes the exporting
 * state and awaits a worker from a one-thread pool. The worker cuts the text into chunks, speaks
 * them in order and passes the samples through a bounded queue to a second thread, which encodes
 * them into the output file. An audiobook with markers then goes through a second pass that adds
 * the chapter track and swaps the new file in. Each export has one atomic flag: cancelling only
 * sets it, and the stages poll it and back out.
 */
#include "services/audio/AudioNarrationExportService.h"

#include "models/writing/WritingDocument.h"
#include "platform/Logging.h"
#include "platform/PrivateFolder.h"
#include "platform/Settings.h"
#include "platform/preferences/ReadAloudPreferences.h"
#include "platform/speech/EspeakEngine.h"
#include "services/audio/SpeechChunker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QThreadPool>
#include <QUuid>
#include <QtEndian>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

MIREFELL_LOG(lcAudioNarration, "AudioNarrationExport")

namespace mirefell {

// Only `other` carries its own text, usually words passed on from Qt, the speech engine or the
// media layer, so it is returned untranslated. The last return covers a value outside the enum.
QString AudioExportError::description() const
{
    switch (kind) {
    case Kind::noContent:
        return QCoreApplication::translate("AudioNarrationExportService", "No text available for audio export.");
    case Kind::failedToCreateOutput:
        return QCoreApplication::translate("AudioNarrationExportService", "Failed to generate audio narration file.");
    case Kind::failedToEncodeOutput:
        return QCoreApplication::translate("AudioNarrationExportService", "Failed to encode audio narration as an M4A file.");
    case Kind::cancelled:
        return QCoreApplication::translate("AudioNarrationExportService", "The export was cancelled.");
    case Kind::other:
        return message;
    }
    return message;
}

namespace {

AudioExportError failure(AudioExportError::Kind kind) { return AudioExportError::of(kind); }
AudioExportError otherFailure(const QString& message) { return {AudioExportError::Kind::other, message}; }

// Speech samples on their way from the synthesis thread to the encoder thread. The queue is
// bounded, so a slow encoder holds synthesis back instead of letting audio pile up in memory.
class EncoderStage {
public:
    // The flag is held by reference and must outlive this object. In the export it belongs to the
    // Job, which the worker's closure keeps alive.
    explicit EncoderStage(const std::atomic_bool& cancel) : m_cancel(cancel) {}
    // Joining here lets an export return early at any point: destroying a std::thread that is
    // still joinable would end the program.
    ~EncoderStage() { close(); }

    // Starts the encoder thread over `writer` (created by the caller).
    void start(std::unique_ptr<Mp4AacWriter> writer)
    {
        // The writer must be in place before the thread starts, because run() uses it without a
        // check. Call this once at most, since assigning over a running thread ends the program.
        m_writer = std::move(writer);
        m_thread = std::thread([this] { run(); });
    }
    bool started() const { return bool(m_writer); }

    // False once the encoder has failed or the export was cancelled.
    bool push(QByteArray block, double* waitedSeconds)
    {
        QElapsedTimer timer;
        timer.start();
        // The wait ends when fewer than 32 blocks are queued, or on failure or cancellation, so a
        // stopped encoder cannot hold the speech thread here for good. The time spent is added to
        // the caller's total, which lets it tell waiting from speaking.
        std::unique_lock lock(m_mutex);
        // Cancellation is a flag nobody signals: look at it again now and then.
        while (!m_space.wait_for(lock, std::chrono::milliseconds(20),
                                 [this] { return m_blocks.size() < 32 || m_failed || m_cancel.load(); })) {
        }
        *waitedSeconds += timer.nsecsElapsed() / 1e9;
        if (m_failed || m_cancel.load())
            return false;
        m_blocks.push_back(std::move(block));
        m_ready.notify_one();
        return true;
    }

    // Waits for the encoder to take everything, then finishes the file.
    bool finish(MediaError* error)
    {
        // Needs an earlier start(), as the writer is used unchecked. After close() the encoder
        // thread has been joined, so the error fields and the writer belong to this thread alone,
        // and the file can be finished here without a lock.
        close();
        if (m_failed) {
            *error = m_error;
            return false;
        }
        if (!m_writer->finish(error))
            return false;
        return true;
    }

    double encodingSeconds() const { return m_writer ? m_writer->encodingSeconds() : 0; }
    const MediaError& error() const { return m_error; }
    bool failed() const { return m_failed; }

private:
    // Runs twice after a finish(), the second time from the destructor; the joinable test makes
    // the repeat harmless, and also covers a stage that was never started. Without a cancellation
    // or an encoding error, the join lasts until the queue is empty.
    void close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_ready.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void run()
    {
        for (;;) {
            QByteArray block;
            {
                std::unique_lock lock(m_mutex);
                while (!m_ready.wait_for(lock, std::chrono::milliseconds(20),
                                         [this] { return m_closing || !m_blocks.empty() || m_cancel.load(); })) {
                }
                // The closing flag alone does not end the loop: with 5 blocks left, all 5 are
                // still written, and only the next round finds the queue empty and returns.
                // Cancellation returns at once and drops whatever is queued.
                if (m_cancel.load() || m_blocks.empty())
                    return;
                block = std::move(m_blocks.front());
                m_blocks.pop_front();
                m_space.notify_one();
            }
            // Encoding happens outside the lock, so the speech thread can go on queueing
            // meanwhile. A sample takes two bytes, so a block of 4096 bytes is written as 2048
            // samples.
            MediaError error;
            if (!m_writer->write(reinterpret_cast<const qint16*>(block.constData()), int(block.size() / 2), &error)) {
                std::lock_guard lock(m_mutex);
                // The flag and the error are set under the lock, then a push() waiting for space
                // is woken so that it returns false instead of waiting for a queue nobody empties
                // any more.
                m_failed = true;
                m_error = error;
                m_space.notify_all();
                return;
            }
        }
    }

    const std::atomic_bool& m_cancel;
    std::unique_ptr<Mp4AacWriter> m_writer;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<QByteArray> m_blocks;
    bool m_closing = false;
    bool m_failed = false;
    MediaError m_error;
};

// An empty file counts as a failed export, since a writer can create its file and still put
// nothing in it.
bool validFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() > 0;
}

QThreadPool& exportPool()
{
    // With a single thread, a second export waits in line until the first has left the pool, so
    // two pipelines never use the speech engine at once. The pool is never deleted, so no
    // destructor waits for a running export at exit.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

// Shared by the list of running exports, the worker's closure and the queued progress calls.
// Shared ownership keeps the flag valid for the worker even if the service is destroyed first.
struct AudioNarrationExportService::Job {
    std::atomic_bool cancel{false};
    std::atomic<double> progress{0};
};

struct PipelineOutcome {
    // Starts as a cancellation, so an outcome that no step filled in can never pass for a success.
    Expected<AudioExportResult, AudioExportError> result = Unexpected(AudioExportError::of(AudioExportError::Kind::cancelled));
    std::vector<AudiobookChapterMarker> markers;
    AudioNarrationTimings timings;
};

namespace {

// The whole export, on a worker thread. `progress` is called after each spoken chunk.
PipelineOutcome runPipeline(const AttributedString& content, const QString& base,
                            const TextToSpeechService::Configuration& configuration, AudioNarrationFileFormat format,
                            const std::optional<AudiobookExportOptions>& options, const std::atomic_bool& cancel,
                            const std::function<void(double)>& progress)
{
    PipelineOutcome outcome;
    QElapsedTimer total;
    total.start();
    using Kind = AudioExportError::Kind;

    // The author's words, spoken: readable by the author alone until installed.
    errno = 0;
    const QString folder = createPrivateTemporaryFolder(QStringLiteral("Mirefell_AudioExport_"));
    if (folder.isEmpty()) {
        // The file system's own words where it gave any.
        const int cause = errno;
        outcome.result = Unexpected(otherFailure(cause != 0 ? qt_error_string(cause) : QCoreApplication::translate(
            "AudioNarrationExportService", "The temporary folder for the audio export could not be created.")));
        return outcome;
    }
    const QString output = QDir(folder).filePath(base + u'.' + fileExtension(format));
    // Set only after the last check. Every earlier return leaves it false, and the guard below
    // then deletes the folder with all work files in it.
    bool succeeded = false;
    // However the export ends without success, nothing of it stays on disk.
    auto cleanUp = qScopeGuard([&] {
        if (!succeeded)
            QDir(folder).removeRecursively();
    });
    auto fail = [&](AudioExportError error) {
        outcome.result = Unexpected(std::move(error));
        return outcome;
    };

    // All chunks are cut before anything is spoken, because progress needs the total: with 12
    // chunks, finishing the third reports 0.25.
    const auto sections = AudiobookChapterTrack::sections(content, format);
    std::vector<std::vector<SpeechChunk>> chunksBySection;
    size_t totalChunks = 0;
    for (const auto& section : sections) {
        chunksBySection.push_back(SpeechChunker::chunks(section.text, 0, AudioNarrationExportService::maxChunkLength));
        totalChunks += chunksBySection.back().size();
    }

    EspeakEngine& engine = EspeakEngine::shared();
    if (!engine.isAvailable())
        return fail(otherFailure(engine.errorString()));
    const int sampleRate = engine.sampleRate();
    std::optional<Mp4Metadata> metadata;
    if (format == AudioNarrationFileFormat::audiobook && options)
        metadata = options->metadata();

    // Declared after the clean-up guard on purpose: locals are destroyed in reverse order, so the
    // encoder thread is joined before the folder holding its file is removed.
    EncoderStage encoder(cancel);
    qint64 samples = 0;
    double waited = 0;
    double synthesis = 0;
    MediaError openError;
    size_t spoken = 0;
    std::vector<AudiobookChapterMarker> markers;
    for (size_t s = 0; s < sections.size(); ++s) {
        // A chapter starts where the audio made so far ends. At 22050 samples per second, 44100
        // samples before this section give a start of 2.0 seconds. Counting samples keeps the
        // marks in step with the audio, however fast the speech is made.
        const double startTime = sampleRate > 0 ? double(samples) / sampleRate : 0.0;
        if (const auto& chapter = sections[s].chapter)
            markers.push_back({chapter->title, chapter->textRange, startTime});
        for (const auto& chunk : chunksBySection[s]) {
            if (cancel.load())
                return fail(failure(Kind::cancelled));
            QElapsedTimer timer;
            timer.start();
            const double waitedBefore = waited;
            const auto result = engine.synthesize(
                configuration.utterance(chunk.text),
                [&](const qint16* pcm, int count, const std::vector<SpeechWordEvent>&) {
                    if (count <= 0)
                        return true;
                    // The writer is created with the first real samples, so a text that yields no
                    // sound never opens a file. That case is caught after the loop, where an
                    // encoder that was not started becomes a failure.
                    if (!encoder.started()) {
                        auto writer = Mp4AacWriter::create(output, sampleRate, metadata, &openError);
                        if (!writer)
                            return false;
                        encoder.start(std::move(writer));
                    }
                    samples += count;
                    // The byte array makes its own copy of the samples, so the encoder thread does
                    // not depend on the engine's buffer after this callback returns.
                    return encoder.push(QByteArray(reinterpret_cast<const char*>(pcm), qsizetype(count) * 2), &waited);
                },
                &cancel);
            // Time spent blocked on a full queue is taken off: if the call took 2.0 seconds and
            // the waiting total grew by 0.5, synthesis gains 1.5.
            synthesis += timer.nsecsElapsed() / 1e9 - (waited - waitedBefore);
            if (cancel.load())
                return fail(failure(Kind::cancelled));
            // The callback returns false for several reasons, so the causes are checked from the
            // most specific to the least: cancellation, a file that would not open, an encoder
            // error, and last the engine's own failure.
            if (!openError.message.isEmpty())
                return fail(otherFailure(openError.message));
            if (encoder.failed())
                return fail(otherFailure(encoder.error().message));
            if (result == EspeakEngine::Result::failed)
                return fail(failure(Kind::failedToCreateOutput));
            ++spoken;
            progress(double(spoken) / double(std::max<size_t>(totalChunks, 1)));
        }
    }
    if (cancel.load())
        return fail(failure(Kind::cancelled));
    // From here on even a failed export hands back its markers and these timings, whereas an
    // earlier failure returns them empty. The total time is filled in only on success.
    outcome.markers = markers;
    outcome.timings.synthesis = synthesis;
    outcome.timings.audioSeconds = sampleRate > 0 ? double(samples) / sampleRate : 0;
    if (!encoder.started())
        return fail(failure(Kind::failedToCreateOutput));
    MediaError encodeError;
    // Finishing waits for the queued audio to be written, so the author may cancel during it. The
    // flag is therefore looked at before an error is reported as an encoding failure.
    if (!encoder.finish(&encodeError)) {
        if (cancel.load())
            return fail(failure(Kind::cancelled));
        return fail(encodeError.message.isEmpty() ? failure(Kind::failedToEncodeOutput) : otherFailure(encodeError.message));
    }
    outcome.timings.encoding = encoder.encodingSeconds();
    if (!validFile(output))
        return fail(failure(Kind::failedToCreateOutput));

    AudioExportResult done{output};
    if (format == AudioNarrationFileFormat::audiobook && !markers.empty()) {
        QElapsedTimer timer;
        timer.start();
        const QFileInfo info(output);
        // The copy sits in the same private folder, so the later rename stays within one directory
        // and the clean-up guard covers the copy too.
        const QString chapterCopy = info.dir().filePath(info.completeBaseName() + QStringLiteral("-chapters-")
                                                        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                                        + QStringLiteral(".m4b"));
        // After a successful swap nothing is left under this name and the removal does nothing; on
        // the failure paths it deletes the half-done copy.
        auto removeCopy = qScopeGuard([&] { QFile::remove(chapterCopy); });
        const auto written = AudioNarrationExportService::writeAudiobookChapterTrack(output, chapterCopy, markers,
                                                                                     options, &cancel);
        if (!written)
            return fail(written.error());
        if (QFileInfo::exists(chapterCopy)) {
            // QFile::rename does not overwrite an existing file, so the first version has to go
            // before the copy can take its name. The result's path stays the same with or without
            // a chapter pass.
            QFile previous(output);
            if (!previous.remove())
                return fail(otherFailure(previous.errorString()));
            QFile copy(chapterCopy);
            if (!copy.rename(output))
                return fail(otherFailure(copy.errorString()));
        }
        // Without a copy (no marker gave a chapter entry) the audiobook is kept as it is.
        outcome.timings.chapters = timer.nsecsElapsed() / 1e9;
    }
    if (cancel.load())
        return fail(failure(Kind::cancelled));
    if (!validFile(output))
        return fail(failure(Kind::failedToCreateOutput));
    succeeded = true;
    outcome.timings.total = total.nsecsElapsed() / 1e9;
    outcome.result = done;
    return outcome;
}

// Gives the chapter text track of the file at `path` the sample description players expect
// (the muxer writes one of its own). The movie box normally follows the audio, so only it is
// read and written back; otherwise the whole file is.
bool patchChapterTrackDescription(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // Walks the top-level boxes of the MPEG-4 file. With 32 bytes of `ftyp`, 1000000 of `mdat` and
    // 5000 of `moov`, the movie box is found at 1000032 and ends at 1005032, the file's end, so
    // the short path is taken.
    qint64 at = 0;
    qint64 moovAt = -1;
    qint64 moovSize = 0;
    bool mediaBefore = false;
    bool moovLast = false;
    const qint64 fileSize = file.size();
    while (at + 8 <= fileSize) {
        file.seek(at);
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return false;
        // A box begins with a 32-bit big-endian size and a four-letter type. Size 1 means that a
        // 64-bit size follows the type, and size 0 that the box runs to the end of the file.
        qint64 size = qFromBigEndian<quint32>(head.constData());
        if (size == 1 && head.size() == 16)
            size = qint64(qFromBigEndian<quint64>(head.constData() + 8));
        else if (size == 0)
            size = fileSize - at;
        // A size below the 8-byte header is refused, as the walk could otherwise stand still or go
        // backwards. This also catches a 64-bit size that turns negative in the conversion, and a
        // size of 1 with no room for the long form.
        if (size < 8 || at + size > fileSize)
            return false;
        const QByteArray type = head.mid(4, 4);
        if (type == "mdat" && moovAt < 0)
            mediaBefore = true;
        if (type == "moov") {
            moovAt = at;
            moovSize = size;
        }
        at += size;
        // True only while the movie box is the last thing read and ends exactly at the file's end.
        // Any box after it, or a few stray bytes, leads to the whole-file path.
        moovLast = moovAt >= 0 && at == fileSize && moovAt + moovSize == fileSize;
    }
    if (moovAt < 0)
        return false;
    // The patched box may differ in length, hence the resize. With the audio in front and nothing
    // behind, rewriting the tail moves no audio bytes, so the positions stored for them stay
    // right.
    if (mediaBefore && moovLast) {
        file.seek(moovAt);
        QByteArray moov = file.read(moovSize);
        if (!AudiobookChapterTrack::patchTextSampleDescriptions(moov))
            return false;
        file.seek(moovAt);
        return file.write(moov) == moov.size() && file.resize(moovAt + moov.size()) && file.flush();
    }
    file.seek(0);
    QByteArray whole = file.readAll();
    if (!AudiobookChapterTrack::patchTextSampleDescriptions(whole))
        return false;
    file.seek(0);
    return file.write(whole) == whole.size() && file.resize(whole.size()) && file.flush();
}

} // namespace

AudioNarrationExportService& AudioNarrationExportService::shared()
{
    // Created on first use and never deleted, so it stays usable while other static objects are
    // being destroyed.
    static auto* service = new AudioNarrationExportService;
    return *service;
}

AudioNarrationExportService::AudioNarrationExportService(QObject* parent) : QObject(parent) {}
AudioNarrationExportService::~AudioNarrationExportService() = default;

void AudioNarrationExportService::setExporting(bool value)
{
    m_isExporting = value;
    emit isExportingChanged(value);
}

void AudioNarrationExportService::setProgress(double value)
{
    m_exportProgress = value;
    emit exportProgressChanged(value);
}

TextToSpeechService::Configuration AudioNarrationExportService::loadTTSConfigurationFromDefaults(const Settings& defaults)
{
    using RP = ReadAloudPreferences;
    // A stored voice counts only if it is a string; an absent value or one of another type gives
    // no voice.
    const QVariant voice = RP::voiceIdentifier.stored(defaults);
    return TextToSpeechService::Configuration(
        RP::languageCode.value(defaults),
        voice.typeId() == QMetaType::QString ? std::optional<QString>(voice.toString()) : std::nullopt,
        float(RP::speechRate.value(defaults)), float(RP::pitchMultiplier.value(defaults)), float(RP::volume.value(defaults)));
}

QString AudioNarrationExportService::sanitizeFilename(const QString& name)
{
    QString result = name.trimmed();
    if (result.isEmpty())
        return QStringLiteral("Narration");
    // Each forbidden character is replaced one for one: "Part 1: Dawn/Dusk" becomes "Part 1_
    // Dawn_Dusk". Cleaning a name twice changes nothing more, which matters because
    // exportContent() cleans every name again.
    for (QChar& c : result) {
        switch (c.unicode()) {
        case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            c = u'_';
            break;
        default:
            break;
        }
    }
    return result.isEmpty() ? QStringLiteral("Narration") : result;
}

QCoro::Task<AudioNarrationExportService::Result> AudioNarrationExportService::exportDocument(const WritingDocument& document)
{
    const AttributedString content(document.content.string());
    // The title is cleaned before it is passed on because exportContent() keeps only the last path
    // component: "Day/Night" arrives as "Day_Night", where the raw title would be cut to "Night".
    co_return co_await exportContent(content, sanitizeFilename(document.title),
                                     loadTTSConfigurationFromDefaults(Settings::standard()),
                                     AudioNarrationFileFormat::narration, std::nullopt);
}

QCoro::Task<AudioNarrationExportService::Result> AudioNarrationExportService::exportText(
    const QString& text, const QString& fileName, const TextToSpeechService::Configuration& configuration)
{
    const AttributedString content(text);
    co_return co_await exportContent(content, fileName, configuration, AudioNarrationFileFormat::narration,
                                     std::nullopt);
}

QCoro::Task<AudioNarrationExportService::Result> AudioNarrationExportService::exportAudiobook(
    const WritingDocument& document, const std::optional<AudiobookExportOptions>& options)
{
    // The attributed text is passed whole here, unlike in the narration, because the chapters are
    // taken from its headings.
    const AttributedString content = document.content;
    co_return co_await exportContent(content, sanitizeFilename(document.title),
                                     loadTTSConfigurationFromDefaults(Settings::standard()),
                                     AudioNarrationFileFormat::audiobook, options);
}

QCoro::Task<AudioNarrationExportService::Result> AudioNarrationExportService::exportContent(
    const AttributedString& contentRef, const QString& fileNameRef,
    const TextToSpeechService::Configuration& configurationRef, AudioNarrationFileFormat format,
    const std::optional<AudiobookExportOptions>& optionsRef)
{
    // Copies: the caller's values may be gone by the time the work resumes.
    const AttributedString content = contentRef;
    const QString fileName = fileNameRef;
    const TextToSpeechService::Configuration configuration = configurationRef;
    const std::optional<AudiobookExportOptions> options = optionsRef;

    // Checked before a job exists, so a blank text sends no signals and leaves the last markers as
    // they were.
    if (content.string().trimmed().isEmpty())
        co_return Unexpected(AudioExportError::of(AudioExportError::Kind::noContent));

    // A second export is not refused: both run, sharing the published state; the first to end
    // resets it.
    auto job = std::make_shared<Job>();
    m_jobs.push_back(job);
    setExporting(true);
    setProgress(0);
    m_lastMarkers.clear();
    // Folders in the given name are dropped, then the rest is cleaned: "out/ch: 1" gives "ch_ 1".
    // A name ending in a slash has no last component and becomes "Narration". The result cannot
    // lead out of the work folder.
    const QString base = sanitizeFilename(QFileInfo(fileName).fileName());

    QPointer<AudioNarrationExportService> self(this);
    // Called on the worker, but the service may only be looked at on the main thread, so the
    // pointer is tested inside the queued call. Values still under way after a cancellation are
    // dropped.
    auto progress = [self, job](double value) {
        QMetaObject::invokeMethod(qApp, [self, job, value] {
            if (self && !job->cancel.load())
                self->setProgress(value);
        }, Qt::QueuedConnection);
    };
    // The closure holds copies of everything, the job included, and does not capture the service,
    // so the pipeline can outlive it.
    QFuture<PipelineOutcome> future = QtConcurrent::run(&exportPool(), [=] {
        return runPipeline(content, base, configuration, format, options, job->cancel, progress);
    });
    PipelineOutcome outcome = co_await future;

    // The service may have been destroyed during the wait, so its members are touched only behind
    // this test. Progress goes to 1.0 after failures and cancellations too; only the returned
    // result tells whether a file was made.
    if (self) {
        m_lastMarkers = outcome.markers;
        m_lastTimings = outcome.timings;
        std::erase(m_jobs, job);
        setExporting(false);
        setProgress(1.0);
    }
    co_return outcome.result;
}

void AudioNarrationExportService::cancelExport()
{
    // Returns at once. Each job stays listed until its own coroutine resumes and removes it, and
    // an export still waiting for the pool is reached as well.
    for (const auto& job : m_jobs)
        job->cancel = true;
}

Expected<void, AudioExportError> AudioNarrationExportService::writeAudiobookChapterTrack(
    const QString& source, const QString& destination, const std::vector<AudiobookChapterMarker>& markers,
    const std::optional<AudiobookExportOptions>& options, const std::atomic_bool* cancel)
{
    using Kind = AudioExportError::Kind;
    // Without a flag the call cannot be cancelled.
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    if (cancelled())
        return Unexpected(AudioExportError::of(Kind::cancelled));
    if (!mp4HasAudio(source))
        return Unexpected(AudioExportError::of(Kind::failedToEncodeOutput));
    MediaError error;
    const auto duration = mp4AudioDuration(source, &error);
    if (!duration)
        return Unexpected(otherFailure(error.message));
    if (cancelled())
        return Unexpected(AudioExportError::of(Kind::cancelled));
    int timeScale = 600;
    // The time scale is passed by address, so trackChapters() can change it; the copy below must
    // use the value it leaves. An empty list returns before the destination is touched, and the
    // caller recognises this by the absent file.
    const auto chapters = AudiobookChapterTrack::trackChapters(markers, *duration, &timeScale);
    if (chapters.empty())
        return {};
    QFile::remove(destination);
    std::optional<Mp4Metadata> metadata;
    if (options)
        metadata = options->metadata();
    // From here every failure removes the destination, so a file found there after the call is a
    // complete one. Cancellation is tested before the error text, because a copy broken off by the
    // flag may bring a message of its own.
    if (!copyWithChapters(source, destination, chapters, timeScale, metadata, cancel, &error)) {
        QFile::remove(destination);
        if (cancelled())
            return Unexpected(AudioExportError::of(Kind::cancelled));
        return Unexpected(error.message.isEmpty() ? AudioExportError::of(Kind::failedToEncodeOutput)
                                                  : otherFailure(error.message));
    }
    if (cancelled()) {
        QFile::remove(destination);
        return Unexpected(AudioExportError::of(Kind::cancelled));
    }
    // Comes last because it edits the finished file in place. A file whose chapter description
    // could not be patched is discarded, not delivered half right.
    if (!patchChapterTrackDescription(destination)) {
        QFile::remove(destination);
        return Unexpected(AudioExportError::of(Kind::failedToEncodeOutput));
    }
    return {};
}

} // namespace mirefell
