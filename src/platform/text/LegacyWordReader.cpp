#include "platform/text/LegacyWordReader.h"

#include "platform/AppIdentity.h"
#include "platform/HelperProcesses.h"
#include "platform/PrivateFolder.h"
#include "platform/text/RtfReader.h"
#include "platform/text/TextEncodings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace mirefell {

FormatError LegacyWordReader::unreadableError()
{
    return {QStringLiteral("DocumentManager"), 1,
            QStringLiteral("Could not read this Word 97-2003 (.doc) file. Please convert it to .docx "
                           "format using Microsoft Word or Google Docs.")};
}

FormatError LegacyWordReader::notAWordDocumentError()
{
    return {QStringLiteral("DocumentManager"), 2,
            QStringLiteral("This file is not a Word 97-2003 (.doc) document, or it is damaged: it holds no Word text "
                           "to import.")};
}

namespace {

const QByteArray compoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

quint32 littleEndian(const QByteArray& data, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(data[at + i]);
    return value;
}

// The first bytes of a stream of a well-formed compound file, found by its directory and
// allocation tables; every table is checked against the file's size on the way.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& data) : m_data(data) { m_valid = readHeader() && readAllocationTable(); }

    bool isValid() const { return m_valid; }

    // The first `count` bytes of the stream named `name` (any letter case), when there is one
    // and it holds that many.
    std::optional<QByteArray> streamStart(const QString& name, int count) const
    {
        std::optional<Entry> root;
        std::optional<Entry> found;
        const bool walked = walkChain(m_firstDirectorySector, [&](qsizetype offset) {
            for (qsizetype e = offset; e + 128 <= offset + m_sectorSize; e += 128) {
                const Entry entry = readEntry(e);
                if (entry.type == 5 && !root)
                    root = entry;
                if (entry.type == 2 && entry.name.compare(name, Qt::CaseInsensitive) == 0 && !found)
                    found = entry;
            }
            return !found;
        });
        if (!walked || !found || found->size < quint64(count))
            return std::nullopt;
        if (found->size >= m_miniStreamCutoff) {
            // The whole stream must lie in the file, not only its first bytes.
            qsizetype sectors = 0;
            if (!walkChain(found->start, [&](qsizetype) {
                    ++sectors;
                    return true;
                })
                || quint64(sectors) * quint64(m_sectorSize) < found->size)
                return std::nullopt;
            return read(found->start, 0, count);
        }
        // A small stream lives in the mini stream, which the root entry's chain holds.
        if (!root)
            return std::nullopt;
        return read(root->start, qsizetype(found->start) * m_miniSectorSize, count);
    }

private:
    static constexpr quint32 endOfChain = 0xFFFFFFFE;
    static constexpr quint32 lastRegularSector = 0xFFFFFFFA;

    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    bool readHeader()
    {
        if (m_data.size() < 512 || !m_data.startsWith(compoundSignature) || u16(28) != 0xFFFE)
            return false;
        const quint32 major = u16(26);
        const quint32 shift = u16(30);
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)) || u16(32) != 6)
            return false;
        m_sectorSize = qsizetype(1) << shift;
        m_miniSectorSize = 64;
        m_firstDirectorySector = u32(48);
        m_miniStreamCutoff = u32(56);
        return m_data.size() >= 2 * m_sectorSize;
    }

    // The sectors of the allocation table, from the header's list and the chain of its
    // continuation sectors.
    bool readAllocationTable()
    {
        const quint32 tableSectors = u32(44);
        if (tableSectors == 0 || qsizetype(tableSectors) > sectorCount())
            return false;
        for (int i = 0; i < 109 && m_tableSectors.size() < tableSectors; ++i)
            m_tableSectors.push_back(u32(76 + 4 * i));
        quint32 continuation = u32(68);
        for (quint32 k = 0; k < u32(72) && m_tableSectors.size() < tableSectors; ++k) {
            if (continuation > lastRegularSector || qsizetype(continuation) >= sectorCount())
                return false;
            const qsizetype offset = sectorOffset(continuation);
            for (qsizetype at = offset; at < offset + m_sectorSize - 4 && m_tableSectors.size() < tableSectors; at += 4)
                m_tableSectors.push_back(u32(at));
            continuation = u32(offset + m_sectorSize - 4);
        }
        if (m_tableSectors.size() != tableSectors)
            return false;
        for (quint32 sector : m_tableSectors)
            if (sector > lastRegularSector || qsizetype(sector) >= sectorCount())
                return false;
        return true;
    }

    qsizetype sectorCount() const { return m_data.size() / m_sectorSize - 1; }
    qsizetype sectorOffset(quint32 sector) const { return (qsizetype(sector) + 1) * m_sectorSize; }
    quint32 u16(qsizetype at) const { return littleEndian(m_data, at, 2); }
    quint32 u32(qsizetype at) const { return littleEndian(m_data, at, 4); }

    std::optional<quint32> nextSector(quint32 sector) const
    {
        const qsizetype perSector = m_sectorSize / 4;
        const qsizetype table = qsizetype(sector) / perSector;
        if (table >= qsizetype(m_tableSectors.size()))
            return std::nullopt;
        return u32(sectorOffset(m_tableSectors[size_t(table)]) + (qsizetype(sector) % perSector) * 4);
    }

    // Calls `visit` with the offset of each sector of the chain from `first` while it answers
    // true; false when the chain leaves the file or runs in a circle.
    template <class Visit>
    bool walkChain(quint32 first, Visit visit) const
    {
        quint32 sector = first;
        for (qsizetype steps = 0; sector != endOfChain; ++steps) {
            if (steps > sectorCount() || sector > lastRegularSector || qsizetype(sector) >= sectorCount())
                return false;
            if (!visit(sectorOffset(sector)))
                return true;
            const auto next = nextSector(sector);
            if (!next)
                return false;
            sector = *next;
        }
        return true;
    }

    Entry readEntry(qsizetype at) const
    {
        Entry entry;
        const qsizetype nameBytes = std::min<qsizetype>(u16(at + 64), 64);
        for (qsizetype i = 0; i + 1 < nameBytes; i += 2) {
            const char16_t unit = char16_t(u16(at + i));
            if (unit == 0)
                break;
            entry.name += QChar(unit);
        }
        entry.type = quint8(m_data[at + 66]);
        entry.start = u32(at + 116);
        entry.size = u32(at + 120);
        return entry;
    }

    // `count` bytes from `offset` into the stream whose chain starts at `first`.
    std::optional<QByteArray> read(quint32 first, qsizetype offset, int count) const
    {
        QByteArray bytes;
        qsizetype skipped = 0;
        const bool walked = walkChain(first, [&](qsizetype sector) {
            if (skipped + m_sectorSize <= offset) {
                skipped += m_sectorSize;
                return true;
            }
            const qsizetype from = sector + std::max<qsizetype>(0, offset - skipped);
            skipped += m_sectorSize;
            bytes += m_data.mid(from, std::min<qsizetype>(count - bytes.size(), sector + m_sectorSize - from));
            return bytes.size() < count;
        });
        if (!walked || bytes.size() < count)
            return std::nullopt;
        return bytes;
    }

    const QByteArray& m_data;
    bool m_valid = false;
    qsizetype m_sectorSize = 512;
    qsizetype m_miniSectorSize = 64;
    quint32 m_firstDirectorySector = endOfChain;
    quint32 m_miniStreamCutoff = 4096;
    std::vector<quint32> m_tableSectors;
};

} // namespace

