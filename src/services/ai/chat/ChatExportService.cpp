/*
 * Turns a chat into a Markdown transcript or a JSON document, reads the JSON back, and writes
 * either kind of output into a folder of its own. The JSON path goes through one session structure
 * in both directions: the writer leaves absent optional values out, and the reader checks key by
 * key and stops at the first bad one. Markdown is built straight from the messages with the
 * locale's formats and is not read back. Writing a file first clears out old export folders, then
 * creates a new one, and removes that one again if the write fails. Failures come back as values,
 * with the path or text on success.
 */
#include "services/ai/chat/ChatExportService.h"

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

#include <cmath>

namespace mirefell::ai {

namespace {

// Converting to UTC first is what gives the text its "Z". The format has no milliseconds, so a
// time ending in 12:00:00.750 is written as 12:00:00Z and does not compare equal once read back.
QString isoDate(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODate);
}

// One message serves a missing key and a value of the wrong type; the key is inserted
// untranslated, as it stands in the document.
QString missingKey(const QString& key)
{
    return QCoreApplication::translate("ChatExportService", "The chat export has no valid \u201c%1\u201d.").arg(key);
}

// The value of a key of the export: a required key must be there with its type; an optional
// one may be missing or null, but not of another type.
using ExportRead = Expected<void, QString>;

ExportRead readText(const QJsonObject& object, const QString& key, QString& out)
{
    const QJsonValue value = object.value(key);
    // A missing key yields an undefined value, which is not a string either, so this one test
    // covers missing, null and wrongly typed. An empty string passes.
    if (!value.isString())
        return Unexpected(missingKey(key));
    out = value.toString();
    return {};
}

ExportRead readDate(const QJsonObject& object, const QString& key, QDateTime& out)
{
    QString text;
    if (auto read = readText(object, key, text); !read)
        return read;
    // The output is assigned before it is checked, so after a failure it holds an invalid date and
    // must not be used.
    out = QDateTime::fromString(text, Qt::ISODate);
    if (!out.isValid())
        return Unexpected(missingKey(key));
    return {};
}

// A JSON number that is a whole number within the signed 64-bit range.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The upper bound is exclusive because 2^63 itself is exact as a double but one too large for
    // the signed type. 5.0 passes, 5.5 fails the floor comparison.
    if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    // Read again as an integer rather than cast from the double, which cannot hold every whole
    // number above 2^53: 9007199254740993 would become 9007199254740992.
    return value.toInteger();
}

ExportRead readOptionalInteger(const QJsonObject& object, const QString& key, std::optional<qint64>& out)
{
    const QJsonValue value = object.value(key);
    // Returns success without touching the output, so the caller has to pass in an optional that
    // is still empty.
    if (value.isUndefined() || value.isNull())
        return {};
    out = wholeNumber(value);
    // A value that is present but not whole, such as 1.5 or "7", fails the whole read instead of
    // being dropped as if it were absent.
    if (!out)
        return Unexpected(missingKey(key));
    return {};
}

