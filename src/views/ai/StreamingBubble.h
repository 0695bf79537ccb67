#pragma once

// The reply while it streams in: the text so far as Markdown with a blinking cursor, the
// "Analyzing your story…" pill while proposal markers are streaming, and "Generating..." with
// three dots that blink with the cursor. New text is rendered at most once per frame. It takes
// the chat text size of its parent when made and follows every later change of it in place.

#include "theme/AIChatTextSize.h"

#include <QElapsedTimer>
#include <array>
#include <QTimer>
#include <QWidget>

class QLabel;
class QSequentialAnimationGroup;

namespace mirefell {

class MarkdownMessageView;

class StreamingBubble : public QWidget {
    Q_OBJECT
public:
    explicit StreamingBubble(const QString& content = QString(), bool isDetectingProposals = false,
                             QWidget* parent = nullptr);

    void setContent(const QString& content);
    // The text as rendered now (a newer one may wait for the next frame).
    QString renderedContent() const { return m_renderedContent; }
    void setIsDetectingProposals(bool value);
    bool isDetectingProposals() const { return m_isDetectingProposals; }

    bool showCursor() const { return m_showCursor; }
    bool cursorTimerRunning() const { return m_cursorTimer.isActive(); }
    // The dots' opacities: the first lights with the cursor shown, the third with it hidden.
    double dotOpacity(int index) const;
    QWidget* proposalPill() const { return m_pill; }
    bool proposalPillPulsing() const;
    MarkdownMessageView* markdownView() const { return m_markdown; }

    static constexpr int frameMs = 16;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void tick();
    // Runs the pill symbol's breathing while the pill shows, motion allowed, and stops it otherwise.
    void refreshPulse();

    AIChatTextSize m_textSize = AIChatTextSize::standard;
    QString m_content;
    QString m_renderedContent;
    bool m_isDetectingProposals = false;
    bool m_showCursor = true;
    QTimer m_cursorTimer;
    QTimer m_renderTimer;
    QElapsedTimer m_sinceRender;
    MarkdownMessageView* m_markdown = nullptr;
    QWidget* m_cursor = nullptr;
    QWidget* m_pill = nullptr;
    QSequentialAnimationGroup* m_pulse = nullptr;
    std::array<QWidget*, 3> m_dots{};
};

} // namespace mirefell