bool LegacyWordReader::looksLikeCompoundFile(const QByteArray& data)
{
    return data.startsWith(compoundSignature.left(4));
}

bool LegacyWordReader::holdsWordDocument(const QByteArray& data)
{
    const CompoundFile file(data);
    if (!file.isValid())
        return false;
    // The stream opens with Word's mark: 0xA5EC for Word 97-2003, 0xA5DC for Word 6 and 95.
    const auto start = file.streamStart(QStringLiteral("WordDocument"), 2);
    if (!start)
        return false;
    const quint32 mark = littleEndian(*start, 0, 2);
    return mark == 0xA5EC || mark == 0xA5DC;
}

QString LegacyWordReader::libreOfficeExecutable()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString LegacyWordReader::profileFolder()
{
    if (QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).isEmpty())
        return {};
    return QDir(AppIdentity::cacheDirectory()).filePath(QStringLiteral("libreoffice-profile"));
}

namespace {

const QString profileName = QStringLiteral("libreoffice-profile");

// Earlier versions kept the shared profile in the cache folder Qt names after the application,
// which is open to other accounts. It goes, once no LibreOffice of theirs holds it.
void removeProfileOfEarlierVersions(int staleLockMs)
{
    const QString openCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (openCache.isEmpty())
        return;
    const QString earlier = QDir(openCache).filePath(profileName);
    if (QDir::cleanPath(earlier) == QDir::cleanPath(LegacyWordReader::profileFolder()))
        return;
    if (!QFileInfo::exists(earlier) && !QFileInfo::exists(earlier + QStringLiteral(".lock")))
        return;
    QLockFile lock(earlier + QStringLiteral(".lock"));
    lock.setStaleLockTime(staleLockMs);
    if (!lock.tryLock(0))
        return;
    QDir(earlier).removeRecursively();
    lock.unlock();
    QDir().rmdir(openCache); // only when nothing else lies in it
}

enum class Conversion {
    converted,
    // LibreOffice ran to its end but wrote nothing: it could not load the document. Running it
    // again, or with another profile, gives the same answer seconds later.
    documentRefused,
    // LibreOffice ran out of time: the document is too much for it, whatever the profile.
    timedOut,
    // LibreOffice crashed or ended with an error of its own: the profile may be at fault.
    failed,
    // The program is ending and stopped LibreOffice: nothing to retry, the profile is sound.
    stopped,
};

// Runs one conversion with the given profile. LibreOffice's own temporary files go to the
// work folder too, so they are as private as the copy of the document and go with it.
Conversion runConversion(const QString& program, const QString& profile, const QString& input,
                         const QString& outputFolder, const QString& outputPath, int timeoutMs)
{
    // A fresh profile can make LibreOffice set itself up, restart and exit (code 81) without
    // converting; the second run finds the profile ready. Only that exit is run again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), QFileInfo(input).absolutePath());
        process.setProcessEnvironment(environment);
        const qint64 helper = HelperProcesses::start(
            process, program,
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
             QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
             QStringLiteral("rtf"), QStringLiteral("--outdir"), outputFolder, input});
        // A LibreOffice that cannot be started fails the same way with any profile.
        if (helper == 0)
            return HelperProcesses::stopping() ? Conversion::stopped : Conversion::timedOut;
        const bool ended = process.waitForFinished(timeoutMs);
        // Whatever LibreOffice left running goes with it.
        HelperProcesses::finished(helper);
        if (!ended) {
            process.waitForFinished(5000);
            return HelperProcesses::stopping() ? Conversion::stopped : Conversion::timedOut;
        }
        if (HelperProcesses::stopping())
            return Conversion::stopped;
        if (QFileInfo::exists(outputPath))
            return Conversion::converted;
        if (process.exitStatus() != QProcess::NormalExit)
            return Conversion::failed;
        if (process.exitCode() == 0)
            return Conversion::documentRefused;
        if (process.exitCode() != 81)
            return Conversion::failed;
    }
    return QFileInfo::exists(outputPath) ? Conversion::converted : Conversion::failed;
}

} // namespace

