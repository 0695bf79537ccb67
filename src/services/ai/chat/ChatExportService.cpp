#include "services/ai/chat/ChatExportService.h"

#include "models/ai/ChatSession.h"

#include "platform/DateStyles.h"

#include "platform/PrivateFolder.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace mirefell::ai {

namespace {

QString isoDate(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODate);
}

// Removes export folders left by earlier runs once they are a day old.
void removeStaleFolders(const QDir& root)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-ChatExportService::staleFolderSeconds);
    const auto folders = root.entryInfoList({QString::fromLatin1(ChatExportService::folderPrefix) + QLatin1Char('*')},
                                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders)
        if (folder.lastModified().toUTC() < limit)
            QDir(folder.absoluteFilePath()).removeRecursively();
}

Expected<QString, ChatExportService::ExportError> writeExport(const QByteArray& data, const QString& filename,
                                                              const QString& temporaryRoot)
{
    using Error = ChatExportService::ExportError;
    QString name = QFileInfo(filename).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("Chat_Export");
    const QString rootPath = temporaryRoot.isEmpty() ? privateTemporaryRoot() : temporaryRoot;
    if (rootPath.isEmpty())
        return Unexpected(Error{Error::Kind::platform,
                                QCoreApplication::translate("ChatExportService", "The folder %1 could not be created.")
                                    .arg(privateTemporaryRootPath())});
    const QDir root(rootPath);
    removeStaleFolders(root);
    const QString folder = root.filePath(QString::fromLatin1(ChatExportService::folderPrefix) + Uuid::make());
    // Private from the start: a chat may hold the manuscript.
    if (!createPrivateFolder(folder))
        return Unexpected(Error{Error::Kind::platform,
                                QCoreApplication::translate("ChatExportService", "The folder %1 could not be created.")
                                    .arg(folder)});
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        const QString message = file.errorString();
        QDir(folder).removeRecursively();
        return Unexpected(Error{Error::Kind::platform, message});
    }
    return path;
}

} // namespace

QString ChatExportService::ExportError::description() const
{
    switch (kind) {
    case Kind::encodingFailed: return QCoreApplication::translate("ChatExportService", "Failed to encode export data");
    case Kind::fileCreationFailed: return QCoreApplication::translate("ChatExportService", "Failed to create export file");
    case Kind::platform: return platformMessage;
    }
    return platformMessage;
}

QString ChatExportService::rawValue(ExportFormat format)
{
    return format == ExportFormat::markdown ? QStringLiteral("md") : QStringLiteral("json");
}

QString ChatExportService::displayName(ExportFormat format)
{
    return format == ExportFormat::markdown ? QStringLiteral("Markdown") : QStringLiteral("JSON");
}

QString ChatExportService::mimeType(ExportFormat format)
{
    return format == ExportFormat::markdown ? QStringLiteral("text/markdown") : QStringLiteral("application/json");
}

QString ChatExportService::formatNumber(qint64 value)
{
    return QLocale().toString(value);
}

QString ChatExportService::formatCurrency(double value)
{
    if (value == 0)
        return QStringLiteral("Free");
    // Two to four fraction digits: 12.5 shows as 12.50, 0.00123 as 0.0012.
    QString digits = QString::number(value, 'f', 4);
    int precision = 4;
    while (precision > 2 && digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
        --precision;
    }
    const QLocale locale;
    const QString symbol = locale.currencySymbol(QLocale::CurrencyIsoCode) == QLatin1String("USD")
        ? locale.currencySymbol(QLocale::CurrencySymbol)
        : QStringLiteral("US$");
    return locale.toCurrencyString(value, symbol, precision);
}

