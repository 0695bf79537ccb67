#pragma once

// What a chat surface (the AI panel and the editor's assistant sheet) shows while it has no
// current chat: the assistant's emblem, a greeting and the line-break hint, the setup card while
// missing keys block every provider, the story-tracking requests while a draft is attached, and
// "New Chat". It scrolls when the surface is short. Each surface gives its own look and words.

#include "views/ai/AIStoryTrackingSection.h"

#include <QMargins>
#include <QScrollArea>
#include <QString>

#include <functional>

class QPushButton;

namespace mirefell {

class AIProviderSetupCard;
enum class AIChatTextSize;

class AIChatEmptyState : public QScrollArea {
    Q_OBJECT
public:
    struct Look {
        QMargins margins;
        int emblemDiameter = 100;
        int emblemSymbolSize = 40;
        QString title;
        QString subtitle;
        QMargins subtitleMargins;
        QString hint;
        // Replaces the setup card's own explanation when set.
        QString setupExplanation;
        QMargins setupCardMargins;
        AIStoryTrackingSection::TileRow trackingTiles;
        // Off in a dialog, where Return would otherwise press a focused button.
        bool autoDefaultButtons = true;
        QString name;
        QString titleName;
        QString newChatName;
    };
    struct Actions {
        std::function<void()> showSettings;
        std::function<void(ExtractionType)> track;
        std::function<void()> newChat;
    };

    // `size` is the chat text size of the surface it goes into; it follows later changes of it.
    AIChatEmptyState(const Look& look, AIChatTextSize size, Actions actions, QWidget* parent = nullptr);

    AIProviderSetupCard* setupCard() const { return m_setupCard; }
    AIStoryTrackingSection* trackingSection() const { return m_tracking; }
    QPushButton* newChatButton() const { return m_newChat; }

private:
    AIProviderSetupCard* m_setupCard = nullptr;
    AIStoryTrackingSection* m_tracking = nullptr;
    QPushButton* m_newChat = nullptr;
};

} // namespace mirefell
