/*
 * Reads and writes the two AI switches through the settings object and reports the error text of
 * the AI services behind them. Nothing is cached here: each getter asks the settings or the
 * service again, and `changed` tells listeners when to do so. A setter stores first and then emits
 * `changed` before `switched`, so a listener that starts an analysis from either signal finds the
 * new value in place.
 */
#include "viewmodels/EditorPanelAIChecks.h"

#include "platform/Settings.h"
#include "platform/preferences/ProofreadingPreferences.h"
#include "services/proofreading/AIGrammarService.h"
#include "services/proofreading/AISpellingService.h"

namespace mirefell {

EditorPanelAIChecks::EditorPanelAIChecks(Settings& settings, QObject* parent) : QObject(parent), m_settings(settings)
{
}

void EditorPanelAIChecks::setServices(AISpellingService* spelling, AIGrammarService* grammar)
{
    // Without this, handing over the same service twice would emit `changed` twice for one error.
    for (const auto& connection : m_observers)
        disconnect(connection);
    m_observers.clear();
    m_spelling = spelling;
    m_grammar = grammar;
    if (spelling)
        m_observers.push_back(connect(spelling, &AISpellingService::errorMessageChanged, this, &EditorPanelAIChecks::changed));
    if (grammar)
        m_observers.push_back(connect(grammar, &AIGrammarService::errorMessageChanged, this, &EditorPanelAIChecks::changed));
    emit changed();
}

bool EditorPanelAIChecks::useAISpelling() const
{
    return ProofreadingPreferences::useAISpelling.value(m_settings);
}

bool EditorPanelAIChecks::useAIGrammar() const
{
    return ProofreadingPreferences::useAIGrammar.value(m_settings);
}

void EditorPanelAIChecks::setUseAISpelling(bool on)
{
    // The value read may be only the default, so an equal but unstored choice is still written and
    // announced.
    if (on == useAISpelling() && ProofreadingPreferences::useAISpelling.isStored(m_settings))
        return;
    ProofreadingPreferences::useAISpelling.setValue(m_settings, on);
    emit changed();
    emit switched();
}

void EditorPanelAIChecks::setUseAIGrammar(bool on)
{
    if (on == useAIGrammar() && ProofreadingPreferences::useAIGrammar.isStored(m_settings))
        return;
    ProofreadingPreferences::useAIGrammar.setValue(m_settings, on);
    emit changed();
    emit switched();
}

std::optional<QString> EditorPanelAIChecks::spellingUnavailable() const
{
    // An error is withheld while the switch is off.
    if (!m_spelling || !useAISpelling())
        return std::nullopt;
    return m_spelling->errorMessage();
}

std::optional<QString> EditorPanelAIChecks::grammarUnavailable() const
{
    if (!m_grammar || !useAIGrammar())
        return std::nullopt;
    return m_grammar->errorMessage();
}

} // namespace mirefell
