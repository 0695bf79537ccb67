#pragma once

// A strip of quick actions over the selected text: a chip previewing the selection (its first 30
// characters, then "..."), a divider, and one chip per action; choosing a chip hands its task
// to the caller. Scrolls sideways when the chips do not fit.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace mirefell {

class QuickActionChip;

struct QuickAction {
    QString name; // shown on the chip; distinct within one bar
    QString icon; // symbol name
    QString task; // handed to the caller
};

class ImprovedQuickActionsBar : public QWidget {
    Q_OBJECT
public:
    ImprovedQuickActionsBar(const QString& selectedText, std::vector<QuickAction> actions,
                            std::function<void(const QString&)> onAction, QWidget* parent = nullptr);

    QLabel* previewLabel() const { return m_preview; }
    const std::vector<QuickActionChip*>& chips() const { return m_chips; }
    // The first 30 user-perceived characters, and "..." when there are more.
    static QString previewText(const QString& selectedText);

private:
    QLabel* m_preview = nullptr;
    std::vector<QuickActionChip*> m_chips;
};

} // namespace mirefell
