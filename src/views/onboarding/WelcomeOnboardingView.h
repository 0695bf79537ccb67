#pragma once
// The welcome pages a new author sees first: the editor, the AI assistant and the story-bible
// tools, a page indicator, and "Skip" / "Next" / "Start Writing". Every way out completes the
// onboarding (and, with "Don't show this again" ticked, turns the pages off at start-up) and
// closes the sheet; Escape does not close it (quitting the application still does). "Set Up AI Now" appears once an AI setup is there to open.

#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVariantAnimation;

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

// One dot per page, the current one in the accent colour and 1.2 times the size; the highlight
// moves to a new page on the quick spring and then rests. The dots also select a page: a click
// on one, or Left and Right while the indicator has the focus.
class OnboardingPageDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int dotSide = 8;
    static constexpr int dotSpacing = 8;

    explicit OnboardingPageDots(int count, QWidget* parent = nullptr);
    // The page under a point of the indicator (each dot with half the spacing on either side),
    // or -1.
    int pageAt(const QPoint& point) const;
    void setCurrent(int index);
    int current() const { return m_current; }
    // As drawn now.
    double scale(int index) const;
    QColor color(int index) const;
    bool isAnimating() const;

signals:
    // The author clicked a dot, or moved along the dots with the arrow keys.
    void pageSelected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double emphasis(int index) const;

    int m_count;
    int m_current = 0;
    int m_previous = 0;
    double m_progress = 1; // of the move from m_previous to m_current
    QVariantAnimation* m_move;
};

// "Don't show this again": a check-box symbol (a square, ticked and filled in the accent colour
// when on, an outline in the tertiary text colour when off) followed by its label in the
// secondary text colour, the whole row a plain target to click. Assistive technologies read its
// value as "Checked" or "Unchecked".
class OnboardingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    static constexpr int symbolSize = 18;
    static constexpr int symbolSpacing = 8;
    static constexpr int sidePadding = 12;

    explicit OnboardingCheckBox(const QString& text, QWidget* parent = nullptr);

    // The symbol it shows now ("checkmark.square.fill" or "square") and its colour.
    QString symbol() const;
    QColor symbolColor() const;
    QString accessibleValue() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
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
    OnboardingPageDots* pageDots() const { return m_dots; }
    // The previous page while it fades out over the new one; null at rest.
    QWidget* pageFade() const { return m_pageFade; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void complete();
    void refresh();
    void crossFadeFrom(QWidget* page);

    OnboardingManager& m_onboarding;
    std::function<void()> m_setUpAIAction;
    int m_currentPage = 0;
    QStackedWidget* m_pages;
    OnboardingPageDots* m_dots;
    QPointer<QWidget> m_pageFade;
    QCheckBox* m_dontShowAgain;
    QWidget* m_earlyButtons;
    QWidget* m_lastButtons;
    StyledButton* m_skip;
    StyledButton* m_next;
    StyledButton* m_start;
    StyledButton* m_setUpAI;
};

} // namespace mirefell
