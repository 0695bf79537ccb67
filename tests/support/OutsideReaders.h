#pragma once
// Runs the outside readers installed for the tests (pandoc, LibreOffice) on a file and returns
// the plain text they see, so tests can check that other programs read what we write.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QFileInfo>

#include <optional>

namespace mirefell::test {

inline std::optional<QString> runForOutput(const QString& program, const QStringList& arguments,
                                           int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// `pandoc -f FORMAT -t plain`.
inline std::optional<QString> pandocPlainText(const QString& path, const QString& format)
{
    return runForOutput(QStringLiteral("pandoc"),
                        {QStringLiteral("-f"), format, QStringLiteral("-t"), QStringLiteral("plain"),
                         QStringLiteral("--wrap=none"), path});
}

// LibreOffice headless conversion to UTF-8 text, with a private profile so parallel runs do
// not share one.
inline std::optional<QString> libreOfficeText(const QString& path)
{
    QTemporaryDir work;
    if (!work.isValid())
        return std::nullopt;
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    const auto out = runForOutput(QStringLiteral("soffice"),
                                  {QStringLiteral("-env:UserInstallation=") + profile,
                                   QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                   QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
                                   work.path(), path});
    if (!out)
        return std::nullopt;
    QFile file(QDir(work.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// LibreOffice headless conversion of `path` to `format` ("pdf", "docx", ...) into `outDir`;
// the converted file's path.
inline std::optional<QString> libreOfficeConvert(const QString& path, const QString& format, const QString& outDir)
{
    QTemporaryDir work;
    if (!work.isValid())
        return std::nullopt;
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
    if (!runForOutput(QStringLiteral("soffice"),
                      {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                       QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, path}))
        return std::nullopt;
    const QString converted = QDir(outDir).filePath(QFileInfo(path).completeBaseName() + u'.' + format);
    if (!QFileInfo::exists(converted))
        return std::nullopt;
    return converted;
}

// The text of one page of a PDF (pdftotext, layout kept), pages counted from 1.
inline std::optional<QString> pdfPageText(const QString& pdf, int page)
{
    return runForOutput(QStringLiteral("pdftotext"),
                        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                         QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Blanks and line breaks collapsed, for comparing text across programs that lay it out apart.
inline QString collapsedWhitespace(QString text)
{
    text.remove(QChar(0x0C)).remove(QChar::ObjectReplacementCharacter);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace mirefell::test
