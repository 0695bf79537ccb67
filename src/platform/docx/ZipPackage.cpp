/*
 * Wraps libzip so that callers see optionals, byte arrays and messages instead of C handles and
 * error codes. A reader comes from open or openFile, and its lookup and extraction methods share
 * one archive; an Entry carries the index that extract uses, so it belongs to the reader that gave
 * it. Both write functions only queue entries at first: libzip reads the sources and compresses
 * them in zip_close, so the inputs must last until then.
 */
#include "platform/docx/ZipPackage.h"

#include <zip.h>

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

#include <limits>

namespace mirefell {

struct ZipReader::Archive {
    QByteArray bytes;   // the archive reads from these
    zip_t* handle = nullptr;
    // The body runs before the members are destroyed, so the handle is discarded while the bytes
    // it reads still exist. A failed open leaves it null.
    ~Archive()
    {
        if (handle)
            zip_discard(handle);
    }
};

namespace {

QString errorText(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

// Defaulted here and not in the header because destroying the unique_ptr needs the complete
// Archive. A moved-from reader holds no archive, which its methods need, so it may only be
// assigned to or destroyed.
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

std::optional<ZipReader> ZipReader::open(const QByteArray& bytes, QString* error)
{
    auto archive = std::make_unique<Archive>();
    archive->bytes = bytes;
    zip_error_t zerror;
    zip_error_init(&zerror);
    // The source points into the stored array, so it stays valid when the caller's array changes
    // or goes away. The 0 tells libzip not to free that memory.
    zip_source_t* source = zip_source_buffer_create(archive->bytes.constData(),
                                                    zip_uint64_t(archive->bytes.size()), 0, &zerror);
    if (!source) {
        if (error)
            *error = errorText(&zerror);
        zip_error_fini(&zerror);
        return std::nullopt;
    }
    archive->handle = zip_open_from_source(source, ZIP_RDONLY, &zerror);
    if (!archive->handle) {
        if (error)
            *error = errorText(&zerror);
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it.
        zip_source_free(source);
        zip_error_fini(&zerror);
        return std::nullopt;
    }
    zip_error_fini(&zerror);
    ZipReader reader;
    reader.m_archive = std::move(archive);
    return reader;
}

std::optional<ZipReader> ZipReader::openFile(const QString& path, QString* error)
{
    auto archive = std::make_unique<Archive>();
    int code = 0;
    archive->handle = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive->handle) {
        // libzip refuses an archive naming one entry twice with its "file already exists", which
        // reads as if something on disk were in the way.
        if (code == ZIP_ER_EXISTS) {
            if (error)
                *error = QCoreApplication::translate("ZipReader", "the archive holds two entries with the same name");
            return std::nullopt;
        }
        zip_error_t zerror;
        zip_error_init_with_code(&zerror, code);
        if (error)
            *error = errorText(&zerror);
        zip_error_fini(&zerror);
        return std::nullopt;
    }
    ZipReader reader;
    reader.m_archive = std::move(archive);
    return reader;
}

qint64 ZipReader::entryCount() const
{
    const zip_int64_t count = zip_get_num_entries(m_archive->handle, 0);
    return count < 0 ? 0 : qint64(count);
}

// Gives nullopt for an index out of range, including a negative one, which the cast turns into a
// huge unsigned number.
std::optional<ZipReader::Entry> ZipReader::entryAt(qint64 index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_archive->handle, zip_uint64_t(index), 0, &st) != 0)
        return std::nullopt;
    if (!(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
        return std::nullopt;
    Entry entry;
    entry.index = index;
    entry.path = QString::fromUtf8(st.name);
    // Sizes above 2^63 - 1 do not fit qint64. A size of 2^63 is reported as -1 when declared,
    // which callers must test before comparing it with a limit, but is capped at 2^63 - 1 when
    // compressed.
    constexpr zip_uint64_t maxSigned = zip_uint64_t(std::numeric_limits<qint64>::max());
    entry.declaredBytes = st.size > maxSigned ? -1 : qint64(st.size);
    entry.compressedBytes = st.comp_size > maxSigned ? std::numeric_limits<qint64>::max() : qint64(st.comp_size);
    if (entry.path.endsWith(u'/')) {
        entry.kind = EntryKind::directory;
    } else {
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_archive->handle, zip_uint64_t(index), 0, &opsys, &attributes) == 0
            && opsys == ZIP_OPSYS_UNIX) {
            // Archives made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 gives
            // 0xA1FF, octal 120777, a symbolic link. Entries marked with another system keep the
            // default kind, file.
            const mode_t mode = mode_t(attributes >> 16);
            if (S_ISLNK(mode))
                entry.kind = EntryKind::symbolicLink;
            else if (S_ISDIR(mode))
                entry.kind = EntryKind::directory;
        }
    }
    return entry;
}

std::optional<ZipReader::Entry> ZipReader::entry(const QString& path) const
{
    const QByteArray name = path.toUtf8();
    const zip_int64_t index = zip_name_locate(m_archive->handle, name.constData(), 0);
    if (index < 0)
        return std::nullopt;
    auto found = entryAt(index);
    // The name goes to libzip as a C string, cut at the first null character, so a path of "a", a
    // null and "b" would find the entry "a". Comparing the whole path refuses such a match.
    if (found && found->path != path)
        return std::nullopt;
    return found;
}

