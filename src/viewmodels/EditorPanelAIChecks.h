#pragma once
// The AI checks of one proofing panel: the switches "AISettings.useAISpelling" and
// "AISettings.useAIGrammar", and the failures of the AI services behind them. Both switches read
// on while never set; the analysis reads them off until then, so no text reaches a provider
// before the author has set a switch.
//
// GUI thread only.

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class AIGrammarService;
class AISpellingService;
class Settings;

class EditorPanelAIChecks : public QObject {
    Q_OBJECT
public:
    explicit EditorPanelAIChecks(Settings& settings, QObject* parent = nullptr);

    // The AI services whose failures the panel shows (none: the switches still store their keys).
    void setServices(AISpellingService* spelling, AIGrammarService* grammar);
    bool useAISpelling() const;
    bool useAIGrammar() const;
    // Changing a switch stores it; `switched` then asks for a new analysis.
    void setUseAISpelling(bool on);
    void setUseAIGrammar(bool on);
    // The failure of an AI check while its switch is on.
    std::optional<QString> spellingUnavailable() const;
    std::optional<QString> grammarUnavailable() const;

signals:
    // What the panel shows of the checks changed (a switch, a service, a failure).
    void changed();
    // A switch changed: the text is to be analysed again.
    void switched();

private:
    Settings& m_settings;
    AISpellingService* m_spelling = nullptr;
    AIGrammarService* m_grammar = nullptr;
    std::vector<QMetaObject::Connection> m_observers;
};

} // namespace mirefell
