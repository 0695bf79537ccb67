#pragma once
// The setup troubleshooting card: the troubleshooting notes of one diagnostic snapshot, each with
// its title, why it failed and the next steps, as the diagnostics word them. Without notes it
// says that nothing needs attention.

#include "services/ai/providers/AISetupSupport.h"

#include <QFrame>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace mirefell {

class AISetupTroubleshootingCard : public QFrame {
    Q_OBJECT
public:
    explicit AISetupTroubleshootingCard(QWidget* parent = nullptr);

    void setNotes(const std::vector<ai::AISetupTroubleshootingNote>& notes);
    const std::vector<ai::AISetupTroubleshootingNote>& notes() const { return m_notes; }
    // Every text the card shows, in order (for the author's assistive tools and for tests).
    QStringList shownTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ai::AISetupTroubleshootingNote> m_notes;
    QLabel* m_heading;
    QLabel* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
};

} // namespace mirefell
