#include "platform/text/LegacyWordReader.h"

#include "platform/text/RtfReader.h"
#include "platform/text/TextEncodings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace mirefell {

FormatError LegacyWordReader::unreadableError()
{
    return {QStringLiteral("DocumentManager"), 1,
            QStringLiteral("Could not read this Word 97-2003 (.doc) file. Please convert it to .docx "
                           "format using Microsoft Word or Google Docs.")};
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
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return {};
    return QDir(cache).filePath(QStringLiteral("libreoffice-profile"));
}

namespace {

enum class Conversion {
    converted,
    // LibreOffice ran to its end but wrote nothing: it could not load the document. Running it
    // again, or with another profile, gives the same answer seconds later.
    documentRefused,
    // LibreOffice ran out of time: the document is too much for it, whatever the profile.
    timedOut,
    // LibreOffice crashed or ended with an error of its own: the profile may be at fault.
    failed,
};

// Runs one conversion with the given profile.
Conversion runConversion(const QString& program, const QString& profile, const QString& input,
                         const QString& outputFolder, const QString& outputPath, int timeoutMs)
{
    // A fresh profile can make LibreOffice set itself up, restart and exit (code 81) without
    // converting; the second run finds the profile ready. Only that exit is run again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                                QStringLiteral("--outdir"), outputFolder, input});
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            return Conversion::timedOut;
        }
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
    QTemporaryDir work;
    if (!work.isValid())
        return std::nullopt;
    const QString input = work.filePath(QStringLiteral("document.doc"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return std::nullopt;
    }
    const QString outputFolder = work.filePath(QStringLiteral("out"));
    const QString outputPath = QDir(outputFolder).filePath(QStringLiteral("document.rtf"));

    // Setting up a profile takes LibreOffice seconds, so one private profile in the cache folder
    // serves every conversion. Two LibreOffice processes on one profile would hand their work to
    // each other, so only the holder of the profile's lock uses it; a conversion that finds it
    // busy (another import, in this process or another) uses a fresh profile of its own instead.
    std::optional<Conversion> conversion;
    const QString shared = profileFolder();
    if (!shared.isEmpty() && QDir().mkpath(shared)) {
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
    const auto flush = [&](bool trim) {
        const QString piece = trim ? run.trimmed() : run;
        if (piece.size() > 19) {
            if (!result.isEmpty())
                result += u'\n';
            result += piece;
        }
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
    if (data.size() > 512 && data.startsWith("\xD0\xCF\x11\xE0")) {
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

Expected<AttributedString, FormatError> LegacyWordReader::read(const QByteArray& data)
{
    if (auto converted = convertWithLibreOffice(data))
        return *converted;
    return recoverText(data);
}

} // namespace mirefell