QString ChatExportService::exportAsMarkdown(const QString& title, const QString& provider, const QString& model,
                                            const QDateTime& createdAt, qint64 totalTokens, double totalCost,
                                            const std::vector<Message>& messages)
{
    const QLocale locale;
    const QDateTime created = createdAt.toLocalTime();
    // A heading is one line, whatever line breaks a title was stored with.
    QString text = QStringLiteral("# Chat: ") + ChatSession::oneLineTitle(title);
    // The desktop's long date (no weekday) and short time (no seconds), as in every other export.
    text += QStringLiteral("\n\n**Date:** ") + longDateShortTimeString(created, locale);
    text += QStringLiteral("\n**Provider:** ") + provider + QStringLiteral(" (") + model
        + QStringLiteral(")\n**Total Tokens:** ") + formatNumber(totalTokens) + QStringLiteral(" | **Cost:** ")
        + formatCurrency(totalCost) + QStringLiteral("\n\n---\n");
    for (const Message& message : messages) {
        switch (message.role) {
        case MessageRole::system: text += QStringLiteral("## \u2699\uFE0F System\n"); break;
        case MessageRole::user: text += QStringLiteral("## \U0001F464 User\n"); break;
        case MessageRole::assistant: text += QStringLiteral("## \U0001F916 Assistant\n"); break;
        }
        text += QLatin1Char('*') + shortTimeString(message.timestamp.toLocalTime().time(), locale) + QLatin1Char('*');
        if (message.tokens && *message.tokens > 0)
            text += QStringLiteral(" \u00B7 ") + formatNumber(*message.tokens) + QStringLiteral(" tokens");
        if (message.cost && *message.cost > 0)
            text += QStringLiteral(" \u00B7 ") + formatCurrency(*message.cost);
        text += QStringLiteral("\n\n") + message.content + QStringLiteral("\n\n---\n\n");
    }
    text += QStringLiteral("\n*Exported from Mirefell*\n");
    return text;
}

QByteArray ChatExportService::exportAsJSON(const QString& id, const QString& title, const QString& provider,
                                           const QString& model, const QDateTime& createdAt, qint64 totalTokens,
                                           double totalCost, const std::vector<Message>& messages)
{
    QJsonArray list;
    for (const Message& message : messages) {
        QJsonObject entry{{QStringLiteral("role"), toRaw(message.role)},
                          {QStringLiteral("content"), message.content},
                          {QStringLiteral("timestamp"), isoDate(message.timestamp)}};
        if (message.promptTokens)
            entry.insert(QStringLiteral("promptTokens"), *message.promptTokens);
        if (message.completionTokens)
            entry.insert(QStringLiteral("completionTokens"), *message.completionTokens);
        if (message.cost)
            entry.insert(QStringLiteral("estimatedCost"), *message.cost);
        list.append(entry);
    }
    // QJsonObject keeps its keys sorted, which is the order the document is written in.
    const QJsonObject session{{QStringLiteral("id"), id},
                              {QStringLiteral("title"), title},
                              {QStringLiteral("provider"), provider},
                              {QStringLiteral("model"), model},
                              {QStringLiteral("createdAt"), isoDate(createdAt)},
                              {QStringLiteral("totalTokens"), totalTokens},
                              {QStringLiteral("totalCost"), totalCost},
                              {QStringLiteral("messages"), list}};
    return QJsonDocument(session).toJson(QJsonDocument::Indented);
}

Expected<QString, ChatExportService::ExportError> ChatExportService::exportAsJSONString(
    const QString& id, const QString& title, const QString& provider, const QString& model, const QDateTime& createdAt,
    qint64 totalTokens, double totalCost, const std::vector<Message>& messages)
{
    const QByteArray bytes = exportAsJSON(id, title, provider, model, createdAt, totalTokens, totalCost, messages);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return Unexpected(ExportError{ExportError::Kind::encodingFailed, {}});
    return text;
}

QString ChatExportService::generateFilename(const QString& title, ExportFormat format, const QDate& today)
{
    QString name = title;
    name.remove(QRegularExpression(QStringLiteral("[^a-zA-Z0-9\\s]"), QRegularExpression::UseUnicodePropertiesOption));
    name.replace(QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral("_"));
    return name.left(50) + QLatin1Char('_') + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.')
        + rawValue(format);
}

Expected<QString, ChatExportService::ExportError> ChatExportService::createTemporaryFile(const QString& content,
                                                                                        const QString& filename,
                                                                                        const QString& temporaryRoot)
{
    return writeExport(content.toUtf8(), filename, temporaryRoot);
}

Expected<QString, ChatExportService::ExportError> ChatExportService::createTemporaryFile(const QByteArray& data,
                                                                                        const QString& filename,
                                                                                        const QString& temporaryRoot)
{
    return writeExport(data, filename, temporaryRoot);
}

} // namespace mirefell::ai
