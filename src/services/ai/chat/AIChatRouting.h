#pragma once

// Who answers a chat's turn. The on-device model when the author prefers it (or asks a series for
// quotes) and it is available, else the configured provider, model and endpoint; the label that
// names the one answering, the notice that a request leaves the device, and how a provider's
// failure is told. It also decides which turns about an open book the series chat takes.
//
// Main thread only.

#include "services/ai/chat/AIChatTurnTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace mirefell {

class DocumentManager;
class ParagraphIndexDatabase;

namespace ai {

class AIChatSessions;
class AIServiceManager;
class ChatModelChoice;

class AIChatRouting : public QObject {
    Q_OBJECT

public:
    AIChatRouting(AIChatSessions& sessions, AIServiceManager& serviceManager, OnDeviceChatClient onDeviceChat,
                  ChatModelChoice& models, QObject* parent = nullptr);
    ~AIChatRouting() override;

    const OnDeviceChatClient& onDeviceChat() const { return m_onDeviceChat; }
    bool onDeviceAvailable() const { return m_onDeviceChat.isAvailable && m_onDeviceChat.isAvailable(); }
    // Before a turn chooses its way the model is asked again: one found available (a server
    // stopped since the last look is found gone), and one found unavailable (a server started
    // since is found), the latter at most once in a short while so that the steps of one turn
    // do not each wait for it.
    QCoro::Task<void> refreshOnDeviceAvailability();
    bool prefersOnDeviceChat() const;
    // Whether the on-device model answers the next turn: preferred and available.
    // Series questions can go to the quote lookup, which runs on the on-device model.
    bool canUseSeriesQuoteLookup() const { return onDeviceAvailable(); }
    bool answersOnDevice() const { return prefersOnDeviceChat() && onDeviceAvailable(); }
    std::optional<ConfiguredChatTarget> configuredChatTarget() const;
    bool usesRelay() const;

    // The one answering: the turn in progress names its own, else the one the next turn takes.
    QString chatProviderLabel() const;
    void setActiveLabel(const std::optional<QString>& value);
    // The scope or the settings changed what the next turn takes.
    void nextTurnChanged() { emit chatProviderLabelChanged(); }

    const std::optional<ChatProviderNotice>& notice() const { return m_notice; }
    void setNotice(const std::optional<ChatProviderNotice>& value);
    void dismissNotice(const QUuid& id);
    // Tells the author that the turn goes to `target` when it leaves the device or has a reason.
    void showConfiguredChatNotice(const ConfiguredChatTarget& target, const std::optional<QString>& reason,
                                  bool includesManuscript);

    bool forceSeriesSearch() const { return m_forceSeriesSearch; }
    void setForceSeriesSearch(bool value);
    bool seriesQuoteLookup() const { return m_seriesQuoteLookup; }
    void setSeriesQuoteLookup(bool value);

    // The series whose chat takes a turn written in the open book's chat: the message concerns
    // the series, another book of it, or its statistics or openings. None without the library or
    // the paragraph index the series is searched in. Deterministic; asks no model.
    std::optional<QString> seriesForOpenDocumentTurn(const QString& text, DocumentManager* seriesDocuments,
                                                     ParagraphIndexDatabase* seriesIndex) const;

signals:
    void chatProviderLabelChanged();
    void chatProviderNoticeChanged();
    void forceSeriesSearchChanged();
    void seriesQuoteLookupChanged();

private:
    AIChatSessions& m_sessions;
    AIServiceManager& m_serviceManager;
    OnDeviceChatClient m_onDeviceChat;
    bool m_forceSeriesSearch = false;
    bool m_seriesQuoteLookup = false;
    std::optional<QString> m_activeLabel;
    std::optional<ChatProviderNotice> m_notice;
    QElapsedTimer m_sinceRefresh;
};

} // namespace ai
} // namespace mirefell
