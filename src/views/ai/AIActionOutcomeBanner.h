#pragma once

// The notice of something that just happened in a chat (a proposal added, a chat compressed):
// an icon, a title and a message in a success or info tone, with a close button. It lays out
// in one row when the width allows and stacks the close button under the text otherwise.

#include <QString>
#include <QWidget>

#include <functional>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AIActionOutcome m_outcome;
    QLabel* m_message = nullptr;
    QToolButton* m_dismiss = nullptr;
};

} // namespace mirefell