std::optional<AttributedString> LegacyWordReader::convertWithLibreOffice(const QByteArray& data, int timeoutMs)
{
    const QString program = libreOfficeExecutable();
    if (program.isEmpty())
        return std::nullopt;
    // The copy of the manuscript, its conversion and LibreOffice's own files lie in a private
    // folder that goes when the conversion ends; what a kill leaves there goes at the next start.
    const QString folder = createPrivateTemporaryFolder(QStringLiteral("Mirefell-Import-"));
    if (folder.isEmpty())
        return std::nullopt;
    const auto removeFolder = qScopeGuard([&folder] { QDir(folder).removeRecursively(); });
    const QDir work(folder);
    const QString input = work.filePath(QStringLiteral("document.doc"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(data) != data.size())
            return std::nullopt;
    }
    const QString outputFolder = work.filePath(QStringLiteral("out"));
    const QString outputPath = QDir(outputFolder).filePath(QStringLiteral("document.rtf"));

    // Setting up a profile takes LibreOffice seconds, so one private profile in the cache folder
    // serves every conversion. Two LibreOffice processes on one profile would hand their work to
    // each other, so only the holder of the profile's lock uses it; a conversion that finds it
    // busy (another import, in this process or another) uses a fresh profile of its own instead.
    // The profile holds what LibreOffice remembers of the documents it opened: it lies in the
    // application's private cache folder, itself private.
    std::optional<Conversion> conversion;
    const QString shared = profileFolder();
    removeProfileOfEarlierVersions(timeoutMs + 30000);
    if (!shared.isEmpty() && createPrivateFolder(QFileInfo(shared).absolutePath()) && createPrivateFolder(shared)) {
        QLockFile lock(shared + QStringLiteral(".lock"));
        lock.setStaleLockTime(timeoutMs + 30000);
        if (lock.tryLock(0)) {
            // A LibreOffice that ended without cleaning up leaves its own lock behind; with our
            // lock held no LibreOffice of ours is using the profile.
            QFile::remove(QDir(shared).filePath(QStringLiteral(".lock")));
            conversion = runConversion(program, shared, input, outputFolder, outputPath, timeoutMs);
            if (conversion == Conversion::failed)
                QDir(shared).removeRecursively();   // a damaged profile is set up afresh next time
            lock.unlock();
        }
    }
    // A document LibreOffice refused, or spent all its time on, is not tried again with a
    // profile of its own.
    if (!conversion || conversion == Conversion::failed)
        conversion = runConversion(program, work.filePath(QStringLiteral("profile")), input, outputFolder,
                                   outputPath, timeoutMs);
    if (conversion != Conversion::converted)
        return std::nullopt;
    QFile output(outputPath);
    if (!output.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto text = RtfReader::read(output.readAll());
    if (!text)
        return std::nullopt;
    return *text;
}

QString LegacyWordReader::extractTextFromOLE2(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    QString result;
    QString run;
    const auto append = [&](const QString& piece) {
        if (piece.size() > 19) {
            if (!result.isEmpty())
                result += u'\n';
            result += piece;
        }
    };
    // Bytes read one by one keep every run of text, whatever its letters: a byte of 0x80 and
    // above is the character of the same code point, and only a byte that is no text ends a run.
    const auto flush = [&](bool trim) {
        append(trim ? run.trimmed() : run);
        run.clear();
    };
    if (n >= 515) {
        for (qsizetype i = 512; i + 1 < n; i += 2) {
            const char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
            const unsigned char high = bytes[i + 1];
            const QChar c(unit);
            if (high >= 0xD8 && high <= 0xDF) {
                flush(false);
            } else if (c.isLetter() || (unit >= 32 && unit <= 126) || unit == u'\t' || unit == u'\n'
                       || unit == u'\r') {
                run += c;
            } else {
                flush(false);
            }
        }
        flush(false);
        if (result.size() > 99)
            return result;
    }
    result.clear();
    run.clear();
    for (qsizetype i = 512; i < n; ++i) {
        const unsigned char b = bytes[i];
        if ((b >= 32 && b <= 126) || b == '\t' || b == '\n')
            run += QChar(b);
        else if (b == '\r')
            run += u'\n';
        else if (b >= 0x80)
            run += QChar(char16_t(b));
        else
            flush(true);
    }
    flush(true);
    return result;
}

Expected<AttributedString, FormatError> LegacyWordReader::recoverText(const QByteArray& data)
{
    if (auto rtf = RtfReader::read(data); rtf && !rtf->isEmpty())
        return *rtf;
    // A compound file's runs of text; when the scan finds none, the bytes are tried as text below.
    if (data.size() > 512 && data.startsWith(QByteArrayView("\xD0\xCF\x11\xE0", 4))) {
        const QString text = extractTextFromOLE2(data);
        if (!text.isEmpty())
            return AttributedString(text);
    }
    std::optional<QString> text = encodings::decodeUtf8Strict(data);
    if (!text)
        text = encodings::decodeWindows1252Strict(data);
    if (text && !text->isEmpty())
        return AttributedString(*text);
    return Unexpected(unreadableError());
}

Expected<LegacyWordReader::Reading, FormatError> LegacyWordReader::readReporting(const QByteArray& data)
{
    if (looksLikeCompoundFile(data) && !holdsWordDocument(data))
        return Unexpected(notAWordDocumentError());
    if (auto converted = convertWithLibreOffice(data))
        return Reading{std::move(*converted), Reading::TextOnly::no};
    auto recovered = recoverText(data);
    if (!recovered)
        return Unexpected(recovered.error());
    // Word ends each paragraph with a carriage return; a paragraph of a draft ends with a line
    // feed, so an imported text gets its paragraph marks as line feeds.
    QString text = recovered->string();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return Reading{AttributedString(text), libreOfficeExecutable().isEmpty() ? Reading::TextOnly::libreOfficeMissing
                                                                              : Reading::TextOnly::conversionFailed};
}

Expected<AttributedString, FormatError> LegacyWordReader::read(const QByteArray& data)
{
    auto reading = readReporting(data);
    if (!reading)
        return Unexpected(reading.error());
    return std::move(reading->text);
}

} // namespace mirefell
