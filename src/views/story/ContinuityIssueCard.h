#pragma once

#include "views/components/StoryBibleCardContent.h"

#include "theme/ThemeColor.h"

#include <QWidget>

#include <functional>

namespace mirefell {

class PlainTextButton;
class ThemeLabel;

// One continuity issue: its kind and severity, the description, the chapter where the
// established value was found (with "Go to Issue" when the screen can navigate there), and
// the suggested fix on a green-tinted panel.
class ContinuityIssueCard : public QWidget {
    Q_OBJECT
public:
    ContinuityIssueCard(const ContinuityIssueContent& issue, std::function<void()> onNavigate = {},
                        QWidget* parent = nullptr);

    const ContinuityIssueContent& issue() const { return m_issue; }
    ThemeColor severityColor() const;
    // Present only when shown.
    ThemeLabel* chapterLabel() const { return m_chapter; }
    PlainTextButton* navigateButton() const { return m_navigate; }
    QWidget* suggestionPanel() const { return m_suggestion; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ContinuityIssueContent m_issue;
    ThemeLabel* m_chapter = nullptr;
    PlainTextButton* m_navigate = nullptr;
    QWidget* m_suggestion = nullptr;
};

} // namespace mirefell