// Reads until libzip returns 0 at the entry's end. chunkSize must be above zero, since it sizes
// the buffer and each read: with 4, a 10-byte entry can arrive as 4, 4 and 2 bytes. The buffer is
// reused, so the consumer must copy what it keeps. Bytes already handed over count as verified
// only when the result is completed, because a checksum error can appear at the last read.
ZipReader::ExtractResult ZipReader::extract(const Entry& entry, qint64 chunkSize,
                                            const std::function<bool(const char*, qint64)>& consumer,
                                            QString* error) const
{
    zip_file_t* file = zip_fopen_index(m_archive->handle, zip_uint64_t(entry.index), 0);
    if (!file) {
        if (error)
            *error = QString::fromUtf8(zip_strerror(m_archive->handle));
        return ExtractResult::failed;
    }
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    ExtractResult result = ExtractResult::completed;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(chunkSize));
        if (n < 0) {
            if (error)
                *error = QString::fromUtf8(zip_file_strerror(file));
            result = ExtractResult::failed;
            break;
        }
        if (n == 0)
            break;
        if (!consumer(buffer.constData(), qint64(n))) {
            result = ExtractResult::stopped;
            break;
        }
    }
    zip_fclose(file);
    return result;
}

namespace {
// This is 8,388,608 bytes. An entry of exactly this size still gets level 0, libzip's default, as
// the test is strictly greater.
constexpr qsizetype largeEntryBytes = 8 * 1024 * 1024;
}

std::optional<QByteArray> ZipWriter::write(const std::vector<FileEntry>& entries, const QDateTime& modified,
                                           QString* error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    const auto fail = [&](const QString& message) -> std::optional<QByteArray> {
        if (error)
            *error = message;
        zip_error_fini(&zerror);
        return std::nullopt;
    };
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!target)
        return fail(errorText(&zerror));
    // The archive takes over one reference and drops it when closed or discarded. This second one
    // keeps the buffer alive for reading the result back, and it is why the failed open below
    // releases the source twice.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        zip_source_free(target);
        zip_source_free(target);
        return fail(errorText(&zerror));
    }
    const time_t mtime = time_t(modified.toSecsSinceEpoch());
    for (const FileEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const QByteArray name = entry.path.toUtf8();
        // A path that occurs twice is not an error here: the overwrite flag makes the later entry
        // replace the earlier one.
        const zip_int64_t index = source ? zip_file_add(archive, name.constData(), source,
                                                        ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                                         : -1;
        // A part of many megabytes (a long book's document.xml) is deflated at the fastest
        // level: the default level takes seconds on it and makes it only a little smaller.
        const zip_uint32_t level = entry.bytes.size() > largeEntryBytes ? 1 : 0;
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, level) != 0
            || zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0) != 0) {
            const QString message = QString::fromUtf8(zip_strerror(archive));
            // The archive owns the source once zip_file_add succeeds, so it is freed by hand only
            // when adding failed.
            if (source && index < 0)
                zip_source_free(source);
            zip_discard(archive);
            zip_source_free(target);
            return fail(message);
        }
    }
    if (zip_close(archive) != 0) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        return fail(message);
    }
    QByteArray result;
    if (zip_source_open(target) != 0) {
        zip_source_free(target);
        return fail(QStringLiteral("The archive could not be read back."));
    }
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    if (size > 0) {
        result.resize(qsizetype(size));
        const zip_int64_t read = zip_source_read(target, result.data(), zip_uint64_t(size));
        if (read != size) {
            zip_source_close(target);
            zip_source_free(target);
            return fail(QStringLiteral("The archive could not be read back."));
        }
    }
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&zerror);
    return result;
}

namespace {

struct FileWriteState {
    const std::function<void(double)>* progress;
    const std::function<bool()>* cancelled;
};

void zipFileProgress(zip_t*, double fraction, void* state)
{
    const auto* s = static_cast<FileWriteState*>(state);
    if (*s->progress)
        (*s->progress)(fraction);
}

// A nonzero result makes libzip abandon the write, so zip_close fails and cancelling takes the
// same path as a write error.
int zipFileCancel(zip_t*, void* state)
{
    const auto* s = static_cast<FileWriteState*>(state);
    return (*s->cancelled && (*s->cancelled)()) ? 1 : 0;
}

} // namespace

bool ZipWriter::writeFiles(const QString& archivePath, const std::vector<FileSource>& entries,
                           const std::function<void(double)>& progress, const std::function<bool()>& cancelled,
                           QString* error)
{
    int code = 0;
    const QByteArray nativePath = QFile::encodeName(archivePath);
    zip_t* archive = zip_open(nativePath.constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        zip_error_t zerror;
        zip_error_init_with_code(&zerror, code);
        if (error)
            *error = errorText(&zerror);
        zip_error_fini(&zerror);
        return false;
    }
    const auto failWith = [&](const QString& message) {
        if (error)
            *error = message;
        zip_discard(archive);
        return false;
    };
    for (const FileSource& entry : entries) {
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(entry.filePath).constData(), 0, -1);
        if (!source)
            return failWith(QString::fromUtf8(zip_strerror(archive)) + QStringLiteral(": ") + entry.entryPath);
        const QByteArray name = entry.entryPath.toUtf8();
        // Without the overwrite flag that write uses, a repeated entry path is refused and fails
        // the whole archive.
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return failWith(QString::fromUtf8(zip_strerror(archive)) + QStringLiteral(": ") + entry.entryPath);
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    FileWriteState state{&progress, &cancelled};
    // The 0.01 limits progress calls to steps of about one percent. The state is a local that
    // outlives zip_close, so no function to free it is given.
    zip_register_progress_callback_with_state(archive, 0.01, zipFileProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(archive, zipFileCancel, nullptr, &state);
    if (zip_close(archive) != 0) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        QFile::remove(archivePath); // ZIP_EXCL: whatever is here now is ours
        if (error)
            *error = message;
        return false;
    }
    return true;
}

} // namespace mirefell