// Stops at the first bad key and returns only its error, so a caller does not get a half-filled
// session. Keys that are not asked for are ignored.
Expected<ChatExportService::ExportedSession, QString> readExportedSession(const QJsonObject& object)
{
    ChatExportService::ExportedSession session;
    // Each key is paired with a pointer to the field it fills. The order here decides which key is
    // named when several are bad.
    for (const auto& [key, out] : {std::pair{QStringLiteral("id"), &session.id}, {QStringLiteral("title"), &session.title},
                                   {QStringLiteral("provider"), &session.provider}, {QStringLiteral("model"), &session.model}})
        if (auto read = readText(object, key, *out); !read)
            return Unexpected(read.error());
    if (auto read = readDate(object, QStringLiteral("createdAt"), session.createdAt); !read)
        return Unexpected(read.error());
    // The key is required: an undefined value is not a number, so a missing key ends in the same
    // error as a fraction.
    const auto totalTokens = wholeNumber(object.value(QStringLiteral("totalTokens")));
    if (!totalTokens)
        return Unexpected(missingKey(QStringLiteral("totalTokens")));
    session.totalTokens = *totalTokens;
    const QJsonValue totalCost = object.value(QStringLiteral("totalCost"));
    // JSON has a single number type, so a whole 0 is accepted here just as 0.25 is.
    if (!totalCost.isDouble())
        return Unexpected(missingKey(QStringLiteral("totalCost")));
    session.totalCost = totalCost.toDouble();
    const QJsonValue messages = object.value(QStringLiteral("messages"));
    if (!messages.isArray())
        return Unexpected(missingKey(QStringLiteral("messages")));
    for (const QJsonValue& entry : messages.toArray()) {
        // An entry that is not an object is reported under the list's key. Errors inside an entry
        // name the inner key, without the position of the message.
        if (!entry.isObject())
            return Unexpected(missingKey(QStringLiteral("messages")));
        const QJsonObject m = entry.toObject();
        ChatExportService::ExportedMessage message;
        if (auto read = readText(m, QStringLiteral("role"), message.role); !read)
            return Unexpected(read.error());
        if (auto read = readText(m, QStringLiteral("content"), message.content); !read)
            return Unexpected(read.error());
        if (auto read = readDate(m, QStringLiteral("timestamp"), message.timestamp); !read)
            return Unexpected(read.error());
        if (auto read = readOptionalInteger(m, QStringLiteral("promptTokens"), message.promptTokens); !read)
            return Unexpected(read.error());
        if (auto read = readOptionalInteger(m, QStringLiteral("completionTokens"), message.completionTokens); !read)
            return Unexpected(read.error());
        const QJsonValue cost = m.value(QStringLiteral("estimatedCost"));
        // Follows the rule of the optional integers, except that fractions are allowed: missing or
        // null leaves the cost empty, another type fails.
        if (cost.isDouble())
            message.estimatedCost = cost.toDouble();
        else if (!cost.isUndefined() && !cost.isNull())
            return Unexpected(missingKey(QStringLiteral("estimatedCost")));
        session.messages.push_back(std::move(message));
    }
    return session;
}

// Removes export folders left by earlier runs once they are a day old.
void removeStaleFolders(const QDir& root)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-ChatExportService::staleFolderSeconds);
    // The prefix limits the deletion to export folders, since the root may hold other things.
    // Symbolic links are filtered out, so a link bearing the prefix is not followed and emptied.
    const auto folders = root.entryInfoList({QString::fromLatin1(ChatExportService::folderPrefix) + QLatin1Char('*')},
                                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    // The result of a removal is not looked at: a folder that cannot be deleted does not stop the
    // new export and is tried again at the next one.
    for (const QFileInfo& folder : folders)
        if (folder.lastModified().toUTC() < limit)
            QDir(folder.absoluteFilePath()).removeRecursively();
}

Expected<QString, ChatExportService::ExportError> writeExport(const QByteArray& data, const QString& filename,
                                                              const QString& temporaryRoot)
{
    using Error = ChatExportService::ExportError;
    // Only the last path component is kept, so a name cannot lead out of the export folder:
    // "../a/Chat.md" becomes "Chat.md". "notes/" leaves nothing, and "." and ".." name folders, so
    // these take the fallback name, which has no extension.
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
    // A fresh identifier for each export keeps two exports with the same file name from
    // overwriting each other.
    const QString folder = root.filePath(QString::fromLatin1(ChatExportService::folderPrefix) + Uuid::make());
    // Private from the start: a chat may hold the manuscript.
    if (!createPrivateFolder(folder))
        return Unexpected(Error{Error::Kind::platform,
                                QCoreApplication::translate("ChatExportService", "The folder %1 could not be created.")
                                    .arg(folder)});
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    // The steps run left to right and stop at the first failure. A failed write returns -1, which
    // differs from the size just as a short write does. The file appears under its final name only
    // at the commit, so no partial export is found there.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        // The error text is copied before the clean-up. The folder was made for this one file, so
        // it goes as a whole.
        const QString message = file.errorString();
        QDir(folder).removeRecursively();
        return Unexpected(Error{Error::Kind::platform, message});
    }
    return path;
}

} // namespace

