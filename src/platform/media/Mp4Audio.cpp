/*
 * Writes and reads AAC audio in MPEG-4 containers through FFmpeg's C API. A writer goes through
 * three stages: create() opens the encoder, container and file and writes the header and cover;
 * write() fills one reused frame and pushes it through the encoder into the muxer; finish()
 * flushes both and closes the file. Copying with chapters uses no codec: packets go from a demuxer
 * to a second muxer whose chapters are set before its header. Failures come back as false, null or
 * nullopt, with their text in an optional MediaError.
 */
#include "platform/media/Mp4Audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>

#include <cstring>
#include <limits>

namespace mirefell {

namespace {

// Joins the caller's words and FFmpeg's text for the code as "what: text".
QString avError(int code, const char* what)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromUtf8(text));
}

// The result is false in every case, so a failing function can end with `return setError(...)`. A
// null `error` drops the message, which mp4HasAudio() relies on.
bool setError(MediaError* error, const QString& message)
{
    if (error)
        error->message = message;
    return false;
}

// Text that is blank after trimming adds no key at all. With flags 0 the dictionary copies key and
// value, so the temporary UTF-8 bytes may go away after the call.
void setMetadataText(AVDictionary** dict, const char* key, const QString& value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        av_dict_set(dict, key, trimmed.toUtf8().constData(), 0);
}

// Adds the artwork as an attached picture; the muxer stores its bytes unchanged as the file's
// cover. The cover atom names its picture as JPEG, PNG or BMP: PNG and BMP bytes are named so, and
// any other bytes (JPEG or a format the atom has no name for) go in as JPEG, the type readers take
// for every other picture. Returns the stream index, or -1 when there is no artwork.
int addArtworkStream(AVFormatContext* format, const QByteArray& artwork)
{
    if (artwork.isEmpty())
        return -1;
    AVCodecID codec = AV_CODEC_ID_MJPEG;
    if (artwork.startsWith("\x89PNG\r\n\x1a\n"))
        codec = AV_CODEC_ID_PNG;
    else if (artwork.startsWith("BM"))
        codec = AV_CODEC_ID_BMP;
    // The stream belongs to the format context and is freed with it. It has to be added before the
    // header is written.
    AVStream* stream = avformat_new_stream(format, nullptr);
    if (!stream)
        return -1;
    // QBuffer needs a non-const array. The copy shares its bytes with the original, so even a
    // large picture is not duplicated here.
    QByteArray copy = artwork;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = codec;
    // The muxer wants a picture size but writes none of it into the cover atom: a picture Qt
    // cannot read gives a token one.
    stream->codecpar->width = size.isValid() ? size.width() : 1;
    stream->codecpar->height = size.isValid() ? size.height() : 1;
    // This flag makes the muxer treat the stream as a cover instead of a video track.
    stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
    stream->time_base = {1, 90000};
    return stream->index;
}

// Sends the picture as the single packet of its stream, which is possible only after the header is
// written. An index of -1 counts as success, so callers need not test for artwork first.
bool writeArtwork(AVFormatContext* format, int streamIndex, const QByteArray& artwork, MediaError* error)
{
    if (streamIndex < 0)
        return true;
    // The cover atom records its length in 32 bits, with its header.
    if (artwork.size() > std::numeric_limits<int>::max() - 64)
        return setError(error, QStringLiteral("The cover art is too large for an audiobook file."));
    AVPacket* packet = av_packet_alloc();
    // av_new_packet() takes its size as an int, hence the size check before the cast.
    // av_packet_free() accepts null, so one branch serves both failures.
    if (!packet || av_new_packet(packet, int(artwork.size())) < 0) {
        av_packet_free(&packet);
        return setError(error, QStringLiteral("Out of memory for the cover art."));
    }
    std::memcpy(packet->data, artwork.constData(), size_t(artwork.size()));
    packet->stream_index = streamIndex;
    packet->flags |= AV_PKT_FLAG_KEY;
    packet->pts = packet->dts = 0;
    // The muxer takes over the packet's data even when it fails, so the call after this one frees
    // only the empty packet structure.
    const int rc = av_interleaved_write_frame(format, packet);
    av_packet_free(&packet);
    if (rc < 0)
        return setError(error, avError(rc, "Writing the cover art failed"));
    return true;
}

