/*
 * Hands the main window's state to other surfaces through a single instance, with a
 * willChange/changed pair around each stored property. A call to update() raises six such pairs,
 * so a listener reacting to an early one still reads old values in the later fields. The two
 * handlers change without a signal.
 */
#include "viewmodels/chat/AIAssistantWindowContextStore.h"

#include "viewmodels/chat/AIChatCoordinator.h"

namespace mirefell {

AIAssistantWindowContextStore& AIAssistantWindowContextStore::shared()
{
    // Created on first use and never released.
    static auto* store = new AIAssistantWindowContextStore;
    return *store;
}

template <class T>
void AIAssistantWindowContextStore::publish(T& field, const T& value)
{
    emit willChange();
    field = value;
    emit changed();
}

AIChatCoordinator* AIAssistantWindowContextStore::coordinator() const
{
    return m_coordinator.data();
}

// Written out instead of calling publish() because the field is a QPointer and the argument a raw
// pointer. The QPointer makes coordinator() return null once the coordinator is destroyed.
void AIAssistantWindowContextStore::setCoordinator(AIChatCoordinator* coordinator)
{
    emit willChange();
    m_coordinator = coordinator;
    emit changed();
}

void AIAssistantWindowContextStore::update(const std::optional<QString>& documentId,
                                           const std::optional<QString>& seriesId,
                                           const std::optional<QString>& documentContext,
                                           const std::optional<QString>& selectedText,
                                           DocumentManager* seriesDocuments, const QSet<QUuid>& seriesMemberIDs,
                                           CitationOpener citationOpener)
{
    publish(m_documentId, documentId);
    publish(m_seriesId, seriesId);
    publish(m_documentContext, documentContext);
    publish(m_selectedText, selectedText);
    // Stored before the last two signals, so their listeners already find the new handler.
    openSeriesCitation = std::move(citationOpener);
    publish(m_seriesDocuments, seriesDocuments);
    publish(m_seriesMemberIDs, seriesMemberIDs);
}

void AIAssistantWindowContextStore::setWindowVisible(bool visible)
{
    publish(m_isWindowVisible, visible);
}

void AIAssistantWindowContextStore::reset()
{
    setCoordinator(nullptr);
    update(std::nullopt, std::nullopt, std::nullopt, std::nullopt, nullptr, {}, {});
    setWindowVisible(false);
    openLibraryItem = {};
}

} // namespace mirefell