QString ChatExportService::ExportError::description() const
{
    // The first two kinds have fixed texts and ignore the platform message; the third passes it on
    // as it is.
    switch (kind) {
    case Kind::encodingFailed: return QCoreApplication::translate("ChatExportService", "Failed to encode export data");
    case Kind::fileCreationFailed: return QCoreApplication::translate("ChatExportService", "Failed to create export file");
    case Kind::platform: return platformMessage;
    }
    return platformMessage;
}

QString ChatExportService::rawValue(ExportFormat format)
{
    return ::mirefell::toRaw<ExportFormat>(format);
}

std::optional<ChatExportService::ExportFormat> ChatExportService::formatFromRawValue(const QString& raw)
{
    return ::mirefell::fromRaw<ExportFormat>(raw);
}

std::vector<ChatExportService::ExportFormat> ChatExportService::allFormats()
{
    return ::mirefell::allCases<ExportFormat>();
}

QString ChatExportService::displayName(ExportFormat format)
{
    // The leading :: is needed: an unqualified call would find this method, which hides the
    // function template of the same name.
    return ::mirefell::displayName<ExportFormat>(format);
}

QString ChatExportService::mimeType(ExportFormat format)
{
    return format == ExportFormat::markdown ? QStringLiteral("text/markdown") : QStringLiteral("application/json");
}

QString ChatExportService::formatNumber(qint64 value)
{
    // Uses the default locale's digits and grouping: 12345 reads "12,345" in US English.
    return QLocale().toString(value);
}

QString ChatExportService::formatCurrency(double value)
{
    // Only an exact zero is free. A tiny cost such as 0.00004 rounds to "0.0000", loses two zeros
    // below and is shown as 0.00.
    if (value == 0)
        return QStringLiteral("Free");
    // Two to four fraction digits: 12.5 shows as 12.50, 0.00123 as 0.0012.
    QString digits = QString::number(value, 'f', 4);
    int precision = 4;
    // The digits serve only to count the decimals; the amount is formatted from the value itself
    // at the end. 0.125 becomes "0.1250", drops one zero and stops at three decimals.
    while (precision > 2 && digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
        --precision;
    }
    const QLocale locale;
    // The amounts are US dollars whatever the locale. The locale's own symbol is taken only if its
    // currency is the US dollar; elsewhere "US$" keeps the amount from being read as local money.
    const QString symbol = locale.currencySymbol(QLocale::CurrencyIsoCode) == QLatin1String("USD")
        ? locale.currencySymbol(QLocale::CurrencySymbol)
        : QStringLiteral("US$");
    return locale.toCurrencyString(value, symbol, precision);
}

// Builds a heading, a block of totals, then one section per message in the order given. Apart from
// the heading's line breaks, texts go in unescaped, so Markdown inside a message stays Markdown.
QString ChatExportService::exportAsMarkdown(const QString& title, const QString& provider, const QString& model,
                                            const QDateTime& createdAt, qint64 totalTokens, double totalCost,
                                            const std::vector<Message>& messages)
{
    const QLocale locale;
    const QDateTime created = createdAt.toLocalTime();
    // A heading is one line: a title stored with line breaks is joined onto it, each run of
    // breaks read as one space; nothing else of the title changes.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}\\x{85}\\v\\f]+"));
    QString heading = title;
    // A run is replaced as a whole: "Part\r\nOne" becomes "Part One" with one space.
    heading.replace(breaks, QStringLiteral(" "));
    QString text = QStringLiteral("# Chat: ") + heading;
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
        // Zero and absent are both left out here, whereas the JSON document keeps a zero. The cost
        // below follows the same rule, so no message is marked as free.
        if (message.tokens && *message.tokens > 0)
            text += QStringLiteral(" \u00B7 ") + formatNumber(*message.tokens) + QStringLiteral(" tokens");
        if (message.cost && *message.cost > 0)
            text += QStringLiteral(" \u00B7 ") + formatCurrency(*message.cost);
        // The blank line before the dashes matters: dashes directly under a line of text would
        // turn that text into a heading in Markdown.
        text += QStringLiteral("\n\n") + message.content + QStringLiteral("\n\n---\n\n");
    }
    text += QStringLiteral("\n*Exported from Mirefell*\n");
    return text;
}