// Both callers run this before the header is written, when the muxer still accepts file-level
// tags.
void applyMetadata(AVFormatContext* format, const std::optional<Mp4Metadata>& metadata)
{
    if (!metadata)
        return;
    setMetadataText(&format->metadata, "title", metadata->title);
    setMetadataText(&format->metadata, "artist", metadata->artist);
}

// Closes an output context. avformat_free_context() leaves the file handle open, so that is closed
// first; after a completed write `pb` is already null and the step is skipped. No trailer is
// written here, so an output dropped halfway stays incomplete.
struct FormatCloser {
    void operator()(AVFormatContext* f) const
    {
        if (!f)
            return;
        if (f->pb && !(f->oformat && (f->oformat->flags & AVFMT_NOFILE)))
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
// For input contexts avformat_close_input() closes the file as well as freeing the context. It
// sets only the local pointer `f` to null.
struct InputCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

} // namespace

// Encoder and muxer state of one output file. The raw pointers `codec`, `frame` and `packet` are
// owned here and freed in the destructor, before the `format` member closes the file.
struct Mp4AacWriter::Private {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    AVCodecContext* codec = nullptr;
    // Owned by `format`; never freed separately.
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Samples in one full encoder frame; create() replaces the value once the encoder is open.
    int frameSize = 1024;
    int filled = 0; // samples waiting in `frame`
    // Position of the next frame's first sample, in units of 1/sampleRate: 0, 1024, 2048 and so on
    // for frames of 1024.
    qint64 pts = 0;
    qint64 written = 0;
    qint64 encodingNanos = 0;
    bool finished = false;

    ~Private()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    // Moves every packet the encoder has ready into the muxer. One frame can yield no packet or
    // several, since the encoder holds audio back. EAGAIN means it wants more input and EOF that a
    // flush is complete; both end the loop as success.
    bool drain(MediaError* error)
    {
        for (;;) {
            const int rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return setError(error, avError(rc, "Encoding audio failed"));
            // The encoder counts in samples, but the muxer may have chosen another time base for
            // the stream when it wrote the header.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes the packet's data and leaves the packet blank, ready for the next
            // receive.
            const int w = av_interleaved_write_frame(format.get(), packet);
            if (w < 0)
                return setError(error, avError(w, "Writing audio failed"));
        }
    }

