#pragma once

// The small card above a chat's message field that says whether the next message carries the
// draft, lets the author switch that for the next message, and warns when the chat's copy of
// the draft is missing, out of date, being rebuilt or bypassed, with a button to rebuild it.
// It is a view of the values its host passes: it keeps nothing, calls back for both actions
// and changes only when the host passes new values.

#include "services/ai/chat/AIChatTurnTypes.h"

#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace mirefell {

class AICapsuleButton;
class ThemeLabel;

class AIContextUsageCard : public QWidget {
    Q_OBJECT
public:
    struct Values {
        bool isIncludingContext = false;
        bool hasDocumentContext = false;
        DocumentContextStatus status;
        bool showsPrimaryToggle = true;
        std::function<void()> onToggleInclusion;
        std::function<void()> onRefresh;
        bool canRefresh = false;
    };

    explicit AIContextUsageCard(QWidget* parent = nullptr);
    explicit AIContextUsageCard(Values values, QWidget* parent = nullptr);

    void setValues(Values values);
    const Values& values() const { return m_values; }

    // Texts of the card, shared with the hosts' tests.
    static QString inclusionHelpText(bool hasDocumentContext, bool isIncludingContext);
    static QString statusText(const DocumentContextStatus& status);
    static QString statusHelpText(const DocumentContextStatus& status);

    // Parts, for tests; null when not shown.
    AICapsuleButton* toggleChip() const;
    QLabel* headerLabel() const;
    QWidget* statusRow() const;
    QLabel* statusLabel() const;
    QPushButton* refreshButton() const;
    // The refresh button sits under the status label (the row was too narrow for both).
    bool isStatusStacked() const { return m_stacked; }
    // Whether the card has any row at all.
    bool hasRows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeStatusRow();

    Values m_values;
    AICapsuleButton* m_toggle = nullptr;
    ThemeLabel* m_header = nullptr;
    QWidget* m_statusRow = nullptr;
    QGridLayout* m_statusLayout = nullptr;
    ThemeLabel* m_status = nullptr;
    QWidget* m_statusIcon = nullptr;
    QPushButton* m_refresh = nullptr;
    bool m_stacked = false;
};

} // namespace mirefell
