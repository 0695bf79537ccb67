#pragma once

// One chat session as a document to keep or share: a Markdown transcript or a JSON document,
// a file name for it, and a private folder of its own under the temporary directory to write it
// into. Stateless.

#include "services/ai/providers/AIServiceTypes.h"

#include "platform/Expected.h"
#include "platform/RawEnum.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell::ai {

class ChatExportService {
public:
    ChatExportService() = delete;

    // The raw value is also the file extension.
    enum class ExportFormat { markdown, json };
    static QString rawValue(ExportFormat format);
    // Exactly "md" or "json"; nothing else names a format.
    static std::optional<ExportFormat> formatFromRawValue(const QString& raw);
    // Markdown, then JSON.
    static std::vector<ExportFormat> allFormats();
    static QString displayName(ExportFormat format);
    static QString mimeType(ExportFormat format);

    struct Message {
        MessageRole role = MessageRole::user;
        QString content;
        QDateTime timestamp;
        std::optional<qint64> tokens;
        std::optional<qint64> promptTokens;
        std::optional<qint64> completionTokens;
        std::optional<double> cost;
    };

    // One message of the JSON document. The three optional keys are left out when absent.
    struct ExportedMessage {
        QString role; // "system", "user" or "assistant"
        QString content;
        QDateTime timestamp;
        std::optional<qint64> promptTokens;
        std::optional<qint64> completionTokens;
        std::optional<double> estimatedCost;
        bool operator==(const ExportedMessage&) const = default;
    };

    // The JSON document of one chat: written by exportAsJSON, and read back by fromJSON, which
    // requires every key but the three optional ones of a message.
    struct ExportedSession {
        QString id;
        QString title;
        QString provider;
        QString model;
        QDateTime createdAt;
        qint64 totalTokens = 0;
        double totalCost = 0;
        std::vector<ExportedMessage> messages;
        bool operator==(const ExportedSession&) const = default;

        // Pretty-printed, the keys of every object sorted, dates as UTC to the second with "Z".
        QByteArray toJSON() const;
        static Expected<ExportedSession, QString> fromJSON(const QByteArray& bytes);
    };

    struct ExportError {
        enum class Kind { encodingFailed, fileCreationFailed, platform };
        Kind kind = Kind::platform;
        QString platformMessage;
        QString description() const;
    };

    // The folders of exports older than this are removed when a new export is written.
    static constexpr qint64 staleFolderSeconds = 24 * 60 * 60;
    static constexpr const char* folderPrefix = "Mirefell_ChatExport_";

    static QString exportAsMarkdown(const QString& title, const QString& provider, const QString& model,
                                    const QDateTime& createdAt, qint64 totalTokens, double totalCost,
                                    const std::vector<Message>& messages);
    static QByteArray exportAsJSON(const QString& id, const QString& title, const QString& provider,
                                   const QString& model, const QDateTime& createdAt, qint64 totalTokens,
                                   double totalCost, const std::vector<Message>& messages);
    static Expected<QString, ExportError> exportAsJSONString(const QString& id, const QString& title,
                                                             const QString& provider, const QString& model,
                                                             const QDateTime& createdAt, qint64 totalTokens,
                                                             double totalCost, const std::vector<Message>& messages);
    static QString generateFilename(const QString& title, ExportFormat format, const QDate& today = QDate::currentDate());
    // Writes into a new private folder (owner only) under `temporaryRoot` (the program's private
    // temporary folder when empty) and returns the file's path; earlier export folders past their day go.
    static Expected<QString, ExportError> createTemporaryFile(const QString& content, const QString& filename,
                                                              const QString& temporaryRoot = QString());
    static Expected<QString, ExportError> createTemporaryFile(const QByteArray& data, const QString& filename,
                                                              const QString& temporaryRoot = QString());

    static QString formatNumber(qint64 value);
    static QString formatCurrency(double value);
};

} // namespace mirefell::ai

namespace mirefell {
template <>
struct EnumTable<ai::ChatExportService::ExportFormat> {
    static constexpr EnumCase<ai::ChatExportService::ExportFormat> cases[] = {
        {ai::ChatExportService::ExportFormat::markdown, "md", "Markdown"},
        {ai::ChatExportService::ExportFormat::json, "json", "JSON"},
    };
};
} // namespace mirefell