    // Encodes the `filled` waiting samples and writes what comes out. With frames of 1024, 2500
    // samples make two full frames at 0 and 1024 from write(), and finish() sends the remaining
    // 452 at 2048. When nothing waits it succeeds without sending an empty frame.
    bool sendFrame(MediaError* error)
    {
        if (filled == 0)
            return true;
        // Only the last frame may be short. write() calls this just when the frame is full, so a
        // short one can come only from finish().
        frame->nb_samples = filled;
        frame->pts = pts;
        pts += filled;
        filled = 0;
        const int rc = avcodec_send_frame(codec, frame);
        if (rc < 0)
            return setError(error, avError(rc, "Encoding audio failed"));
        if (!drain(error))
            return false;
        // The encoder may still hold a reference to the frame's buffer. This swaps in a fresh
        // buffer if so, otherwise the next samples would overwrite audio not yet encoded. The new
        // buffer is sized by `nb_samples`, a full frame on each call from write().
        const int w = av_frame_make_writable(frame);
        if (w < 0)
            return setError(error, avError(w, "Encoding audio failed"));
        return true;
    }
};

Mp4AacWriter::Mp4AacWriter() : d(new Private) {}
// Defined here because destroying `d` needs the complete Private type. It frees everything but
// does not call finish().
Mp4AacWriter::~Mp4AacWriter() = default;

// Sets up in the order FFmpeg needs: encoder opened, stream described, tags and cover stream
// added, file opened, header written, cover sent. A null return destroys the half-built writer and
// frees what it had so far; a file already created at `path` stays on disk.
std::unique_ptr<Mp4AacWriter> Mp4AacWriter::create(const QString& path, int sampleRate,
                                                   const std::optional<Mp4Metadata>& metadata, MediaError* error)
{
    std::unique_ptr<Mp4AacWriter> writer(new Mp4AacWriter);
    Private& p = *writer->d;
    AVFormatContext* raw = nullptr;
    const QByteArray file = path.toUtf8();
    // The format is named outright, so the file name's extension does not choose the container.
    int rc = avformat_alloc_output_context2(&raw, nullptr, "ipod", file.constData());
    if (rc < 0 || !raw) {
        setError(error, avError(rc, "Creating the audio file failed"));
        return nullptr;
    }
    // From here `format` owns the context and `raw` is only a shorthand for it.
    p.format.reset(raw);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) {
        setError(error, QStringLiteral("No AAC encoder is available."));
        return nullptr;
    }
    p.codec = avcodec_alloc_context3(aac);
    p.stream = avformat_new_stream(raw, nullptr);
    p.frame = av_frame_alloc();
    p.packet = av_packet_alloc();
    if (!p.codec || !p.stream || !p.frame || !p.packet) {
        setError(error, QStringLiteral("Out of memory for the audio encoder."));
        return nullptr;
    }
    // Planar float keeps each channel in its own plane, so the mono samples are all in data[0],
    // where write() puts them.
    p.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    p.codec->sample_rate = sampleRate;
    av_channel_layout_default(&p.codec->ch_layout, 1);
    p.codec->bit_rate = 64000;
    // One tick per sample, which lets a running sample count serve as the timestamp.
    p.codec->time_base = {1, sampleRate};
    // Such containers keep the codec configuration in the file header instead of in the packets.
    // The flag has an effect only if set before the encoder opens.
    if (raw->oformat->flags & AVFMT_GLOBALHEADER)
        p.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Speech needs no exhaustive search for the best quantisation: the fast coder is several
    // times quicker and sounds the same for a single voice.
    AVDictionary* codecOptions = nullptr;
    av_dict_set(&codecOptions, "aac_coder", "fast", 0);
    rc = avcodec_open2(p.codec, aac, &codecOptions);
    // Options the encoder did not recognise are left in the dictionary and do not make opening
    // fail.
    av_dict_free(&codecOptions);
    if (rc < 0) {
        setError(error, avError(rc, "Opening the AAC encoder failed"));
        return nullptr;
    }
    // The frame size is known only after opening. Zero means the encoder takes any size, and 1024
    // is then used.
    p.frameSize = p.codec->frame_size > 0 ? p.codec->frame_size : 1024;
    p.stream->time_base = {1, sampleRate};
    // Has to follow avcodec_open2(), which produces the configuration bytes copied here for the
    // header.
    avcodec_parameters_from_context(p.stream->codecpar, p.codec);
    p.frame->format = AV_SAMPLE_FMT_FLTP;
    p.frame->sample_rate = sampleRate;
    av_channel_layout_default(&p.frame->ch_layout, 1);
    // Format, layout and sample count together decide how large a buffer av_frame_get_buffer()
    // allocates.
    p.frame->nb_samples = p.frameSize;
    if ((rc = av_frame_get_buffer(p.frame, 0)) < 0) {
        setError(error, avError(rc, "Out of memory for the audio encoder"));
        return nullptr;
    }
    applyMetadata(raw, metadata);
    const int artworkStream = metadata ? addArtworkStream(raw, metadata->artwork) : -1;
    if ((rc = avio_open(&raw->pb, file.constData(), AVIO_FLAG_WRITE)) < 0) {
        setError(error, avError(rc, "Creating the audio file failed"));
        return nullptr;
    }
    if ((rc = avformat_write_header(raw, nullptr)) < 0) {
        setError(error, avError(rc, "Writing the audio file failed"));
        return nullptr;
    }
    if (metadata && !writeArtwork(raw, artworkStream, metadata->artwork, error))
        return nullptr;
    return writer;
}

// Converts the samples into the shared frame and encodes each time it fills. `count` need not be a
// multiple of the frame size: the rest waits for the next write() or for finish(). The caller's
// buffer is not used after the return.
bool Mp4AacWriter::write(const qint16* samples, int count, MediaError* error)
{
    QElapsedTimer timer;
    timer.start();
    Private& p = *d;
    bool ok = true;
    for (int i = 0; i < count && ok; ) {
        // Read again on each pass, because sendFrame() may have given the frame a new buffer.
        auto* out = reinterpret_cast<float*>(p.frame->data[0]);
        // With frames of 1024 and 1000 samples waiting, a call with 100 takes 24, sends the frame,
        // then stores the other 76.
        const int n = std::min(count - i, p.frameSize - p.filled);
        // Dividing by 32768 maps the 16-bit range to -1.0 up to just under 1.0.
        for (int k = 0; k < n; ++k)
            out[p.filled + k] = samples[i + k] / 32768.0f;
        p.filled += n;
        i += n;
        if (p.filled == p.frameSize)
            ok = p.sendFrame(error);
    }
    if (ok)
        p.written += count;
    p.encodingNanos += timer.nsecsElapsed();
    return ok;
}

