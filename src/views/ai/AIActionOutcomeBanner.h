#pragma once

// The notice of something that just happened in a chat (a proposal added, a chat compressed):
// an icon, a title and a message in a success or info tone, with a close button. It lays out
// in one row while the texts fit on one line beside the close button; narrower, the close
// button moves under the wrapping text, at the trailing edge.

#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QToolButton;

namespace mirefell {

enum class AIActionOutcomeTone { success, info };

struct AIActionOutcome {
    QString title;
    QString message;
    QString systemImage;
    AIActionOutcomeTone tone = AIActionOutcomeTone::info;
    friend bool operator==(const AIActionOutcome&, const AIActionOutcome&) = default;
};

class AIActionOutcomeBanner : public QWidget {
    Q_OBJECT
public:
    AIActionOutcomeBanner(const AIActionOutcome& outcome, std::function<void()> onDismiss, QWidget* parent = nullptr);

    const AIActionOutcome& outcome() const { return m_outcome; }
    QToolButton* dismissButton() const { return m_dismiss; }
    QLabel* messageLabel() const { return m_message; }
    // The stacked layout is in use (the close button under the text).
    bool isStacked() const { return m_stacked; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width the one-row layout needs to show both texts on one line.
    int oneRowWidth() const;
    void chooseLayout();

    AIActionOutcome m_outcome;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QToolButton* m_dismiss = nullptr;
    QBoxLayout* m_textRow = nullptr;
    QBoxLayout* m_dismissRow = nullptr;
    bool m_stacked = false;
};

} // namespace mirefell