QByteArray ChatExportService::exportAsJSON(const QString& id, const QString& title, const QString& provider,
                                           const QString& model, const QDateTime& createdAt, qint64 totalTokens,
                                           double totalCost, const std::vector<Message>& messages)
{
    // The values are matched to the fields by position. The first four are all strings, so a swap
    // would compile and silently put them under the wrong keys.
    ExportedSession session{id, title, provider, model, createdAt, totalTokens, totalCost, {}};
    session.messages.reserve(messages.size());
    // The combined token count of a message is not carried over; the document has only the prompt
    // and completion counts.
    for (const Message& message : messages)
        session.messages.push_back({toRaw(message.role), message.content, message.timestamp, message.promptTokens,
                                    message.completionTokens, message.cost});
    return session.toJSON();
}

QByteArray ChatExportService::ExportedSession::toJSON() const
{
    QJsonArray list;
    for (const ExportedMessage& message : messages) {
        QJsonObject entry{{QStringLiteral("role"), message.role},
                          {QStringLiteral("content"), message.content},
                          {QStringLiteral("timestamp"), isoDate(message.timestamp)}};
        // The key is inserted only when there is a value, so the document holds no nulls and a
        // count of 0 stays distinct from none.
        if (message.promptTokens)
            entry.insert(QStringLiteral("promptTokens"), *message.promptTokens);
        if (message.completionTokens)
            entry.insert(QStringLiteral("completionTokens"), *message.completionTokens);
        if (message.estimatedCost)
            entry.insert(QStringLiteral("estimatedCost"), *message.estimatedCost);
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

Expected<ChatExportService::ExportedSession, QString> ChatExportService::ExportedSession::fromJSON(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // An array at the top level is valid JSON but is refused here, before any key is read.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return Unexpected(QCoreApplication::translate("ChatExportService", "The chat export is not a JSON object."));
    return readExportedSession(document.object());
}

Expected<QString, ChatExportService::ExportError> ChatExportService::exportAsJSONString(
    const QString& id, const QString& title, const QString& provider, const QString& model, const QDateTime& createdAt,
    qint64 totalTokens, double totalCost, const std::vector<Message>& messages)
{
    const QByteArray bytes = exportAsJSON(id, title, provider, model, createdAt, totalTokens, totalCost, messages);
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // Has to follow the assignment to a string above, because the decoding runs in that
    // conversion; before it there would be no error to see.
    if (decoder.hasError())
        return Unexpected(ExportError{ExportError::Kind::encodingFailed, {}});
    return text;
}

QString ChatExportService::generateFilename(const QString& title, ExportFormat format, const QDate& today)
{
    QString name = title;
    // Comes before the spaces are replaced, since the underscore is itself outside the kept set
    // and would be removed. "Act 1: The End" becomes "Act 1 The End", then "Act_1_The_End".
    name.remove(QRegularExpression(QStringLiteral("[^a-zA-Z0-9\\s]"), QRegularExpression::UseUnicodePropertiesOption));
    name.replace(QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral("_"));
    // Only the title part is cut to 50; the date and extension come on top. What is left by now is
    // plain ASCII, so the cut cannot split a character. A title with no kept characters gives a
    // name that starts with the underscore.
    return name.left(50) + QLatin1Char('_') + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.')
        + rawValue(format);
}

Expected<QString, ChatExportService::ExportError> ChatExportService::createTemporaryFile(const QString& content,
                                                                                        const QString& filename,
                                                                                        const QString& temporaryRoot)
{
    // Text is written as UTF-8; the overload for bytes writes them unchanged. Both share the same
    // folder and clean-up steps.
    return writeExport(content.toUtf8(), filename, temporaryRoot);
}

Expected<QString, ChatExportService::ExportError> ChatExportService::createTemporaryFile(const QByteArray& data,
                                                                                        const QString& filename,
                                                                                        const QString& temporaryRoot)
{
    return writeExport(data, filename, temporaryRoot);
}

} // namespace mirefell::ai