// Sends the partial frame, flushes the encoder, writes the trailer and closes the file, in that
// order. A call after the first does nothing, so no second trailer is written.
bool Mp4AacWriter::finish(MediaError* error)
{
    QElapsedTimer timer;
    timer.start();
    Private& p = *d;
    if (p.finished)
        return true;
    p.finished = true;
    if (!p.sendFrame(error))
        return false;
    // A null frame tells the encoder that the input has ended. It then releases the audio it held
    // back and accepts no more frames.
    int rc = avcodec_send_frame(p.codec, nullptr);
    if (rc < 0)
        return setError(error, avError(rc, "Encoding audio failed"));
    if (!p.drain(error))
        return false;
    if ((rc = av_write_trailer(p.format.get())) < 0)
        return setError(error, avError(rc, "Finishing the audio file failed"));
    // Closing here, not in the destructor, lets a failed write of the last buffered bytes be
    // reported. It also clears `pb`, so FormatCloser does not close it again.
    if ((rc = avio_closep(&p.format->pb)) < 0)
        return setError(error, avError(rc, "Closing the audio file failed"));
    p.encodingNanos += timer.nsecsElapsed();
    return true;
}

double Mp4AacWriter::encodingSeconds() const { return d->encodingNanos / 1e9; }

namespace {

std::unique_ptr<AVFormatContext, InputCloser> openInput(const QString& path, MediaError* error)
{
    AVFormatContext* raw = nullptr;
    // On failure FFmpeg frees the context itself, so returning here leaks nothing.
    const int rc = avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr);
    if (rc < 0) {
        setError(error, avError(rc, "Opening the audio file failed"));
        return nullptr;
    }
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);
    // Reads ahead to fill in stream details the header may lack. Packets read for this are kept
    // and still come out of av_read_frame().
    if (const int info = avformat_find_stream_info(raw, nullptr); info < 0) {
        setError(error, avError(info, "Reading the audio file failed"));
        return nullptr;
    }
    return input;
}

int firstAudioStream(AVFormatContext* input)
{
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    return -1;
}

} // namespace

// A file that cannot be opened and one without audio both give false; the null error drops the
// reason.
bool mp4HasAudio(const QString& path)
{
    auto input = openInput(path, nullptr);
    return input && firstAudioStream(input.get()) >= 0;
}

// Tries the track's own length first, then the container's, and gives a zero length when neither
// is known.
std::optional<MediaTime> mp4AudioDuration(const QString& path, MediaError* error)
{
    auto input = openInput(path, error);
    if (!input)
        return std::nullopt;
    const int index = firstAudioStream(input.get());
    if (index < 0) {
        setError(error, QStringLiteral("The file has no audio track."));
        return std::nullopt;
    }
    const AVStream* stream = input->streams[index];
    // A base of 1/48000 with a duration of 96000 is passed on exactly, as 96000/48000 or 2
    // seconds.
    if (stream->duration != AV_NOPTS_VALUE && stream->time_base.num == 1)
        return MediaTime{stream->duration, stream->time_base.den};
    // MediaTime holds only a denominator, so other bases become microseconds: 30 ticks of
    // 1001/30000 give 1001000.
    if (stream->duration != AV_NOPTS_VALUE)
        return MediaTime{av_rescale_q(stream->duration, stream->time_base, {1, 1000000}), 1000000};
    if (input->duration != AV_NOPTS_VALUE)
        return MediaTime{input->duration, AV_TIME_BASE};
    return MediaTime{0, 600};
}

