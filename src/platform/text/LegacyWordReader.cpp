#include "platform/text/LegacyWordReader.h"

#include "platform/text/RtfReader.h"
#include "platform/text/TextEncodings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // A fresh profile can make LibreOffice set itself up, restart and exit (code 81) without
    // converting; the second run finds the profile ready.
    const QString outputPath = QDir(work.filePath(QStringLiteral("out"))).filePath(QStringLiteral("document.rtf"));
    for (int attempt = 0; attempt < 2 && !QFileInfo::exists(outputPath); ++attempt) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {QStringLiteral("-env:UserInstallation=")
                                    + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                                QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                                QStringLiteral("--outdir"), work.filePath(QStringLiteral("out")), input});
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        if (process.exitCode() != 0 && process.exitCode() != 81)
            return std::nullopt;
    }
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
