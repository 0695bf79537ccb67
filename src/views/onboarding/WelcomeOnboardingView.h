#pragma once
// The welcome pages a new author sees first: the editor, the AI assistant and the story-bible
// tools, a page indicator, and "Skip" / "Next" / "Start Writing". Every way out completes the
// onboarding (and, with "Don't show this again" ticked, turns the pages off at start-up) and
// closes the sheet; Escape does not close it (quitting the application still does). "Set Up AI Now" appears once an AI setup is there to open.

#include <QColor>
#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace mirefell {

class OnboardingManager;
class StyledButton;

struct OnboardingPage {
    QString icon;
    std::vector<QColor> iconColors;
    QString title;
    QString description;
    std::vector<std::pair<QString, QString>> features; // symbol, text
};

class WelcomeOnboardingView : public QDialog {
    Q_OBJECT
public:
    // `setUpAI`, when given, is what "Set Up AI Now" opens after completing; without it the
    // button is not shown.
    explicit WelcomeOnboardingView(OnboardingManager& onboarding, std::function<void()> setUpAI = {},
                                   QWidget* parent = nullptr);

    static std::vector<OnboardingPage> pages();

    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    QCheckBox* dontShowAgainBox() const { return m_dontShowAgain; }
    StyledButton* skipButton() const { return m_skip; }
    StyledButton* nextButton() const { return m_next; }
    StyledButton* startWritingButton() const { return m_start; }
    StyledButton* setUpAIButton() const { return m_setUpAI; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void complete();
    void refresh();

    OnboardingManager& m_onboarding;
    std::function<void()> m_setUpAIAction;
    int m_currentPage = 0;
    QStackedWidget* m_pages;
    std::vector<QLabel*> m_dots;
    QCheckBox* m_dontShowAgain;
    QWidget* m_earlyButtons;
    QWidget* m_lastButtons;
    StyledButton* m_skip;
    StyledButton* m_next;
    StyledButton* m_start;
    StyledButton* m_setUpAI;
};

} // namespace mirefell