// Everything the header depends on, chapters included, is set before it is written; the packets
// follow and the trailer comes last. On early returns the two owning pointers close both files.
bool copyWithChapters(const QString& source, const QString& destination, const std::vector<Mp4Chapter>& chapters,
                      int timeScale, const std::optional<Mp4Metadata>& metadata, const std::atomic_bool* cancel,
                      MediaError* error)
{
    auto input = openInput(source, error);
    if (!input)
        return false;
    const int audioIndex = firstAudioStream(input.get());
    if (audioIndex < 0)
        return setError(error, QStringLiteral("The file has no audio track."));
    AVStream* in = input->streams[audioIndex];

    AVFormatContext* raw = nullptr;
    const QByteArray file = destination.toUtf8();
    int rc = avformat_alloc_output_context2(&raw, nullptr, "ipod", file.constData());
    if (rc < 0 || !raw)
        return setError(error, avError(rc, "Creating the audiobook file failed"));
    std::unique_ptr<AVFormatContext, FormatCloser> output(raw);
    AVStream* out = avformat_new_stream(raw, nullptr);
    if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
        return setError(error, QStringLiteral("Out of memory for the audiobook file."));
    // The source's codec tag may not suit this container; zero lets the muxer pick its own.
    out->codecpar->codec_tag = 0;
    out->time_base = in->time_base;
    applyMetadata(raw, metadata);
    const int artworkStream = metadata ? addArtworkStream(raw, metadata->artwork) : -1;

    // The chapters become the muxer's chapter-list text track: one sample per chapter holding the
    // title's length, the title and an "encd" atom.
    for (const auto& chapter : chapters) {
        // Allocated with FFmpeg's allocator because the context frees its chapters itself. Zeroing
        // leaves `metadata` null, as av_dict_set() needs to start a new dictionary.
        auto* c = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!c)
            return setError(error, QStringLiteral("Out of memory for the chapters."));
        c->id = raw->nb_chapters;
        // Start and end are then stored unconverted: at a time scale of 1000, a start of 90000 is
        // 90 seconds.
        c->time_base = {1, timeScale};
        c->start = chapter.start;
        c->end = chapter.end;
        av_dict_set(&c->metadata, "title", chapter.titleUtf8.constData(), 0);
        // On failure this variant keeps the existing list and does not take `c`, so the chapter is
        // freed by hand. After success the context owns it.
        if (av_dynarray_add_nofree(&raw->chapters, reinterpret_cast<int*>(&raw->nb_chapters), c) < 0) {
            av_dict_free(&c->metadata);
            av_free(c);
            return setError(error, QStringLiteral("Out of memory for the chapters."));
        }
    }

    // The destination is first touched here, so the failures above leave an existing file as it
    // was.
    if ((rc = avio_open(&raw->pb, file.constData(), AVIO_FLAG_WRITE)) < 0)
        return setError(error, avError(rc, "Creating the audiobook file failed"));
    // A time scale of 1000 is passed on as it is, while 300 is raised to 600.
    AVDictionary* options = nullptr;
    // Chapter times keep the precision they were given.
    av_dict_set_int(&options, "movie_timescale", std::max(timeScale, 600), 0);
    rc = avformat_write_header(raw, &options);
    av_dict_free(&options);
    if (rc < 0)
        return setError(error, avError(rc, "Writing the audiobook file failed"));
    if (metadata && !writeArtwork(raw, artworkStream, metadata->artwork, error))
        return false;

    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return setError(error, QStringLiteral("Out of memory for the audiobook file."));
    bool ok = true;
    for (;;) {
        // Checked once per packet. Leaving by break, as each exit of this loop does, makes sure
        // the packet is freed below.
        if (cancel && cancel->load()) {
            ok = setError(error, QString());
            break;
        }
        rc = av_read_frame(input.get(), packet);
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0) {
            ok = setError(error, avError(rc, "Reading the narration failed"));
            break;
        }
        // Packets of other tracks, such as a cover, are released before the next read.
        if (packet->stream_index != audioIndex) {
            av_packet_unref(packet);
            continue;
        }
        // Converts timestamps and duration together: from 1/1000 to 1/44100, a time of 2000
        // becomes 88200.
        av_packet_rescale_ts(packet, in->time_base, out->time_base);
        packet->stream_index = out->index;
        // The byte position refers to the source file; -1 marks it as unknown.
        packet->pos = -1;
        rc = av_interleaved_write_frame(raw, packet);
        if (rc < 0) {
            ok = setError(error, avError(rc, "Writing the audiobook file failed"));
            break;
        }
    }
    av_packet_free(&packet);
    if (!ok)
        return false;
    // Reached only after a complete copy, so a cancelled or failed one gets no trailer.
    if ((rc = av_write_trailer(raw)) < 0)
        return setError(error, avError(rc, "Finishing the audiobook file failed"));
    if ((rc = avio_closep(&raw->pb)) < 0)
        return setError(error, avError(rc, "Closing the audiobook file failed"));
    return true;
}

} // namespace mirefell
